// Quaternion conversions and interpolation.
#include "enginecore/math/Quat.h"

#include "enginecore/math/Mtx34.h"

#include <cmath>

namespace {

// Quaternion of a rotation matrix, in double precision, then stored as floats
// and normalised.
void quat_of_rotation(quat& out, const mtx34& mt)
{
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = mt(r, c);

    double q[4]; // x, y, z, w
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0);
        const double f = 0.5 / s;
        q[3] = s / 2.0;
        q[0] = (m[2][1] - m[1][2]) * f;
        q[1] = (m[0][2] - m[2][0]) * f;
        q[2] = (m[1][0] - m[0][1]) * f;
    }
    else {
        static const int next[3] = {1, 2, 0};
        int i = m[0][0] < m[1][1] ? 1 : 0;
        if (m[2][2] > m[i][i])
            i = 2;
        const int j = next[i], k = next[j];
        const double s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0);
        const double f = 0.5 / s;
        q[i] = s / 2.0;
        q[3] = (m[k][j] - m[j][k]) * f;
        q[j] = (m[i][j] + m[j][i]) * f;
        q[k] = (m[i][k] + m[k][i]) * f;
    }
    out = quat(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]));
    out.normalize();
}

} // namespace

void quat::from_mtx34(quat& out, const mtx34& m)
{
    mtx34 axes = m;
    axes.normalize_axes();
    quat_of_rotation(out, axes);
}

void quat::from_orthonormal_mtx34(quat& out, const mtx34& m) { quat_of_rotation(out, m); }

void quat::to_mtx34(const quat& q, mtx34& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m[0] = 1.0f - 2.0f * (y * y + z * z);
    out.m[1] = 2.0f * (x * y - w * z);
    out.m[2] = 2.0f * (x * z + w * y);
    out.m[3] = 0.0f;
    out.m[4] = 2.0f * (x * y + w * z);
    out.m[5] = 1.0f - 2.0f * (x * x + z * z);
    out.m[6] = 2.0f * (y * z - w * x);
    out.m[7] = 0.0f;
    out.m[8] = 2.0f * (x * z - w * y);
    out.m[9] = 2.0f * (y * z + w * x);
    out.m[10] = 1.0f - 2.0f * (x * x + y * y);
    out.m[11] = 0.0f;
}

void quat::to_mtx34_transposed(const quat& q, mtx34& out)
{
    mtx34 r;
    to_mtx34(q, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out(i, j) = r(j, i);
    out.set_translation(vec3());
}

void quat::slerp(quat& out, const quat& q0, const quat& q1, float t)
{
    const float m = q0.dot(q1);
    float x = std::fabs(m);
    float w0, w1;
    if (1.0f - x >= 1e-5f) {
        if (x > 1.0f)
            x = 1.0f;
        const float theta = std::acos(x);
        const float s = std::sin(theta);
        w0 = std::sin(theta - theta * t) / s;
        w1 = std::sin(theta * t) / s;
    }
    else {
        w0 = 1.0f - t;
        w1 = t;
    }
    if (m < 0.0f)
        w1 = -w1;
    out = quat(q0.x * w0 + q1.x * w1, q0.y * w0 + q1.y * w1, q0.z * w0 + q1.z * w1, q0.w * w0 + q1.w * w1);
}
