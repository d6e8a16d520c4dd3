#include "ExprTestUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

using namespace exprtest;

namespace {
ksl::string concat(const char* a, const char* b)
{
    return op2<OP_add, ksl::string, ksl::string, ksl::string>(ksl::string(a), ksl::string(b));
}
} // namespace

TEST(StringOperators, Concatenation)
{
    EXPECT_STREQ(concat("abc", "").c_str(), "abc");
    EXPECT_STREQ(concat("ab", "cd").c_str(), "abcd");
    const ksl::string none = concat("", "");
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.length(), 0u);
    EXPECT_EQ(none.capacity(), 0u);
    const ksl::string both = concat("ab", "c");
    EXPECT_EQ(both.capacity(), 3u); // exactly length + 1 bytes

    struct Case {
        const char* text;
        int number;
        const char* after;  // text + number
        const char* before; // number + text
    };
    const Case cases[] = {
        {"x", -12, "x-12", "-12x"},
        {"y", 7, "y7", "7y"},
        {"", 0, "0", "0"},
        {"n", INT_MIN, "n-2147483648", "-2147483648n"},
        {"n", INT_MAX, "n2147483647", "2147483647n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_STREQ((op2<OP_add, ksl::string, ksl::string, int>(ksl::string(c.text), c.number)).c_str(), c.after);
        EXPECT_STREQ((op2<OP_add, ksl::string, int, ksl::string>(c.number, ksl::string(c.text))).c_str(), c.before);
    }
    EXPECT_STREQ((op2<OP_add, ksl::string, ksl::string, float>(ksl::string("v"), 1.5f)).c_str(), "v1.500000");
    EXPECT_STREQ((op2<OP_add, ksl::string, float, ksl::string>(-2.25f, ksl::string("s"))).c_str(), "-2.250000s");
}

TEST(StringOperators, FloatTextIsSixDecimalsAtEveryMagnitude)
{
    // The text of "%f" in the C locale, from the smallest to the largest
    // float and the values without digits.
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {1e-7f, "0.000000"},
        {5e-7f, "0.000000"}, // 4.99999987e-07: rounds down
        {6e-7f, "0.000001"},
        {0.1f, "0.100000"},
        {123456.789f, "123456.789062"},
        {16777217.0f, "16777216.000000"},
        {FLT_MAX, "340282346638528859811704183484516925440.000000"},
        {-FLT_MAX, "-340282346638528859811704183484516925440.000000"},
        {HUGE_VALF, "inf"},
        {-HUGE_VALF, "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ((op2<OP_add, ksl::string, ksl::string, float>(ksl::string(""), c.value)).c_str(), c.text);
    }
}

TEST(StringOperators, ConcatenationReplacesTheDestination)
{
    auto* n = new node_op2<OP_add, ksl::string, ksl::string, ksl::string>(text("ab"), text("c"));
    ksl::string out("a much longer previous text");
    n->evaluate(nullptr, &out, nullptr, nullptr);
    EXPECT_STREQ(out.c_str(), "abc");
    EXPECT_EQ(out.capacity(), 3u);
    n->release();
}

TEST(StringOperators, CaseConversion)
{
    EXPECT_STREQ((op1<OP_lowercase, ksl::string, ksl::string>(ksl::string("MiXeD 42"))).c_str(), "mixed 42");
    EXPECT_STREQ((op1<OP_uppercase, ksl::string, ksl::string>(ksl::string("MiXeD 42"))).c_str(), "MIXED 42");
    // Only the 26 ASCII letters change.
    EXPECT_STREQ((op1<OP_uppercase, ksl::string, ksl::string>(ksl::string("\xE4\xC4z@["))).c_str(), "\xE4\xC4Z@[");
    EXPECT_STREQ((op1<OP_lowercase, ksl::string, ksl::string>(ksl::string("\xE4\xC4Z@["))).c_str(), "\xE4\xC4z@[");
    const ksl::string empty = op1<OP_lowercase, ksl::string, ksl::string>(ksl::string());
    EXPECT_EQ(empty.data(), nullptr);
}

TEST(StringOperators, CaseConversionReusesALargeEnoughBuffer)
{
    auto* n = new node_op1<OP_lowercase, ksl::string, ksl::string>(text("ABC"));
    ksl::string out("a much longer previous text");
    const uint32_t capacity = out.capacity();
    const char* buffer = out.data();
    n->evaluate(nullptr, &out, nullptr, nullptr);
    EXPECT_STREQ(out.c_str(), "abc");
    EXPECT_EQ(out.length(), 3u);
    EXPECT_EQ(out.capacity(), capacity);
    EXPECT_EQ(out.data(), buffer);

    ksl::string small("x");
    n->evaluate(nullptr, &small, nullptr, nullptr);
    EXPECT_STREQ(small.c_str(), "abc");
    EXPECT_EQ(small.capacity(), 3u);
    n->release();

    // An empty source empties the destination and frees its buffer.
    auto* e = new node_op1<OP_uppercase, ksl::string, ksl::string>(new node_val<ksl::string>());
    e->evaluate(nullptr, &out, nullptr, nullptr);
    EXPECT_EQ(out.data(), nullptr);
    e->release();
}

TEST(StringOperators, Select)
{
    auto* s = new node_select<ksl::string>(val(true), text("yes"), text("no"));
    EXPECT_STREQ(eval<ksl::string>(s).c_str(), "yes");
    s->release();
}
