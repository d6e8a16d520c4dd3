#include "vfsys/fs/StrX.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrX, OwnRules)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"?", "", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.dds", "tex.dds", true},
        {"*.dds", "tex.DDS", false}, // letter case counts
        {"*.*", "noext", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"abc", "abcd", false},
        {"**a", "a", true},
    };
    const CConstStrX m;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(m.check_c_str_x(c.pattern, c.text), c.match);
        EXPECT_EQ(CStrX().Match(c.pattern, c.text), c.match);
    }
    EXPECT_FALSE(m.Match(nullptr, "a"));
    EXPECT_FALSE(m.Match("a", nullptr));
}

TEST(StrX, PlatformRules)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"*.DDS", "tex.dds", true}, // case-insensitive
        {"*.*", "noext", true},     // "*.*" takes names without a dot
        {"*.*", "a.b.c", true},
        {"tex.*", "TEX", true},
        {"*.dds;*.tga", "a.tga", true},  // ';' lists
        {"*.dds; *.tga", "a.tga", true}, // blanks before a pattern are skipped
        {"*.dds;*.tga", "a.png", false},
        {"", "a", false},
        {";;", "a", false},
        {"a?c", "ABC", true},
    };
    const CConstWinStrX m;
    const CStrX& asBase = m;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(asBase.check_c_str_x(c.pattern, c.text), c.match);
    }
}

TEST(StrX, HostilePatternStaysFast)
{
    // Backtracking matchers explode on this; ours is bounded by |p| * |t|.
    const std::string text(4000, 'a');
    const std::string pattern = std::string(40, '*') + std::string(40, 'a') + "b";
    EXPECT_FALSE(CStrX().Match(pattern.c_str(), text.c_str()));
    EXPECT_FALSE(CWinStrX().Match(pattern.c_str(), text.c_str()));
}

} // namespace
