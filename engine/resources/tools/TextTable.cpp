// The plain-text table printer.
#include "enginecore/resources/TextTable.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

ITextSink::~ITextSink() = default;

namespace {
constexpr uint32_t kWidthMask = 0x1FFF; // widths are kept to 13 bits
}

TextTable::~TextTable() { ReleaseBlocks(); }

void TextTable::ReleaseBlocks()
{
    SBlock* b = m_Current;
    while (b != nullptr) {
        SBlock* next = b->m_Next;
        if (reinterpret_cast<uint8_t*>(b) != m_FirstBlock)
            std::free(b);
        b = next;
    }
    m_Current = nullptr;
}

void TextTable::Init()
{
    ReleaseBlocks();
    m_Head = m_Tail = nullptr;
    m_HeaderRow = nullptr;
    m_ColumnCount = 0;
    std::memset(m_Width, 0, sizeof(m_Width));
    std::memset(m_Alignment, 0, sizeof(m_Alignment));
    m_LineMode = 0;
    m_Current = new (m_FirstBlock) SBlock{nullptr, BLOCK_SIZE, sizeof(SBlock)};
    m_Output = static_cast<char*>(Allocate(OUTPUT_SIZE));
    m_OutputFill = 0;
}

void* TextTable::Allocate(uint32_t size)
{
    size = (size + 7u) & ~7u;
    if (m_Current->m_Size - m_Current->m_Used < size) {
        const uint32_t want = size + uint32_t(sizeof(SBlock));
        const uint32_t bytes = want > BLOCK_SIZE ? want : BLOCK_SIZE;
        void* memory = std::malloc(bytes);
        if (memory == nullptr)
            return nullptr;
        m_Current = new (memory) SBlock{m_Current, bytes, uint32_t(sizeof(SBlock))};
    }
    void* p = reinterpret_cast<uint8_t*>(m_Current) + m_Current->m_Used;
    m_Current->m_Used += size;
    return p;
}

TextTable::SRow* TextTable::AddRow(const char* first, ...)
{
    SRow* row = static_cast<SRow*>(Allocate(sizeof(SRow)));
    if (row == nullptr)
        return nullptr;
    *row = SRow{nullptr, nullptr, 0};
    SCell* last = nullptr;
    va_list args;
    va_start(args, first);
    for (const char* text = first; text != nullptr; text = va_arg(args, const char*)) {
        if (row->m_CellCount == MAX_COLUMNS)
            continue;
        const uint32_t length = uint32_t(std::strlen(text));
        char* copy = static_cast<char*>(Allocate(length + 1));
        SCell* cell = static_cast<SCell*>(Allocate(sizeof(SCell)));
        if (copy == nullptr || cell == nullptr)
            break;
        std::memcpy(copy, text, length + 1);
        *cell = SCell{nullptr, copy, length};
        (last != nullptr ? last->m_Next : row->m_Cells) = cell;
        last = cell;
        const uint32_t column = row->m_CellCount++;
        const uint16_t width = uint16_t(length > kWidthMask ? kWidthMask : length);
        if (width > m_Width[column])
            m_Width[column] = width;
    }
    va_end(args);
    if (row->m_CellCount > m_ColumnCount)
        m_ColumnCount = row->m_CellCount;
    (m_Tail != nullptr ? m_Tail->m_Next : m_Head) = row;
    m_Tail = row;
    return row;
}

void TextTable::SetAlignment(int32_t alignment, ...)
{
    va_list args;
    va_start(args, alignment);
    for (int32_t column = va_arg(args, int32_t); column >= 0; column = va_arg(args, int32_t))
        if (uint32_t(column) < MAX_COLUMNS)
            m_Alignment[column] = uint32_t(alignment) & 7;
    va_end(args);
}

