// Shapes against planes: boxes, oriented boxes, ellipsoids, cones, cylinders.
#include "enginecore/math/Frustum.h"

#include "enginecore/math/Aabb.h"
#include "enginecore/math/Extents.h"
#include "enginecore/math/Mtx34.h"

#include <cmath>

namespace {

// One plane's verdict from the signed distance s of the shape's centre and the
// shape's reach r along the normal. Touching (s == -r) is not outside.
struct plane_walk {
    bool cut = false;

    // Returns false when the shape is entirely outside this plane.
    bool step(float s, float r)
    {
        if (s < -r)
            return false;
        if (s <= r)
            cut = true;
        return true;
    }
    int result() const { return cut ? EPlaneTest::INTERSECTING : EPlaneTest::INSIDE; }
};

float abs_reach(const vec3& n, const vec3& h)
{
    return std::fabs(n.x * h.x) + std::fabs(n.y * h.y) + std::fabs(n.z * h.z);
}

int test_box(const plane* planes, int count, const vec3& c, const vec3& h)
{
    plane_walk w;
    for (int i = 0; i < count; ++i)
        if (!w.step(planes[i].n.dot(c) + planes[i].d, abs_reach(planes[i].n, h)))
            return EPlaneTest::OUTSIDE;
    return w.result();
}

int test_cone(const mtx34& m, const plane* planes, float dir)
{
    const vec3 t = m.get_translation(), x = m.get_axis(0), y = m.get_axis(1), z = m.get_axis(2);
    bool cut = false;
    for (int i = 0; i < 5; ++i) {
        const vec3& n = planes[i].n;
        const float a = n.dot(t) + planes[i].d;
        const float b = a + dir * n.dot(z);
        const float o = std::fabs(n.dot(x)) + std::fabs(n.dot(y));
        if (a < 0.0f && b + o < 0.0f && b - o < 0.0f)
            return EPlaneTest::OUTSIDE;
        if (!(a > 0.0f && b + o > 0.0f && b - o > 0.0f))
            cut = true;
    }
    return cut ? EPlaneTest::INTERSECTING : EPlaneTest::INSIDE;
}

} // namespace

int plane::classify_oriented_box(const plane& pl, const mtx34& m)
{
    const vec3& n = pl.n;
    const float s = n.dot(m.get_translation()) + pl.d;
    const float r = std::fabs(n.dot(m.get_axis(0))) + std::fabs(n.dot(m.get_axis(1))) + std::fabs(n.dot(m.get_axis(2)));
    if (s > r)
        return EPlaneTest::INSIDE;
    if (s < -r)
        return EPlaneTest::OUTSIDE;
    return EPlaneTest::INTERSECTING;
}

int frustum::test_extents(const plane* planes, const extents& box)
{
    // Centre and reach both doubled, so no halving is needed.
    const vec3 sum = box.minimum + box.maximum;
    const vec3 size = box.maximum - box.minimum;
    plane_walk w;
    for (int i = 0; i < 6; ++i)
        if (!w.step(planes[i].n.dot(sum) + 2.0f * planes[i].d, abs_reach(planes[i].n, size)))
            return EPlaneTest::OUTSIDE;
    return w.result();
}

int frustum::test_aabb_planes(const plane* planes, const aabb& box, bool all_six)
{
    return test_box(planes, all_six ? 6 : 5, box.center, box.half);
}

int frustum::test_transformed_extents(const plane* planes, const mtx34& m, const extents& box)
{
    const aabb local(box.get_center(), box.get_half_size());
    aabb world;
    m.TransformBox(world, local);
    return test_aabb_planes(planes, world, true);
}

int frustum::test_oriented_box(const mtx34& m, const plane* planes, int count)
{
    bool cut = false;
    for (int i = 0; i < count; ++i) {
        const int r = plane::classify_oriented_box(planes[i], m);
        if (r == EPlaneTest::OUTSIDE)
            return EPlaneTest::OUTSIDE;
        if (r == EPlaneTest::INTERSECTING)
            cut = true;
    }
    return cut ? EPlaneTest::INTERSECTING : EPlaneTest::INSIDE;
}

int frustum::test_ellipsoid(const mtx34& m, const plane* planes)
{
    const vec3 t = m.get_translation(), x = m.get_axis(0), y = m.get_axis(1), z = m.get_axis(2);
    bool cut = false;
    for (int i = 0; i < 5; ++i) {
        const vec3& n = planes[i].n;
        const float s = n.dot(t) + planes[i].d;
        const float nx = n.dot(x), ny = n.dot(y), nz = n.dot(z);
        const float r2 = nx * nx + ny * ny + nz * nz;
        const float ss = s * std::fabs(s);
        if (ss < -r2)
            return EPlaneTest::OUTSIDE;
        if (!(ss > r2))
            cut = true;
    }
    return cut ? EPlaneTest::INTERSECTING : EPlaneTest::INSIDE;
}

int frustum::test_cone_up(const mtx34& m, const plane* planes) { return test_cone(m, planes, 1.0f); }

int frustum::test_cone_down(const mtx34& m, const plane* planes) { return test_cone(m, planes, -1.0f); }

int frustum::test_cylinder(const mtx34& m, const plane* planes)
{
    const vec3 t = m.get_translation(), x = m.get_axis(0), y = m.get_axis(1), z = m.get_axis(2);
    plane_walk w;
    for (int i = 0; i < 5; ++i) {
        const vec3& n = planes[i].n;
        const float nx = n.dot(x), ny = n.dot(y);
        const float r = std::fabs(n.dot(z)) + std::sqrt(nx * nx + ny * ny);
        if (!w.step(n.dot(t) + planes[i].d, r))
            return EPlaneTest::OUTSIDE;
    }
    return w.result();
}
