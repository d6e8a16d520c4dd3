// ksl::vector: growth rule, exact copies, insert/resize, clear order and
// arguments that alias the vector's own elements.
#include <gtest/gtest.h>

#include "Tracker.h"
#include "ksl/pair.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <string>

namespace {

using ksltest::destroyed;
using ksltest::Tracker;

struct Opaque {
    Opaque() {}
    Opaque(const Opaque&) {}
};

static_assert(sizeof(ksl::vector<int>) == 24, "pointer, count, capacity, category (+ padding)");
static_assert(ksl::is_relocatable_v<int> && ksl::is_relocatable_v<ksl::vector<ksl::string>>);
static_assert(ksl::is_relocatable_v<ksl::pair<int, ksl::string>>);
// Not trivially copyable and not opted in: a vector of it does not compile.
static_assert(!ksl::is_relocatable_v<Opaque> && !ksl::is_relocatable_v<std::string>);
static_assert(!ksl::is_relocatable_v<ksl::pair<int, Opaque>>);

TEST(Vector, GrowthSequence)
{
    const uint32_t expected[] = {0, 16, 32, 48, 64, 96, 128, 176, 224, 288, 368};
    ksl::vector<int> v;
    uint32_t step = 0;
    EXPECT_EQ(v.capacity(), expected[step]);
    for (int i = 0; i < 368; ++i) {
        const uint32_t before = v.capacity();
        v.push_back(i);
        if (v.capacity() != before) {
            ++step;
            ASSERT_LT(step, std::size(expected));
            EXPECT_EQ(v.capacity(), expected[step]) << "after " << i << " elements";
        }
    }
    EXPECT_EQ(step, std::size(expected) - 1);
    for (int i = 0; i < 368; ++i)
        ASSERT_EQ(v[i], i);
}

TEST(Vector, CopiesAndAssignmentsAllocateExactly)
{
    ksl::vector<int> v(EMem::RTTI);
    for (int i = 0; i < 17; ++i)
        v.push_back(i);
    EXPECT_EQ(v.capacity(), 32u);

    const ksl::vector<int> copy(v);
    EXPECT_EQ(copy.capacity(), 17u);
    EXPECT_EQ(copy.size(), 17u);
    EXPECT_EQ(copy.category(), EMem::RTTI);

    ksl::vector<int> small(EMem::ENGINE);
    small.push_back(1);
    small = v; // capacity 16 < 17: grows exactly
    EXPECT_EQ(small.capacity(), 17u);
    EXPECT_EQ(small.category(), EMem::ENGINE); // assignment keeps its own
    EXPECT_EQ(small[16], 16);

    ksl::vector<int> big;
    big.reserve(40);
    big = v; // a larger capacity is kept
    EXPECT_EQ(big.capacity(), 40u);
    EXPECT_EQ(big.size(), 17u);

    const ksl::vector<int> empty;
    const ksl::vector<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.capacity(), 0u);
    EXPECT_EQ(emptyCopy.data(), nullptr);

    int* items = big.data();
    big = big;
    EXPECT_EQ(big.data(), items);
    EXPECT_EQ(big.size(), 17u);

    ksl::vectorm<EMem::GEOMETRY, int> fixed;
    EXPECT_EQ(fixed.category(), EMem::GEOMETRY);
    fixed = v;
    EXPECT_EQ(fixed.category(), EMem::GEOMETRY);
}

TEST(Vector, InsertAndResizeCapacities)
{
    struct Case {
        const char* why;
        uint32_t initial;  // elements before
        uint32_t at;       // insert position
        uint32_t n;        // copies inserted
        uint32_t capacity; // after
    };
    const Case cases[] = {
        {"into empty: growth rule", 0, 0, 1, 16},
        {"fits", 3, 1, 2, 16},
        {"growth rule beats the need", 16, 0, 1, 32},
        {"need beats the growth rule", 16, 8, 40, 56},
        {"at the end", 5, 5, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ksl::vector<int> v;
        for (uint32_t i = 0; i < c.initial; ++i)
            v.push_back(int(i));
        int* first = v.insert(v.begin() + c.at, c.n, -1);
        EXPECT_EQ(first, v.begin() + c.at);
        EXPECT_EQ(v.capacity(), c.capacity);
        ASSERT_EQ(v.size(), c.initial + c.n);
        for (uint32_t i = 0; i < v.size(); ++i) {
            const int want = i < c.at ? int(i) : i < c.at + c.n ? -1 : int(i - c.n);
            ASSERT_EQ(v[i], want) << i;
        }
    }

    ksl::vector<float> f;
    f.resize(5, 1.5f); // exact, no growth factor
    EXPECT_EQ(f.capacity(), 5u);
    f.resize(7, 2.0f);
    EXPECT_EQ(f.capacity(), 7u);
    EXPECT_EQ(f[6], 2.0f);
    f.resize(2, 0.0f); // only the count changes
    EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(f.capacity(), 7u);
    f.resize(4);
    EXPECT_EQ(f[3], 0.0f);
}

TEST(Vector, ClearDestroysLastToFirstAndKeepsStorage)
{
    ksl::vector<Tracker> v;
    for (int i = 1; i <= 3; ++i)
        v.push_back(Tracker(i));
    destroyed().clear();
    v.clear();
    EXPECT_EQ(destroyed(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 16u);
    EXPECT_NE(v.data(), nullptr);
}

TEST(Vector, EraseAndPop)
{
    ksl::vector<ksl::string> v;
    for (const char* s : {"a", "b", "c", "d", "e"})
        v.push_back(s);
    ksl::string* next = v.erase(v.begin() + 1, v.begin() + 3);
    EXPECT_EQ(*next, "d");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], "a");
    EXPECT_EQ(v[2], "e");
    v.erase_unordered(0);
    EXPECT_EQ(v[0], "e");
    v.pop_back();
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.find(ksl::string("e")), 0u);
    EXPECT_EQ(v.find(ksl::string("a")), ksl::vector<ksl::string>::npos);
}

TEST(Vector, PushBackMoveTakesTheBuffer)
{
    ksl::vector<ksl::string> v;
    ksl::string s("payload");
    const char* buffer = s.data();
    v.push_back_move(s);
    EXPECT_EQ(v[0].data(), buffer);
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.length(), 0u);
}

TEST(Vector, AliasedArgumentsSurviveRelocation)
{
    ksl::vector<ksl::string> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(ksl::string("item") + (i < 10 ? "0" : "1"));
    ASSERT_EQ(v.capacity(), 16u);
    v.push_back(v[0]); // grows while v[0] is the source
    EXPECT_EQ(v.capacity(), 32u);
    EXPECT_EQ(v[16], "item0");

    ksl::vector<ksl::string> src;
    src.push_back("x");
    src.push_back("y");
    ksl::vector<ksl::string> w(src);
    ASSERT_EQ(w.capacity(), 2u);  // a copy is exact
    w.insert(w.begin(), 3, w[1]); // grows; the source moves up by 3 after the shift
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0], "y");
    EXPECT_EQ(w[2], "y");
    EXPECT_EQ(w[3], "x");
    EXPECT_EQ(w[4], "y");
    w.insert(w.begin() + 4, 1, w[0]); // no growth, source before the gap
    EXPECT_EQ(w[4], "y");

    ksl::vector<ksl::string> r;
    r.push_back("fill");
    r.resize(20, r[0]);
    EXPECT_EQ(r[19], "fill");

    ksl::vector<ksl::string> e;
    for (int i = 0; i < 16; ++i)
        e.push_back("e");
    e.emplace_back(e[3]);
    EXPECT_EQ(e[16], "e");
}

} // namespace
