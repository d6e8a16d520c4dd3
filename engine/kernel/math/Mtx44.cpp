// 4x4 matrix routines: builders, products, inverse, screen bounds.
#include "enginecore/math/Mtx44.h"

#include "enginecore/math/Mtx34.h"

#include "AffineRow.h"

#include <cfloat>
#include <cmath>

namespace {

// Columns of the 3x3 part, normalised: the handedness test ignores scale.
bool columns_right_handed(vec3 x, vec3 y, vec3 z)
{
    x.normalize();
    y.normalize();
    z.normalize();
    return x.cross(y).dot(z) >= 0.0f;
}

bool column_lengths_valid(const vec3& x, const vec3& y, const vec3& z)
{
    const float lo = 1.1920929e-7f; // 2^-23
    const float hi = 1e20f;
    const vec3* cols[3] = {&x, &y, &z};
    for (const vec3* c : cols) {
        const float len = c->length();
        if (!(len <= hi && len >= lo))
            return false;
    }
    return true;
}

} // namespace

mtx44::mtx44(const mtx34& a)
{
    for (int i = 0; i < 12; ++i)
        m[i] = a.m[i];
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void mtx44::set_look_dir(const vec3& pos, const vec3& dir, const vec3& up)
{
    mtx34 t;
    t.set_look_dir(pos, dir, up);
    *this = mtx44(t);
}

void mtx44::set_euler(float a1, float a2, float a3)
{
    mtx34 t;
    t.set_euler(a1, a2, a3);
    *this = mtx44(t);
}

void mtx44::set_rotation(float angle, const vec3& axis)
{
    mtx34 t;
    t.set_rotation(angle, axis);
    *this = mtx44(t);
}

void mtx44::set_frame(const vec3& pos, const vec3& dir, const vec3& up)
{
    vec3 f = dir;
    const float lf = f.length();
    if (lf > 1e-6f)
        f *= 1.0f / lf;

    vec3 r = up.cross(f);
    const float lr = r.length();
    if (lr > 1e-6f)
        r *= 1.0f / lr;
    if (lr < 1e-4f) {
        r = vec3(0.0f, -f.z, f.y); // (1, 0, 0) x f
        const float l2 = r.length();
        if (l2 > 1e-6f)
            r *= 1.0f / l2;
    }
    const vec3 u = f.cross(r);

    set_identity();
    set_axis(0, r);
    set_axis(1, u);
    set_axis(2, f);
    set_translation(pos);
}

void mtx44::set_perspective_off_center(float l, float r, float b, float t, float n, float f)
{
    for (float& e : m)
        e = 0.0f;
    m[0] = 2.0f * n / (r - l);
    m[2] = (r + l) / (r - l);
    m[5] = 2.0f * n / (t - b);
    m[6] = (t + b) / (t - b);
    m[10] = f / (n - f);
    m[11] = n * f / (n - f);
    m[14] = -1.0f;
}

void mtx44::transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float t = m[4 * r + c];
            m[4 * r + c] = m[4 * c + r];
            m[4 * c + r] = t;
        }
}

void mtx44::invert()
{
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = m[i];

    // 2x2 determinants of the lower two rows (s) and of the upper two rows (c).
    const double s0 = a[8] * a[13] - a[9] * a[12];
    const double s1 = a[8] * a[14] - a[10] * a[12];
    const double s2 = a[8] * a[15] - a[11] * a[12];
    const double s3 = a[9] * a[14] - a[10] * a[13];
    const double s4 = a[9] * a[15] - a[11] * a[13];
    const double s5 = a[10] * a[15] - a[11] * a[14];
    const double c0 = a[0] * a[5] - a[1] * a[4];
    const double c1 = a[0] * a[6] - a[2] * a[4];
    const double c2 = a[0] * a[7] - a[3] * a[4];
    const double c3 = a[1] * a[6] - a[2] * a[5];
    const double c4 = a[1] * a[7] - a[3] * a[5];
    const double c5 = a[2] * a[7] - a[3] * a[6];

    // Cofactors of row 0 (the determinant's expansion row) and the rest.
    const double k00 = a[5] * s5 - a[6] * s4 + a[7] * s3;
    const double k01 = -(a[4] * s5 - a[6] * s2 + a[7] * s1);
    const double k02 = a[4] * s4 - a[5] * s2 + a[7] * s0;
    const double k03 = -(a[4] * s3 - a[5] * s1 + a[6] * s0);
    const double k10 = -(a[1] * s5 - a[2] * s4 + a[3] * s3);
    const double k11 = a[0] * s5 - a[2] * s2 + a[3] * s1;
    const double k12 = -(a[0] * s4 - a[1] * s2 + a[3] * s0);
    const double k13 = a[0] * s3 - a[1] * s1 + a[2] * s0;
    const double k20 = a[13] * c5 - a[14] * c4 + a[15] * c3;
    const double k21 = -(a[12] * c5 - a[14] * c2 + a[15] * c1);
    const double k22 = a[12] * c4 - a[13] * c2 + a[15] * c0;
    const double k23 = -(a[12] * c3 - a[13] * c1 + a[14] * c0);
    const double k30 = -(a[9] * c5 - a[10] * c4 + a[11] * c3);
    const double k31 = a[8] * c5 - a[10] * c2 + a[11] * c1;
    const double k32 = -(a[8] * c4 - a[9] * c2 + a[11] * c0);
    const double k33 = a[8] * c3 - a[9] * c1 + a[10] * c0;

    const double det = a[0] * k00 + a[1] * k01 + a[2] * k02 + a[3] * k03;
    const double inv = 1.0 / det; // no test: singular gives inf and NaN

    // Element (r, c) of the inverse is the cofactor of (c, r) over the determinant.
    const double k[16] = {k00, k10, k20, k30, k01, k11, k21, k31, k02, k12, k22, k32, k03, k13, k23, k33};
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(k[i] * inv);
}

