// 3x4 transform routines: builders, local rotations, products, inverse,
// tests and decomposition.
#include "enginecore/math/Mtx34.h"

#include "enginecore/math/Aabb.h"
#include "enginecore/math/Quat.h"

#include "AffineRow.h"

#include <cmath>

namespace {

constexpr double k_pi = 3.14159265358979323846;
// Radians to degrees with the sign the Euler extraction needs.
constexpr double k_rad_to_deg_neg = -180.0 * (1.0 / k_pi);
constexpr double k_rad_to_deg = 180.0 * (1.0 / k_pi);

// Elementary rotations for column vectors.
mtx34 rotation_x(float angle)
{
    const float a = angle * mtx34::DEG_TO_RAD;
    const float s = std::sin(a), c = std::cos(a);
    mtx34 r;
    r(1, 1) = c;
    r(1, 2) = -s;
    r(2, 1) = s;
    r(2, 2) = c;
    return r;
}

mtx34 rotation_y(float angle)
{
    const float a = angle * mtx34::DEG_TO_RAD;
    const float s = std::sin(a), c = std::cos(a);
    mtx34 r;
    r(0, 0) = c;
    r(0, 2) = s;
    r(2, 0) = -s;
    r(2, 2) = c;
    return r;
}

mtx34 rotation_z(float angle)
{
    const float a = angle * mtx34::DEG_TO_RAD;
    const float s = std::sin(a), c = std::cos(a);
    mtx34 r;
    r(0, 0) = c;
    r(0, 1) = -s;
    r(1, 0) = s;
    r(1, 1) = c;
    return r;
}

// M = M * R for a pure rotation R: the translation stays.
void post_rotate(mtx34& m, const mtx34& r)
{
    mtx34 t;
    mtx34::multiply_rotation(t, m, r);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m(row, c) = t(row, c);
}

float to_float(double x) { return static_cast<float>(x); }

double asin_clamped(double x)
{
    if (x < -1.0)
        return -k_pi / 2.0;
    if (x > 1.0)
        return k_pi / 2.0;
    return std::asin(x);
}

} // namespace

void mtx34::set_look_dir(const vec3& pos, const vec3& dir, const vec3& up)
{
    vec3 z = dir;
    z.normalize();
    vec3 x = up.cross(z);
    if (x.length() >= 1e-4f) {
        x.normalize();
    }
    else {
        x = vec3(0.0f, -z.z, z.y); // (1, 0, 0) x Z
        x.normalize();
    }
    const vec3 y = z.cross(x);
    set_axis(0, x);
    set_axis(1, y);
    set_axis(2, z);
    set_translation(pos);
}

void mtx34::set_view_dir(const vec3& pos, const vec3& dir, const vec3& up)
{
    vec3 z = dir;
    z.normalize();
    vec3 x = up.cross(z);
    x.normalize();
    const vec3 y = z.cross(x);
    const vec3 rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        m[4 * r + 0] = rows[r].x;
        m[4 * r + 1] = rows[r].y;
        m[4 * r + 2] = rows[r].z;
        m[4 * r + 3] = -rows[r].dot(pos);
    }
}

void mtx34::set_euler(float a1, float a2, float a3)
{
    const float r1 = a1 * DEG_TO_RAD, r2 = a2 * DEG_TO_RAD, r3 = a3 * DEG_TO_RAD;
    const float s1 = std::sin(r1), c1 = std::cos(r1);
    const float s2 = std::sin(r2), c2 = std::cos(r2);
    const float s3 = std::sin(r3), c3 = std::cos(r3);
    m[0] = c2 * c3;
    m[1] = -c2 * s3;
    m[2] = s2;
    m[3] = 0.0f;
    m[4] = c1 * s3 + s1 * s2 * c3;
    m[5] = c1 * c3 - s1 * s2 * s3;
    m[6] = -s1 * c2;
    m[7] = 0.0f;
    m[8] = s1 * s3 - c1 * s2 * c3;
    m[9] = s1 * c3 + c1 * s2 * s3;
    m[10] = c1 * c2;
    m[11] = 0.0f;
}

void mtx34::set_rotation(float angle, const vec3& axis)
{
    const float a = angle * DEG_TO_RAD;
    const float s = std::sin(a), c = std::cos(a), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    m[0] = x * x * t + c;
    m[1] = x * y * t - z * s;
    m[2] = x * z * t + y * s;
    m[3] = 0.0f;
    m[4] = x * y * t + z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t - x * s;
    m[7] = 0.0f;
    m[8] = x * z * t - y * s;
    m[9] = y * z * t + x * s;
    m[10] = z * z * t + c;
    m[11] = 0.0f;
}

void mtx34::rotate_x(float angle) { post_rotate(*this, rotation_x(angle)); }
void mtx34::rotate_y(float angle) { post_rotate(*this, rotation_y(angle)); }
void mtx34::rotate_z(float angle) { post_rotate(*this, rotation_z(angle)); }

