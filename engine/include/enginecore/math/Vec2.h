#pragma once
// Two-component float vector, a value type of every interface.
#include <cmath>

struct vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr vec2() = default;
    constexpr vec2(float ax, float ay) : x(ax), y(ay) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    constexpr vec2 operator+(const vec2& b) const { return {x + b.x, y + b.y}; }
    constexpr vec2 operator-(const vec2& b) const { return {x - b.x, y - b.y}; }
    constexpr vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr vec2 operator-() const { return {-x, -y}; }
    vec2& operator+=(const vec2& b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    vec2& operator-=(const vec2& b)
    {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const vec2& b) const { return x == b.x && y == b.y; }
    constexpr bool operator!=(const vec2& b) const { return !(*this == b); }

    constexpr float dot(const vec2& b) const { return x * b.x + y * b.y; }
    constexpr float length_sq() const { return x * x + y * y; }
    float length() const { return std::sqrt(length_sq()); }
    /// Divides by the length only when it exceeds 1e-6; a shorter vector stays as it is.
    void normalize()
    {
        const float len = length();
        if (len > 1e-6f) {
            x /= len;
            y /= len;
        }
    }
};
