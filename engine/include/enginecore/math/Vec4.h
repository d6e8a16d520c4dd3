#pragma once
// Four-component float vector, a value type of every interface.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

struct ENGINE_API vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr vec4() = default;
    constexpr vec4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    constexpr vec4(const vec3& v, float aw) : x(v.x), y(v.y), z(v.z), w(aw) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    constexpr vec3 xyz() const { return {x, y, z}; }

    constexpr vec4 operator+(const vec4& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
    constexpr vec4 operator-(const vec4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
    constexpr vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr vec4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr bool operator==(const vec4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    constexpr bool operator!=(const vec4& b) const { return !(*this == b); }

    constexpr float dot(const vec4& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    constexpr float length_sq() const { return dot(*this); }
    float length() const { return std::sqrt(length_sq()); }
};
