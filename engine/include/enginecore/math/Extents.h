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

  /// Corner i takes x from the maximum when bit 0 of i is set, y when bit 1,
  /// z when bit 2, otherwise from the minimum.
  static void get_corners(const extents& box, vec3* out8);
};
