// Object chunks and the string forms: nesting, hostile chunk streams,
// length-prefixed strings.
#include "enginecore/gameobject/ObjectChunks.h"
#include "enginecore/gameobject/SerializableObject.h"

#include "LogCapture.h"

#include "vfsys/fs/VectorFile.h"

#include <cstdlib>
#include <cstring>
#include "ByteFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using SBytes = SByteFile;

TEST(ChunkTest, NestedChunksGetTheirLengths)
{
    SBytes b;
    b.Write();
    ChunkSaveStart(&b.m_File, 10);
    ChunkSaveStart(&b.m_File, 11);
    const uint8_t four[4] = {1, 2, 3, 4};
    b.m_File.write(four, 4);
    ChunkSaveEnd(&b.m_File, 11);
    ChunkSaveEnd(&b.m_File, 10);
    b.m_File.close();
    const std::vector<uint8_t> expected = {10, 0, 10, 0, 0, 0, 11, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(std::vector<uint8_t>(b.m_Data.begin(), b.m_Data.end()), expected);
    EXPECT_EQ(ChunkOpenCount(), 0u);
}

/// Records which chunks the class was offered.
class CChunkRecorder : public CSerializableObject {
public:
    bool LoadChunk(fs::ifile* file, uint16_t id, int32_t length) override
    {
        m_Seen.push_back({id, length});
        if (id == 1 && length >= 1) {
            uint8_t byte = 0;
            file->read(&byte, 1); // reads less than the chunk holds
            m_Byte = byte;
            return true;
        }
        return false;
    }
    std::vector<std::pair<uint16_t, int32_t>> m_Seen;
    uint8_t m_Byte = 0;
};

TEST(ChunkTest, ChunkLoopVisitsEveryChunkAndSkipsWhatTheClassLeaves)
{
    SBytes b;
    b.Header(1, 3);
    b.Put({7, 8, 9});
    b.Header(2, 2);
    b.Put({5, 5});
    b.Put({0xEE}); // byte after the span
    b.Read();
    CChunkRecorder o;
    EXPECT_TRUE(o.LoadChunks(&b.m_File, 17));
    EXPECT_EQ(o.m_Seen, (std::vector<std::pair<uint16_t, int32_t>>{{1, 3}, {2, 2}}));
    EXPECT_EQ(o.m_Byte, 7);
    EXPECT_EQ(b.m_File.tell(), 17u);
    CChunkRecorder none;
    EXPECT_TRUE(none.LoadChunks(&b.m_File, 0));
    EXPECT_TRUE(none.m_Seen.empty());
    EXPECT_EQ(b.m_File.tell(), 17u);
}

struct SHostile {
    const char* m_Name;
    int32_t m_Total;     ///< span the caller gives
    int32_t m_Length;    ///< length of the second chunk
    uint32_t m_DataHeld; ///< data bytes really present after its header
};

class HostileChunkTest : public ::testing::TestWithParam<SHostile> {};

TEST_P(HostileChunkTest, DamagedLengthEndsTheRecordAtItsEnd)
{
    const SHostile& c = GetParam();
    testsupport::CLogCapture log;
    SBytes b;
    b.Header(1, 1);
    b.Put({42});
    b.Header(2, c.m_Length);
    for (uint32_t i = 0; i < c.m_DataHeld; ++i)
        b.Put({0});
    b.Read();
    CChunkRecorder o;
    EXPECT_FALSE(o.LoadChunks(&b.m_File, c.m_Total));
    ASSERT_EQ(o.m_Seen.size(), 1u) << "only the sound chunk reaches the class";
    EXPECT_NE(log.Text().find("Damaged chunk"), std::string::npos) << log.Text();
    const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(c.m_Total), b.m_Data.size());
    EXPECT_EQ(b.m_File.tell(), end);
}

INSTANTIATE_TEST_SUITE_P(Streams, HostileChunkTest,
                         ::testing::Values(SHostile{"negative", 20, -5, 6}, SHostile{"pastRecord", 16, 5, 5},
                                           SHostile{"pastFile", 100, 50, 3},
                                           SHostile{"hugePositive", 30, 0x7FFFFFF0, 2},
                                           SHostile{"cutHeader", 10, 0, 0}),
                         [](const auto& info) { return std::string(info.param.m_Name); });

TEST(ChunkTest, CutHeaderAtTheFileEnd)
{
    testsupport::CLogCapture log;
    SBytes b;
    b.Header(1, 0);
    b.Put({3, 0, 1}); // half a header
    b.Read();
    CChunkRecorder o;
    EXPECT_FALSE(o.LoadChunks(&b.m_File, 40));
    EXPECT_EQ(o.m_Seen.size(), 1u);
    EXPECT_EQ(b.m_File.tell(), b.m_Data.size());
}

TEST(StringFormTest, LengthPrefixedIntoShortBufferKeepsWhatFitsAndSkipsTheRest)
{
    SBytes b;
    b.Put({10, 0});
    for (char c : std::string("abcdefghij"))
        b.Put({uint8_t(c)});
    b.Put({0x55});
    b.Read();
    char buffer[5];
    std::memset(buffer, 'x', sizeof(buffer));
    freadstring2(&b.m_File, buffer, 5);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(b.m_File.tell(), 12u);
}

TEST(StringFormTest, NegativeLengthsAreRefusedAndTerminated)
{
    testsupport::CLogCapture log;
    SBytes b;
    b.Put({0xFF, 0xFF, 'a', 'b'});
    b.Put({0xFE, 0xFF});
    b.Read();
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(freadstring2(&b.m_File, buffer, 4));
    EXPECT_STREQ(buffer, "");
    b.m_File.seek(4, EFSSeek::BEGIN);
    char* text = reinterpret_cast<char*>(1);
    EXPECT_FALSE(freadstring2alloc(&b.m_File, &text));
    EXPECT_EQ(text, nullptr);
}

TEST(StringFormTest, AllocatedAndStringForms)
{
    SBytes b;
    b.Put({3, 0, 'a', 'b', 'c'});
    b.Put({0, 0});
    b.Put({'h', 'i', 0, 'n', 'o'});
    b.Put({2, 0, 'q'}); // cut short
    b.Read();
    char* text = nullptr;
    EXPECT_TRUE(freadstring2alloc(&b.m_File, &text));
    EXPECT_STREQ(text, "abc");
    std::free(text);
    ksl::string s = "kept";
    freadstringstl2(&b.m_File, s);
    EXPECT_STREQ(s.c_str(), "kept") << "a length of 0 leaves the string as it was";
    ksl::string z;
    EXPECT_FALSE(freadstringstl(&b.m_File, z));
    EXPECT_STREQ(z.c_str(), "hi");
    char limited[2];
    EXPECT_TRUE(freadstring(&b.m_File, limited, 2)) << "limit reached without a terminator";
    EXPECT_EQ(limited[0], 'n');
    ksl::string cut = "old";
    freadstringstl2(&b.m_File, cut);
    EXPECT_STREQ(cut.c_str(), "old");
}

TEST(StringFormTest, ZeroTerminatedWriters)
{
    SBytes b;
    b.Write();
    fwritestring(&b.m_File, "ab");
    fwritestringstl(&b.m_File, ksl::string());
    b.m_File.close();
    EXPECT_EQ(std::vector<uint8_t>(b.m_Data.begin(), b.m_Data.end()), (std::vector<uint8_t>{'a', 'b', 0, 0}));
}

} // namespace
