#include "ExprTestUtil.h"

#include <gtest/gtest.h>

using namespace exprtest;

namespace {
float bits(uint32_t u) { return std::bit_cast<float>(u); }
} // namespace

TEST(VectorOperators, FloatResults)
{
    EXPECT_EQ((op2<OP_dot, float, vec4, vec3>(vec4(1, 2, 3, 4), vec3(1, 1, 1))), 10.0f);
    EXPECT_EQ((op2<OP_dot, float, vec3, vec4>(vec3(1, 1, 1), vec4(1, 2, 3, 4))), 10.0f);
    EXPECT_EQ((op2<OP_dot, float, vec3, vec3>(vec3(1, 2, 3), vec3(4, 5, 6))), 32.0f);
    EXPECT_EQ((op2<OP_dot, float, vec4, vec4>(vec4(1, 2, 3, 4), vec4(1, 1, 1, 2))), 14.0f);
    EXPECT_EQ((op2<OP_dist, float, vec3, vec3>(vec3(1, 2, 3), vec3(4, 6, 3))), 5.0f);
    EXPECT_EQ((op2<OP_dist2, float, vec3, vec3>(vec3(1, 2, 3), vec3(4, 6, 3))), 25.0f);
    EXPECT_EQ((op1<OP_length, float, vec3>(vec3(3, 0, 4))), 5.0f);
    EXPECT_TRUE(same(op1<OP_length, float, vec3>(vec3(NaN, 0, 0)), NaN));
}

