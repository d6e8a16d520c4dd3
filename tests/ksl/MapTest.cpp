// ksl::map and ksl::set: key order, operator[] on a missing key, erase, and
// the red-black rules after many random inserts and erases.
#include <gtest/gtest.h>

#include "Tracker.h"
#include "ksl/map.h"
#include "ksl/set.h"
#include "ksl/string.h"

#include <map>
#include <random>

namespace {

// Exposes the root to check the tree's shape.
struct MapProbe : ksl::map<int, int> {
    const ksl::tree_link* root() const { return m_Root; }
};

// Returns the black height, or -1 when a rule is broken.
int check_subtree(const ksl::tree_link* n, const ksl::tree_link* parent)
{
    if (n == nullptr)
        return 1;
    if (n->parent != parent)
        return -1;
    if (n->colour == ksl::tree_red &&
        ((n->left && n->left->colour == ksl::tree_red) || (n->right && n->right->colour == ksl::tree_red)))
        return -1;
    const int l = check_subtree(n->left, n);
    const int r = check_subtree(n->right, n);
    if (l < 0 || l != r)
        return -1;
    return l + (n->colour == ksl::tree_black ? 1 : 0);
}

TEST(Map, IteratesInKeyOrderAndIndexInsertsDefaults)
{
    ksl::map<ksl::string, ksl::string> m(EMem::RTTI);
    m["pear"] = "3";
    m["apple"] = "1";
    m["banana"] = "2";
    m[""] = "0"; // the empty key sorts first
    EXPECT_EQ(m.size(), 4u);

    ksl::string& missing = m["zebra"];
    EXPECT_EQ(missing.data(), nullptr); // default-constructed value
    EXPECT_EQ(m.size(), 5u);
    m["apple"] = "one"; // existing entry: no new node
    EXPECT_EQ(m.size(), 5u);

    const char* keys[] = {"", "apple", "banana", "pear", "zebra"};
    uint32_t i = 0;
    for (const auto& kv : m)
        EXPECT_EQ(kv.first, keys[i++]);
    EXPECT_EQ(i, 5u);
    EXPECT_EQ(*m.find_value("apple"), "one");
    EXPECT_EQ(m.find("kiwi"), m.end());

    auto r = m.insert("apple", "ignored");
    EXPECT_FALSE(r.second);
    EXPECT_EQ(r.first->second, "one");
    r = m.insert("kiwi", "4");
    EXPECT_TRUE(r.second);
    EXPECT_EQ(r.first->first, "kiwi");

    auto last = m.end();
    --last;
    EXPECT_EQ(last->first, "zebra");
    EXPECT_EQ(m.lower_bound("b")->first, "banana");
    EXPECT_EQ(m.upper_bound("banana")->first, "kiwi");

    ksl::map<ksl::string, ksl::string> copy(m);
    EXPECT_EQ(copy.size(), 6u);
    EXPECT_EQ(copy.category(), EMem::RTTI);
    EXPECT_EQ(copy.erase("pear"), 1u);
    EXPECT_EQ(copy.erase("pear"), 0u);
    EXPECT_EQ(m.size(), 6u);
    m = copy;
    EXPECT_EQ(m.size(), 5u);
    EXPECT_FALSE(m.contains("pear"));
}

TEST(Map, ClearReleasesEveryEntry)
{
    ksl::map<int, ksltest::Tracker> m;
    for (int i = 1; i <= 7; ++i)
        m.insert(i, ksltest::Tracker(i));
    ksltest::destroyed().clear();
    m.clear();
    EXPECT_EQ(ksltest::destroyed().size(), 7u);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.begin(), m.end());
}

TEST(Map, StaysBalancedUnderRandomInsertsAndErases)
{
    std::mt19937 rng(12345);
    MapProbe m;
    std::map<int, int> ref;
    for (int round = 0; round < 4000; ++round) {
        const int key = int(rng() % 500);
        if (rng() % 3 == 0) {
            EXPECT_EQ(m.erase(key), uint32_t(ref.erase(key)));
        }
        else {
            m[key] = round;
            ref[key] = round;
        }
        if (round % 97 == 0) {
            ASSERT_GT(check_subtree(m.root(), nullptr), 0) << "round " << round;
        }
    }
    ASSERT_GT(check_subtree(m.root(), nullptr), 0);
    ASSERT_EQ(m.size(), ref.size());
    auto it = ref.begin();
    for (const auto& kv : m) {
        ASSERT_EQ(kv.first, it->first);
        ASSERT_EQ(kv.second, it->second);
        ++it;
    }
    // Erasing through iterators, every other entry.
    for (auto i = m.begin(); i != m.end();) {
        i = m.erase(i);
        if (i != m.end())
            ++i;
    }
    ASSERT_GT(check_subtree(m.root(), nullptr), 0);
    EXPECT_EQ(m.size(), uint32_t(ref.size() / 2)); // entries 0, 2, 4, ... went
}

TEST(Set, UniqueInsertInOrder)
{
    ksl::setm<EMem::ANIM, ksl::string> s;
    EXPECT_EQ(s.category(), EMem::ANIM);
    EXPECT_TRUE(s.insert("b").second);
    EXPECT_TRUE(s.insert("a").second);
    const auto again = s.insert("b");
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first, "b");
    EXPECT_TRUE(s.insert("").second);
    const char* order[] = {"", "a", "b"};
    uint32_t i = 0;
    for (const ksl::string& k : s)
        EXPECT_EQ(k, order[i++]);
    EXPECT_TRUE(s.contains("a"));
    s.erase(s.find("a"));
    EXPECT_FALSE(s.contains("a"));
    ksl::set<ksl::string> copy(s);
    EXPECT_EQ(copy.size(), 2u);
}

} // namespace
