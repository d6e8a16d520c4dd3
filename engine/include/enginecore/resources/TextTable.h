#pragma once
// TextTable: prints rows of text cells as aligned columns separated by " | ",
// with rules drawn in '-' and an optional header row shown again at a fixed
// interval, into any text sink (the texture and material statistics use it). Rows, cells and texts live in an arena owned by the table.
// One thread at a time.
#include "enginecore/Export.h"

#include <cstdint>

/// Where a printed table goes.
class ENGINE_API ITextSink {
public:
    virtual ~ITextSink();
    virtual void write(const char* text, uint32_t length) = 0;
};

class ENGINE_API TextTable {
public:
    static constexpr uint32_t MAX_COLUMNS = 32;
    static constexpr uint32_t BLOCK_SIZE = 65536;
    static constexpr uint32_t OUTPUT_SIZE = 4096;

    struct SCell {
        SCell* m_Next;
        const char* m_Text;
        uint32_t m_Length;
    };
    struct SRow {
        SRow* m_Next;
        SCell* m_Cells;
        uint32_t m_CellCount;
    };

    TextTable() { Init(); }
    ~TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    /// Empties the table (widths, alignments, line mode, buffer, arena).
    void Init();
    /// Appends a row of copies of the texts, terminated by a null text. A row
    /// without texts prints as a rule line. Cells past MAX_COLUMNS are dropped.
    SRow* AddRow(const char* first, ...);
    /// Sets the alignment (0 left, 1 right, 2 centred) of the listed columns,
    /// terminated by a negative index.
    void SetAlignment(int32_t alignment, ...);
    /// Writes the table; the header row is repeated between rule lines after
    /// every `every` data lines (0: never).
    void Print(ITextSink& sink, uint32_t every);

    /// The row the header rule repeats, or null.
    SRow* m_HeaderRow = nullptr;
    /// Non-zero: every write to the sink is exactly one line.
    uint8_t m_LineMode = 0;

private:
    struct SBlock {
        SBlock* m_Next;
        uint32_t m_Size;
        uint32_t m_Used;
    };
    void* Allocate(uint32_t size);
    void ReleaseBlocks();
    void Append(ITextSink& sink, const char* text, uint32_t length);
    void AppendRepeat(ITextSink& sink, char c, uint32_t count);
    void Flush(ITextSink& sink, bool force);
    void DataLine(ITextSink& sink, const SRow& row);
    void RuleLine(ITextSink& sink, uint32_t columns);
    void HeaderRule(ITextSink& sink);

    SRow* m_Head = nullptr;
    SRow* m_Tail = nullptr;
    uint32_t m_ColumnCount = 0;
    uint16_t m_Width[MAX_COLUMNS] = {};
    uint32_t m_Alignment[MAX_COLUMNS] = {};
    SBlock* m_Current = nullptr;
    char* m_Output = nullptr;
    uint32_t m_OutputFill = 0;
    uint32_t m_Countdown = 0;
    uint32_t m_Every = 0;
    alignas(16) uint8_t m_FirstBlock[BLOCK_SIZE];
};
