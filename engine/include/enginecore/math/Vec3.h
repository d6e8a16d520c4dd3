#pragma once
// Three-component float vector, a value type of every interface: three packed
// floats x, y, z (12 bytes, no padding).
#include "enginecore/Export.h"

#include <cmath>

struct ENGINE_API vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr vec3() = default;
    constexpr vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    constexpr vec3 operator+(const vec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr vec3 operator-(const vec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr vec3 operator-() const { return {-x, -y, -z}; }
    vec3& operator+=(const vec3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    vec3& operator-=(const vec3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    vec3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    vec3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    /// Exact comparison of the three components.
    constexpr bool operator==(const vec3& b) const { return x == b.x && y == b.y && z == b.z; }
    constexpr bool operator!=(const vec3& b) const { return !(*this == b); }

    constexpr float dot(const vec3& b) const { return x * b.x + y * b.y + z * b.z; }
    constexpr vec3 cross(const vec3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    constexpr float length_sq() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(length_sq()); }

    /// Divides by the length only when it exceeds 1e-6; a shorter vector stays as it is.
    void normalize()
    {
        const float len = length();
        if (len > 1e-6f) {
            x /= len;
            y /= len;
            z /= len;
        }
    }
    vec3 normalized() const
    {
        vec3 r = *this;
        r.normalize();
        return r;
    }

    /// Component-wise product.
    static constexpr vec3 mul(const vec3& a, const vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static vec3 abs(const vec3& a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; }

    /// Clamps every component to [0, 1] as (|c| + c) / 2, then 1 above 1. A NaN
    /// component stays NaN (both comparisons fail on it).
    void saturate()
    {
        for (int i = 0; i < 3; ++i) {
            float& c = (*this)[i];
            c = (std::fabs(c) + c) * 0.5f;
            if (c > 1.0f)
                c = 1.0f;
        }
    }

    /// A vector perpendicular to the unit vector v, not normalised: the world axis
    /// of v's smallest absolute component with its part along v removed.
    static vec3 perpendicular(const vec3& v)
    {
        const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
        const float mxy = ax < ay ? ax : ay;
        vec3 e;
        if (az < mxy)
            e = vec3(0.0f, 0.0f, 1.0f);
        else if (ay < ax)
            e = vec3(0.0f, 1.0f, 0.0f);
        else
            e = vec3(1.0f, 0.0f, 0.0f);
        return e - v * v.dot(e);
    }
};

inline constexpr vec3 operator*(float s, const vec3& v) { return v * s; }