TEST(VectorOperators, ComponentWise)
{
    struct Case {
        const char* name;
        vec3 (*f)(const vec3&, const vec3&);
        vec3 a, b, expected;
    };
    const auto min = [](const vec3& a, const vec3& b) { return op2<OP_min, vec3, vec3, vec3>(a, b); };
    const auto max = [](const vec3& a, const vec3& b) { return op2<OP_max, vec3, vec3, vec3>(a, b); };
    const auto div = [](const vec3& a, const vec3& b) { return op2<OP_div, vec3, vec3, vec3>(a, b); };
    const Case cases[] = {
        {"add",
         [](const vec3& a, const vec3& b) { return op2<OP_add, vec3, vec3, vec3>(a, b); },
         {1, 2, 3},
         {4, 5, 6},
         {5, 7, 9}},
        {"sub",
         [](const vec3& a, const vec3& b) { return op2<OP_sub, vec3, vec3, vec3>(a, b); },
         {1, 2, 3},
         {4, 5, 6},
         {-3, -3, -3}},
        {"mul",
         [](const vec3& a, const vec3& b) { return op2<OP_mul, vec3, vec3, vec3>(a, b); },
         {1, 2, 3},
         {4, 5, 6},
         {4, 10, 18}},
        {"div by a vector with zeros", div, {1, 2, 3}, {0, 1, 0}, {Inf, 2, Inf}},
        {"div by a vector", div, {3, 3, 3}, {15, 15, 15}, {bits(0x3E4CCCCD), bits(0x3E4CCCCD), bits(0x3E4CCCCD)}},
        {"pow",
         [](const vec3& a, const vec3& b) { return op2<OP_pow, vec3, vec3, vec3>(a, b); },
         {2, -2, 4},
         {3, 0.5f, 0.5f},
         {8, NaN, 2}},
        // With a NaN in the pair min gives the second component, max the first.
        {"min with NaN", min, {NaN, 1, 2}, {1, NaN, 2}, {1, NaN, 2}},
        {"max with NaN", max, {NaN, 1, 2}, {1, NaN, 3}, {NaN, 1, 3}},
        {"min of equal components keeps the first", min, {-0.0f, 0, 5}, {0, -0.0f, 5}, {-0.0f, 0, 5}},
        {"max of equal components keeps the first", max, {-0.0f, 0, 5}, {0, -0.0f, 5}, {-0.0f, 0, 5}},
        {"cross",
         [](const vec3& a, const vec3& b) { return op2<OP_cross, vec3, vec3, vec3>(a, b); },
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vec3 r = c.f(c.a, c.b);
        EXPECT_TRUE(same(r, c.expected)) << r.x << " " << r.y << " " << r.z;
    }
}

TEST(VectorOperators, VectorWithFloat)
{
    // Division by a float multiplies by the reciprocal, computed once.
    EXPECT_TRUE(same((op2<OP_div, vec3, vec3, float>(vec3(3, 3, 3), 15.0f)),
                     vec3(bits(0x3E4CCCCE), bits(0x3E4CCCCE), bits(0x3E4CCCCE))));
    EXPECT_TRUE(same((op2<OP_div, vec3, vec3, float>(vec3(1, 2, 3), 0.0f)), vec3(Inf, Inf, Inf)));
    EXPECT_TRUE(same((op2<OP_div, vec3, vec3, float>(vec3(0, 0, 0), 0.0f)), vec3(NaN, NaN, NaN)));
    EXPECT_TRUE(same((op2<OP_add, vec3, vec3, float>(vec3(1, 2, 3), 1.0f)), vec3(2, 3, 4)));
    EXPECT_TRUE(same((op2<OP_sub, vec3, vec3, float>(vec3(1, 2, 3), 1.0f)), vec3(0, 1, 2)));
    EXPECT_TRUE(same((op2<OP_mul, vec3, vec3, float>(vec3(1, 2, 3), -2.0f)), vec3(-2, -4, -6)));
    EXPECT_TRUE(same((op2<OP_pow, vec3, vec3, float>(vec3(1, 2, 3), 2.0f)), vec3(1, 4, 9)));
    EXPECT_TRUE(same((op2<OP_div, vec4, vec4, float>(vec4(3, 3, 3, 3), 15.0f)),
                     vec4(bits(0x3E4CCCCE), bits(0x3E4CCCCE), bits(0x3E4CCCCE), bits(0x3E4CCCCE))));
    EXPECT_TRUE(same((op2<OP_mul, vec4, vec4, float>(vec4(1, 2, 3, 4), 2.0f)), vec4(2, 4, 6, 8)));
    EXPECT_TRUE(same((op2<OP_add, vec4, vec4, float>(vec4(1, 2, 3, 4), 1.0f)), vec4(2, 3, 4, 5)));
    EXPECT_TRUE(same((op2<OP_sub, vec4, vec4, float>(vec4(1, 2, 3, 4), 1.0f)), vec4(0, 1, 2, 3)));
    EXPECT_TRUE(same((op2<OP_pow, vec4, vec4, float>(vec4(1, 2, 3, -1), 2.0f)), vec4(1, 4, 9, 1)));
}

TEST(VectorOperators, Vec4)
{
    const vec4 a(1, 2, 3, 4), b(2, 2, 2, 2);
    EXPECT_TRUE(same((op2<OP_add, vec4, vec4, vec4>(a, b)), vec4(3, 4, 5, 6)));
    EXPECT_TRUE(same((op2<OP_sub, vec4, vec4, vec4>(a, b)), vec4(-1, 0, 1, 2)));
    EXPECT_TRUE(same((op2<OP_mul, vec4, vec4, vec4>(a, b)), vec4(2, 4, 6, 8)));
    EXPECT_TRUE(same((op2<OP_div, vec4, vec4, vec4>(a, vec4(0, 2, 0, 4))), vec4(Inf, 1, Inf, 1)));
    EXPECT_TRUE(same((op2<OP_pow, vec4, vec4, vec4>(a, b)), vec4(1, 4, 9, 16)));
    EXPECT_TRUE(same((op2<OP_min, vec4, vec4, vec4>(vec4(NaN, 1, 5, 0), b)), vec4(2, 1, 2, 0)));
    EXPECT_TRUE(same((op2<OP_max, vec4, vec4, vec4>(vec4(NaN, 1, 5, 0), b)), vec4(NaN, 2, 5, 2)));
    EXPECT_TRUE(same((op2<OP_replaceX, vec4, vec4, float>(a, 9.0f)), vec4(9, 2, 3, 4)));
    EXPECT_TRUE(same((op2<OP_replaceY, vec4, vec4, float>(a, 9.0f)), vec4(1, 9, 3, 4)));
    EXPECT_TRUE(same((op2<OP_replaceZ, vec4, vec4, float>(a, 9.0f)), vec4(1, 2, 9, 4)));
    EXPECT_TRUE(same((op2<OP_replaceW, vec4, vec4, float>(a, 9.0f)), vec4(1, 2, 3, 9)));
}

TEST(VectorOperators, OneOperand)
{
    EXPECT_TRUE(same((op1<OP_neg, vec3, vec3>(vec3(0, 1, -2))), vec3(-0.0f, -1, 2)));
    EXPECT_TRUE(same((op1<OP_abs, vec3, vec3>(vec3(-0.0f, -1, 2))), vec3(0, 1, 2)));
    EXPECT_TRUE(same((op1<OP_neg, vec4, vec4>(vec4(0, 1, -2, NaN))), vec4(-0.0f, -1, 2, NaN)));
    EXPECT_TRUE(same((op1<OP_abs, vec4, vec4>(vec4(-0.0f, -1, 2, -Inf))), vec4(0, 1, 2, Inf)));
    // The vec3 clamp keeps a NaN, the vec4 clamp turns it into 0.
    EXPECT_TRUE(same((op1<OP_clamp, vec3, vec3>(vec3(-2, 0.5f, 7))), vec3(0, 0.5f, 1)));
    EXPECT_TRUE(same((op1<OP_clamp, vec3, vec3>(vec3(NaN, -0.0f, 1))), vec3(NaN, 0, 1)));
    EXPECT_TRUE(same((op1<OP_clamp, vec4, vec4>(vec4(-2, 0.5f, 7, NaN))), vec4(0, 0.5f, 1, 0)));
    EXPECT_TRUE(same((op1<OP_log, vec3, vec3>(vec3(100, 1, 0))), vec3(2, 0, -Inf)));
    const vec3 ln = op1<OP_ln, vec3, vec3>(vec3(-1, 2.7182817f, 1));
    EXPECT_TRUE(same(ln.x, NaN));
    EXPECT_NEAR(ln.y, 1.0f, 1e-6f);
    EXPECT_TRUE(same(ln.z, 0.0f));
    EXPECT_TRUE(same((op1<OP_exp, vec3, vec3>(vec3(0, 0, 0))), vec3(1, 1, 1)));
    EXPECT_TRUE(same((op1<OP_sin, vec3, vec3>(vec3(0, 1, 2))), vec3(0, sinf(1), sinf(2))));
    EXPECT_TRUE(same((op1<OP_cos, vec3, vec3>(vec3(0, 1, 2))), vec3(1, cosf(1), cosf(2))));
    EXPECT_TRUE(same((op1<OP_tan, vec3, vec3>(vec3(0, 1, 2))), vec3(0, tanf(1), tanf(2))));
    EXPECT_TRUE(same((op1<OP_log, vec4, vec4>(vec4(100, 1, 0, 10))), vec4(2, 0, -Inf, 1)));
    EXPECT_TRUE(same((op1<OP_ln, vec4, vec4>(vec4(1, 1, 1, -1))), vec4(0, 0, 0, NaN)));
    EXPECT_TRUE(same((op1<OP_exp, vec4, vec4>(vec4(0, 0, 0, 0))), vec4(1, 1, 1, 1)));
    EXPECT_TRUE(same((op1<OP_sin, vec4, vec4>(vec4(0, 1, 2, 3))), vec4(0, sinf(1), sinf(2), sinf(3))));
    EXPECT_TRUE(same((op1<OP_cos, vec4, vec4>(vec4(0, 1, 2, 3))), vec4(1, cosf(1), cosf(2), cosf(3))));
    EXPECT_TRUE(same((op1<OP_tan, vec4, vec4>(vec4(0, 1, 2, 3))), vec4(0, tanf(1), tanf(2), tanf(3))));
}

TEST(VectorOperators, Normalize)
{
    EXPECT_TRUE(same((op1<OP_normalize, vec3, vec3>(vec3(0, 0, 0))), vec3(0, 0, 0)));
    // A length of 1e-6 or less comes back unchanged, not scaled.
    EXPECT_TRUE(same((op1<OP_normalize, vec3, vec3>(vec3(1e-6f, 0, 0))), vec3(1e-6f, 0, 0)));
    EXPECT_TRUE(same((op1<OP_normalize, vec3, vec3>(vec3(0, 3, 4))), vec3(0, 0.6f, 0.8f)));
    // The kernel's vec3::normalize does the work (it divides by the length).
    vec3 v(2, 3, 6);
    v.normalize();
    EXPECT_TRUE(same((op1<OP_normalize, vec3, vec3>(vec3(2, 3, 6))), v));
    EXPECT_NEAR((op1<OP_length, float, vec3>(op1<OP_normalize, vec3, vec3>(vec3(-5, 1e3f, 2)))), 1.0f, 1e-6f);
}

TEST(VectorOperators, SelectOnVectors)
{
    auto* s3 = new node_select<vec3>(val(true), val(vec3(1, 2, 3)), val(vec3()));
    auto* s4 = new node_select<vec4>(val(false), val(vec4()), val(vec4(1, 2, 3, 4)));
    EXPECT_TRUE(same(eval<vec3>(s3), vec3(1, 2, 3)));
    EXPECT_TRUE(same(eval<vec4>(s4), vec4(1, 2, 3, 4)));
    s3->release();
    s4->release();
}
