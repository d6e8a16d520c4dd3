#include "MathTestUtil.h"

#include "enginecore/math/Quat.h"

#include <cmath>

namespace {

mtx34 Euler(float a, float b, float c)
{
    mtx34 m;
    m.set_euler(a, b, c);
    return m;
}

} // namespace

TEST(Quat, FromMatrixBranches)
{
    quat q;
    quat::from_mtx34(q, mtx34());
    EXPECT_EQ(q, quat(0, 0, 0, 1));

    mtx34 y180; // trace -1: the diagonal branch
    y180(0, 0) = -1;
    y180(2, 2) = -1;
    quat::from_mtx34(q, y180);
    EXPECT_FLOAT_EQ(std::fabs(q.y), 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 0.0f);
}

TEST(Quat, MatrixRoundTrip)
{
    const mtx34 cases[] = {Euler(10, 20, 30),   Euler(180, 0, 0),    Euler(0, 180, 0), Euler(0, 0, 180),
                           Euler(170, -80, 95), Euler(-120, 5, 178), Euler(0, 0, 0)};
    for (const mtx34& r : cases) {
        quat q;
        quat::from_mtx34(q, r);
        EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
        mtx34 back;
        quat::to_mtx34(q, back);
        ExpectMtxNear(back, r, 2e-6f);
        mtx34 tr;
        quat::to_mtx34_transposed(q, tr);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(tr(i, j), back(j, i));
    }
}

TEST(Quat, FromMatrixIgnoresAxisScale)
{
    const mtx34 r = Euler(40, -25, 66);
    mtx34 scaled = r;
    scaled.set_scale(vec3(3, 0.5f, 7));
    quat a, b, c;
    quat::from_mtx34(a, r);
    quat::from_mtx34(b, scaled);
    quat::from_orthonormal_mtx34(c, r);
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
    EXPECT_NEAR(a.w, b.w, 1e-6f);
    EXPECT_NEAR(a.x, c.x, 1e-7f);
    EXPECT_NEAR(a.w, c.w, 1e-7f);
}

TEST(Quat, SlerpTakesShorterArc)
{
    quat q0;
    quat::from_mtx34(q0, Euler(10, 20, 30));
    const quat neg(-q0.x, -q0.y, -q0.z, -q0.w);
    const float ts[] = {0.0f, 0.3f, 1.0f};
    for (float t : ts) {
        SCOPED_TRACE(t);
        quat out;
        quat::slerp(out, q0, neg, t); // the same rotation: stays q0
        EXPECT_NEAR(out.x, q0.x, 1e-6f);
        EXPECT_NEAR(out.w, q0.w, 1e-6f);
        quat::slerp(out, q0, q0, t);
        EXPECT_NEAR(out.y, q0.y, 1e-6f);
        EXPECT_NEAR(out.z, q0.z, 1e-6f);
    }
    quat a, b, half;
    quat::from_mtx34(a, mtx34());
    quat::from_mtx34(b, Euler(0, 0, 90));
    quat::slerp(half, a, b, 0.5f);
    mtx34 m;
    quat::to_mtx34(half, m);
    ExpectMtxNear(m, Euler(0, 0, 45), 1e-6f);
}
