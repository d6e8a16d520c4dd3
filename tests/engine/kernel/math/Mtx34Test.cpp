#include "MathTestUtil.h"

#include "enginecore/math/Aabb.h"
#include "enginecore/math/Quat.h"

#include <cmath>
#include <limits>

namespace {

float WrapDegrees(float a)
{
    float r = std::fmod(a, 360.0f);
    if (r > 180.0f)
        r -= 360.0f;
    if (r <= -180.0f)
        r += 360.0f;
    return r;
}

} // namespace

TEST(Mtx34, LookDirFallsBackWhenUpIsParallel)
{
    mtx34 m;
    m.set_look_dir(vec3(1, 2, 3), vec3(0, 1, 0), vec3(0, 1, 0));
    EXPECT_EQ(m.get_axis(0), vec3(0, 0, 1));
    EXPECT_EQ(m.get_axis(1), vec3(1, 0, 0));
    EXPECT_EQ(m.get_axis(2), vec3(0, 1, 0));
    EXPECT_EQ(m.get_translation(), vec3(1, 2, 3));
}

TEST(Mtx34, LookDirNormalisesDirectionAndBuildsFrame)
{
    mtx34 m;
    m.set_look_dir(vec3(0, 0, 0), vec3(0, 0, 5), vec3(0, 1, 0));
    EXPECT_TRUE(m.is_identity());
    m.set_look_dir(vec3(4, 5, 6), vec3(1, 0, 0), vec3(0, 3, 0));
    ExpectVecNear(m.get_axis(2), vec3(1, 0, 0), 1e-6f);
    ExpectVecNear(m.get_axis(0), vec3(0, 0, -1), 1e-6f); // up x Z
    ExpectVecNear(m.get_axis(1), vec3(0, 1, 0), 1e-6f);
    EXPECT_TRUE(m.is_right_handed());
}

TEST(Mtx34, ViewDirIsInverseOfLookDir)
{
    const vec3 pos(3, -2, 7), dir(1, 2, -0.5f), up(0, 1, 0);
    mtx34 look, view, product;
    look.set_look_dir(pos, dir, up);
    view.set_view_dir(pos, dir, up);
    mtx34::multiply(product, view, look);
    ExpectMtxNear(product, mtx34(), 1e-5f);
}

TEST(Mtx34, EulerMatchesElementaryRotations)
{
    mtx34 m;
    m.set_euler(90, 0, 0);
    ExpectVecNear(m.transform_vector(vec3(0, 1, 0)), vec3(0, 0, 1), 1e-6f);
    m.set_euler(0, 0, 90);
    ExpectVecNear(m.transform_vector(vec3(1, 0, 0)), vec3(0, 1, 0), 1e-6f);
    m.set_euler(0, 90, 0);
    ExpectVecNear(m.transform_vector(vec3(0, 0, 1)), vec3(1, 0, 0), 1e-6f);

    // Rx(a) * Ry(b) * Rz(c): the local rotations compose the same way.
    mtx34 r;
    r.rotate_x(20);
    r.rotate_y(-35);
    r.rotate_z(50);
    m.set_euler(20, -35, 50);
    ExpectMtxNear(m, r, 1e-6f);
}

TEST(Mtx34, EulerRoundTrip)
{
    const vec3 cases[] = {{10, 20, 30},  {-170, 45, 120}, {0, 0, 0},     {179, -89, -179},
                          {90, 10, -90}, {-45, 60, 5},    {33, -75, 200}};
    for (const vec3& a : cases) {
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
        mtx34 m = MakeTransform(a.x, a.y, a.z, vec3(2, 3, 0.5f), vec3(1, 2, 3));
        vec3 t, out;
        m.get_euler(&t, &out);
        EXPECT_EQ(t, vec3(1, 2, 3));
        EXPECT_NEAR(WrapDegrees(out.x - a.x), 0.0f, 2e-3f);
        EXPECT_NEAR(WrapDegrees(out.y - a.y), 0.0f, 2e-3f);
        EXPECT_NEAR(WrapDegrees(out.z - a.z), 0.0f, 2e-3f);
    }
}

TEST(Mtx34, EulerGimbalPutsEverythingInFirstAngle)
{
    // Rx(a) * Ry(-90) * Rz(c) with c - a = -30 degrees, written exactly so m02 = -1.
    const float s = 0.5f, c = 0.8660254f;
    mtx34 m;
    m(0, 0) = 0;
    m(0, 1) = 0;
    m(0, 2) = -1;
    m(1, 0) = -s;
    m(1, 1) = c;
    m(1, 2) = 0;
    m(2, 0) = c;
    m(2, 1) = s;
    m(2, 2) = 0;
    vec3 e;
    m.get_euler(nullptr, &e);
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_NEAR(e.y, -90.0f, 1e-4f);
    EXPECT_NEAR(e.x, 30.0f, 1e-4f);
    mtx34 back;
    back.set_euler(e.x, e.y, e.z);
    ExpectMtxNear(back, m, 1e-5f);
}

