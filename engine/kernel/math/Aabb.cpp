// Axis-aligned box routines, both forms, and the world bounds of hulls.
#include "enginecore/math/Aabb.h"

#include "enginecore/math/Mtx34.h"

#include <cmath>

void aabb::merge(aabb& box, const aabb& other)
{
    for (int i = 0; i < 3; ++i) {
        const float lo = std::fmin(box.center[i] - box.half[i], other.center[i] - other.half[i]);
        const float hi = std::fmax(box.center[i] + box.half[i], other.center[i] + other.half[i]);
        const float c = (lo + hi) / 2.0f;
        box.center[i] = c;
        box.half[i] = hi - c;
    }
}

void aabb::extend(aabb& box, const vec3& point)
{
    for (int i = 0; i < 3; ++i) {
        const float c = box.center[i], h = box.half[i], p = point[i];
        if (!(std::fabs(p - c) > h))
            continue;
        const float opposite = p > c ? c - h : c + h;
        const float nc = (p + opposite) / 2.0f;
        box.center[i] = nc;
        box.half[i] = std::fabs(nc - p);
    }
}

void aabb::from_points(aabb& out, const vec3* points, int count)
{
    if (count <= 0 || points == nullptr) {
        out = aabb();
        return;
    }
    vec3 lo = points[0], hi = points[0];
    for (int n = 1; n < count; ++n)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::fmin(lo[i], points[n][i]);
            hi[i] = std::fmax(hi[i], points[n][i]);
        }
    out.center = (lo + hi) / 2.0f;
    out.half = hi - out.center;
}

void aabb::get_corners(const aabb& box, vec3* out8)
{
    const vec3 lo = box.center - box.half, hi = box.center + box.half;
    out8[0] = vec3(hi.x, hi.y, hi.z);
    out8[1] = vec3(hi.x, hi.y, lo.z);
    out8[2] = vec3(hi.x, lo.y, lo.z);
    out8[3] = vec3(hi.x, lo.y, hi.z);
    out8[4] = vec3(lo.x, hi.y, hi.z);
    out8[5] = vec3(lo.x, hi.y, lo.z);
    out8[6] = vec3(lo.x, lo.y, lo.z);
    out8[7] = vec3(lo.x, lo.y, hi.z);
}

void hull_world_half_size(vec3& out, int hull_kind, const vec3& size, const mtx34& m)
{
    switch (hull_kind) {
    case EHullKind::BoxHull:
    case EHullKind::CylinderHull: {
        vec3 r;
        for (int i = 0; i < 3; ++i)
            r[i] = std::fabs(m(i, 0) * size.x) + std::fabs(m(i, 1) * size.y) + std::fabs(m(i, 2) * size.z);
        out = r;
        break;
    }
    case EHullKind::CapsuleHull: {
        vec3 r;
        for (int i = 0; i < 3; ++i)
            r[i] = std::fabs(m(i, 2) * size.y) + size.x;
        out = r;
        break;
    }
    default: out = size; break;
    }
}
