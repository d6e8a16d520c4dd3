// ksl::list: order, release order of clear and erase, copies.
#include <gtest/gtest.h>

#include "Tracker.h"
#include "ksl/list.h"
#include "ksl/string.h"

namespace {

using ksltest::destroyed;
using ksltest::Tracker;

template <class L>
std::vector<int> ids(const L& l)
{
    std::vector<int> out;
    for (const Tracker& t : l)
        out.push_back(t.id);
    return out;
}

TEST(List, ClearReleasesFromTheBack)
{
    ksl::list<Tracker> l;
    for (int i = 1; i <= 3; ++i)
        l.push_back(Tracker(i));
    destroyed().clear();
    l.clear();
    EXPECT_EQ(destroyed(), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(l.begin(), l.end());
}

TEST(List, EraseRelinksNeighbours)
{
    struct Case {
        const char* why;
        int erase;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"first", 1, {2, 3}},
        {"middle", 2, {1, 3}},
        {"last", 3, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ksl::list<Tracker> l;
        for (int i = 1; i <= 3; ++i)
            l.push_back(Tracker(i));
        auto it = l.begin();
        while (it->id != c.erase)
            ++it;
        l.erase(it);
        EXPECT_EQ(l.size(), 2u);
        EXPECT_EQ(ids(l), c.left);
        // Both directions stay linked.
        auto back = l.end();
        --back;
        EXPECT_EQ(back->id, c.left.back());
        --back;
        EXPECT_EQ(back->id, c.left.front());
        EXPECT_EQ(l.front().id, c.left.front());
        EXPECT_EQ(l.back().id, c.left.back());
    }
    ksl::list<Tracker> one;
    one.push_back(Tracker(7));
    one.erase(one.begin());
    EXPECT_TRUE(one.empty());
    one.push_back(Tracker(8));
    EXPECT_EQ(ids(one), std::vector<int>{8});
}

TEST(List, CopiesAndAssignmentKeepOrder)
{
    ksl::listm<EMem::PARSER, ksl::string> l;
    l.push_back("b");
    l.push_back("c");
    l.push_front("a");
    l.insert(l.end(), "d");
    auto it = l.begin();
    ++it;
    l.insert(it, "a2");
    ksl::list<ksl::string> copy(l);
    EXPECT_EQ(copy.category(), EMem::PARSER);
    const char* expected[] = {"a", "a2", "b", "c", "d"};
    uint32_t i = 0;
    for (const ksl::string& s : copy)
        EXPECT_EQ(s, expected[i++]);
    EXPECT_EQ(i, 5u);

    ksl::list<ksl::string> other;
    other.push_back("gone");
    other = copy;
    EXPECT_EQ(other.size(), 5u);
    EXPECT_EQ(other.front(), "a");
    other = other;
    EXPECT_EQ(other.size(), 5u);
    EXPECT_EQ(other.remove(ksl::string("c")), 1u);
    other.push_back(other.front()); // aliased value
    EXPECT_EQ(other.back(), "a");
    other.pop_front();
    other.pop_back();
    EXPECT_EQ(other.front(), "a2");
    EXPECT_EQ(other.back(), "d");
}

} // namespace
