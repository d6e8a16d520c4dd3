#pragma once
// Axis-aligned box as minimum and maximum corner (the object extents of the
// exported object interfaces).
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

struct aabb;

struct ENGINE_API extents {
    vec3 minimum;
    vec3 maximum;

    constexpr extents() = default;
    constexpr extents(const vec3& lo, const vec3& hi) : minimum(lo), maximum(hi) {}

    vec3 get_center() const { return (minimum + maximum) * 0.5f; }
    vec3 get_half_size() const { return (maximum - minimum) * 0.5f; }

    /// Bits 0, 1, 2 of the corner index pick max (set) or min for x, y, z.
    static void get_corners(const extents& box, vec3* out8);
};
