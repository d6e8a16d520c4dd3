// Packing a transform into translation, scale and a 16-bit quaternion.
#include "enginecore/math/CompactTransform.h"

#include "enginecore/math/Mtx34.h"

#include <cmath>

namespace {

// c * 32767 + 0.5 truncated toward zero. A non-finite component (from a
// degenerate matrix) stores 0 rather than an undefined conversion.
int16_t pack_component(double c)
{
    const double v = c * 32767.0 + 0.5;
    if (!(v > -32768.0))
        return v <= -32768.0 ? static_cast<int16_t>(-32768) : static_cast<int16_t>(0);
    if (v >= 32768.0)
        return 32767;
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

// The quaternion of the rotation r, in double precision (the method of the
// quaternion-from-matrix routine), normalised with 1 / length.
void quat_of(const double r[3][3], double q[4])
{
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0);
        const double f = 0.5 / s;
        q[3] = s / 2.0;
        q[0] = (r[2][1] - r[1][2]) * f;
        q[1] = (r[0][2] - r[2][0]) * f;
        q[2] = (r[1][0] - r[0][1]) * f;
    }
    else {
        static const int next[3] = {1, 2, 0};
        int i = r[0][0] < r[1][1] ? 1 : 0;
        if (r[2][2] > r[i][i])
            i = 2;
        const int j = next[i], k = next[j];
        const double s = std::sqrt(r[i][i] - r[j][j] - r[k][k] + 1.0);
        const double f = 0.5 / s;
        q[i] = s / 2.0;
        q[3] = (r[k][j] - r[j][k]) * f;
        q[j] = (r[i][j] + r[j][i]) * f;
        q[k] = (r[i][k] + r[k][i]) * f;
    }
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const double inv = 1.0 / len;
    for (int n = 0; n < 4; ++n)
        q[n] *= inv;
}

// The rotation (before scaling) of a record, with the components pre-scaled by
// sqrt(2) so that products of two carry the factor 2.
void record_rotation(const compact_transform& rec, vec3 col[3])
{
    const float k = 4.3159689e-05f; // sqrt(2) / 32767
    const float x = rec.q[0] * k, y = rec.q[1] * k, z = rec.q[2] * k, w = rec.q[3] * k;
    col[0] = vec3(1.0f - (z * z + y * y), y * x - w * z, z * x + w * y);
    col[1] = vec3(y * x + w * z, 1.0f - (z * z + x * x), z * y - w * x);
    col[2] = vec3(z * x - w * y, z * y + w * x, 1.0f - (y * y + x * x));
}

} // namespace

void compact_transform::encode(compact_transform& out, const mtx34& m)
{
    out.translation = m.get_translation();
    out.scale = vec3(m.get_axis(0).length(), m.get_axis(1).length(), m.get_axis(2).length());
    mtx34 axes = m;
    axes.normalize_axes();
    double rt[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rt[r][c] = axes(c, r); // transposed
    double q[4];
    quat_of(rt, q);
    for (int n = 0; n < 4; ++n)
        out.q[n] = pack_component(q[n]);
}

void compact_transform::to_mtx34(mtx34& out, const compact_transform& rec)
{
    vec3 col[3];
    record_rotation(rec, col);
    for (int i = 0; i < 3; ++i)
        out.set_axis(i, col[i] * rec.scale[i]);
    out.set_translation(rec.translation);
}

void compact_transform::to_inverse_mtx34(mtx34& out, const compact_transform& rec)
{
    vec3 col[3];
    record_rotation(rec, col);
    for (int i = 0; i < 3; ++i) {
        const vec3 row = col[i] / rec.scale[i];
        out(i, 0) = row.x;
        out(i, 1) = row.y;
        out(i, 2) = row.z;
    }
    const vec3 t = rec.translation;
    for (int i = 0; i < 3; ++i)
        out(i, 3) = -(out(i, 0) * t.x + out(i, 1) * t.y + out(i, 2) * t.z);
}