void mtx34::rotate_axis(float angle, const vec3& axis)
{
    mtx34 r;
    r.set_rotation(angle, axis);
    post_rotate(*this, r);
}

void mtx34::normalize_axes()
{
    for (int i = 0; i < 3; ++i)
        set_axis(i, get_axis(i).normalized());
}

void mtx34::orthonormalize()
{
    const vec3 x = get_axis(0), y = get_axis(1);
    const vec3 z = x.cross(y);
    set_axis(2, z);
    set_axis(0, y.cross(z));
    normalize_axes();
}

void mtx34::reorthogonalize_keep_lengths()
{
    const vec3 x = get_axis(0), y = get_axis(1), z = get_axis(2);
    const vec3 z2 = x.cross(y);
    const vec3 x2 = y.cross(z2);
    set_axis(0, x2.normalized() * x.length());
    set_axis(2, z2.normalized() * z.length());
}

void mtx34::set_scale(const vec3& s)
{
    normalize_axes();
    for (int i = 0; i < 3; ++i)
        set_axis(i, get_axis(i) * s[i]);
}

void mtx34::keep_scale_only()
{
    const float lx = get_axis(0).length(), ly = get_axis(1).length(), lz = get_axis(2).length();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = 0.0f;
    m[0] = lx;
    m[5] = ly;
    m[10] = lz;
}

void mtx34::from_column_major()
{
    float old[12];
    for (int i = 0; i < 12; ++i)
        old[i] = m[i];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[4 * r + c] = old[3 * c + r];
}

void mtx34::invert()
{
    const mtx34 copy = *this;
    inverse_of(*this, copy);
}

void mtx34::multiply(mtx34& dst, const mtx34& a, const mtx34& b)
{
    // Summed in the same order as the four-lane form, so both give equal values.
    for (int r = 0; r < 3; ++r)
        mathdetail::affine_row(&dst.m[4 * r], &a.m[4 * r], b.m);
}

void mtx34::multiply_rotation(mtx34& dst, const mtx34& a, const mtx34& b)
{
    for (int r = 0; r < 3; ++r) {
        const float* ar = &a.m[4 * r];
        for (int c = 0; c < 3; ++c)
            dst.m[4 * r + c] = ar[0] * b.m[c] + ar[1] * b.m[4 + c] + ar[2] * b.m[8 + c];
    }
}

void mtx34::inverse_of(mtx34& dst, const mtx34& src)
{
    const float* s = src.m;
    const float m00 = s[0], m01 = s[1], m02 = s[2];
    const float m10 = s[4], m11 = s[5], m12 = s[6];
    const float m20 = s[8], m21 = s[9], m22 = s[10];
    const float c00 = m11 * m22 - m21 * m12;
    const float c01 = m20 * m12 - m22 * m10;
    const float c02 = m21 * m10 - m11 * m20;
    const float c10 = m21 * m02 - m01 * m22;
    const float c11 = m00 * m22 - m20 * m02;
    const float c12 = m20 * m01 - m00 * m21;
    const float c20 = m01 * m12 - m11 * m02;
    const float c21 = m10 * m02 - m00 * m12;
    const float c22 = m00 * m11 - m10 * m01;
    const float d = 1.0f / (m00 * c00 + m01 * c01 + m02 * c02); // no test, as documented
    const float tx = s[3], ty = s[7], tz = s[11];
    mtx34 r;
    r.m[0] = c00 * d;
    r.m[1] = c10 * d;
    r.m[2] = c20 * d;
    r.m[4] = c01 * d;
    r.m[5] = c11 * d;
    r.m[6] = c21 * d;
    r.m[8] = c02 * d;
    r.m[9] = c12 * d;
    r.m[10] = c22 * d;
    for (int row = 0; row < 3; ++row)
        r.m[4 * row + 3] = -(r.m[4 * row] * tx + r.m[4 * row + 1] * ty + r.m[4 * row + 2] * tz);
    dst = r;
}

bool mtx34::is_identity() const
{
    const mtx34 id;
    for (int i = 0; i < 12; ++i)
        if (!(std::fabs(m[i] - id.m[i]) < 1e-4f))
            return false;
    return true;
}

bool mtx34::is_equal_approx(const mtx34& b) const
{
    for (int i = 0; i < 12; ++i)
        if (!(std::fabs(m[i] - b.m[i]) < 1e-5f))
            return false;
    return true;
}

bool mtx34::is_right_handed() const
{
    const vec3 x = get_axis(0).normalized(), y = get_axis(1).normalized(), z = get_axis(2).normalized();
    return x.cross(y).dot(z) >= 0.0f;
}

