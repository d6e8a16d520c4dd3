#include "MathTestUtil.h"

#include "enginecore/math/Aabb.h"
#include "enginecore/math/Extents.h"
#include "enginecore/math/Frustum.h"

namespace {

// The cube [-1, 1]^3 as six inward planes; the sixth is z <= 1.
frustum UnitCube()
{
    frustum f;
    f.planes[0] = plane(1, 0, 0, 1);
    f.planes[1] = plane(-1, 0, 0, 1);
    f.planes[2] = plane(0, 1, 0, 1);
    f.planes[3] = plane(0, -1, 0, 1);
    f.planes[4] = plane(0, 0, 1, 1);
    f.planes[5] = plane(0, 0, -1, 1);
    return f;
}

mtx34 Placed(const vec3& t, const vec3& scale)
{
    mtx34 m;
    m.set_scale(scale);
    m.set_translation(t);
    return m;
}

} // namespace

TEST(Frustum, BoxTests)
{
    const frustum f = UnitCube();
    struct Case {
        const char* name;
        aabb box;
        int expected;
    } cases[] = {
        {"inside", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, EPlaneTest::INSIDE},
        {"straddling", {{1, 0, 0}, {0.5f, 0.5f, 0.5f}}, EPlaneTest::INTERSECTING},
        {"touching", {{2, 0, 0}, {1, 1, 1}}, EPlaneTest::INTERSECTING}, // s == -r is not outside
        {"outside", {{3, 0, 0}, {1, 1, 1}}, EPlaneTest::OUTSIDE},
        {"beyond the sixth", {{0, 0, 5}, {0.5f, 0.5f, 0.5f}}, EPlaneTest::OUTSIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frustum::test_aabb_planes(f.planes, c.box, true), c.expected);
        const extents e(c.box.get_min(), c.box.get_max());
        EXPECT_EQ(frustum::test_extents(f.planes, e), c.expected);
        EXPECT_EQ(frustum::test_transformed_extents(f.planes, mtx34(), e), c.expected);
    }
    // Without the flag the sixth plane is not tested.
    EXPECT_EQ(frustum::test_aabb_planes(f.planes, aabb(vec3(0, 0, 5), vec3(0.5f, 0.5f, 0.5f)), false),
              EPlaneTest::INSIDE);
}

TEST(Frustum, TransformedExtentsUsesTheMatrix)
{
    const frustum f = UnitCube();
    mtx34 m;
    m.set_euler(0, 0, 45);
    m.set_translation(vec3(0.5f, 0, 0));
    // A box of half size 0.5 turned by 45 degrees reaches 0.707 along x.
    EXPECT_EQ(
        frustum::test_transformed_extents(f.planes, m, extents(vec3(-0.5f, -0.5f, -0.5f), vec3(0.5f, 0.5f, 0.5f))),
        EPlaneTest::INTERSECTING);
    m.set_translation(vec3(0.2f, 0, 0));
    EXPECT_EQ(
        frustum::test_transformed_extents(f.planes, m, extents(vec3(-0.5f, -0.5f, -0.5f), vec3(0.5f, 0.5f, 0.5f))),
        EPlaneTest::INSIDE);
}

TEST(Frustum, OrientedShapes)
{
    const frustum f = UnitCube();
    struct Case {
        const char* name;
        vec3 t, scale;
        int box, ellipsoid, cylinder, cone_up, cone_down;
    } cases[] = {
        {"small centred", {0, 0, 0}, {0.3f, 0.3f, 0.3f}, 2, 2, 2, 2, 2},
        {"far away", {10, 0, 0}, {0.3f, 0.3f, 0.3f}, 0, 0, 0, 0, 0},
        {"crossing x", {0.9f, 0, 0}, {0.3f, 0.3f, 0.3f}, 1, 1, 1, 1, 1},
        // Only the up cone (apex at t, base at t + Z) reaches below z = -1.
        {"cone direction", {0, 0, -0.8f}, {0.1f, 0.1f, 0.5f}, 1, 1, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mtx34 m = Placed(c.t, c.scale);
        EXPECT_EQ(frustum::test_oriented_box(m, f.planes, 6), c.box);
        EXPECT_EQ(frustum::test_ellipsoid(m, f.planes), c.ellipsoid);
        EXPECT_EQ(frustum::test_cylinder(m, f.planes), c.cylinder);
        EXPECT_EQ(frustum::test_cone_up(m, f.planes), c.cone_up);
        EXPECT_EQ(frustum::test_cone_down(m, f.planes), c.cone_down);
    }
    EXPECT_EQ(frustum::test_oriented_box(Placed(vec3(10, 0, 0), vec3(1, 1, 1)), f.planes, 0), EPlaneTest::INSIDE);
}

TEST(Plane, ClassifyOrientedBox)
{
    const plane p(0, 1, 0, 0); // y >= 0 inside
    EXPECT_EQ(plane::classify_oriented_box(p, Placed(vec3(0, 2, 0), vec3(1, 1, 1))), EPlaneTest::INSIDE);
    EXPECT_EQ(plane::classify_oriented_box(p, Placed(vec3(0, 1, 0), vec3(1, 1, 1))), EPlaneTest::INTERSECTING);
    EXPECT_EQ(plane::classify_oriented_box(p, Placed(vec3(0, -1.5f, 0), vec3(1, 1, 1))), EPlaneTest::OUTSIDE);
}
