// The report table writer, the streaming report and the streaming dump.
#include "streaming/ReportTable.h"
#include "streaming/TextureStreaming.h"

#include "FsRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rdx;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(ReportTableTest, PadsToTheWidestCellByAlignment)
{
    ReportTable table;
    const std::string longName(37, 'n');
    table.AddRow({"name", "size", "c"});
    table.SetAlign(ReportTable::RIGHT, {1});
    table.SetAlign(ReportTable::CENTRE, {2});
    table.AddRule();
    table.AddRow({longName.c_str(), "1,048,576", "abcd"});
    table.AddRow({"x", "512", "ab"});
    const std::vector<std::string> lines = Lines(table.Text());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "name" + std::string(33, ' ') + " |      size |  c  ");
    EXPECT_EQ(lines[1], std::string(37, '-') + " | --------- | ----");
    EXPECT_EQ(lines[2], longName + " | 1,048,576 | abcd");
    EXPECT_EQ(lines[3], "x" + std::string(36, ' ') + " |       512 |  ab ");
}

TEST(ReportTableTest, HeaderBlockAfterEveryFortyRows)
{
    struct SCase {
        int m_Rows;
        std::vector<size_t> m_HeaderLines; ///< lines that show the header
    };
    // Line 0 is the header, 1 its rule; a repeated block is rule, header, rule.
    for (const SCase& c : {SCase{45, {0, 43}}, SCase{39, {0, 42}}, SCase{0, {0}}, SCase{80, {0, 43, 86}}}) {
        ReportTable table;
        table.AddRow({"#", "name"});
        table.SetHeaderToLastRow();
        table.AddRule();
        for (int i = 0; i < c.m_Rows; ++i)
            table.AddRow({std::to_string(i), "texture"});
        const std::vector<std::string> lines = Lines(table.Text());
        std::vector<size_t> headers;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("# ", 0) == 0)
                headers.push_back(i);
        EXPECT_EQ(headers, c.m_HeaderLines) << c.m_Rows << " rows";
        for (size_t h : headers)
            if (h != 0) {
                EXPECT_EQ(lines[h - 1], "-- | -------") << c.m_Rows;
                EXPECT_EQ(lines[h + 1], "-- | -------") << c.m_Rows;
            }
    }
}

TEST(ReportTableTest, LongCellsNeedNoFixedBuffer)
{
    ReportTable table;
    const std::string huge(10000, 'q');
    table.AddRow({"a", huge.c_str()});
    table.AddRow({"bb", "c"});
    const std::string text = table.Text();
    EXPECT_NE(text.find("a  | " + huge + "\n"), std::string::npos);
    EXPECT_EQ(Lines(text).size(), 2u);
}

class StreamingFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Root.Start()); }
    void TearDown() override { ShutdownTextureStreaming(); }
    std::string Read(const std::string& name)
    {
        std::ifstream in(m_Root.Root() + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fstest::CFsRoot m_Root;
};

TEST_F(StreamingFilesTest, EmptyReportHasTitleHeaderAndZeroTotal)
{
    RStreamingControl(4, const_cast<char*>("report.txt"));
    EXPECT_EQ(Read("report.txt"),
              "Streaming textures info:\n"
              "# | name | needed | loaded | available | width | height | size | format | distance | mips\n"
              "- | ---- | ------ | ------ | --------- | ----- | ------ | ---- | ------ | -------- | ----\n"
              "\n"
              "\npotentially_wasted_bytes_by_no_mip_info = 0\n\n");
}

TEST_F(StreamingFilesTest, DumpIsWrittenByTheUpdateAfterCommandNine)
{
    RStreamingControl(9, nullptr);
    EXPECT_TRUE(Streamer().m_Verbose);
    UpdateTextureStreaming();
    // New files get lower-case names on disk.
    const std::string dump = Read("out/streaminginfo.txt");
    EXPECT_EQ(dump.rfind("TextureStreamingrenderdx : 0x", 0), 0u) << dump;
    EXPECT_NE(dump.find("\n\nName - this, TexPtr, HeaderPtr, ResMipsDescPtr, StrTexPtr "
                        "Streaming:StreaDone:ShouldStream:Deleted TBS, Res, Container \n\n"),
              std::string::npos);
    EXPECT_FALSE(Streamer().m_DumpRequested);
}

} // namespace
