#include "enginecore/kernel/checksum/Crc.h"

#include "vfsys/fs/MemFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

TEST(Crc, CheckValues)
{
    EXPECT_EQ(checksum::crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(checksum::crc32("abc", 3), 0x352441C2u);
    EXPECT_EQ(checksum::crc64("123456789", 9), 0x3558E8E979F60D7Eull);
    EXPECT_EQ(checksum::crc32("", 0), 0u);
    // Feeding in pieces gives the same register.
    uint64_t reg = checksum::CRC64_PRESET;
    reg = checksum::crc64_update(reg, "1234", 4);
    reg = checksum::crc64_update(reg, "56789", 5);
    EXPECT_EQ(~reg, 0x3558E8E979F60D7Eull);
}

// The register form fed in pieces of every kind (empty, odd lengths, odd
// start addresses, long runs) matches a bit-at-a-time reference.
TEST(Crc, Crc32RegisterPiecesMatchABitwiseReference)
{
    std::vector<unsigned char> data(70000);
    uint32_t seed = 12345;
    for (unsigned char& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    auto reference = [](const unsigned char* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        return ~c;
    };
    const size_t pieces[][3] = {{0, 0, 0}, {1, 0, 1}, {3, 7, 0}, {1, 1, 13}, {5, 4096, 3}, {7, 65536, 1}, {0, 0, 9}};
    for (const auto& p : pieces) {
        SCOPED_TRACE(testing::Message() << p[0] << "+" << p[1] << "+" << p[2]);
        const unsigned char* at = data.data() + 3; // never 8-byte aligned
        uint32_t reg = checksum::CRC32_PRESET;
        reg = checksum::crc32_update(reg, at, p[0]);
        reg = checksum::crc32_update(reg, at + p[0], p[1]);
        reg = checksum::crc32_update(reg, at + p[0] + p[1], p[2]);
        EXPECT_EQ(~reg, reference(at, p[0] + p[1] + p[2]));
    }
    EXPECT_EQ(checksum::crc32_update(0x1234u, nullptr, 0), 0x1234u) << "an empty piece leaves the register";
}

namespace {

struct RangeCase {
    const char* name;
    std::string content;
    int32_t start, end;
    bool ok;
    std::string covered; // the bytes the checksum covers on success
};

const RangeCase kRangeCases[] = {
    {"default end leaves out the last byte", "abcd", 0, -1, true, "abc"},
    {"inner range excludes the end byte", "abcdef", 1, 3, true, "bc"},
    {"end at the last byte", "abcdef", 2, 5, true, "cde"},
    {"empty source, defaults", "", 0, -1, true, ""},
    {"empty source, other start", "", 1, -1, false, ""},
    {"empty source, explicit end", "", 0, 0, false, ""},
    {"one byte, default end", "a", 0, -1, false, ""},
    {"negative start", "abcd", -1, 2, false, ""},
    {"start at the length", "abcd", 4, -1, false, ""},
    {"end at the length", "abcd", 0, 4, false, ""},
    {"end before start", "abcd", 2, 1, false, ""},
    {"start equals end", "abcd", 2, 2, false, ""},
    {"end below -1", "abcd", 0, -2, false, ""},
};

} // namespace

TEST(Crc, MemoryRanges)
{
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        uint32_t r32 = 0xDEADBEEF;
        uint64_t r64 = 0;
        const bool ok32 = MemoryRangeCrc32(c.content.data(), c.content.size(), c.start, c.end, &r32);
        const bool ok64 = MemoryRangeCrc64(c.content.data(), c.content.size(), c.start, c.end, &r64);
        EXPECT_EQ(ok32, c.ok);
        EXPECT_EQ(ok64, c.ok);
        if (c.ok) {
            EXPECT_EQ(r32, checksum::crc32(c.covered.data(), c.covered.size()));
            EXPECT_EQ(r64, checksum::crc64(c.covered.data(), c.covered.size()));
        }
    }
    uint64_t r64 = 0;
    ASSERT_TRUE(MemoryRangeCrc64("1234567890", 10, 0, -1, &r64));
    EXPECT_EQ(r64, 0x3558E8E979F60D7Eull);
    EXPECT_FALSE(MemoryRangeCrc32("abcd", 4, 0, -1, nullptr));
}

TEST(Crc, LongRangesCrossReadBlocks)
{
    std::vector<unsigned char> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    uint32_t r = 0;
    ASSERT_TRUE(MemoryRangeCrc32(data.data(), data.size(), 10, 4500, &r));
    EXPECT_EQ(r, checksum::crc32(data.data() + 10, 4490));
}

TEST(Crc, StdioRanges)
{
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        if (!c.content.empty()) {
            ASSERT_EQ(std::fwrite(c.content.data(), 1, c.content.size(), f), c.content.size());
        }
        std::fflush(f);
        uint32_t r = 0;
        EXPECT_EQ(StdioRangeCrc32(f, c.start, c.end, &r), c.ok);
        if (c.ok) {
            EXPECT_EQ(r, checksum::crc32(c.covered.data(), c.covered.size()));
        }
        std::fclose(f);
    }
    uint32_t r = 0;
    EXPECT_FALSE(StdioRangeCrc32(nullptr, 0, -1, &r));
}

TEST(Crc, EngineFileRanges)
{
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.content;
        fs::memfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::READ, bytes.data(), bytes.size(), false));
        uint32_t r32 = 0;
        uint64_t r64 = 0;
        EXPECT_EQ(FileRangeCrc32(f, c.start, c.end, &r32), c.ok);
        EXPECT_EQ(FileRangeCrc64(f, c.start, c.end, &r64), c.ok);
        if (c.ok) {
            EXPECT_EQ(r32, checksum::crc32(c.covered.data(), c.covered.size()));
            EXPECT_EQ(r64, checksum::crc64(c.covered.data(), c.covered.size()));
        }
    }
    std::string digits = "1234567890";
    fs::memfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::READ, digits.data(), digits.size(), false));
    uint64_t r64 = 0;
    ASSERT_TRUE(FileRangeCrc64(f, 0, -1, &r64));
    EXPECT_EQ(r64, 0x3558E8E979F60D7Eull);
}

TEST(Crc, FileByNameFailsWhenItCannotBeOpened)
{
    uint64_t r = 0x1234;
    EXPECT_FALSE(FileCrc64("no/such/file.bin", 0, -1, &r));
    EXPECT_EQ(r, 0x1234u); // untouched
    EXPECT_FALSE(FileCrc64(nullptr, 0, -1, &r));
}
