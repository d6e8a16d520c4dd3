#include "enginecore/math/Triangle.h"

#include <gtest/gtest.h>

TEST(Triangle, ClosestEdgePointCodes)
{
    // T1 at the corner: T0-T1 along x, T2-T1 along y, T2-T0 the hypotenuse.
    const vec3 t0(1, 0, 0), t1(0, 0, 0), t2(0, 1, 0);
    struct Case {
        vec3 p;
        uint8_t code;
        vec3 q;
    } cases[] = {
        {{0.5f, -1, 0}, triangle::EDGE_01, {0.5f, 0, 0}},
        {{-1, 0.5f, 0}, triangle::EDGE_21, {0, 0.5f, 0}},
        {{1, 1, 0}, triangle::EDGE_20, {0.5f, 0.5f, 0}},
        {{-1, -1, 0}, triangle::EDGE_21, {0, 0, 0}}, // tie between 0 and 1 goes to 1
        {{0.5f, 0.5f, 0}, triangle::EDGE_20, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        vec3 q;
        EXPECT_EQ(triangle::closest_edge_point(t0, t1, t2, q, c.p), c.code);
        EXPECT_EQ(q, c.q);
    }
}

TEST(Triangle, ContainsPointEitherWinding)
{
    triangle ccw{{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}, vec3(0, 0, 1)};
    triangle cw{{vec3(0, 0, 0), vec3(0, 1, 0), vec3(1, 0, 0)}, vec3(0, 0, 1)};
    struct Case {
        vec3 p;
        bool inside;
    } cases[] = {
        {{0.25f, 0.25f, 0}, true},
        {{0.25f, 0.25f, 5}, true}, // seen along the normal
        {{1, 1, 0}, false},
        {{-0.1f, 0.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
        EXPECT_EQ(triangle::contains_point(ccw, c.p), c.inside);
        EXPECT_EQ(triangle::contains_point(cw, c.p), c.inside);
    }
    // A point on an edge's line counts as "not positive" for that edge: with all
    // other edges negative it is inside, with them positive it is not.
    EXPECT_TRUE(triangle::contains_point(ccw, vec3(0.5f, 0, 0)));
    EXPECT_FALSE(triangle::contains_point(cw, vec3(0.5f, 0, 0)));
}
