#pragma once
// Axis-aligned box as centre and half size (each half-size component >= 0).
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

struct mtx34;

struct ENGINE_API aabb {
    vec3 center;
    vec3 half;

    constexpr aabb() = default;
    constexpr aabb(const vec3& c, const vec3& h) : center(c), half(h) {}

    vec3 get_min() const { return center - half; }
    vec3 get_max() const { return center + half; }

    /// Grows box to hold other as well.
    static void merge(aabb& box, const aabb& other);
    /// Grows box just enough to hold the point; axes already holding it stay.
    static void extend(aabb& box, const vec3& point);
    /// Bounds of the points; a count of 0 gives a box of zeros.
    static void from_points(aabb& out, const vec3* points, int count);
    /// Corners (+,+,+), (+,+,-), (+,-,-), (+,-,+), (-,+,+), (-,+,-), (-,-,-), (-,-,+).
    static void get_corners(const aabb& box, vec3* out8);
};

/// Primitive collision hull kinds, as hull_world_half_size takes them.
struct EHullKind {
    enum TYPE {
        SphereHull = 0,
        BoxHull = 1,
        CylinderHull = 2,
        CapsuleHull = 3,
        YEllipsoidHull = 4
    };
};

/// Half size of the world box of a primitive hull of the given kind and local
/// half size placed by the transform (capsule: radius size.x, half length size.y
/// along local Z). Other kinds keep their size.
ENGINE_API void hull_world_half_size(vec3& out, int hull_kind, const vec3& size, const mtx34& m);
