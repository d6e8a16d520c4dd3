#include "ExprTestUtil.h"

#include <gtest/gtest.h>

using namespace exprtest;

namespace {

mtx44 translation(float x, float y, float z) { return op3<OP_translation, mtx44, float, float, float>(x, y, z); }

vec3 mulp(const mtx44& m, const vec3& p) { return op2<OP_mulp, vec3, mtx44, vec3>(m, p); }

void expect_near(const vec3& a, const vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

void expect_near(const mtx44& a, const mtx44& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-6f) << "element " << i;
}

mtx44 rows(std::initializer_list<float> values)
{
    mtx44 m;
    int i = 0;
    for (float v : values)
        m.m[i++] = v;
    return m;
}

} // namespace

TEST(MatrixOperators, ProductsWithVectors)
{
    const mtx44 t = translation(1, 2, 3);
    EXPECT_TRUE(same(mulp(t, vec3(0, 0, 0)), vec3(1, 2, 3)));
    EXPECT_TRUE(same((op2<OP_mulv, vec3, mtx44, vec3>(t, vec3(0, 0, 0))), vec3(0, 0, 0)));
    EXPECT_TRUE(same((op2<OP_mulv, vec3, mtx44, vec3>(t, vec3(1, 1, 1))), vec3(1, 1, 1)));

    // The point product ignores the bottom row: nothing is divided.
    mtx44 odd;
    odd.m[12] = 1;
    odd.m[13] = 1;
    odd.m[14] = 1;
    odd.m[15] = 5;
    EXPECT_TRUE(same(mulp(odd, vec3(1, 0, 0)), vec3(1, 0, 0)));
    // The vec4 product uses all four rows.
    EXPECT_TRUE(same((op2<OP_mulp, vec4, mtx44, vec4>(odd, vec4(1, 0, 0, 1))), vec4(1, 0, 0, 6)));
    EXPECT_TRUE(same((op2<OP_mulp, vec4, mtx44, vec4>(t, vec4(0, 0, 0, 2))), vec4(2, 4, 6, 2)));
}

TEST(MatrixOperators, ProductAppliesTheRightFactorFirst)
{
    const mtx44 m = op2<OP_mul, mtx44, mtx44, mtx44>(translation(1, 0, 0), op1<OP_scaling, mtx44, float>(2.0f));
    EXPECT_TRUE(same(mulp(m, vec3(1, 0, 0)), vec3(3, 0, 0)));
}

TEST(MatrixOperators, Builders)
{
    EXPECT_TRUE(same((op1<OP_scaling, mtx44, float>(2.0f)), rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(same((op3<OP_scaling, mtx44, float, float, float>(1, 2, 3)),
                     rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(
        same((op1<OP_scaling, mtx44, vec3>(vec3(4, 5, 6))), rows({4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 6, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(same(translation(7, 8, 9), rows({1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1})));
    EXPECT_TRUE(same((op1<OP_translation, mtx44, vec3>(vec3(7, 8, 9))), translation(7, 8, 9)));
}

TEST(MatrixOperators, Rotations)
{
    struct Case {
        const char* name;
        mtx44 m;
        vec3 in, out;
    };
    const Case cases[] = {
        {"angles (0, 0, 90)", op3<OP_rotation, mtx44, float, float, float>(0, 0, 90), {1, 0, 0}, {0, 1, 0}},
        {"angles (90, 0, 0)", op3<OP_rotation, mtx44, float, float, float>(90, 0, 0), {0, 1, 0}, {0, 0, 1}},
        {"angles (0, 90, 0)", op3<OP_rotation, mtx44, float, float, float>(0, 90, 0), {0, 0, 1}, {1, 0, 0}},
        {"Z first, then X", op3<OP_rotation, mtx44, float, float, float>(90, 0, 90), {1, 0, 0}, {0, 0, 1}},
        {"about Z", op2<OP_rotation, mtx44, vec3, float>(vec3(0, 0, 1), 90), {1, 0, 0}, {0, 1, 0}},
        {"about a long axis scales", op2<OP_rotation, mtx44, vec3, float>(vec3(0, 0, 2), 90), {1, 0, 0}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_near(mulp(c.m, c.in), c.out);
        EXPECT_TRUE(same(vec4(c.m.m[12], c.m.m[13], c.m.m[14], c.m.m[15]), vec4(0, 0, 0, 1)));
    }
    EXPECT_TRUE(same((op2<OP_rotation, mtx44, vec3, float>(vec3(0, 0, 2), 0)), mtx44()));
}

TEST(MatrixOperators, Orientation)
{
    const auto orient = [](const vec3& d, const vec3& p) { return op2<OP_orientation, mtx44, vec3, vec3>(d, p); };
    expect_near(orient(vec3(0, 0, 1), vec3(0, 0, 0)), mtx44());
    expect_near(orient(vec3(0, 0, 1), vec3(1, 2, 3)), translation(-1, -2, -3));
    // Looking along Y switches the up hint to Z; the inverse frame carries the
    // axes as rows: right -X, up +Z, forward +Y.
    expect_near(orient(vec3(0, 1, 0), vec3(0, 0, 0)), rows({-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
    // A short direction keeps the Y hint, which is parallel to it: the
    // fallback right axis is +Z.
    const mtx44 fallback = orient(vec3(0, 0.5f, 0), vec3(0, 0, 0));
    expect_near(vec3(fallback.m[0], fallback.m[1], fallback.m[2]), vec3(0, 0, 1));
    // The result maps the position to the origin of the frame.
    const mtx44 m = orient(vec3(1, 1, 0), vec3(4, 5, 6));
    expect_near(mulp(m, vec3(4, 5, 6)), vec3(0, 0, 0));
    // A zero direction is not detected: the frame is singular.
    const mtx44 zero = orient(vec3(0, 0, 0), vec3(1, 1, 1));
    EXPECT_FALSE(std::isfinite(zero.m[0]) && std::isfinite(zero.m[5]) && std::isfinite(zero.m[10]));
}

TEST(MatrixOperators, InverseAndTranspose)
{
    mtx44 zero;
    for (float& f : zero.m)
        f = 0;
    const mtx44 inv = op1<OP_invert, mtx44, mtx44>(zero);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isnan(inv.m[i])) << i;
    EXPECT_EQ((op1<OP_invert, mtx44, mtx44>(mtx44())), mtx44());
    const mtx44 a = op2<OP_mul, mtx44, mtx44, mtx44>(translation(1, 2, 3),
                                                     op3<OP_rotation, mtx44, float, float, float>(10, 20, 30));
    expect_near(op2<OP_mul, mtx44, mtx44, mtx44>(a, op1<OP_invert, mtx44, mtx44>(a)), mtx44());

    const mtx44 m = rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const mtx44 t = op1<OP_transpose, mtx44, mtx44>(m);
    EXPECT_EQ(t.m[1], 5.0f);
    EXPECT_EQ(t.m[4], 2.0f);
    EXPECT_EQ(t.m[3], 13.0f);
    EXPECT_TRUE(same((op1<OP_transpose, mtx44, mtx44>(t)), m));
}