TEST(Mtx34, EulerNearFollowsTheHint)
{
    mtx34 m;
    m.set_euler(10, 20, 30);
    struct Case {
        vec3 hint;
        vec3 expected;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{365, 25, 28}, {370, 20, 30}},
        {{-355, 18, -331}, {-350, 20, -330}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hint.x << "," << c.hint.y << "," << c.hint.z);
        vec3 a = c.hint;
        m.get_euler_near(a);
        ExpectVecNear(a, c.expected, 2e-3f);
    }
}

TEST(Mtx34, EqualityComparesEveryElement)
{
    mtx34 a = MakeTransform(10, 20, 30, vec3(1, 1, 1), vec3(1, 2, 3));
    mtx34 b = a;
    EXPECT_TRUE(a == b);
    b.m[0] = std::nextafter(b.m[0], 10.0f);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.is_equal_approx(b));
    b.m[11] += 2e-5f;
    EXPECT_FALSE(a.is_equal_approx(b));

    mtx34 id;
    id.m[3] = 9e-5f;
    EXPECT_TRUE(id.is_identity());
    id.m[3] = 1.1e-4f;
    EXPECT_FALSE(id.is_identity());
}

TEST(Mtx34, ValidityTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int element; // element to overwrite, -1 none
        float value;
        vec3 scale;
        bool valid;
    } cases[] = {
        {"rotation", -1, 0, {1, 1, 1}, true},          {"scaled", -1, 0, {1e-6f, 5, 1e19f}, true},
        {"zero axis", -1, 0, {0, 1, 1}, false},        {"tiny axis", -1, 0, {1e-7f, 1, 1}, false},
        {"huge axis", -1, 0, {1, 2e20f, 1}, false},    {"mirrored", -1, 0, {1, -1, 1}, false},
        {"nan translation", 7, nan, {1, 1, 1}, false}, {"inf element", 5, inf, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mtx34 m = MakeTransform(15, -40, 70, c.scale, vec3(1, 2, 3));
        if (c.element >= 0)
            m.m[c.element] = c.value;
        EXPECT_EQ(m.is_valid(), c.valid);
        EXPECT_EQ(mtx44(m).is_valid(), c.valid);
    }
}

TEST(Mtx34, OrthogonalityAndHandedness)
{
    mtx34 m = MakeTransform(15, -40, 70, vec3(2, 3, 4), vec3());
    EXPECT_TRUE(m.is_orthogonal());
    EXPECT_TRUE(m.is_right_handed());
    m(0, 1) += 0.1f; // shear
    EXPECT_FALSE(m.is_orthogonal());
    mtx34 mirror;
    mirror(2, 2) = -1.0f;
    EXPECT_FALSE(mirror.is_right_handed());
}

TEST(Mtx34, DecomposeMirroredGivesProperRotationAndNegativeScale)
{
    const mtx34 src = MakeTransform(25, 35, -60, vec3(2, -3, 4), vec3(5, 6, 7));
    mtx34 r = src;
    vec3 t, s;
    r.decompose(&t, &s);
    EXPECT_EQ(t, vec3(5, 6, 7));
    ExpectVecNear(s, vec3(-2, -3, -4), 1e-5f);
    EXPECT_TRUE(r.is_valid()); // right-handed unit axes
    EXPECT_TRUE(r.is_orthogonal());
    EXPECT_EQ(r.get_translation(), vec3());
    // Rotation times scale rebuilds the source.
    mtx34 back = r;
    for (int i = 0; i < 3; ++i)
        back.set_axis(i, r.get_axis(i) * s[i]);
    back.set_translation(t);
    ExpectMtxNear(back, src, 1e-5f);
}

TEST(Mtx34, DecomposeQuatGivesQuaternionOfTransposedRotation)
{
    const mtx34 src = MakeTransform(25, 35, -60, vec3(2, 3, 4), vec3(5, 6, 7));
    vec3 t, s;
    quat q;
    src.decompose_quat(&t, &q, &s);
    EXPECT_EQ(t, vec3(5, 6, 7));
    ExpectVecNear(s, vec3(2, 3, 4), 1e-5f);
    mtx34 rot = src;
    rot.normalize_axes();
    rot.set_translation(vec3());
    mtx34 fromq;
    quat::to_mtx34_transposed(q, fromq);
    ExpectMtxNear(fromq, rot, 1e-5f);
}

TEST(Mtx34, InverseOfGeneralAndSingular)
{
    const mtx34 m = MakeTransform(25, 35, -60, vec3(2, 0.5f, 4), vec3(5, -6, 7));
    mtx34 inv, p;
    mtx34::inverse_of(inv, m);
    mtx34::multiply(p, m, inv);
    ExpectMtxNear(p, mtx34(), 1e-5f);
    mtx34 again = m;
    again.invert();
    EXPECT_EQ(again, inv);

    mtx34 singular = m;
    singular.set_axis(1, vec3());
    mtx34::inverse_of(inv, singular);
    bool all_finite = true;
    for (float e : inv.m)
        all_finite = all_finite && std::isfinite(e);
    EXPECT_FALSE(all_finite);
}

