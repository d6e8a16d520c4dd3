// Chunk framing: exact header bytes, nested lengths, the end position after
// partial reads and rewind, match and its message, and lengths checked
// against the file.
#include "vfsys/fs/Chunk.h"

#include <gtest/gtest.h>

#include <string>

#include "FsTestEnv.h"
#include "vfsys/fs/VectorFile.h"

namespace {

constexpr uint32_t kMesh = 0x4D455348; // 'MESH'

std::string bytes_of(const ksl::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(Chunk, SaveWritesTheExactHeaderAndLoadReadsItBack)
{
    ksl::vector<uint8_t> data;
    {
        fs::vectorfile out;
        ASSERT_TRUE(out.open_from_memory(EFSMode::WRITE, data, false));
        fs::chunk_save chunk(out, kMesh, 2);
        out.write("hello", 5);
    }
    const std::string expect("MESH\x02\0\0\0\x05\0\0\0hello", 17);
    EXPECT_EQ(bytes_of(data), expect);

    fs::vectorfile in;
    ASSERT_TRUE(in.open_from_memory(EFSMode::READ, data, false));
    fs::chunk_load chunk(in);
    EXPECT_TRUE(chunk.is_valid());
    EXPECT_EQ(chunk.id(), kMesh);
    EXPECT_EQ(chunk.version(), 2u);
    EXPECT_EQ(chunk.length(), 5u);
    EXPECT_TRUE(chunk.match(kMesh, 2, "Mesh"));
}

TEST(Chunk, NestedChunksCountInTheOuterLength)
{
    ksl::vector<uint8_t> data;
    {
        fs::vectorfile out;
        ASSERT_TRUE(out.open_from_memory(EFSMode::WRITE, data, false));
        fs::chunk_save outer(out, 0x4F555452, 1); // 'OUTR'
        out.write("ab", 2);
        {
            fs::chunk_save inner(out, 0x494E4E52, 7); // 'INNR'
            out.write("xyz", 3);
        }
        out.write("c", 1);
    }
    ASSERT_EQ(data.size(), 12u + 2 + 12 + 3 + 1);
    EXPECT_EQ(data[8], 2 + 12 + 3 + 1); // outer length
    EXPECT_EQ(data[12 + 2 + 8], 3);     // inner length

    fs::vectorfile in;
    ASSERT_TRUE(in.open_from_memory(EFSMode::READ, data, false));
    {
        fs::chunk_load outer(in);
        char ab[2];
        in.read(ab, 2);
        {
            fs::chunk_load inner(in);
            EXPECT_EQ(inner.version(), 7u);
            char one;
            in.read(&one, 1); // stop early: the scope still ends at the chunk's end
        }
        EXPECT_EQ(in.tell(), 12u + 2 + 12 + 3);
    }
    EXPECT_EQ(in.tell(), data.size());
}

TEST(Chunk, EndPositionAndRewind)
{
    ksl::vector<uint8_t> data;
    {
        fs::vectorfile out;
        ASSERT_TRUE(out.open_from_memory(EFSMode::WRITE, data, false));
        out.write("pre", 3);
        fs::chunk_save chunk(out, kMesh, 1);
        out.write("12345", 5);
    }
    struct Case {
        const char* what;
        bool rewind;
        uint64_t expect;
    };
    const Case cases[] = {{"read one of five", false, 3 + 12 + 5}, {"rewound", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::vectorfile in;
        ASSERT_TRUE(in.open_from_memory(EFSMode::READ, data, false));
        in.seek(3, EFSSeek::BEGIN);
        {
            fs::chunk_load chunk(in);
            char b;
            in.read(&b, 1);
            if (c.rewind)
                chunk.rewind();
        }
        EXPECT_EQ(in.tell(), c.expect);
    }
}

TEST(Chunk, MatchLogsTheUnknownChunk)
{
    ksl::vector<uint8_t> data;
    {
        fs::vectorfile out;
        ASSERT_TRUE(out.open_from_memory(EFSMode::WRITE, data, false));
        fs::chunk_save chunk(out, kMesh, 2);
    }
    fs::vectorfile in;
    ASSERT_TRUE(in.open_from_memory(EFSMode::READ, data, false));
    fs::chunk_load chunk(in);
    fstest::CFsLog log;
    EXPECT_FALSE(chunk.match(kMesh, 3, nullptr));
    EXPECT_EQ(fstest::CFsLog::Text(), "");
    EXPECT_FALSE(chunk.match(kMesh, 3, "Mesh"));
    EXPECT_TRUE(log.Has("Mesh Unknown data chunk HSEM_3")) << fstest::CFsLog::Text();
    EXPECT_FALSE(chunk.match(0x4D455359, 2, nullptr)); // other id
}

TEST(Chunk, DataChunksEndInALowerCaseLetter)
{
    struct Case {
        uint32_t id;
        bool data;
    };
    const Case cases[] = {{0x54455844, false}, {0x54455864, true},  {0x5445587A, true},
                          {0x54455861, true},  {0x5445587B, false}, {0x54455860, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ksl::vector<uint8_t> data;
        {
            fs::vectorfile out;
            ASSERT_TRUE(out.open_from_memory(EFSMode::WRITE, data, false));
            fs::chunk_save chunk(out, c.id, 1);
        }
        fs::vectorfile in;
        ASSERT_TRUE(in.open_from_memory(EFSMode::READ, data, false));
        fs::chunk_load chunk(in);
        EXPECT_EQ(chunk.is_data_chunk(), c.data);
    }
}

TEST(Chunk, LengthsAreCheckedAgainstTheFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t endAt;
    };
    const Case cases[] = {
        {"length past the end",
         std::string("MESH\x01\0\0\0\xFF\xFF\xFF\x7F"
                     "abc",
                     15),
         15},
        {"length one too many",
         std::string("MESH\x01\0\0\0\x04\0\0\0"
                     "abc",
                     15),
         15},
        {"header cut short", std::string("MESH\x01\0\0", 7), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ksl::vector<uint8_t> data;
        for (char ch : c.bytes)
            data.push_back(uint8_t(ch));
        fs::vectorfile in;
        ASSERT_TRUE(in.open_from_memory(EFSMode::READ, data, false));
        fstest::CFsLog log;
        {
            fs::chunk_load chunk(in);
            EXPECT_FALSE(chunk.is_valid());
            EXPECT_EQ(chunk.length(), 0u);
            EXPECT_FALSE(chunk.match(kMesh, 1, nullptr));
        }
        EXPECT_EQ(in.tell(), c.endAt);
        EXPECT_TRUE(log.Has("Chunk")) << fstest::CFsLog::Text();
    }
}

} // namespace
