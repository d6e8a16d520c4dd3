#pragma once
// Plane (n, d): a point p is on the inner side when n.p + d >= 0. The normal is
// not required to be unit length and the routines never normalise it.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

struct mtx34;

/// Results of the shape-against-planes tests.
struct EPlaneTest {
    enum TYPE {
        OUTSIDE = 0,
        INTERSECTING = 1,
        INSIDE = 2
    };
};

struct ENGINE_API plane {
    vec3 n;
    float d = 0.0f;

    constexpr plane() = default;
    constexpr plane(const vec3& normal, float dist) : n(normal), d(dist) {}
    constexpr plane(float nx, float ny, float nz, float dist) : n(nx, ny, nz), d(dist) {}

    constexpr float distance(const vec3& p) const { return n.dot(p) + d; }

    /// The cube [-1, 1]^3 mapped by m (columns = half axes) against the plane:
    /// an EPlaneTest value.
    static int classify_oriented_box(const plane& pl, const mtx34& m);
};
