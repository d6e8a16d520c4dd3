// The text table printer: layout, alignment, rule lines, the repeated header
// and line mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enginecore/resources/TextTable.h"

namespace {

class CStringSink : public ITextSink {
public:
    void write(const char* text, uint32_t length) override { m_Calls.emplace_back(text, length); }
    std::string All() const
    {
        std::string s;
        for (const std::string& c : m_Calls)
            s += c;
        return s;
    }
    std::vector<std::string> m_Calls;
};

} // namespace

TEST(TextTableTest, AlignsColumnsAndDrawsRules)
{
    auto table = std::make_unique<TextTable>();
    table->m_HeaderRow = table->AddRow("#", "name", "bytes", nullptr);
    table->AddRow(nullptr);
    table->AddRow("1", "rock", "12", nullptr);
    table->AddRow("22", "", "1234567", nullptr);
    table->AddRow("3", "abc", nullptr);
    table->SetAlignment(1, 0, 2, -1);
    table->SetAlignment(2, 1, -1);
    CStringSink sink;
    table->Print(sink, 0);
    EXPECT_EQ(sink.All(), " # | name |   bytes\n"
                          "-- | ---- | -------\n"
                          " 1 | rock |      12\n"
                          "22 |      | 1234567\n"
                          " 3 | abc \n");
    EXPECT_EQ(sink.m_Calls.size(), 1u);
}

TEST(TextTableTest, HeaderRepeatsAfterEveryInterval)
{
    struct SCase {
        int m_Rows; // data rows after the header
        int m_Repeats;
    };
    // The rule runs once more after the last row, so a count that ends
    // exactly on the interval repeats the header at the end too.
    for (const SCase c : {SCase{0, 0}, SCase{38, 0}, SCase{39, 1}, SCase{40, 1}, SCase{78, 1}, SCase{79, 2}}) {
        SCOPED_TRACE(c.m_Rows);
        auto table = std::make_unique<TextTable>();
        table->m_HeaderRow = table->AddRow("head", nullptr);
        for (int i = 0; i < c.m_Rows; ++i)
            table->AddRow("row", nullptr);
        CStringSink sink;
        table->Print(sink, 40);
        const std::string out = sink.All();
        size_t count = 0;
        for (size_t at = out.find("head"); at != std::string::npos; at = out.find("head", at + 1))
            ++count;
        EXPECT_EQ(count, size_t(1 + c.m_Repeats));
        if (c.m_Rows >= 40) {
            // The repeat follows the 41st data line (the header included), between rules.
            std::string expected = "head\n";
            for (int i = 0; i < 40; ++i)
                expected += "row \n";
            expected += "----\nhead\n----\n";
            EXPECT_EQ(out.substr(0, expected.size()), expected);
        }
    }
}

TEST(TextTableTest, LineModeHandsOverWholeLines)
{
    auto table = std::make_unique<TextTable>();
    table->m_LineMode = 1;
    table->AddRow("a", "b", nullptr);
    table->AddRow("c", "d", nullptr);
    CStringSink sink;
    table->Print(sink, 0);
    ASSERT_EQ(sink.m_Calls.size(), 2u);
    EXPECT_EQ(sink.m_Calls[0], "a | b\n");
    EXPECT_EQ(sink.m_Calls[1], "c | d\n");
}

TEST(TextTableTest, LongTablesGrowTheArenaAndFlushOften)
{
    auto table = std::make_unique<TextTable>();
    const std::string wide(300, 'x');
    for (int i = 0; i < 1000; ++i)
        table->AddRow(wide.c_str(), std::to_string(i).c_str(), nullptr);
    CStringSink sink;
    table->Print(sink, 0);
    const std::string out = sink.All();
    EXPECT_EQ(out.size(), size_t(1000 * (300 + 3 + 3 + 1)));
    EXPECT_GT(sink.m_Calls.size(), 70u);
    EXPECT_EQ(out.substr(out.size() - 8), "x | 999\n");
    table->Init();
    CStringSink empty;
    table->Print(empty, 40);
    EXPECT_TRUE(empty.All().empty());
}
