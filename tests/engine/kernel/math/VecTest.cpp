#include "enginecore/math/Vec2.h"
#include "enginecore/math/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Vec3, NormalizeLeavesShortVectorsUnchanged)
{
    struct Case {
        vec3 in;
        vec3 out;
    } cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{1e-7f, 0, 0}, {1e-7f, 0, 0}}, // length 1e-7 is not above 1e-6
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 2e-6f, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        vec3 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.z, c.out.z);
    }
}

TEST(Vec3, SaturateClampsToUnitRangeAndKeepsNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    vec3 v(-2.0f, 0.25f, 7.0f);
    v.saturate();
    EXPECT_EQ(v, vec3(0.0f, 0.25f, 1.0f));
    vec3 n(nan, -0.0f, 1.0f);
    n.saturate();
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 1.0f);
}

TEST(Vec3, PerpendicularPicksAxisOfSmallestComponent)
{
    struct Case {
        vec3 v;
        vec3 axis; // the world axis the result is built from
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}}, // x and y tie: x
        {{1, 0, 0}, {0, 1, 0}}, // y and z tie at 0, |y| < |x|: y
        {{0, 1, 0}, {1, 0, 0}},
        {{0.6f, 0.8f, 0}, {0, 0, 1}}, // z strictly smallest
        {vec3(0.8f, 0.1f, 0.59f).normalized(), {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        const vec3 p = vec3::perpendicular(c.v);
        EXPECT_NEAR(p.dot(c.v), 0.0f, 1e-6f);
        const vec3 expected = c.axis - c.v * c.v.dot(c.axis);
        EXPECT_FLOAT_EQ(p.x, expected.x);
        EXPECT_FLOAT_EQ(p.y, expected.y);
        EXPECT_FLOAT_EQ(p.z, expected.z);
    }
}

TEST(Vec3, CrossIsRightHanded)
{
    EXPECT_EQ(vec3(1, 0, 0).cross(vec3(0, 1, 0)), vec3(0, 0, 1));
    EXPECT_EQ(vec3(0, 1, 0).cross(vec3(0, 0, 1)), vec3(1, 0, 0));
}

TEST(Vec3, LayoutIsThreePackedFloats)
{
    static_assert(sizeof(vec3) == 12);
    static_assert(sizeof(vec2) == 8);
}
