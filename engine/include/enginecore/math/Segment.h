#pragma once
// Line segment queries against spheres, boxes, cylinders, capsules and
// ellipsoids. A segment runs from start S to end E. "hit" routines return true
// on a hit and move E to the hit point (the segment is shortened to it), and
// leave E unchanged on false; "test" routines only answer.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

struct aabb;

namespace segment {

/// Where the segment first touches the sphere (its start, if inside).
ENGINE_API bool hit_sphere(const vec3& s, vec3& e, const vec3& center, float radius);
ENGINE_API bool test_sphere(const vec3& s, const vec3& e, const vec3& center, float radius);

/// Entry point and the outward normal there; a start inside or on the box
/// does not count as a hit.
ENGINE_API bool hit_box_with_normal(const vec3& s, vec3& e, const aabb& box, vec3& normal);
/// Entry point only; same rule for a start inside or on the box.
ENGINE_API bool hit_box(const vec3& s, vec3& e, const aabb& box);
/// Entry point; a start inside hits at the start.
ENGINE_API bool hit_box_or_inside(const vec3& s, vec3& e, const aabb& box);
/// As hit_box_with_normal, but a start inside counts: e is the start and the
/// normal points back against the segment.
ENGINE_API bool hit_box_with_normal_or_inside(const vec3& s, vec3& e, const aabb& box, vec3& normal);

/// Closed cylinder around the axis segment from center - axis*length/2 to
/// center + axis*length/2 (axis of unit length).
ENGINE_API bool hit_cylinder(const vec3& s, vec3& e, const vec3& center, const vec3& axis, float radius, float length);
ENGINE_API bool test_cylinder(const vec3& s, const vec3& e, const vec3& center, const vec3& axis, float radius,
                              float length);
/// The cylinder above with half-spheres on both ends.
ENGINE_API bool hit_capsule(const vec3& s, vec3& e, const vec3& center, const vec3& axis, float radius, float length);
ENGINE_API bool test_capsule(const vec3& s, const vec3& e, const vec3& center, const vec3& axis, float radius,
                             float length);
/// Axis-aligned ellipsoid (centre, 1/radius per axis). e becomes where the
/// segment crosses the surface: going in, or going out from an inside start.
ENGINE_API bool hit_ellipsoid(const vec3& s, vec3& e, const vec3& center, const vec3& inv_radii);

/// The point of segment a-b closest to p.
ENGINE_API void closest_point(vec3& q, const vec3& p, const vec3& a, const vec3& b);

} // namespace segment
