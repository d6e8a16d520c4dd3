// ksl::hash_map: the 8-bit hash rule, chain order after inserts into used
// and empty buckets, bucket heads after erase, clear order.
#include <gtest/gtest.h>

#include "Tracker.h"
#include "ksl/hash_map.h"
#include "ksl/string.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Map = ksl::hash_map<ksl::string, int>;

std::vector<std::string> keys(const Map& m)
{
    std::vector<std::string> out;
    for (const auto& kv : m)
        out.push_back(kv.first.c_str());
    return out;
}

TEST(HashMap, StringHashIsTheBucket)
{
    struct Case {
        const char* text;
        uint32_t bucket; // h = 1, h = ((h * 33) ^ byte) & 0xFF
    };
    const Case cases[] = {
        {"", 1}, {"a", 64}, {"b", 67}, {"ab", 34}, {"abc", 1}, {"hello", 99}, {"Hello", 131}, {"textures/wall.dds", 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ksl::hashmap_compare<ksl::string>::hash(ksl::string(c.text)), c.bucket);
        EXPECT_EQ(Map::bucket_of(c.text), c.bucket);
    }
    // Pointers: the sum of the four low bytes.
    EXPECT_EQ(ksl::hashmap_compare<void*>::hash(reinterpret_cast<void*>(uintptr_t(0x12345678))), 20u);
    EXPECT_EQ(ksl::hashmap_compare<void*>::hash(reinterpret_cast<void*>(uintptr_t(0xFF000000FFull))), 0xFFu);
}

TEST(HashMap, ChainOrderFollowsBucketRuns)
{
    // Buckets: a, fg, no, vw -> 64; ab, ij -> 34; b -> 67.
    Map m(EMem::FILESYSTEM);
    struct Step {
        const char* insert;
        std::vector<std::string> order;
    };
    const Step steps[] = {
        {"a", {"a"}},
        {"ab", {"a", "ab"}},       // empty bucket: chain end
        {"fg", {"a", "fg", "ab"}}, // after its bucket's run
        {"b", {"a", "fg", "ab", "b"}},
        {"ij", {"a", "fg", "ab", "ij", "b"}},
        {"no", {"a", "fg", "no", "ab", "ij", "b"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.insert);
        const auto r = m.insert(s.insert, int(m.size()));
        EXPECT_TRUE(r.second);
        EXPECT_EQ(keys(m), s.order);
    }
    const auto again = m.insert("fg", 99);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, 2);

    // Erasing a bucket's head moves the head to the rest of its run.
    EXPECT_EQ(m.erase(ksl::string("a")), 1u);
    m.insert("vw", 7);
    EXPECT_EQ(keys(m), (std::vector<std::string>{"fg", "no", "vw", "ab", "ij", "b"}));
    EXPECT_EQ(m.find("no")->second, 5);
    EXPECT_EQ(m.find_as("vw")->second, 7);
    EXPECT_EQ(m.find("a"), m.end());

    // Emptying a bucket clears its head: the next key goes to the chain end.
    for (const char* k : {"fg", "no", "vw"})
        EXPECT_EQ(m.erase(ksl::string(k)), 1u);
    m["a"] = 1;
    EXPECT_EQ(keys(m), (std::vector<std::string>{"ab", "ij", "b", "a"}));

    const Map copy(m);
    EXPECT_EQ(keys(copy), keys(m));
    EXPECT_EQ(copy.category(), EMem::FILESYSTEM);
}

TEST(HashMap, ClearReleasesFromTheChainEnd)
{
    ksl::hash_map<int, ksltest::Tracker> m;
    for (int i = 1; i <= 3; ++i)
        m.insert(i * 300, ksltest::Tracker(i)); // 300 -> 44+1 = 45, ...
    ksltest::destroyed().clear();
    m.clear();
    EXPECT_EQ(ksltest::destroyed(), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(m.empty());
    m[5].id = 9; // usable again: the bucket heads were emptied
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m.begin()->second.id, 9);
}

TEST(HashMap, ManyKeysAllFound)
{
    Map m;
    for (int i = 0; i < 3000; ++i)
        m[ksl::string(std::to_string(i).c_str())] = i;
    ASSERT_EQ(m.size(), 3000u);
    for (int i = 0; i < 3000; i += 7)
        ASSERT_EQ(*m.find_value(ksl::string(std::to_string(i).c_str())), i);
    for (int i = 0; i < 3000; i += 2)
        ASSERT_EQ(m.erase(ksl::string(std::to_string(i).c_str())), 1u);
    EXPECT_EQ(m.size(), 1500u);
    uint32_t walked = 0;
    for (auto it = m.begin(); it != m.end(); ++it)
        ++walked;
    EXPECT_EQ(walked, 1500u);
    EXPECT_EQ(m.find("2"), m.end());
    EXPECT_EQ(m.find("3")->second, 3);
}

} // namespace
