#include "enginecore/kernel/sort/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(RadixSort, WholeUnsignedKeyOrder)
{
    struct Case {
        std::vector<uint32_t> keys;
        std::vector<uint32_t> sorted;
    } cases[] = {
        {{256, 255}, {255, 256}}, // low byte of 256 is smaller, the key is not
        {{0x80000000u, 1, 0xFFFFFFFFu, 0}, {0, 1, 0x80000000u, 0xFFFFFFFFu}},
        {{7}, {7}},
        {{3, 3, 1, 2, 1}, {1, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        std::vector<SRadixRecord32> r;
        for (size_t i = 0; i < c.keys.size(); ++i)
            r.push_back({c.keys[i], 0, i});
        ASSERT_TRUE(RadixSort32(r.data(), nullptr, static_cast<uint32_t>(r.size())));
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i].key, c.sorted[i]);
    }
}

TEST(RadixSort, EqualKeysKeepInputOrder)
{
    std::mt19937 rng(7);
    std::vector<SRadixRecord32> r32;
    std::vector<SRadixRecord64> r64;
    for (uint32_t i = 0; i < 5000; ++i) {
        const uint32_t k = rng() % 37; // many duplicates
        r32.push_back({k * 0x01010101u, 0xABCD, i});
        r64.push_back({(uint64_t(k) << 56) | k, i});
    }
    std::vector<SRadixRecord32> scratch(r32.size());
    ASSERT_TRUE(RadixSort32(r32.data(), scratch.data(), static_cast<uint32_t>(r32.size())));
    ASSERT_TRUE(RadixSort64(r64.data(), static_cast<uint32_t>(r64.size())));
    for (size_t i = 1; i < r32.size(); ++i) {
        ASSERT_LE(r32[i - 1].key, r32[i].key);
        if (r32[i - 1].key == r32[i].key) {
            ASSERT_LT(r32[i - 1].value, r32[i].value);
        }
        ASSERT_EQ(r32[i].extra, 0xABCDu); // payload carried along
        ASSERT_LE(r64[i - 1].key, r64[i].key);
        if (r64[i - 1].key == r64[i].key) {
            ASSERT_LT(r64[i - 1].value, r64[i].value);
        }
    }
}

TEST(RadixSort, TopBitKeysSortLast)
{
    std::vector<SRadixRecord64> r = {{0x8000000000000000ull, 1}, {0x7FFFFFFFFFFFFFFFull, 2}, {1, 3},
                                     {0xFFFFFFFFFFFFFFFFull, 4}, {0x8000000000000001ull, 5}, {0, 6}};
    ASSERT_TRUE(RadixSort64(r.data(), static_cast<uint32_t>(r.size())));
    const uint64_t order[] = {6, 3, 2, 1, 5, 4};
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].value, order[i]);
}

TEST(RadixSort, MatchesStableSortOnRandomKeys)
{
    std::mt19937_64 rng(11);
    std::vector<SRadixRecord64> r(20000);
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = {rng() >> (i % 64), i}; // keys of every width
    std::vector<SRadixRecord64> ref = r;
    std::stable_sort(ref.begin(), ref.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    ASSERT_TRUE(RadixSort64(r.data(), static_cast<uint32_t>(r.size())));
    for (size_t i = 0; i < r.size(); ++i) {
        ASSERT_EQ(r[i].key, ref[i].key);
        ASSERT_EQ(r[i].value, ref[i].value);
    }
}

TEST(RadixSort, EmptyInput)
{
    EXPECT_TRUE(RadixSort32(nullptr, nullptr, 0));
    EXPECT_TRUE(RadixSort64(nullptr, 0));
    EXPECT_FALSE(RadixSort64(nullptr, 3));
}