TEST(Mtx34, MultiplyAppliesRightOperandFirst)
{
    mtx34 t, r, p;
    t.set_translation(vec3(1, 0, 0));
    r.set_euler(0, 0, 90);
    mtx34::multiply(p, t, r);
    ExpectVecNear(p.transform_point(vec3(1, 0, 0)), vec3(1, 1, 0), 1e-6f);
    mtx34::multiply(p, r, t);
    ExpectVecNear(p.transform_point(vec3(1, 0, 0)), vec3(0, 2, 0), 1e-6f);
}

TEST(Mtx34, SimdProductMatchesScalarBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    mtx34 cases[][2] = {
        {MakeTransform(25, 35, -60, vec3(2, 0.5f, 4), vec3(5, -6, 7)),
         MakeTransform(-5, 80, 12, vec3(1, 3, 1), vec3(-1, 0.25f, 1e6f))},
        {mtx34(), MakeTransform(1, 2, 3, vec3(1, 1, 1), vec3(-0.0f, 0, 1))},
        {MakeTransform(0, 0, 0, vec3(1, 1, 1), vec3(inf, 0, 0)), mtx34()},
    };
    for (auto& c : cases) {
        alignas(16) mtx34 a = c[0], b = c[1], s1, s2;
        mtx34::multiply(s1, a, b);
        mtx34::multiply_simd(s2, a, b);
        EXPECT_TRUE(BitsEqual(s1, s2));
    }
}

TEST(Mtx34, LocalRotationsKeepTranslation)
{
    mtx34 m;
    m.set_translation(vec3(1, 0, 0));
    m.rotate_z(90);
    ExpectVecNear(m.transform_point(vec3(1, 0, 0)), vec3(1, 1, 0), 1e-6f);
    mtx34 a;
    a.set_translation(vec3(0, 0, 2));
    a.rotate_axis(90, vec3(0, 0, 1));
    mtx34 b;
    b.set_translation(vec3(0, 0, 2));
    b.rotate_z(90);
    ExpectMtxNear(a, b, 1e-6f);
}

TEST(Mtx34, SetRotationAboutScaledAxisScales)
{
    mtx34 m;
    m.set_rotation(90, vec3(0, 0, 2));
    ExpectVecNear(m.transform_vector(vec3(1, 0, 0)), vec3(0, 2, 0), 1e-6f);
    m.set_rotation(0, vec3(0, 0, 2));
    EXPECT_TRUE(m.is_identity());
}

TEST(Mtx34, ReorthogonalisingKeepsYAndLengths)
{
    mtx34 m = MakeTransform(15, -40, 70, vec3(2, 3, 4), vec3(9, 9, 9));
    m(0, 1) += 0.2f; // shear Y
    const vec3 y = m.get_axis(1);
    mtx34 o = m;
    o.orthonormalize();
    EXPECT_TRUE(o.is_orthogonal());
    ExpectVecNear(o.get_axis(1), y.normalized(), 1e-6f);
    EXPECT_EQ(o.get_translation(), vec3(9, 9, 9));

    mtx34 k = m;
    k.reorthogonalize_keep_lengths();
    EXPECT_TRUE(k.is_orthogonal());
    EXPECT_EQ(k.get_axis(1), y);
    EXPECT_NEAR(k.get_axis(0).length(), m.get_axis(0).length(), 1e-5f);
    EXPECT_NEAR(k.get_axis(2).length(), m.get_axis(2).length(), 1e-5f);
}

TEST(Mtx34, ScaleEditing)
{
    mtx34 m = MakeTransform(15, -40, 70, vec3(2, 3, 4), vec3(1, 2, 3));
    mtx34 s = m;
    s.set_scale(vec3(5, 6, 7));
    EXPECT_NEAR(s.get_axis(0).length(), 5.0f, 1e-5f);
    EXPECT_NEAR(s.get_axis(2).length(), 7.0f, 1e-5f);
    ExpectVecNear(s.get_axis(1).normalized(), m.get_axis(1).normalized(), 1e-6f);

    mtx34 k = m;
    k.keep_scale_only();
    EXPECT_NEAR(k(0, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(k(1, 1), 3.0f, 1e-5f);
    EXPECT_NEAR(k(2, 2), 4.0f, 1e-5f);
    EXPECT_EQ(k(0, 1), 0.0f);
    EXPECT_EQ(k(2, 0), 0.0f);
    EXPECT_EQ(k.get_translation(), vec3(1, 2, 3));
}

TEST(Mtx34, FromColumnMajor)
{
    mtx34 m;
    for (int i = 0; i < 12; ++i)
        m.m[i] = static_cast<float>(i);
    m.from_column_major();
    // Old element 3c + r lands at 4r + c.
    const float expected[12] = {0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.m[i], expected[i]) << i;
}

TEST(Mtx34, TransformBoxUsesAbsoluteRotation)
{
    mtx34 m;
    m.set_euler(0, 0, 90);
    m.set_translation(vec3(10, 0, 0));
    aabb out;
    m.TransformBox(out, aabb(vec3(1, 0, 0), vec3(1, 2, 3)));
    ExpectVecNear(out.center, vec3(10, 1, 0), 1e-6f);
    ExpectVecNear(out.half, vec3(2, 1, 3), 1e-6f);
}
