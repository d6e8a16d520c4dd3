#include "MathTestUtil.h"

#include <cmath>
#include <limits>

namespace {

mtx44 Translation(float x, float y, float z)
{
    mtx44 m;
    m.set_translation(vec3(x, y, z));
    return m;
}

mtx44 Scaling(float s)
{
    mtx44 m;
    m(0, 0) = m(1, 1) = m(2, 2) = s;
    return m;
}

mtx44 General()
{
    mtx44 m;
    const float v[16] = {2, -1, 0.5f, 3, 0.25f, 4, 1, -2, 1, 0, 3, 5, 0.1f, 0.2f, -0.3f, 1.5f};
    for (int i = 0; i < 16; ++i)
        m.m[i] = v[i];
    return m;
}

} // namespace

TEST(Mtx44, ProductAppliesRightFactorFirst)
{
    mtx44 p;
    mtx44::multiply(p, Translation(1, 0, 0), Scaling(2));
    EXPECT_EQ(p.transform_point(vec3(1, 0, 0)), vec3(3, 0, 0));
    // Element (r, c) is float 4r + c: translation in floats 3, 7, 11.
    EXPECT_EQ(p.m[3], 1.0f);
    EXPECT_EQ(p.m[0], 2.0f);
}

TEST(Mtx44, PointTransformIgnoresBottomRow)
{
    mtx44 m;
    m.m[12] = 1;
    m.m[13] = 1;
    m.m[14] = 1;
    m.m[15] = 5;
    EXPECT_EQ(m.transform_point(vec3(1, 0, 0)), vec3(1, 0, 0));
    EXPECT_EQ(Translation(1, 2, 3).transform_vector(vec3()), vec3());
}

TEST(Mtx44, RotationBuilders)
{
    struct Case {
        vec3 angles;
        vec3 in, out;
    } cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angles.x << "," << c.angles.y << "," << c.angles.z);
        mtx44 m;
        m.set_rotation_xyz(c.angles.x, c.angles.y, c.angles.z);
        ExpectVecNear(m.transform_point(c.in), c.out, 1e-6f);
        EXPECT_EQ(m.m[15], 1.0f);
        EXPECT_EQ(m.m[3], 0.0f);
    }
    mtx44 r;
    r.set_rotation(90, vec3(0, 0, 1));
    ExpectVecNear(r.transform_point(vec3(1, 0, 0)), vec3(0, 1, 0), 1e-6f);
    r.set_rotation(90, vec3(0, 0, 2));
    ExpectVecNear(r.transform_point(vec3(1, 0, 0)), vec3(0, 2, 0), 1e-6f);
    r.set_rotation(0, vec3(0, 0, 2));
    EXPECT_EQ(r, mtx44());
}

TEST(Mtx44, FrameAndItsInverse)
{
    mtx44 f;
    f.set_frame(vec3(), vec3(0, 0, 1), vec3(0, 1, 0));
    EXPECT_EQ(f, mtx44());
    f.set_frame(vec3(1, 2, 3), vec3(0, 0, 1), vec3(0, 1, 0));
    f.invert();
    ExpectMtxNear(f, Translation(-1, -2, -3), 0.0f);

    // Direction along the up hint: the cross product vanishes, r falls back to
    // (1, 0, 0) x f.
    f.set_frame(vec3(), vec3(0, 0.5f, 0), vec3(0, 1, 0));
    EXPECT_EQ(f.get_axis(0), vec3(0, 0, 1));
    EXPECT_EQ(f.get_axis(2), vec3(0, 1, 0));
    f.set_frame(vec3(), vec3(0, 1, 0), vec3(0, 0, 1));
    EXPECT_EQ(f.get_axis(0), vec3(-1, 0, 0));
    EXPECT_EQ(f.get_axis(1), vec3(0, 0, 1));
}

TEST(Mtx44, InverseTable)
{
    mtx44 id;
    id.invert();
    EXPECT_EQ(id, mtx44());

    mtx44 zero;
    for (float& e : zero.m)
        e = 0.0f;
    zero.invert();
    for (float e : zero.m)
        EXPECT_TRUE(std::isnan(e));

    const mtx44 g = General();
    mtx44 inv, p;
    mtx44::inverse_of(inv, g);
    mtx44::multiply(p, g, inv);
    ExpectMtxNear(p, mtx44(), 1e-5f);
}

