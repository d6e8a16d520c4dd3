#include "MathTestUtil.h"

#include "enginecore/math/Aabb.h"
#include "enginecore/math/Segment.h"

namespace {

struct HitCase {
    const char* name;
    vec3 s, e;
    bool hit;
    vec3 at; // the end after a hit
};

void CheckHits(const HitCase& c, bool got, const vec3& end)
{
    EXPECT_EQ(got, c.hit);
    if (c.hit)
        ExpectVecNear(end, c.at, 1e-5f);
    else
        EXPECT_EQ(end, c.e); // a miss leaves the end alone
}

} // namespace

TEST(Segment, Sphere)
{
    const HitCase cases[] = {
        {"through", {-3, 0, 0}, {3, 0, 0}, true, {-1, 0, 0}},
        {"start inside", {0, 0.5f, 0}, {3, 0, 0}, true, {0, 0.5f, 0}},
        {"too short", {-1, 0, 0}, {-1, 0, 0.0005f}, false, {}},
        {"reached beyond the end", {-5, 0, 0}, {-2, 0, 0}, false, {}},
        {"moving away", {2, 0, 0}, {5, 0, 0}, false, {}},
        {"passing by", {-3, 2, 0}, {3, 2, 0}, false, {}},
        {"ending on the surface", {-3, 0, 0}, {-1, 0, 0}, true, {-1, 0, 0}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        vec3 e = c.e;
        CheckHits(c, segment::hit_sphere(c.s, e, vec3(), 1.0f), e);
        EXPECT_EQ(segment::test_sphere(c.s, c.e, vec3(), 1.0f), c.hit);
    }
}

TEST(Segment, BoxEntryAndNormal)
{
    const aabb box(vec3(), vec3(1, 1, 1));
    struct Case {
        const char* name;
        vec3 s, e;
        bool hit; // hit_box / hit_box_with_normal
        vec3 at, normal;
    } cases[] = {
        {"from -x", {-3, 0, 0}, {3, 0, 0}, true, {-1, 0, 0}, {-1, 0, 0}},
        {"from +x", {3, 0.5f, 0}, {-3, 0.5f, 0}, true, {1, 0.5f, 0}, {1, 0, 0}},
        {"from -z", {0.2f, 0.1f, -4}, {0.2f, 0.1f, 4}, true, {0.2f, 0.1f, -1}, {0, 0, -1}},
        {"in a face plane", {-3, 1, 0}, {3, 1, 0}, true, {-1, 1, 0}, {-1, 0, 0}},
        {"edge: first axis wins", {-3, -3, 0}, {3, 3, 0}, true, {-1, -1, 0}, {-1, 0, 0}},
        {"parallel outside", {-3, 1.5f, 0}, {3, 1.5f, 0}, false, {}, {}},
        {"ends before the box", {-5, 0, 0}, {-2, 0, 0}, false, {}, {}},
        {"misses", {-3, 3, 0}, {3, 2.5f, 0}, false, {}, {}},
        {"starts inside", {0, 0, 0}, {3, 0, 0}, false, {}, {}},
        {"starts on the surface", {-1, 0, 0}, {3, 0, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vec3 e = c.e, n(9, 9, 9);
        const bool got = segment::hit_box_with_normal(c.s, e, box, n);
        EXPECT_EQ(got, c.hit);
        if (c.hit) {
            ExpectVecNear(e, c.at, 1e-5f);
            EXPECT_EQ(n, c.normal);
        }
        else {
            EXPECT_EQ(e, c.e);
        }
        vec3 e2 = c.e;
        EXPECT_EQ(segment::hit_box(c.s, e2, box), c.hit);
        EXPECT_EQ(e2, e);
    }
}

TEST(Segment, BoxStartInside)
{
    const aabb box(vec3(), vec3(1, 1, 1));
    const vec3 s(0, 0, 0);
    vec3 e(3, 0, 0), n;
    EXPECT_TRUE(segment::hit_box_or_inside(s, e, box));
    EXPECT_EQ(e, s);
    e = vec3(0, 4, 0);
    EXPECT_TRUE(segment::hit_box_with_normal_or_inside(s, e, box, n));
    EXPECT_EQ(e, s);
    EXPECT_EQ(n, vec3(0, -1, 0)); // minus the direction
    // From outside they behave as the plain forms.
    e = vec3(3, 0, 0);
    EXPECT_TRUE(segment::hit_box_with_normal_or_inside(vec3(-3, 0, 0), e, box, n));
    ExpectVecNear(e, vec3(-1, 0, 0), 1e-6f);
    EXPECT_EQ(n, vec3(-1, 0, 0));
    e = vec3(-2, 0, 0);
    EXPECT_FALSE(segment::hit_box_or_inside(vec3(-5, 0, 0), e, box));
}

TEST(Segment, Cylinder)
{
    // Axis along z from -1 to 1, radius 1.
    const HitCase cases[] = {
        {"side", {-3, 0, 0}, {3, 0, 0}, true, {-1, 0, 0}},
        {"parallel through the bottom cap", {0, 0, -3}, {0, 0, 3}, true, {0, 0, -1}},
        {"parallel through the top cap", {0.5f, 0, 3}, {0.5f, 0, -3}, true, {0.5f, 0, 1}},
        {"parallel outside the radius", {1.5f, 0, -3}, {1.5f, 0, 3}, false, {}},
        {"parallel, start inside", {0, 0, 0}, {0, 0, 3}, true, {0, 0, 0}},
        {"slanted, start inside", {0, 0, 0}, {3, 0, 0.5f}, false, {}},
        {"slanted through the bottom cap", {0, 0, -3}, {0.5f, 0, 3}, true, {1.0f / 6.0f, 0, -1}},
        {"slanted through the top cap", {0, 0, 3}, {0.5f, 0, -3}, true, {1.0f / 6.0f, 0, 1}},
        {"both ends beyond the top", {0, 0, 2}, {1, 0, 3}, false, {}},
        {"passing by", {-3, 2, 0}, {3, 2, 0}, false, {}},
        {"ends before the side", {-3, 0, 0}, {-2, 0, 0}, false, {}},
        {"over the rim", {-3, 0, 1.2f}, {3, 0, 1.2f}, false, {}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        vec3 e = c.e;
        CheckHits(c, segment::hit_cylinder(c.s, e, vec3(), vec3(0, 0, 1), 1.0f, 2.0f), e);
        EXPECT_EQ(segment::test_cylinder(c.s, c.e, vec3(), vec3(0, 0, 1), 1.0f, 2.0f), c.hit);
    }
}

TEST(Segment, Capsule)
{
    // Axis along z from -1 to 1, radius 1: the surface reaches z = -2 and z = 2.
    const HitCase cases[] = {
        {"side", {-3, 0, 0}, {3, 0, 0}, true, {-1, 0, 0}},
        {"along the axis from below", {0, 0, -5}, {0, 0, 5}, true, {0, 0, -2}},
        {"along the axis from above", {0, 0, 5}, {0, 0, -5}, true, {0, 0, 2}},
        {"parallel near the rim misses the end sphere", {0.9f, 0, -5}, {0.9f, 0, -1.5f}, false, {}},
        {"start inside an end sphere", {0, 0.2f, -1.5f}, {3, 0, -1.5f}, true, {0, 0.2f, -1.5f}},
        {"start inside the side, slanted", {0, 0, 0}, {3, 0, 0.5f}, false, {}},
        {"slanted into the bottom sphere", {0, 0, -4}, {0, 0.1f, 0}, true, {0, 0.05f, -2}},
        {"diagonal into the top sphere", {3, 0, 4}, {-3, 0, -2}, true, {0.70711f, 0, 1.70711f}},
        {"passing by", {-3, 2, 0}, {3, 2, 0}, false, {}},
        {"beyond the top", {-3, 0, 3}, {3, 0, 3}, false, {}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        vec3 e = c.e;
        const bool got = segment::hit_capsule(c.s, e, vec3(), vec3(0, 0, 1), 1.0f, 2.0f);
        EXPECT_EQ(got, c.hit);
        if (c.hit)
            ExpectVecNear(e, c.at, 2e-3f);
        else
            EXPECT_EQ(e, c.e);
        EXPECT_EQ(segment::test_capsule(c.s, c.e, vec3(), vec3(0, 0, 1), 1.0f, 2.0f), c.hit);
    }
}

TEST(Segment, Ellipsoid)
{
    const vec3 inv(0.5f, 1.0f, 1.0f); // radii 2, 1, 1
    const HitCase cases[] = {
        {"through", {-5, 0, 0}, {5, 0, 0}, true, {-2, 0, 0}},
        {"start inside leaves at the exit", {0, 0, 0}, {5, 0, 0}, true, {2, 0, 0}},
        {"both ends inside", {0, 0, 0}, {1, 0, 0}, false, {}},
        {"passing by", {-5, 2, 0}, {5, 2, 0}, false, {}},
        {"ends before", {-5, 0, 0}, {-3, 0, 0}, false, {}},
        {"behind the start", {3, 0, 0}, {5, 0, 0}, false, {}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        vec3 e = c.e;
        CheckHits(c, segment::hit_ellipsoid(c.s, e, vec3(), inv), e);
    }
}

TEST(Segment, ClosestPoint)
{
    struct Case {
        vec3 p, expected;
    } cases[] = {
        {{-1, 1, 0}, {0, 0, 0}}, // before a
        {{5, -1, 0}, {2, 0, 0}}, // past b
        {{1.5f, 3, 0}, {1.5f, 0, 0}},
        {{0, 7, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        vec3 q;
        segment::closest_point(q, c.p, vec3(0, 0, 0), vec3(2, 0, 0));
        EXPECT_EQ(q, c.expected);
    }
}
