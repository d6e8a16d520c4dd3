// ksl::string_base (narrow and wide), ksl::tstring_base and the C-string
// helpers: exact allocations, null versus empty, search results, aliasing.
#include <gtest/gtest.h>

#include "ksl/string.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using ksl::string;
using ksl::wstring;
constexpr uint32_t npos = string::npos;

// Layout shared by every interface: pointer, u32 length, u32 capacity.
static_assert(sizeof(string) == 16 && sizeof(wstring) == 16);
static_assert(sizeof(ksl::tstring) == sizeof(char*));
static_assert(ksl::is_relocatable_v<string> && ksl::is_relocatable_v<wstring> && ksl::is_relocatable_v<ksl::tstring>);

TEST(String, ConstructionAllocatesExactly)
{
    struct Case {
        const char* why;
        string s;
        const char* text;
        uint32_t capacity;
        bool buffer;
    };
    const string source("hello");
    const string empty;
    Case cases[] = {
        {"default", string(), "", 0, false},
        {"from text", string("hello"), "hello", 5, true},
        {"from empty text", string(""), "", 0, false},
        {"from null text", string(static_cast<const char*>(nullptr)), "", 0, false},
        {"at most n characters", string("hello", 3), "hel", 3, true},
        {"n beyond the terminator", string("hi", 10), "hi", 2, true},
        {"n of zero", string("hi", 0), "", 0, false},
        {"copy", string(source), "hello", 5, true},
        {"copy of empty", string(empty), "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_STREQ(c.s.c_str(), c.text);
        EXPECT_EQ(c.s.length(), std::strlen(c.text));
        EXPECT_EQ(c.s.capacity(), c.capacity);
        EXPECT_EQ(c.s.data() != nullptr, c.buffer);
    }
}

TEST(String, AssignReusesOrReplacesTheBuffer)
{
    struct Case {
        const char* why;
        uint32_t reserveFirst;
        const char* initial;
        const char* assigned;
        uint32_t capacity;
        bool buffer;
    };
    const Case cases[] = {
        {"shorter text keeps the capacity", 0, "hello world", "hi", 11, true},
        {"longer text allocates exactly", 0, "hi", "hello world", 11, true},
        {"empty text frees", 0, "hello", "", 0, false},
        {"null text frees", 0, "hello", nullptr, 0, false},
        {"into a reserved empty string", 20, "", "abc", 20, true},
        {"empty text frees a reserved buffer", 20, "", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        string s(c.initial);
        s.reserve(c.reserveFirst);
        s.assign(c.assigned);
        EXPECT_STREQ(s.c_str(), c.assigned ? c.assigned : "");
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_EQ(s.data() != nullptr, c.buffer);

        // operator= from a string follows the same rules.
        string t(c.initial);
        t.reserve(c.reserveFirst);
        const string source(c.assigned);
        t = source;
        EXPECT_STREQ(t.c_str(), c.assigned ? c.assigned : "");
        EXPECT_EQ(t.capacity(), c.capacity);
        EXPECT_EQ(t.data() != nullptr, c.buffer);
    }
}

TEST(String, SelfAssignmentAndTake)
{
    string s("abc");
    const char* buffer = s.data();
    s = s;
    s.assign(s.c_str());
    EXPECT_EQ(s.data(), buffer);
    EXPECT_EQ(s, "abc");

    string t("xy");
    t.take(s);
    EXPECT_EQ(t.data(), buffer);
    EXPECT_EQ(t.capacity(), 3u);
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.capacity(), 0u);
    t.take(t);
    EXPECT_EQ(t, "abc");
}

TEST(String, ReserveAppendPushBackCapacities)
{
    string s;
    s.reserve(0);
    EXPECT_EQ(s.data(), nullptr); // nothing to do
    s.reserve(8);
    ASSERT_NE(s.data(), nullptr);
    EXPECT_EQ(s.capacity(), 8u);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_STREQ(s.c_str(), ""); // a lone terminator
    s.reserve(4);
    EXPECT_EQ(s.capacity(), 8u);

    s.append("abc");
    EXPECT_EQ(s.capacity(), 8u); // fits
    s.append("defghij");
    EXPECT_EQ(s, "abcdefghij");
    EXPECT_EQ(s.capacity(), 10u); // exactly length + text length
    s.append("");
    s.append(static_cast<const char*>(nullptr));
    s.append(string());
    EXPECT_EQ(s.capacity(), 10u);

    // push_back grows by exactly one each time: no growth factor.
    string p;
    for (uint32_t i = 1; i <= 3; ++i) {
        p.push_back('x');
        EXPECT_EQ(p.capacity(), i);
        EXPECT_EQ(p.length(), i);
    }
    EXPECT_EQ(p, "xxx");
}

TEST(String, ConcatenationIsExact)
{
    const string ab("ab");
    const string empty;
    struct Case {
        const char* why;
        string result;
        const char* text;
        uint32_t capacity;
    };
    Case cases[] = {
        {"string + text", ab + "cde", "abcde", 5},
        {"string + empty text", ab + "", "ab", 2},
        {"string + null text", ab + static_cast<const char*>(nullptr), "ab", 2},
        {"empty + empty", empty + empty, "", 0},
        {"empty + text", empty + "xy", "xy", 2},
        {"string + string", ab + string("cd"), "abcd", 4},
        {"text + string", "xy" + ab, "xyab", 4},
        {"string + empty string", ab + empty, "ab", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_STREQ(c.result.c_str(), c.text);
        EXPECT_EQ(c.result.capacity(), c.capacity);
        EXPECT_EQ(c.result.data() != nullptr, c.capacity != 0);
    }
}

TEST(String, EqualityTreatsNullAndEmptyAlike)
{
    string null;
    string reserved;
    reserved.reserve(5); // buffer present, length 0
    const string a("a");
    EXPECT_TRUE(null == "");
    EXPECT_TRUE(null == static_cast<const char*>(nullptr));
    EXPECT_TRUE(reserved == "");
    EXPECT_TRUE(reserved == static_cast<const char*>(nullptr));
    EXPECT_TRUE(reserved == null);
    EXPECT_TRUE(null == reserved);
    EXPECT_FALSE(null == a);
    EXPECT_FALSE(a == "");
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
    EXPECT_TRUE(a == "a");
    EXPECT_FALSE(a == "ab"); // the terminator must match too
    EXPECT_TRUE(a != "b");
    EXPECT_TRUE("a" == a);
}

TEST(String, OrderIsUnsignedBytewiseWithEmptyFirst)
{
    string reserved;
    reserved.reserve(3);
    struct Case {
        const char* why;
        string lhs, rhs;
        bool less;
    };
    Case cases[] = {
        {"empty before a", string(), string("a"), true},
        {"a not before empty", string("a"), string(), false},
        {"ab before b", string("ab"), string("b"), true},
        {"prefix first", string("ab"), string("abc"), true},
        {"equal is not less", string("ab"), string("ab"), false},
        {"null and empty buffer are equal", string(), reserved, false},
        {"empty buffer and null are equal", reserved, string(), false},
        {"empty buffer before a", reserved, string("a"), true},
        {"bytes are unsigned", string("a"), string("\xE9"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.lhs < c.rhs, c.less);
    }
}

TEST(String, FindAndRfind)
{
    const string abcabc("abcabc");
    const string empty;
    string reserved;
    reserved.reserve(4);
    struct Case {
        const char* why;
        const string* s;
        bool reverse;
        const char* text;
        uint32_t pos;
        uint32_t expected;
    };
    const Case cases[] = {
        {"first occurrence", &abcabc, false, "bc", 0, 1},
        {"from a later start", &abcabc, false, "bc", 2, 4},
        {"match at the end", &abcabc, false, "c", 5, 5},
        {"text longer than the rest", &abcabc, false, "abcd", 0, npos},
        {"start at the length", &abcabc, false, "c", 6, npos},
        {"empty text at start", &abcabc, false, "", 0, 0},
        {"empty text at a middle start", &abcabc, false, "", 3, 3},
        {"empty text at start == length", &abcabc, false, "", 6, npos},
        {"null text like empty", &abcabc, false, nullptr, 2, 2},
        {"empty string", &empty, false, "", 0, npos},
        {"reserved empty string", &reserved, false, "", 0, npos},
        {"not found", &abcabc, false, "x", 0, npos},
        {"last occurrence", &abcabc, true, "bc", npos, 4},
        {"at or before pos", &abcabc, true, "bc", 3, 1},
        {"starting exactly at pos", &abcabc, true, "bc", 4, 4},
        {"pos beyond the end starts at the last character", &abcabc, true, "c", 100, 5},
        {"first character", &abcabc, true, "a", 2, 0},
        {"empty text at min(pos, length - 1)", &abcabc, true, "", npos, 5},
        {"reverse not found", &abcabc, true, "x", npos, npos},
        {"reverse in empty string", &empty, true, "", npos, npos},
        // A buffer with length 0: the candidate length - 1 would wrap.
        {"reverse in reserved empty string", &reserved, true, "", npos, npos},
        {"reverse in reserved empty string, text", &reserved, true, "a", 0, npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const uint32_t got = c.reverse ? c.s->rfind(c.text, c.pos) : c.s->find(c.text, c.pos);
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(abcabc.find('c', 3), 5u);
    EXPECT_EQ(abcabc.rfind('a'), 3u);
    EXPECT_EQ(abcabc.rfind('a', 2), 0u);
    EXPECT_EQ(reserved.rfind('a'), npos);
}

TEST(String, Substr)
{
    const string s("abcdef");
    struct Case {
        const char* why;
        uint32_t pos, count;
        const char* text;
    };
    const Case cases[] = {
        {"the rest", 3, npos, "def"}, {"count past the end is cut", 3, 100, "def"},
        {"at the length", 6, 1, ""},  {"beyond the length", 7, npos, ""},
        {"zero count", 2, 0, ""},     {"middle", 1, 3, "bcd"},
        {"whole", 0, npos, "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const string sub = s.substr(c.pos, c.count);
        EXPECT_STREQ(sub.c_str(), c.text);
        EXPECT_EQ(sub.capacity(), sub.length()); // exact
        EXPECT_EQ(sub.data() != nullptr, c.text[0] != 0);
    }
}

TEST(String, AliasedArgumentsStayValid)
{
    string s("abc");
    s.append(s.c_str()); // must grow: the source is the old buffer
    EXPECT_EQ(s, "abcabc");
    s.append(s);
    EXPECT_EQ(s, "abcabcabcabc");
    string t("xyz");
    t.reserve(10);
    t.append(t.data() + 1); // fits: copies inside one buffer
    EXPECT_EQ(t, "xyzyz");
    t.assign(t.data() + 2);
    EXPECT_EQ(t, "zyz");
    t.insert(1, t.c_str());
    EXPECT_EQ(t, "zzyzyz");
    string u("ab");
    u += u;
    EXPECT_EQ(u, "abab");
    ksl::tstring ts("hello");
    ts.assign(ts.get());
    EXPECT_STREQ(ts.c_str(), "hello");
    ts.assign(ts.get() + 1);
    EXPECT_STREQ(ts.c_str(), "ello");
}

TEST(String, EditingHelpers)
{
    string s("hello world");
    s.erase(5, 6);
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.capacity(), 11u);
    s.insert(0, ">");
    EXPECT_EQ(s, ">hello");
    s.insert(s.length(), "<");
    EXPECT_EQ(s, ">hello<");
    EXPECT_TRUE(s.starts_with(">he"));
    EXPECT_TRUE(s.ends_with("o<"));
    EXPECT_FALSE(s.ends_with("x>hello<"));
    s.resize(3);
    EXPECT_EQ(s, ">he");
    s.resize(5, '.');
    EXPECT_EQ(s, ">he..");
    s.pop_back();
    EXPECT_EQ(s, ">he.");
    s.clear();
    EXPECT_EQ(s.data(), nullptr);
}

TEST(String, WideStringFollowsTheSameRules)
{
    wstring w(u"h\u00e9llo");
    EXPECT_EQ(w.length(), 5u);
    EXPECT_EQ(w.capacity(), 5u);
    EXPECT_EQ(w[1], u'\u00e9');
    const wstring copy(w);
    EXPECT_EQ(copy.capacity(), 5u);
    w.reserve(9);
    EXPECT_EQ(w.capacity(), 9u);
    w.assign(u"");
    EXPECT_EQ(w.data(), nullptr);
    EXPECT_TRUE(w == u"");
    EXPECT_TRUE(wstring() < wstring(u"a"));
    EXPECT_TRUE(wstring(u"\u00ff") < wstring(u"\u0100")); // 16-bit unsigned order
    EXPECT_EQ(copy.find(u"llo"), 2u);
    EXPECT_EQ(copy.rfind(u"l"), 3u);
    const wstring sum = copy + u"!";
    EXPECT_EQ(sum.capacity(), 6u);
    EXPECT_TRUE(sum == u"h\u00e9llo!");
}

TEST(String, CStringHelpers)
{
    char* copy = ksl::strdup("");
    ASSERT_NE(copy, nullptr); // one byte: the terminator
    EXPECT_EQ(copy[0], 0);
    delete[] copy;
    EXPECT_EQ(ksl::strdup(nullptr), nullptr);
    EXPECT_EQ(ksl::strdup_nonempty(""), nullptr);
    EXPECT_EQ(ksl::strdup_nonempty(nullptr), nullptr);
    char* text = ksl::strdup_nonempty("abc");
    EXPECT_STREQ(text, "abc");
    delete[] text;

    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0}, {nullptr, "", -1}, {"", nullptr, 1}, {"", "", 0},
        {"a", "b", -1},        {"b", "a", 1},     {"ab", "a", 1},   {"\xE9", "a", 1}, // unsigned bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(ksl::cstr_compare(c.a, c.b), c.expected);
    }
}

TEST(String, TStringStoresEmptyAsNull)
{
    ksl::tstring empty("");
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_STREQ(empty.c_str(), "");
    ksl::tstring t("name");
    ksl::tstring copy(t);
    EXPECT_NE(copy.get(), t.get());
    EXPECT_TRUE(copy == "name");
    copy = empty;
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(copy == nullptr);
    EXPECT_TRUE(empty < t);
}

TEST(String, WideTStringOwnsItsUnits)
{
    ksl::wtstring empty(u"");
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(std::u16string(empty.c_str()), u"");
    const char16_t text[] = u"n\u00e4me";
    ksl::wtstring t(text);
    EXPECT_NE(t.get(), text);
    EXPECT_EQ(t.length(), 4u);
    ksl::wtstring copy(t);
    EXPECT_NE(copy.get(), t.get());
    EXPECT_TRUE(copy == u"n\u00e4me");
    copy.assign(copy.get()); // its own text
    EXPECT_TRUE(copy == t);
    copy = empty;
    EXPECT_TRUE(copy == nullptr);
    EXPECT_TRUE(empty < t);
}

TEST(String, FailedAllocationEndsTheProcessWithAMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer stops a huge malloc itself";
#else
    EXPECT_EXIT(ksl::heap_alloc(~size_t(0) / 2), testing::ExitedWithCode(255), "out of memory");
    // A string or vector that would pass the 32-bit counts ends the same way.
    EXPECT_EXIT(ksl::checked_count(uint64_t(1) << 32), testing::ExitedWithCode(255), "32-bit limit");
#endif
}

TEST(String, FatalErrorGoesThroughTheInstalledHandler)
{
    // The handler stands in for the log's EXIT path; returning from it still
    // ends the process.
    EXPECT_EXIT(
        {
            ksl::set_fatal_handler([](const char* message) { std::fprintf(stderr, "handled: %s\n", message); });
            ksl::alloc_failed(64);
        },
        testing::ExitedWithCode(255), "handled: out of memory: allocation of 64 bytes failed");
}

} // namespace
