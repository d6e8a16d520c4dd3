#pragma once
// Triangle record (three vertices and the normal) and its point queries.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

#include <cstdint>

struct ENGINE_API triangle {
    vec3 v[3];
    vec3 normal;

    /// Edge codes of closest_edge_point.
    enum EEdge : uint8_t {
        EDGE_01 = 0,
        EDGE_21 = 1,
        EDGE_20 = 3
    };

    /// The closest point q of the triangle's edges to p and the edge holding it;
    /// ties go to the later edge in the order 0, 1, 3.
    static uint8_t closest_edge_point(const vec3& t0, const vec3& t1, const vec3& t2, vec3& q, const vec3& p);
    /// Whether p lies inside the triangle seen along its normal (either winding).
    static bool contains_point(const triangle& tri, const vec3& p);
};