void mtx44::inverse_of(mtx44& dst, const mtx44& src)
{
    dst = src;
    dst.invert();
}

void mtx44::pre_translate(const vec3& p)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[4 * r + c] += p[r] * m[12 + c];
}

void mtx44::multiply(mtx44& dst, const mtx44& a, const mtx44& b)
{
    // Into a local first: the compiler then need not assume dst aliases a or b
    // and keeps the operands in registers.
    float out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = a.m[4 * r] * b.m[c] + a.m[4 * r + 1] * b.m[4 + c] + a.m[4 * r + 2] * b.m[8 + c] +
                             a.m[4 * r + 3] * b.m[12 + c];
    for (int i = 0; i < 16; ++i)
        dst.m[i] = out[i];
}

void mtx44::multiply_mtx34(mtx44& dst, const mtx44& p, const mtx34& b)
{
    // The affine bottom row (0, 0, 0, 1) of b only adds p(r, 3) to column 3.
    for (int r = 0; r < 4; ++r)
        mathdetail::affine_row(&dst.m[4 * r], &p.m[4 * r], b.m);
}

void mtx44::multiply_affine(mtx44& dst, const mtx44& a, const mtx44& b)
{
    for (int r = 0; r < 3; ++r)
        mathdetail::affine_row(&dst.m[4 * r], &a.m[4 * r], b.m);
    dst.m[12] = 0.0f;
    dst.m[13] = 0.0f;
    dst.m[14] = 0.0f;
    dst.m[15] = 1.0f;
}

bool mtx44::is_right_handed() const { return columns_right_handed(get_axis(0), get_axis(1), get_axis(2)); }

bool mtx44::is_valid() const
{
    for (float e : m)
        if (!std::isfinite(e))
            return false;
    const vec3 x = get_axis(0), y = get_axis(1), z = get_axis(2);
    return column_lengths_valid(x, y, z) && columns_right_handed(x, y, z);
}

void mtx44::transform_points8(const vec3* in8, vec4* out8) const
{
    for (int i = 0; i < 8; ++i)
        out8[i] = transform(vec4(in8[i], 1.0f));
}

namespace {

struct screen_bounds {
    vec4 lo{1.0f, 1.0f, 1.0f, FLT_MAX};
    vec4 hi{-1.0f, -1.0f, 0.0f, 0.0f};

    void add(const vec4& p)
    {
        const float x = p.x / p.w, y = p.y / p.w, z = p.z / p.w;
        lo.x = std::fmin(lo.x, x);
        lo.y = std::fmin(lo.y, y);
        lo.z = std::fmin(lo.z, z);
        lo.w = std::fmin(lo.w, p.w);
        hi.x = std::fmax(hi.x, x);
        hi.y = std::fmax(hi.y, y);
        hi.z = std::fmax(hi.z, z);
        hi.w = std::fmax(hi.w, p.w);
    }
};

} // namespace

bool mtx44::get_screen_bounds(vec4& out_min, vec4& out_max) const
{
    // The corners of [-1, 1]^3 in the order of the box corner routine.
    static const vec3 k_corners[8] = {{1, 1, 1},  {1, 1, -1},  {1, -1, -1},  {1, -1, 1},
                                      {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}};
    static const int k_edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    vec4 p[8];
    transform_points8(k_corners, p);

    screen_bounds b;
    int in_front = 0;
    for (const vec4& c : p)
        if (c.z >= 0.0f) {
            b.add(c);
            ++in_front;
        }
    if (in_front == 0)
        return false;

    if (in_front < 8) {
        for (const auto& e : k_edges) {
            const vec4& p1 = p[e[0]];
            const vec4& p2 = p[e[1]];
            if ((p1.z >= 0.0f) == (p2.z >= 0.0f))
                continue;
            const float t = -p1.z / (p2.z - p1.z);
            b.add(p1 + (p2 - p1) * t);
        }
    }

    if (b.lo.x >= 1.0f || b.lo.y >= 1.0f || b.hi.x <= -1.0f || b.hi.y <= -1.0f)
        return false;

    out_min =
        vec4(std::fmax(b.lo.x, -1.0f), std::fmax(b.lo.y, -1.0f), std::fmax(b.lo.z, 0.0f), std::fmax(b.lo.w, 0.0f));
    out_max =
        vec4(std::fmin(b.hi.x, 1.0f), std::fmin(b.hi.y, 1.0f), std::fmin(b.hi.z, 1.0f), std::fmin(b.hi.w, FLT_MAX));
    return true;
}
