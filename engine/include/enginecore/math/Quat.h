#pragma once
// Rotation quaternion (x, y, z, w), a value type of every interface. A rotation
// matrix and its quaternion pair up the usual way for column vectors.
#include "enginecore/Export.h"

#include <cmath>

struct mtx34;

struct ENGINE_API quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr quat() = default;
    constexpr quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    constexpr bool operator==(const quat& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    constexpr bool operator!=(const quat& b) const { return !(*this == b); }
    constexpr float dot(const quat& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    float length() const { return std::sqrt(dot(*this)); }

    /// Divides by the four-component length when it exceeds 1e-6; otherwise unchanged.
    void normalize()
    {
        const float len = length();
        if (len > 1e-6f) {
            x /= len;
            y /= len;
            z /= len;
            w /= len;
        }
    }

    /// The matrix axes are normalised first, the result is normalised.
    static void from_mtx34(quat& out, const mtx34& m);
    /// As from_mtx34 for a matrix whose axes are already unit length.
    static void from_orthonormal_mtx34(quat& out, const mtx34& m);
    /// The rotation matrix of q (not normalised first), translation 0.
    static void to_mtx34(const quat& q, mtx34& out);
    /// The inverse (transposed) rotation, translation 0.
    static void to_mtx34_transposed(const quat& q, mtx34& out);
    /// Spherical interpolation along the shorter arc; the result is not normalised.
    static void slerp(quat& out, const quat& q0, const quat& q1, float t);
};
