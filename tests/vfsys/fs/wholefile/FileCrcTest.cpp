// The sampled checksum: which byte ranges are summed for a sample size and a
// stride, and the zip central directory at the tail.
#include "vfsys/fs/WholeFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"

namespace {

std::string pattern_data(size_t n)
{
    std::string s(n, '\0');
    uint32_t x = 7;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = char(x >> 24);
    }
    return s;
}

uint32_t adler_of(const std::string& data, const std::vector<std::pair<size_t, size_t>>& ranges)
{
    uLong a = adler32(0L, Z_NULL, 0);
    for (const auto& r : ranges)
        a = adler32(a, reinterpret_cast<const Bytef*>(data.data() + r.first), uInt(r.second));
    return uint32_t(a);
}

TEST(FileCrcTest, SampledRanges)
{
    fstest::CTempDir dir;
    const std::string data = pattern_data(300000);
    const std::string name = dir / "data.bin";
    fstest::write_file(name, data);

    struct Case {
        const char* what;
        uint32_t sample, stride;
        uint32_t usedSample, usedStride;
        std::vector<std::pair<size_t, size_t>> ranges;
    } cases[] = {
        // 0..65535, skip 65,536, 131072..196607, skip, 262144..299999 comes
        // back short (37,856 of 65,536) and ends the sum unadded.
        {"defaults", 0, 0, 65536, 65536, {{0, 65536}, {131072, 65536}}},
        // The stride moves 300 on; the rest drops by 100 + 200 per sample.
        {"sample 100 stride 300", 100, 300, 100, 300, {}},
        // A stride below the sample is raised to it.
        {"stride raised", 1000, 10, 1000, 1000, {}},
    };
    // Ranges of the cases the loop above leaves empty, built by the rule.
    for (Case& c : cases) {
        if (!c.ranges.empty())
            continue;
        uint64_t rest = data.size(), pos = 0;
        const uint64_t gap = c.usedStride - c.usedSample;
        while (rest != 0) {
            const uint64_t n = std::min<uint64_t>(rest, c.usedSample);
            if (pos + n > data.size())
                break;
            c.ranges.push_back({size_t(pos), size_t(n)});
            rest -= n;
            rest -= std::min(rest, gap);
            pos += n + c.usedStride;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::CrcCalcArgs args;
        args.m_Name = name.c_str();
        args.m_SampleSize = c.sample;
        args.m_Stride = c.stride;
        ASSERT_TRUE(fs::calc_file_crc(args));
        EXPECT_EQ(args.m_SampleSize, c.usedSample);
        EXPECT_EQ(args.m_Stride, c.usedStride);
        EXPECT_EQ(args.m_Length, data.size());
        EXPECT_EQ(args.m_Result, adler_of(data, c.ranges));
    }

    fs::CrcCalcArgs bad;
    bad.m_Name = name.c_str();
    bad.m_SampleSize = 65537;
    EXPECT_FALSE(fs::calc_file_crc(bad));
    bad.m_SampleSize = 0;
    bad.m_Name = nullptr;
    EXPECT_FALSE(fs::calc_file_crc(bad));
    const std::string missing = dir / "missing.bin";
    bad.m_Name = missing.c_str();
    EXPECT_FALSE(fs::calc_file_crc(bad));
}

TEST(FileCrcTest, ArchiveTailAddsTheCentralDirectory)
{
    fstest::CTempDir dir;
    // 1,000 bytes whose last six hold a central-directory offset of 600.
    std::string data = pattern_data(1000);
    const uint32_t offset = 600;
    for (int i = 0; i < 4; ++i)
        data[994 + i] = char((offset >> (8 * i)) & 0xFF);
    const std::string name = dir / "pack.pak";
    fstest::write_file(name, data);

    fs::CrcCalcArgs args;
    args.m_Name = name.c_str();
    args.m_ArchiveTail = true;
    ASSERT_TRUE(fs::calc_file_crc(args));
    EXPECT_EQ(args.m_Result, adler_of(data, {{0, 1000}, {600, 400}}));

    // An offset beyond the file adds nothing more.
    for (int i = 0; i < 4; ++i)
        data[994 + i] = char(0xFF);
    fstest::write_file(name, data);
    ASSERT_TRUE(fs::calc_file_crc(args));
    EXPECT_EQ(args.m_Result, adler_of(data, {{0, 1000}}));
}

} // namespace
