#pragma once
// 4x4 matrix, a value type of every interface.
//
// Sixteen floats, row-major: element (r, c) is float 4r + c. Vectors are
// columns multiplied on the right, so an affine matrix keeps its translation
// in floats 3, 7, 11 and its bottom row is (0, 0, 0, 1). A product a*b
// applies b first. Angles are degrees.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"

struct mtx34;

struct ENGINE_API mtx44 {
    static constexpr float DEG_TO_RAD = 0.017453292f;

    float m[16];

    /// A new matrix is the identity.
    constexpr mtx44() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    /// The affine 4x4 of a 3x4 transform.
    explicit mtx44(const mtx34& a);

    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    void set_identity() { *this = mtx44(); }
    vec3 get_axis(int i) const { return {m[i], m[4 + i], m[8 + i]}; }
    void set_axis(int i, const vec3& v)
    {
        m[i] = v.x;
        m[4 + i] = v.y;
        m[8 + i] = v.z;
    }
    vec3 get_translation() const { return {m[3], m[7], m[11]}; }
    void set_translation(const vec3& t)
    {
        m[3] = t.x;
        m[7] = t.y;
        m[11] = t.z;
    }

    /// Rows 0-2 applied to (p, 1); the bottom row is not used, nothing is divided.
    vec3 transform_point(const vec3& p) const
    {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    /// Rows 0-2 applied to (v, 0): the translation is left out.
    vec3 transform_vector(const vec3& v) const
    {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                m[8] * v.x + m[9] * v.y + m[10] * v.z};
    }
    /// The full product M * v.
    vec4 transform(const vec4& v) const
    {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w, m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
    }

    bool operator==(const mtx44& b) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != b.m[i])
                return false;
        return true;
    }
    bool operator!=(const mtx44& b) const { return !(*this == b); }

    // Construction: each overwrites the whole matrix.
    void set_look_dir(const vec3& pos, const vec3& dir, const vec3& up);
    /// Rx(a1) * Ry(a2) * Rz(a3), bottom row (0, 0, 0, 1).
    void set_euler(float a1, float a2, float a3);
    /// The same matrix as set_euler (the expression language's name for it).
    void set_rotation_xyz(float a, float b, float c) { set_euler(a, b, c); }
    /// Rotation by the angle about the axis (not normalised first).
    void set_rotation(float angle, const vec3& axis);
    /// The frame whose columns are right, up, forward (along dir) and position.
    /// A zero direction gives a singular matrix.
    void set_frame(const vec3& pos, const vec3& dir, const vec3& up);
    /// Depth range [0, 1], near to far.
    void set_perspective_off_center(float l, float r, float b, float t, float n, float f);

    void transpose();
    /// General inverse in double precision; singular gives infinities and NaNs.
    void invert();
    static void inverse_of(mtx44& dst, const mtx44& src);
    /// Becomes T(p) * M.
    void pre_translate(const vec3& p);

    /// dst = a * b, full 4x4. dst must not alias a or b.
    static void multiply(mtx44& dst, const mtx44& a, const mtx44& b);
    /// dst = p * M, with M the affine 4x4 of m (projection times view).
    static void multiply_mtx34(mtx44& dst, const mtx44& p, const mtx34& m);
    /// The first three rows of a as an affine transform, times the affine m;
    /// dst's bottom row becomes (0, 0, 0, 1).
    static void multiply_affine(mtx44& dst, const mtx44& a, const mtx44& m);
    /// The same values as multiply_mtx34, four lanes at a time.
    static void multiply_mtx34_simd(mtx44& dst, const mtx44& a, const mtx34& b);

    bool is_right_handed() const;
    bool is_valid() const;

    /// Each point p becomes M * (p, 1).
    void transform_points8(const vec3* in8, vec4* out8) const;
    /// Normalised-device bounds of the cube [-1, 1]^3 mapped by this matrix;
    /// false when nothing of it is in front or on screen.
    bool get_screen_bounds(vec4& out_min, vec4& out_max) const;
};
