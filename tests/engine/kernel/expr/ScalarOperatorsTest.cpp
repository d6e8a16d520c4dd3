#include "ExprTestUtil.h"

#include <gtest/gtest.h>

#include <climits>

using namespace exprtest;

TEST(ScalarOperators, IntArithmetic)
{
    struct Case {
        const char* name;
        int (*f)(int, int);
        int a, b, expected;
    };
    const auto add = [](int a, int b) { return op2<OP_add, int, int, int>(a, b); };
    const auto sub = [](int a, int b) { return op2<OP_sub, int, int, int>(a, b); };
    const auto mul = [](int a, int b) { return op2<OP_mul, int, int, int>(a, b); };
    const auto div = [](int a, int b) { return op2<OP_div, int, int, int>(a, b); };
    const auto mod = [](int a, int b) { return op2<OP_mod, int, int, int>(a, b); };
    const Case cases[] = {
        {"add wraps", add, INT_MAX, 1, INT_MIN},
        {"sub wraps", sub, INT_MIN, 1, INT_MAX},
        {"mul keeps the low 32 bits", mul, 65536, 65537, 65536},
        {"mul signs", mul, -3, 7, -21},
        {"div truncates", div, -7, 2, -3},
        {"div by zero", div, 7, 0, 0},
        {"div of zero by zero", div, 0, 0, 0},
        {"INT_MIN / -1", div, INT_MIN, -1, INT_MIN},
        {"mod takes the sign of a", mod, -7, 3, -1},
        {"mod of a positive a", mod, 7, -3, 1},
        {"mod by zero", mod, 5, 0, 0},
        {"INT_MIN mod -1", mod, INT_MIN, -1, 0},
        {"or", [](int a, int b) { return op2<OP_or, int, int, int>(a, b); }, 0x0F0, 0x00F, 0x0FF},
        {"and", [](int a, int b) { return op2<OP_and, int, int, int>(a, b); }, 0x0F0, 0x0FF, 0x0F0},
        {"xor", [](int a, int b) { return op2<OP_xor, int, int, int>(a, b); }, -1, 0x0F, ~0x0F},
        {"min", [](int a, int b) { return op2<OP_min, int, int, int>(a, b); }, -5, 3, -5},
        {"max", [](int a, int b) { return op2<OP_max, int, int, int>(a, b); }, INT_MIN, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(c.a, c.b), c.expected);
    }
}

TEST(ScalarOperators, IntOneOperand)
{
    struct Case {
        const char* name;
        int (*f)(int);
        int a, expected;
    };
    const auto neg = [](int a) { return op1<OP_neg, int, int>(a); };
    const auto abs = [](int a) { return op1<OP_abs, int, int>(a); };
    const auto bnot = [](int a) { return op1<OP_not, int, int>(a); };
    const auto clamp = [](int a) { return op1<OP_clamp, int, int>(a); };
    const Case cases[] = {
        {"neg", neg, 5, -5},
        {"neg of INT_MIN", neg, INT_MIN, INT_MIN},
        {"abs", abs, -3, 3},
        {"abs of INT_MIN", abs, INT_MIN, INT_MIN},
        {"not of 1", bnot, 1, -2},
        {"not of 0", bnot, 0, -1},
        {"clamp above", clamp, 300, 255},
        {"clamp below", clamp, -5, 0},
        {"clamp inside", clamp, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(c.a), c.expected);
    }
    EXPECT_FALSE((op1<OP_not, bool, int>(1)));
    EXPECT_TRUE((op1<OP_not, bool, int>(0)));
    EXPECT_TRUE((op1<OP_not, bool, bool>(false)));
}

TEST(ScalarOperators, Conversions)
{
    struct Case {
        float a;
        int expected;
    };
    const Case toInt[] = {{2.9f, 2},
                          {-2.9f, -2},
                          {3e9f, INT_MIN},
                          {NaN, INT_MIN},
                          {-Inf, INT_MIN},
                          {2147483520.0f, 2147483520},
                          {-2147483648.0f, INT_MIN},
                          {2147483648.0f, INT_MIN},
                          {-0.5f, 0}};
    for (const Case& c : toInt) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ((op1<OP_int, int, float>(c.a)), c.expected);
    }
    EXPECT_EQ((op1<OP_float, float, int>(16777217)), 16777216.0f);
    EXPECT_EQ((op1<OP_float, float, int>(INT_MIN)), -2147483648.0f);
}

