// ksl::sort against std::sort on the shapes that stress a quicksort.
#include <gtest/gtest.h>

#include "ksl/sort.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(Sort, MatchesStdSort)
{
    struct Case {
        const char* why;
        int size;
        int shape; // 0 random, 1 few distinct, 2 sorted, 3 reversed, 4 all equal, 5 organ pipe
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"one", 1, 0},
        {"insertion only", 32, 0},
        {"just above 32", 33, 0},
        {"median of three", 41, 0},
        {"ninther", 42, 0},
        {"large random", 5000, 0},
        {"few distinct", 3000, 1},
        {"sorted", 2000, 2},
        {"reversed", 2000, 3},
        {"all equal", 2000, 4},
        {"organ pipe", 2000, 5},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<int> v(c.size);
        for (int i = 0; i < c.size; ++i) {
            switch (c.shape) {
            case 0: v[i] = int(rng() % 100000); break;
            case 1: v[i] = int(rng() % 4); break;
            case 2: v[i] = i; break;
            case 3: v[i] = c.size - i; break;
            case 4: v[i] = 5; break;
            default: v[i] = i < c.size / 2 ? i : c.size - i; break;
            }
        }
        std::vector<int> ref = v;
        std::sort(ref.begin(), ref.end());
        ksl::sort(v.data(), v.data() + v.size());
        EXPECT_EQ(v, ref);
    }
}

TEST(Sort, CustomOrderAndStrings)
{
    ksl::vector<ksl::string> v;
    for (const char* s : {"pear", "", "apple", "b", "ab", "apple"})
        v.push_back(s);
    ksl::sort(v.begin(), v.end());
    const char* ascending[] = {"", "ab", "apple", "apple", "b", "pear"};
    for (uint32_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i], ascending[i]);

    std::vector<int> d(100);
    for (int i = 0; i < 100; ++i)
        d[i] = (i * 37) % 100;
    ksl::sort(d.data(), d.data() + d.size(), [](int a, int b) { return a > b; });
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(d[i], 99 - i);
}

} // namespace
