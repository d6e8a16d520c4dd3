// Triangle point queries.
#include "enginecore/math/Triangle.h"

#include "enginecore/math/Segment.h"

uint8_t triangle::closest_edge_point(const vec3& t0, const vec3& t1, const vec3& t2, vec3& q, const vec3& p)
{
    vec3 q01, q21, q20;
    segment::closest_point(q01, p, t0, t1);
    segment::closest_point(q21, p, t2, t1);
    segment::closest_point(q20, p, t2, t0);
    const float d01 = (q01 - p).length_sq(), d21 = (q21 - p).length_sq(), d20 = (q20 - p).length_sq();
    if (d01 >= d21) {
        if (d21 < d20) {
            q = q21;
            return EDGE_21;
        }
        q = q20;
        return EDGE_20;
    }
    if (d01 < d20) {
        q = q01;
        return EDGE_01;
    }
    q = q20;
    return EDGE_20;
}

bool triangle::contains_point(const triangle& tri, const vec3& p)
{
    int positive = 0;
    for (int i = 0; i < 3; ++i) {
        const vec3& a = tri.v[i];
        const vec3& b = tri.v[(i + 1) % 3];
        if (tri.normal.dot((p - a).cross(b - a)) > 0.0f)
            ++positive;
    }
    return positive == 0 || positive == 3;
}