bool mtx34::is_orthogonal() const
{
    const vec3 x = get_axis(0).normalized(), y = get_axis(1).normalized(), z = get_axis(2).normalized();
    return std::fabs(x.dot(y)) < 1e-4f && std::fabs(x.dot(z)) < 1e-4f && std::fabs(y.dot(z)) < 1e-4f;
}

bool mtx34::is_valid() const
{
    for (float e : m)
        if (!std::isfinite(e))
            return false;
    for (int i = 0; i < 3; ++i) {
        const float len = get_axis(i).length();
        if (!(len <= 1e20f && len >= 1.1920929e-7f))
            return false;
    }
    return is_right_handed();
}

void mtx34::decompose(vec3* translation, vec3* scale)
{
    if (translation)
        *translation = get_translation();
    set_translation(vec3());

    vec3 x = get_axis(0);
    const float lx = x.length();
    x.normalize();
    vec3 y = get_axis(1);
    const float h = x.dot(y);
    x = x - y * h; // shear correction with the unnormalised Y, as stored
    set_axis(0, x);

    const float ly = y.length();
    y.normalize();
    set_axis(1, y);

    vec3 z = get_axis(2);
    z = z - x * z.dot(x);
    z = z - y * z.dot(y);
    float lz = z.length();
    z.normalize();
    set_axis(2, z);

    float sx = lx, sy = ly, sz = lz;
    if (x.dot(y.cross(z)) < 0.0f) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[4 * r + c] = -m[4 * r + c];
        sx = -sx;
        sy = -sy;
        sz = -sz;
    }
    if (scale)
        *scale = vec3(sx, sy, sz);
}

void mtx34::get_euler(vec3* translation, vec3* angles) const
{
    mtx34 r = *this;
    r.decompose(translation, nullptr);
    if (!angles)
        return;

    const double b = asin_clamped(-static_cast<double>(r(0, 2)));
    if (std::cos(b) >= 1e-10) {
        const double a = std::atan2(static_cast<double>(r(1, 2)), static_cast<double>(r(2, 2)));
        const double c = std::atan2(static_cast<double>(r(0, 1)), static_cast<double>(r(0, 0)));
        *angles = vec3(to_float(a * k_rad_to_deg_neg), to_float(b * k_rad_to_deg_neg), to_float(c * k_rad_to_deg_neg));
    }
    else {
        // Gimbal lock: the first and third rotations share an axis; put it all in
        // the first angle.
        const double a = std::atan2(static_cast<double>(r(1, 0)), static_cast<double>(r(1, 1)));
        *angles = vec3(to_float(a * k_rad_to_deg_neg), to_float(b * k_rad_to_deg_neg), 0.0f);
    }
}

void mtx34::get_euler_near(vec3& angles) const
{
    mtx34 rot = *this;
    rot.decompose(nullptr, nullptr);
    const double m00 = rot(0, 0), m01 = rot(0, 1), m02 = rot(0, 2);
    const double m12 = rot(1, 2), m22 = rot(2, 2);
    const double deg_to_rad = k_pi * (1.0 / 180.0);
    const double r0 = angles.x * deg_to_rad, r1 = angles.y * deg_to_rad, r2 = angles.z * deg_to_rad;

    const double t = std::cos(r0) * m12 + std::sin(r0) * m22;
    const double u = std::sin(r0) * m12 - std::cos(r0) * m22;
    const double e0 = std::atan2(u >= 0.0 ? t : -t, std::fabs(u)) + r0;

    const double cb = std::fabs(std::cos(e0)) > 0.5 ? m22 / std::cos(e0) : -m12 / std::sin(e0);
    const double x = std::cos(r1) * m02 - std::sin(r1) * cb;
    const double e1 = asin_clamped(x) + r1;

    const double bb = std::sin(r2) * m00 + std::cos(r2) * m01;
    const double dd = std::sin(r2) * m01 - std::cos(r2) * m00;
    const double e2 = std::atan2(dd >= 0.0 ? bb : -bb, std::fabs(dd)) + r2;

    angles = vec3(static_cast<float>(e0 * k_rad_to_deg), static_cast<float>(e1 * k_rad_to_deg),
                  static_cast<float>(e2 * k_rad_to_deg));
}

void mtx34::decompose_quat(vec3* translation, quat* rotation, vec3* scale) const
{
    mtx34 copy = *this;
    copy.decompose(translation, scale);
    if (!rotation)
        return;
    mtx34 axes = *this;
    axes.normalize_axes();
    quat::from_mtx34(*rotation, axes);
    rotation->w = -rotation->w;
}

void mtx34::TransformBox(aabb& out, const aabb& box) const
{
    const vec3 c = transform_point(box.center);
    vec3 h;
    for (int r = 0; r < 3; ++r)
        h[r] = std::fabs(m[4 * r]) * box.half.x + std::fabs(m[4 * r + 1]) * box.half.y +
               std::fabs(m[4 * r + 2]) * box.half.z;
    out.center = c;
    out.half = h;
}
