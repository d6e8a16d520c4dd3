#pragma once
// 3x4 affine transform, a value type of every interface.
//
// Twelve floats, row-major: element (r, c) is float 4r + c. Points are column
// vectors, p' = R*p + t; the columns of R are the local X, Y and Z axes and the
// fourth column (floats 3, 7, 11) is the translation. A product a*b applies b
// first. Angles are degrees.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

struct quat;
struct aabb;

struct ENGINE_API mtx34 {
    /// Degrees to radians, as every rotation routine converts its angles.
    static constexpr float DEG_TO_RAD = 0.017453292f;

    float m[12];

    /// A new matrix is the identity.
    constexpr mtx34() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0} {}

    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    void set_identity() { *this = mtx34(); }
    /// Column i of the rotation part (0 X, 1 Y, 2 Z).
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

    vec3 transform_point(const vec3& p) const
    {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    vec3 transform_vector(const vec3& v) const
    {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                m[8] * v.x + m[9] * v.y + m[10] * v.z};
    }

    /// Exact comparison of all twelve elements.
    bool operator==(const mtx34& b) const
    {
        for (int i = 0; i < 12; ++i)
            if (m[i] != b.m[i])
                return false;
        return true;
    }
    bool operator!=(const mtx34& b) const { return !(*this == b); }

    // Construction: each overwrites the whole matrix.
    /// Z along the direction, X = up x Z (falls back to (1,0,0) x Z when up is
    /// parallel), Y = Z x X, translation = position.
    void set_look_dir(const vec3& pos, const vec3& dir, const vec3& up);
    /// The inverse of a look transform: the axes are the rows.
    void set_view_dir(const vec3& pos, const vec3& dir, const vec3& up);
    /// Rx(a1) * Ry(a2) * Rz(a3), translation 0.
    void set_euler(float a1, float a2, float a3);
    /// Rotation by the angle about the axis (not normalised first), translation 0.
    void set_rotation(float angle, const vec3& axis);

    // In-place changes; rotations apply in the local frame (M = M * R).
    void rotate_x(float angle);
    void rotate_y(float angle);
    void rotate_z(float angle);
    void rotate_axis(float angle, const vec3& axis);
    void normalize_axes();
    /// Y keeps its direction; Z and X are rebuilt from it, then all normalised.
    void orthonormalize();
    void reorthogonalize_keep_lengths();
    void set_scale(const vec3& s);
    void keep_scale_only();
    /// Rewrites twelve floats stored column by column (4 columns of 3) row-major.
    void from_column_major();
    void invert();

    /// dst = a * b as affine transforms. dst must not alias a or b.
    static void multiply(mtx34& dst, const mtx34& a, const mtx34& b);
    /// Only the 3x3 part of dst = Ra * Rb is written.
    static void multiply_rotation(mtx34& dst, const mtx34& a, const mtx34& b);
    /// The same values as multiply, four lanes at a time.
    static void multiply_simd(mtx34& dst, const mtx34& a, const mtx34& b);
    /// Inverse by the adjugate; a singular source gives non-finite elements.
    static void inverse_of(mtx34& dst, const mtx34& src);

    // Tests.
    bool is_identity() const;
    bool is_equal_approx(const mtx34& b) const;
    bool is_right_handed() const;
    bool is_orthogonal() const;
    /// Finite elements, axis lengths within [2^-23, 1e20], right-handed.
    bool is_valid() const;

    // Decomposition.
    /// Splits off translation and per-axis scale, leaving the rotation in place.
    void decompose(vec3* translation, vec3* scale);
    /// Euler angles (degrees) that set_euler turns back into the rotation.
    void get_euler(vec3* translation, vec3* angles) const;
    /// Euler angles close to the given ones (no 360-degree jumps or flips).
    void get_euler_near(vec3& angles) const;
    /// Translation, scale and the quaternion of the transposed rotation.
    void decompose_quat(vec3* translation, quat* rotation, vec3* scale) const;

    /// World box of a box: centre as a point, half size through |R|.
    void TransformBox(aabb& out, const aabb& box) const;
};
