// The hash-keyed multi-container file: the duplicate-data statistics table.
#include "vfsys/fs/FileHashMultiContainer.h"

#include <cstring>
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "hashfile/HashFileFormat.h"
#include "vfsys/fs/FileDbgOutput.h"

using namespace fs::detail::hashfile;

namespace {

constexpr size_t kColumns = 6;
constexpr size_t kChunk = 4096;
using Row = std::vector<std::string>;

// Collects text and hands it to the output whenever 4096 bytes are full,
// and once more at the end.
class CTableWriter {
public:
    explicit CTableWriter(fs::ifile& output) : m_Output(output) {}

    void Put(const std::string& text)
    {
        size_t at = 0;
        while (at < text.size()) {
            const size_t n = std::min(kChunk - m_Used, text.size() - at);
            std::memcpy(m_Buffer + m_Used, text.data() + at, n);
            m_Used += n;
            at += n;
            if (m_Used == kChunk)
                Drain();
        }
    }
    void Drain()
    {
        if (m_Used > 0)
            m_Output.write(m_Buffer, m_Used);
        m_Used = 0;
    }

private:
    fs::ifile& m_Output;
    char m_Buffer[kChunk];
    size_t m_Used = 0;
};

std::string number(int64_t value)
{
    char text[40];
    format_grouped(text, sizeof(text), value);
    return text;
}

std::string format_row(const Row& row, const size_t* widths)
{
    std::string line;
    for (size_t i = 0; i < kColumns; ++i) {
        if (i > 0)
            line += " | ";
        const std::string pad(widths[i] - row[i].size(), ' ');
        line += i == 0 ? row[i] + pad : pad + row[i];
    }
    return line + "\n";
}

std::string separator(const size_t* widths)
{
    std::string line;
    for (size_t i = 0; i < kColumns; ++i) {
        if (i > 0)
            line += " | ";
        line += std::string(widths[i], '-');
    }
    return line + "\n";
}

} // namespace

void CFileHashMultiContainer::Verify()
{
    fs::file_dbgoutput output("Files");
    Verify(output);
}

void CFileHashMultiContainer::Verify(fs::ifile& output)
{
    const Row header{"name", "dup", "total", "dup[B]", "total[B]", "%%"};
    std::vector<Row> rows;
    rows.reserve(m_Containers.size());
    for (const SContainer& c : m_Containers) {
        int64_t dups = 0;
        int64_t total = 0;
        int64_t dupBytes = 0;
        int64_t totalBytes = 0;
        std::unordered_set<uint32_t> seen;
        for (const auto& item : c.m_Entries) {
            const SContainer::SRTEntry& e = item.second;
            const uint32_t sum = data_checksum(e.m_Data.data(), e.m_Data.size());
            if (!seen.insert(sum).second) {
                ++dups;
                dupBytes += int64_t(e.m_Data.size());
            }
            ++total;
            totalBytes += int64_t(e.m_Data.size());
        }
        const int64_t percent = total != 0 ? dups * 100 / total : 0;
        rows.push_back(
            Row{c.m_Name, number(dups), number(total), number(dupBytes), number(totalBytes), number(percent)});
    }

    size_t widths[kColumns];
    for (size_t i = 0; i < kColumns; ++i)
        widths[i] = header[i].size();
    for (const Row& r : rows)
        for (size_t i = 0; i < kColumns; ++i)
            widths[i] = std::max(widths[i], r[i].size());

    CTableWriter out(output);
    const std::string headerLine = format_row(header, widths);
    const std::string line = separator(widths);
    // Long tables repeat their header every thousand rows.
    int countdown = 1001;
    auto tick = [&] {
        if (countdown == 1) {
            out.Put(line);
            out.Put(headerLine);
            out.Put(line);
            countdown = 1000;
        }
        else {
            --countdown;
        }
    };
    out.Put(headerLine);
    tick();
    out.Put(line);
    for (const Row& r : rows) {
        out.Put(format_row(r, widths));
        tick();
    }
    tick();
    out.Drain();
}
