#pragma once
// A text table for reports: rows of cells padded to the widest cell of their
// column, cells separated by " | ", rule lines of "-", and a header block
// (rule, header, rule) repeated after every 40 rows with cells.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs {
class ifile;
}

namespace rdx {

class ReportTable {
public:
    static constexpr uint32_t MAX_COLUMNS = 32;
    enum EAlign : uint8_t {
        LEFT = 0,
        RIGHT = 1,
        CENTRE = 2
    };

    /// Adds a row of cells (column 0 first); cells past the last column are dropped.
    void AddRow(std::initializer_list<const char*> cells);
    void AddRow(const std::vector<std::string>& cells);
    /// A row without cells: a rule line.
    void AddRule();
    /// The row added last becomes the header that is repeated.
    void SetHeaderToLastRow();
    void SetAlign(EAlign align, std::initializer_list<uint32_t> columns);
    /// Writes every row; false when the file takes fewer bytes than given.
    bool Write(fs::ifile& file);
    /// The same text as one string.
    std::string Text();

private:
    void AppendRow(std::string& out, const std::vector<std::string>& cells) const;
    void AppendRule(std::string& out, size_t cells) const;
    template <class Sink>
    bool Emit(Sink&& flush);

    std::vector<std::vector<std::string>> m_Rows;
    uint32_t m_Widths[MAX_COLUMNS] = {};
    EAlign m_Align[MAX_COLUMNS] = {};
    size_t m_Header = SIZE_MAX;
};

} // namespace rdx