TEST(Mtx44, TransposeTwiceIsIdentityOperation)
{
    mtx44 g = General();
    g.transpose();
    EXPECT_EQ(g.m[1], General().m[4]);
    g.transpose();
    EXPECT_EQ(g, General());
}

TEST(Mtx44, PreTranslateIsTranslationTimesMatrix)
{
    const mtx44 g = General();
    mtx44 expected;
    mtx44::multiply(expected, Translation(1, -2, 3), g);
    mtx44 m = g;
    m.pre_translate(vec3(1, -2, 3));
    ExpectMtxNear(m, expected, 1e-6f);
}

TEST(Mtx44, AffineProducts)
{
    mtx34 b = MakeTransform(10, 20, 30, vec3(1, 2, 3), vec3(4, 5, 6));
    const mtx44 a = General();
    mtx44 viaFull, viaAffine, viaSimd;
    mtx44::multiply(viaFull, a, mtx44(b));
    mtx44::multiply_mtx34(viaAffine, a, b);
    ExpectMtxNear(viaAffine, viaFull, 1e-5f);
    alignas(16) mtx44 sa = a;
    alignas(16) mtx34 sb = b;
    mtx44::multiply_mtx34_simd(viaSimd, sa, sb);
    EXPECT_TRUE(BitsEqual(viaSimd, viaAffine));

    mtx44 aff;
    mtx44::multiply_affine(aff, a, mtx44(b));
    EXPECT_EQ(aff.m[12], 0.0f);
    EXPECT_EQ(aff.m[15], 1.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(aff.m[i], viaAffine.m[i], 1e-5f) << i;
}

TEST(Mtx44, PerspectiveMapsNearToZeroAndFarToOne)
{
    mtx44 p;
    p.set_perspective_off_center(-1, 1, -0.5f, 0.5f, 1, 100);
    const vec4 n = p.transform(vec4(0, 0, -1, 1));
    const vec4 f = p.transform(vec4(0, 0, -100, 1));
    EXPECT_NEAR(n.z / n.w, 0.0f, 1e-6f);
    EXPECT_NEAR(f.z / f.w, 1.0f, 1e-6f);
    const vec4 corner = p.transform(vec4(1, 0.5f, -1, 1));
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-6f);
    EXPECT_EQ(p.m[14], -1.0f);
}

TEST(Mtx44, ScreenBounds)
{
    mtx44 proj;
    proj.set_perspective_off_center(-1, 1, -1, 1, 1, 100);
    vec4 lo, hi;

    mtx44 m;
    mtx44::multiply(m, proj, Translation(0, 0, 10)); // behind the camera
    EXPECT_FALSE(m.get_screen_bounds(lo, hi));

    mtx44::multiply(m, proj, Translation(0, 0, -10)); // in front
    ASSERT_TRUE(m.get_screen_bounds(lo, hi));
    EXPECT_NEAR(lo.x, -1.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(hi.x, 1.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(lo.w, 9.0f, 1e-4f);
    EXPECT_NEAR(hi.w, 11.0f, 1e-4f);

    mtx44::multiply(m, proj, Translation(0, 0, -1)); // straddles the near plane
    ASSERT_TRUE(m.get_screen_bounds(lo, hi));
    ExpectVec4Near(lo, vec4(-1, -1, 0, 1), 1e-5f);
    EXPECT_NEAR(hi.x, 1.0f, 1e-6f);
    EXPECT_NEAR(hi.y, 1.0f, 1e-6f);
    EXPECT_NEAR(hi.w, 2.0f, 1e-5f);

    mtx44::multiply(m, proj, Translation(30, 0, -10)); // off to the side
    EXPECT_FALSE(m.get_screen_bounds(lo, hi));
}

TEST(Mtx44, LookDirHasAffineBottomRow)
{
    mtx44 m;
    m.set_look_dir(vec3(1, 2, 3), vec3(0, 1, 0), vec3(0, 1, 0));
    EXPECT_EQ(m.get_axis(0), vec3(0, 0, 1));
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_TRUE(m.is_valid());
}