TEST(ScalarOperators, FloatOneOperand)
{
    struct Case {
        const char* name;
        float (*f)(float);
        float a, expected;
    };
    const auto neg = [](float a) { return op1<OP_neg, float, float>(a); };
    const auto abs = [](float a) { return op1<OP_abs, float, float>(a); };
    const auto clamp = [](float a) { return op1<OP_clamp, float, float>(a); };
    const auto floor = [](float a) { return op1<OP_floor, float, float>(a); };
    const auto ceil = [](float a) { return op1<OP_ceil, float, float>(a); };
    const Case cases[] = {
        {"neg of 0", neg, 0.0f, -0.0f},
        {"neg of NaN stays NaN", neg, NaN, NaN},
        {"abs of -0", abs, -0.0f, 0.0f},
        {"abs of -inf", abs, -Inf, Inf},
        {"clamp below", clamp, -0.5f, 0.0f},
        {"clamp above", clamp, 1.5f, 1.0f},
        {"clamp inside", clamp, 0.25f, 0.25f},
        {"clamp of -0", clamp, -0.0f, 0.0f},
        {"clamp of NaN", clamp, NaN, NaN},
        {"clamp of inf", clamp, Inf, 1.0f},
        {"floor of -0.5", floor, -0.5f, -1.0f},
        {"floor of 2.5", floor, 2.5f, 2.0f},
        {"floor of -2", floor, -2.0f, -2.0f},
        {"floor beyond int", floor, 3e9f, 3e9f},
        {"floor of NaN", floor, NaN, NaN},
        {"floor of -0 keeps the sign", floor, -0.0f, -0.0f},
        {"ceil of -0.5 is +0", ceil, -0.5f, 0.0f},
        {"ceil of 2", ceil, 2.0f, 2.0f},
        {"ceil of 2.1", ceil, 2.1f, 3.0f},
        {"ceil of -inf", ceil, -Inf, -Inf},
        {"log", [](float a) { return op1<OP_log, float, float>(a); }, 100.0f, 2.0f},
        {"log of 0", [](float a) { return op1<OP_log, float, float>(a); }, 0.0f, -Inf},
        {"ln of 1", [](float a) { return op1<OP_ln, float, float>(a); }, 1.0f, 0.0f},
        {"ln of -1", [](float a) { return op1<OP_ln, float, float>(a); }, -1.0f, NaN},
        {"exp of 0", [](float a) { return op1<OP_exp, float, float>(a); }, 0.0f, 1.0f},
        {"sin in radians", [](float a) { return op1<OP_sin, float, float>(a); }, 90.0f, sinf(90.0f)},
        {"cos", [](float a) { return op1<OP_cos, float, float>(a); }, 0.0f, 1.0f},
        {"tan", [](float a) { return op1<OP_tan, float, float>(a); }, 1.0f, tanf(1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float r = c.f(c.a);
        EXPECT_TRUE(same(r, c.expected)) << r;
    }
    EXPECT_LT((op1<OP_sin, float, float>(90.0f)), 0.9f); // not the sine of 90 degrees
}

TEST(ScalarOperators, FloatTwoOperands)
{
    struct Case {
        const char* name;
        float (*f)(float, float);
        float a, b, expected;
    };
    const auto div = [](float a, float b) { return op2<OP_div, float, float, float>(a, b); };
    const auto mod = [](float a, float b) { return op2<OP_mod, float, float, float>(a, b); };
    const auto pow = [](float a, float b) { return op2<OP_pow, float, float, float>(a, b); };
    const auto min = [](float a, float b) { return op2<OP_min, float, float, float>(a, b); };
    const auto max = [](float a, float b) { return op2<OP_max, float, float, float>(a, b); };
    const auto add = [](float a, float b) { return op2<OP_add, float, float, float>(a, b); };
    const Case cases[] = {
        {"div by zero", div, 1.0f, 0.0f, Inf},
        {"div of zero by zero", div, 0.0f, 0.0f, NaN},
        {"div by -0", div, 1.0f, -0.0f, -Inf},
        {"mod", mod, 5.5f, 2.0f, 1.5f},
        {"mod of a negative", mod, -5.5f, 2.0f, -1.5f},
        {"mod by zero", mod, 1.0f, 0.0f, NaN},
        {"pow of a negative base, fraction", pow, -2.0f, 0.5f, NaN},
        {"pow", pow, 2.0f, 10.0f, 1024.0f},
        {"min with NaN first", min, NaN, 1.0f, NaN},
        {"min with NaN second", min, 1.0f, NaN, 1.0f},
        {"max with NaN first", max, NaN, 1.0f, 1.0f},
        {"max with NaN second", max, 1.0f, NaN, NaN},
        {"min of -0 and +0", min, -0.0f, 0.0f, 0.0f},
        {"max of -0 and +0", max, -0.0f, 0.0f, 0.0f},
        {"inf - inf", add, Inf, -Inf, NaN},
        {"overflow", [](float a, float b) { return op2<OP_mul, float, float, float>(a, b); }, 3e38f, 10.0f, Inf},
        {"sub", [](float a, float b) { return op2<OP_sub, float, float, float>(a, b); }, 1.0f, 3.0f, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float r = c.f(c.a, c.b);
        EXPECT_TRUE(same(r, c.expected)) << r;
    }
    // Mixed operands: the int converts to the nearest float first.
    EXPECT_EQ((op2<OP_pow, float, float, int>(-2.0f, 3)), -8.0f);
    EXPECT_EQ((op2<OP_add, float, float, int>(0.5f, 16777217)), 16777216.0f);
    EXPECT_EQ((op2<OP_div, float, int, float>(3, 2.0f)), 1.5f);
    EXPECT_EQ((op2<OP_sub, float, int, float>(1, 0.25f)), 0.75f);
    EXPECT_EQ((op2<OP_mul, float, float, int>(0.5f, -4)), -2.0f);
    EXPECT_EQ((op2<OP_mod, float, float, int>(7.5f, 2)), 1.5f);
    EXPECT_FLOAT_EQ((op2<OP_pow, float, int, float>(2, 0.5f)), 1.41421356f);
}

TEST(ScalarOperators, Comparisons)
{
    struct Row {
        float a, b;
        bool eq, ne, lt, gt, le, ge;
    };
    const Row rows[] = {
        {1, 2, false, true, true, false, true, false},     {2, 2, true, false, false, false, true, true},
        {3, 2, false, true, false, true, false, true},     {NaN, 1, true, false, true, false, true, false},
        {1, NaN, true, false, true, false, true, false},   {NaN, NaN, true, false, true, false, true, false},
        {-0.0f, 0, true, false, false, false, true, true}, {Inf, Inf, true, false, false, false, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b);
        EXPECT_EQ((op2<OP_equal, bool, float, float>(r.a, r.b)), r.eq);
        EXPECT_EQ((op2<OP_notequal, bool, float, float>(r.a, r.b)), r.ne);
        EXPECT_EQ((op2<OP_less, bool, float, float>(r.a, r.b)), r.lt);
        EXPECT_EQ((op2<OP_greater, bool, float, float>(r.a, r.b)), r.gt);
        EXPECT_EQ((op2<OP_lequal, bool, float, float>(r.a, r.b)), r.le);
        EXPECT_EQ((op2<OP_gequal, bool, float, float>(r.a, r.b)), r.ge);
    }
    // float with int: the int converts to the nearest float first.
    EXPECT_TRUE((op2<OP_equal, bool, float, int>(16777216.0f, 16777217)));
    EXPECT_TRUE((op2<OP_less, bool, float, int>(NaN, 0)));
    EXPECT_FALSE((op2<OP_gequal, bool, float, int>(NaN, 0)));
    EXPECT_TRUE((op2<OP_greater, bool, float, int>(2.5f, 2)));
    // int with int: signed.
    EXPECT_TRUE((op2<OP_less, bool, int, int>(INT_MIN, INT_MAX)));
    EXPECT_TRUE((op2<OP_lequal, bool, int, int>(-1, -1)));
    EXPECT_FALSE((op2<OP_greater, bool, int, int>(-1, 1)));
    EXPECT_TRUE((op2<OP_notequal, bool, int, int>(0, -1)));
    EXPECT_TRUE((op2<OP_gequal, bool, int, int>(7, 7)));
    EXPECT_FALSE((op2<OP_equal, bool, int, int>(7, 8)));
}

TEST(ScalarOperators, StringTests)
{
    struct Case {
        const char* name;
        bool (*f)(const ksl::string&, const ksl::string&);
        const char* a;
        const char* b;
        bool expected;
    };
    const auto eq = [](const ksl::string& a, const ksl::string& b) {
        return op2<OP_equal, bool, ksl::string, ksl::string>(a, b);
    };
    const auto ne = [](const ksl::string& a, const ksl::string& b) {
        return op2<OP_notequal, bool, ksl::string, ksl::string>(a, b);
    };
    const auto sub = [](const ksl::string& a, const ksl::string& b) {
        return op2<OP_substr, bool, ksl::string, ksl::string>(a, b);
    };
    const Case cases[] = {
        {"equal without case", eq, "Abc", "aBC", true},
        {"equal, other lengths", eq, "ab", "abc", false},
        {"no buffer equals empty", eq, nullptr, "", true},
        {"only ASCII letters fold", eq, "\xC4", "\xE4", false},
        {"notequal", ne, "Abc", "aBC", false},
        {"notequal of different texts", ne, "a", "b", true},
        {"substr", sub, "Abc", "b", true},
        {"substr keeps case", sub, "Abc", "B", false},
        {"empty occurs everywhere", sub, "Abc", "", true},
        {"empty in empty", sub, nullptr, nullptr, true},
        {"longer than the text", sub, "ab", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(ksl::string(c.a), ksl::string(c.b)), c.expected);
    }
    EXPECT_TRUE((op1<OP_empty, bool, ksl::string>(ksl::string())));
    EXPECT_FALSE((op1<OP_empty, bool, ksl::string>(ksl::string("x"))));
}

TEST(ScalarOperators, SelectEvaluatesOnlyTheChosenValue)
{
    counting_eval<int> a(1);
    counting_eval<int> b(2);
    for (bool cond : {true, false}) {
        SCOPED_TRACE(cond);
        var<int>* va = new var<int>("a", &a, nullptr, "a");
        var<int>* vb = new var<int>("b", &b, nullptr, "b");
        auto* s = new node_select<int>(val(cond), va, vb);
        EXPECT_EQ(eval<int>(s), cond ? 1 : 2);
        s->release();
    }
    EXPECT_EQ(a.m_Calls, 1);
    EXPECT_EQ(b.m_Calls, 1);
    auto* f = new node_select<float>(val(false), val(1.0f), val(2.0f));
    EXPECT_EQ(eval<float>(f), 2.0f);
    f->release();
}