void TextTable::Flush(ITextSink& sink, bool force)
{
    if (m_OutputFill == 0)
        return;
    if (!m_LineMode) {
        sink.write(m_Output, m_OutputFill);
        m_OutputFill = 0;
        return;
    }
    uint32_t start = 0;
    for (uint32_t i = 0; i < m_OutputFill; ++i) {
        if (m_Output[i] != '\n')
            continue;
        sink.write(m_Output + start, i + 1 - start);
        start = i + 1;
    }
    // A full buffer without a line end would never drain: hand it over as it is.
    if (start == 0 && force) {
        sink.write(m_Output, m_OutputFill);
        start = m_OutputFill;
    }
    std::memmove(m_Output, m_Output + start, m_OutputFill - start);
    m_OutputFill -= start;
}

void TextTable::Append(ITextSink& sink, const char* text, uint32_t length)
{
    while (length != 0) {
        if (m_OutputFill == OUTPUT_SIZE)
            Flush(sink, true);
        uint32_t n = OUTPUT_SIZE - m_OutputFill;
        n = n < length ? n : length;
        std::memcpy(m_Output + m_OutputFill, text, n);
        m_OutputFill += n;
        text += n;
        length -= n;
    }
}

void TextTable::AppendRepeat(ITextSink& sink, char c, uint32_t count)
{
    char chunk[64];
    std::memset(chunk, c, sizeof(chunk));
    while (count != 0) {
        const uint32_t n = count < sizeof(chunk) ? count : uint32_t(sizeof(chunk));
        Append(sink, chunk, n);
        count -= n;
    }
}

void TextTable::DataLine(ITextSink& sink, const SRow& row)
{
    uint32_t column = 0;
    for (const SCell* cell = row.m_Cells; cell != nullptr; cell = cell->m_Next, ++column) {
        const uint32_t width = m_Width[column];
        const uint32_t pad = width > cell->m_Length ? width - cell->m_Length : 0;
        switch (m_Alignment[column]) {
        case 0:
            Append(sink, cell->m_Text, cell->m_Length);
            AppendRepeat(sink, ' ', pad);
            break;
        case 1:
            AppendRepeat(sink, ' ', pad);
            Append(sink, cell->m_Text, cell->m_Length);
            break;
        case 2:
            AppendRepeat(sink, ' ', pad / 2);
            Append(sink, cell->m_Text, cell->m_Length);
            AppendRepeat(sink, ' ', pad - pad / 2);
            break;
        default: break;
        }
        if (cell->m_Next != nullptr)
            Append(sink, " | ", 3);
    }
    Append(sink, "\n", 1);
}

void TextTable::RuleLine(ITextSink& sink, uint32_t columns)
{
    for (uint32_t i = 0; i < columns && i < MAX_COLUMNS; ++i) {
        AppendRepeat(sink, '-', m_Width[i]);
        if (i + 1 < m_ColumnCount)
            Append(sink, " | ", 3);
    }
    Append(sink, "\n", 1);
}

void TextTable::HeaderRule(ITextSink& sink)
{
    if (m_HeaderRow == nullptr || m_Countdown == 0)
        return;
    if (m_Countdown-- != 1)
        return;
    RuleLine(sink, m_HeaderRow->m_CellCount);
    DataLine(sink, *m_HeaderRow);
    RuleLine(sink, m_HeaderRow->m_CellCount);
    m_Countdown = m_Every;
}

void TextTable::Print(ITextSink& sink, uint32_t every)
{
    std::memset(m_Width, 0, sizeof(m_Width));
    for (const SRow* row = m_Head; row != nullptr; row = row->m_Next) {
        uint32_t column = 0;
        for (const SCell* cell = row->m_Cells; cell != nullptr; cell = cell->m_Next, ++column) {
            const uint16_t width = uint16_t(cell->m_Length > kWidthMask ? kWidthMask : cell->m_Length);
            if (width > m_Width[column])
                m_Width[column] = width;
        }
    }
    m_Every = every;
    m_Countdown = every != 0 ? every + 1 : 0;
    uint32_t lastCells = 0;
    for (const SRow* row = m_Head; row != nullptr; row = row->m_Next) {
        if (row->m_CellCount != 0) {
            DataLine(sink, *row);
            lastCells = row->m_CellCount;
            HeaderRule(sink);
        }
        else {
            RuleLine(sink, lastCells);
        }
    }
    HeaderRule(sink);
    Flush(sink, false);
}
