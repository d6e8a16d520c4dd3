#include "MathTestUtil.h"

#include "enginecore/math/Aabb.h"
#include "enginecore/math/Extents.h"

TEST(Aabb, ExtendTable)
{
    struct Case {
        vec3 point;
        aabb expected;
    } cases[] = {
        {{3, 0, 0}, {{1, 0, 0}, {2, 1, 1}}}, // grows towards the point, keeps the far face
        {{-5, 0, 0}, {{-2, 0, 0}, {3, 1, 1}}},
        {{0.5f, -0.5f, 1}, {{0, 0, 0}, {1, 1, 1}}}, // inside or on a face: unchanged
        {{2, 3, -4}, {{0.5f, 1, -1.5f}, {1.5f, 2, 2.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        aabb b(vec3(0, 0, 0), vec3(1, 1, 1));
        aabb::extend(b, c.point);
        EXPECT_EQ(b.center, c.expected.center);
        EXPECT_EQ(b.half, c.expected.half);
    }
}

TEST(Aabb, FromPointsAndMerge)
{
    aabb b(vec3(5, 5, 5), vec3(1, 1, 1));
    aabb::from_points(b, nullptr, 0);
    EXPECT_EQ(b.center, vec3());
    EXPECT_EQ(b.half, vec3());

    const vec3 pts[] = {{1, 2, 3}, {-1, 4, 0}, {0, 0, 5}};
    aabb::from_points(b, pts, 3);
    EXPECT_EQ(b.get_min(), vec3(-1, 0, 0));
    EXPECT_EQ(b.get_max(), vec3(1, 4, 5));

    aabb same = b;
    aabb::merge(same, b);
    EXPECT_EQ(same.center, b.center);
    EXPECT_EQ(same.half, b.half);

    aabb m(vec3(0, 0, 0), vec3(1, 1, 1));
    aabb::merge(m, aabb(vec3(4, 0, 0), vec3(1, 2, 0.5f)));
    EXPECT_EQ(m.center, vec3(2, 0, 0));
    EXPECT_EQ(m.half, vec3(3, 2, 1));
}

TEST(Aabb, CornerOrders)
{
    vec3 c[8];
    aabb::get_corners(aabb(vec3(10, 20, 30), vec3(1, 2, 3)), c);
    const vec3 expected[8] = {{11, 22, 33}, {11, 22, 27}, {11, 18, 27}, {11, 18, 33},
                              {9, 22, 33},  {9, 22, 27},  {9, 18, 27},  {9, 18, 33}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << i;

    extents::get_corners(extents(vec3(0, 0, 0), vec3(1, 2, 3)), c);
    EXPECT_EQ(c[0], vec3(0, 0, 0));
    EXPECT_EQ(c[1], vec3(1, 0, 0));
    EXPECT_EQ(c[2], vec3(0, 2, 0));
    EXPECT_EQ(c[5], vec3(1, 0, 3));
    EXPECT_EQ(c[7], vec3(1, 2, 3));
}

TEST(Aabb, HullWorldHalfSize)
{
    mtx34 m;
    m.set_euler(0, 0, 90); // X to Y
    m.set_translation(vec3(100, 0, 0));
    struct Case {
        int kind;
        vec3 size;
        vec3 expected;
    } cases[] = {
        {EHullKind::SphereHull, {2, 0, 0}, {2, 0, 0}},
        {EHullKind::BoxHull, {1, 2, 3}, {2, 1, 3}},
        {EHullKind::CylinderHull, {1, 2, 3}, {2, 1, 3}},
        {EHullKind::CapsuleHull, {0.5f, 4, 0}, {0.5f, 0.5f, 4.5f}}, // radius, half length along Z
        {EHullKind::YEllipsoidHull, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vec3 out;
        hull_world_half_size(out, c.kind, c.size, m);
        ExpectVecNear(out, c.expected, 1e-6f);
    }
}
