// Text tables of the streaming report.
#include "streaming/ReportTable.h"

#include "vfsys/fs/File.h"

#include <algorithm>
#include <cstring>

namespace rdx {

namespace {
/// Text is written in pieces of this size: a long cell never needs a larger buffer.
constexpr size_t OUTPUT_BUFFER = 4096;
}

void ReportTable::AddRow(std::initializer_list<const char*> cells)
{
    std::vector<std::string> row;
    for (const char* cell : cells) {
        if (row.size() == MAX_COLUMNS)
            break;
        row.emplace_back(cell != nullptr ? cell : "");
    }
    m_Rows.push_back(std::move(row));
}

void ReportTable::AddRow(const std::vector<std::string>& cells)
{
    m_Rows.emplace_back(cells.begin(), cells.begin() + std::min<size_t>(cells.size(), MAX_COLUMNS));
}

void ReportTable::AddRule() { m_Rows.emplace_back(); }

void ReportTable::SetHeaderToLastRow()
{
    if (!m_Rows.empty())
        m_Header = m_Rows.size() - 1;
}

void ReportTable::SetAlign(EAlign align, std::initializer_list<uint32_t> columns)
{
    for (uint32_t column : columns)
        if (column < MAX_COLUMNS)
            m_Align[column] = align;
}

void ReportTable::AppendRow(std::string& out, const std::vector<std::string>& cells) const
{
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i != 0)
            out += " | ";
        const std::string& text = cells[i];
        const size_t pad = m_Widths[i] > text.size() ? m_Widths[i] - text.size() : 0;
        const size_t before = m_Align[i] == RIGHT ? pad : (m_Align[i] == CENTRE ? pad / 2 : 0);
        out.append(before, ' ');
        out += text;
        out.append(pad - before, ' ');
    }
    out += '\n';
}

void ReportTable::AppendRule(std::string& out, size_t cells) const
{
    for (size_t i = 0; i < cells; ++i) {
        if (i != 0)
            out += " | ";
        out.append(m_Widths[i], '-');
    }
    out += '\n';
}

template <class Sink>
bool ReportTable::Emit(Sink&& flush)
{
    std::fill(std::begin(m_Widths), std::end(m_Widths), 0u);
    for (const std::vector<std::string>& row : m_Rows)
        for (size_t i = 0; i < row.size(); ++i)
            m_Widths[i] = std::max<uint32_t>(m_Widths[i], static_cast<uint32_t>(std::min<size_t>(row[i].size(), 8191)));
    const bool header = m_Header < m_Rows.size();
    int32_t countdown = 41;
    size_t previous = 0;
    std::string out;
    bool ok = true;
    auto headerBlock = [&]() {
        AppendRule(out, previous);
        AppendRow(out, m_Rows[m_Header]);
        AppendRule(out, m_Rows[m_Header].size());
        previous = m_Rows[m_Header].size();
        countdown = 40;
    };
    for (const std::vector<std::string>& row : m_Rows) {
        if (row.empty()) {
            AppendRule(out, previous);
        }
        else {
            AppendRow(out, row);
            previous = row.size();
            if (header && --countdown == 0)
                headerBlock();
        }
        if (out.size() >= OUTPUT_BUFFER) {
            ok = flush(out) && ok;
            out.clear();
        }
    }
    if (header && --countdown == 0)
        headerBlock();
    return flush(out) && ok;
}

bool ReportTable::Write(fs::ifile& file)
{
    return Emit([&file](const std::string& text) {
        return text.empty() || file.write(text.data(), text.size()) == text.size();
    });
}

std::string ReportTable::Text()
{
    std::string all;
    Emit([&all](const std::string& text) {
        all += text;
        return true;
    });
    return all;
}

} // namespace rdx
