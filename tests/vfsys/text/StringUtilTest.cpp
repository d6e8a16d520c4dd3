// Formatting, code-page conversion, number texts, the case-insensitive
// search, the decimal parser and the build-version text.
#include "vfsys/StringUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

TEST(StringFormat, TextsOfAnyLengthAreKeptWholeAndExact)
{
    struct Case {
        size_t length;
    } cases[] = {{1}, {511}, {512}, {2047}, {2048}, {2049}, {100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length - 1, 'a');
        const ksl::string s = ksl::format("%s%c", text.c_str(), 'z');
        ASSERT_EQ(s.length(), c.length);
        EXPECT_EQ(s.capacity(), s.length());
        EXPECT_EQ(std::string(s.c_str()), text + "z");
    }
}

TEST(StringFormat, EmptyTextHasNoBuffer)
{
    const ksl::string s = ksl::format("%s", "");
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(ksl::format("%d-%s-%.2f", 7, "x", 0.5), "7-x-0.50");
}

TEST(CodePage, NarrowToWide)
{
    struct Case {
        const char* narrow;
        std::u16string wide;
    } cases[] = {
        {"abc", u"abc"},
        {"\x80", u"\u20AC"},                                         // euro sign
        {"\x8A\x9F", u"\u0160\u0178"},                               // S caron, Y diaeresis
        {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"}, // unassigned bytes
        {"\xA0\xE9\xFF", u"\u00A0\u00E9\u00FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        const ksl::wstring wide = ksl::to_wide(c.narrow);
        EXPECT_EQ(std::u16string(wide.c_str()), c.wide);
        EXPECT_EQ(wide.capacity(), wide.length());
    }
}

TEST(CodePage, WideToNarrow)
{
    struct Case {
        std::u16string wide;
        const char* narrow;
    } cases[] = {
        {u"abc", "abc"},          {u"\u20AC\u2122", "\x80\x99"},
        {u"\u00E9", "\xE9"},      {u"\u0100x", "?x"}, // not in the code page
        {u"a\U0001F600b", "a?b"},                     // a surrogate pair is one character
        {u"\xD800z", "?z"},                           // a lone surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        const ksl::string narrow = ksl::to_narrow(c.wide.c_str());
        EXPECT_STREQ(narrow.c_str(), c.narrow);
        EXPECT_EQ(narrow.capacity(), narrow.length());
    }
}

TEST(CodePage, EveryByteRoundTripsAndEmptyStaysEmpty)
{
    char all[256];
    for (int i = 1; i < 256; ++i)
        all[i - 1] = static_cast<char>(i);
    all[255] = '\0';
    const ksl::wstring wide = ksl::to_wide(all);
    ASSERT_EQ(wide.length(), 255u);
    EXPECT_STREQ(ksl::to_narrow(wide).c_str(), all);

    EXPECT_EQ(std::u16string(ksl::to_wide("\x80xyz", 2).c_str()), u"\u20ACx");
    EXPECT_STREQ(ksl::to_narrow(u"\u20ACxyz", 2).c_str(), "\x80x");
    EXPECT_STREQ(ksl::to_narrow(u"ab", 10).c_str(), "ab"); // stops at the terminator

    EXPECT_EQ(ksl::to_wide("").data(), nullptr);
    EXPECT_EQ(ksl::to_wide(ksl::string()).length(), 0u);
    EXPECT_EQ(ksl::to_narrow(u"").data(), nullptr);
}

TEST(NumberText, ToString)
{
    EXPECT_EQ(ksl::to_string(int32_t(42)), "42");
    EXPECT_EQ(ksl::to_string(int32_t(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(ksl::to_string(int64_t(int32_t(-7))), "-7");
    EXPECT_EQ(ksl::to_string(int64_t(9000000000LL)), "9000000000");
    EXPECT_EQ(ksl::to_string(1.5f), "1.5000");
    EXPECT_EQ(ksl::to_string(-0.00004f), "-0.0000");
    EXPECT_EQ(ksl::to_string(true), "true");
    EXPECT_EQ(ksl::to_string(false), "false");
    const ksl::string s = ksl::to_string(int32_t(12345));
    EXPECT_EQ(s.capacity(), s.length());
}

TEST(FindNoCase, FindsTheFirstPlace)
{
    const char* text = "Hello WORLD, world";
    struct Case {
        const char* text;
        const char* word;
        int position; // -1: not found
    } cases[] = {
        {text, "world", 6}, {text, "HELLO", 0}, {text, "d, w", 10}, {text, "worlds", -1}, {"ab", "abc", -1},
        {text, "", 0},      {"", "", 0},        {nullptr, "a", -1}, {text, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word != nullptr ? c.word : "(null)");
        const char* found = ksl::find_nocase(c.text, c.word);
        if (c.position < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, c.text + c.position);
    }
}

TEST(StringToU64, ParsesAndSaturates)
{
    struct Case {
        const char* text;
        uint64_t value;
    } cases[] = {
        {"  42a", 42},
        {"\t 7", 7},
        {"a42", 0},
        {"", 0},
        {"   ", 0},
        {"-5", 0},
        {"007", 7},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", ~0ull},
        {"30000000000000000000", ~0ull}, // wraps to a larger value: still an overflow
        {"99999999999999999999999", ~0ull},
        {"18446744073709551616x1", ~0ull},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(ksl::string_to_u64(c.text), c.value);
    }
}

TEST(BuildVersion, HasTheVersionShape)
{
    const std::string version = GetBuildVersion();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(version, m, std::regex(R"(6\.(\d{4})\.(\d{4})\.(\d{4}))"))) << version;
    const int monthDay = std::stoi(m[2]);
    const int hourMinute = std::stoi(m[3]);
    EXPECT_GE(monthDay / 100, 1);
    EXPECT_LE(monthDay / 100, 12);
    EXPECT_GE(monthDay % 100, 1);
    EXPECT_LE(monthDay % 100, 31);
    EXPECT_LE(hourMinute / 100, 23);
    EXPECT_LE(hourMinute % 100, 59);
    EXPECT_EQ(GetBuildVersion(), GetBuildVersion()); // one static text
}
