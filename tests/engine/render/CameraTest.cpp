#include "enginecore/render/Camera.h"

#include "vfsys/fs/MemFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Clip depth z/w of a camera-space point.
float ClipDepth(const CCamera& cam, float viewZ)
{
    const mtx44& p = cam.m_Projection;
    const float z = p(2, 2) * viewZ + p(2, 3);
    const float w = p(3, 2) * viewZ + p(3, 3);
    return z / w;
}

float PlaneDist(const float* p, const vec3& v) { return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3]; }

TEST(Camera, DefaultIsInfinitePerspective)
{
    CCamera cam;
    EXPECT_EQ(cam.m_InfiniteFar, 1);
    EXPECT_EQ(cam.m_Orthographic, 0);
    EXPECT_FLOAT_EQ(cam.m_Projection(2, 3), -0.01f);
    EXPECT_FLOAT_EQ(cam.m_Projection(2, 2), -1.0f);
    EXPECT_FLOAT_EQ(cam.m_Projection(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(cam.m_Projection(3, 2), -1.0f);
}

struct SDepthCase {
    bool ortho;
    bool infinite;
    bool reversed;
    float nearDepth;
    float farDepth; // at the stored far distance
};

TEST(Camera, DepthConventions)
{
    const SDepthCase cases[] = {
        {false, false, false, 0.0f, 1.0f},
        {false, false, true, 1.0f, 0.0f},
        {false, true, false, 0.0f, 1.0f - 1.0f / 100.0f},
        {false, true, true, 1.0f, 1.0f / 100.0f},
        {true, false, false, 0.0f, 1.0f},
        {true, false, true, 1.0f, 0.0f},
    };
    for (const SDepthCase& c : cases) {
        CCamera cam;
        cam.SetProjection(-2, 2, -1, 1, 1, 100);
        cam.m_Orthographic = c.ortho ? 1 : 0;
        cam.m_InfiniteFar = c.infinite ? 1 : 0;
        cam.UpdateProjection(c.reversed);
        EXPECT_NEAR(ClipDepth(cam, -1.0f), c.nearDepth, 1e-5f) << c.ortho << c.infinite << c.reversed;
        EXPECT_NEAR(ClipDepth(cam, -100.0f), c.farDepth, 1e-5f) << c.ortho << c.infinite << c.reversed;
    }
    // Orthographic with infinite far: the far plane lies a million units beyond near.
    CCamera ortho;
    ortho.SetProjection(-1, 1, -1, 1, 1, 100);
    ortho.m_Orthographic = 1;
    ortho.UpdateProjection(false);
    EXPECT_NEAR(ClipDepth(ortho, -1000001.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(ortho.m_Projection(0, 0), 1.0f, 1e-6f);
}

TEST(Camera, PlanesAgainstKnownPoints)
{
    for (bool infinite : {false, true}) {
        CCamera cam;
        cam.SetProjection(-1, 1, -1, 1, 1, 50);
        cam.m_InfiniteFar = infinite ? 1 : 0;
        cam.UpdateProjection(false);
        // Camera at (10, 0, 0), looking down world -z.
        cam.Move(vec3(10, 0, 0));
        const float* near = cam.m_Planes[CCamera::NEAR];
        const float* far = cam.m_Planes[CCamera::FAR];
        EXPECT_NEAR(PlaneDist(near, vec3(10, 0, -1)), 0.0f, 1e-4f);
        EXPECT_GT(PlaneDist(near, vec3(10, 0, -2)), 0.0f);
        EXPECT_NEAR(PlaneDist(far, vec3(10, 0, -50)), 0.0f, 1e-3f) << infinite;
        EXPECT_LT(PlaneDist(far, vec3(10, 0, -60)), 0.0f);
        EXPECT_GT(PlaneDist(cam.m_Planes[CCamera::LEFT], vec3(10, 0, -10)), 0.0f);
        EXPECT_LT(PlaneDist(cam.m_Planes[CCamera::LEFT], vec3(-10, 0, -5)), 0.0f);
        EXPECT_LT(PlaneDist(cam.m_Planes[CCamera::RIGHT], vec3(30, 0, -5)), 0.0f);
        EXPECT_LT(PlaneDist(cam.m_Planes[CCamera::TOP], vec3(10, 20, -5)), 0.0f);
        EXPECT_LT(PlaneDist(cam.m_Planes[CCamera::BOTTOM], vec3(10, -20, -5)), 0.0f);
        EXPECT_NEAR(std::hypot(near[0], near[1], near[2]), 1.0f, 1e-5f);
        // Far corners at f/n times the window, and world bounds around them.
        EXPECT_FLOAT_EQ(cam.m_Corners[5].x, 50.0f);
        EXPECT_FLOAT_EQ(cam.m_WorldMin.x, -40.0f);
        EXPECT_FLOAT_EQ(cam.m_WorldMax.x, 60.0f);
        EXPECT_FLOAT_EQ(cam.m_WorldCentre.z, -25.5f);
        EXPECT_FLOAT_EQ(cam.m_ViewMin.z, -50.0f);
    }
}

TEST(Camera, SetAxesKeepsZeroAxis)
{
    CCamera cam;
    cam.SetAxes(vec3(2, 0, 0), vec3(0, 0, 0), vec3(0, 0, 3), vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(cam.m_InvCameraMatrix(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(cam.m_InvCameraMatrix(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(cam.m_InvCameraMatrix(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(cam.m_InvCameraMatrix(1, 3), 2.0f);
}

TEST(Camera, SaveLoadAndOlderLayouts)
{
    CCamera cam;
    mtx34 inv;
    inv.rotate_y(0.5f);
    inv.set_translation(vec3(4, 5, 6));
    cam.SetMatrix(inv, false);
    cam.SetProjection(-3, 2, -1, 4, 0.5f, 80);
    cam.m_InfiniteFar = 0;
    cam.m_Orthographic = 1;
    cam.UpdateProjection(true);

    uint8_t block[256] = {};
    fs::memfile out;
    ASSERT_TRUE(out.open_from_memory(EFSMode::WRITE, block, sizeof(block), false));
    ASSERT_TRUE(cam.Save(out));
    ASSERT_EQ(out.length(), 79u);
    block[77] = 0x5A; // the byte between the flags is ignored

    CCamera back;
    fs::memfile in;
    ASSERT_TRUE(in.open_from_memory(EFSMode::READ, block, 79, false));
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back.m_InfiniteFar, 0);
    EXPECT_EQ(back.m_Orthographic, 1);
    EXPECT_EQ(back.m_Top, 4.0f);
    EXPECT_EQ(back.m_Bottom, -1.0f);
    EXPECT_TRUE(back.m_CameraMatrix == cam.m_CameraMatrix);
    EXPECT_NEAR(back.m_InvCameraMatrix(0, 3), 4.0f, 1e-5f);
    // Loaded in the standard depth convention.
    EXPECT_NEAR(ClipDepth(back, -0.5f), 0.0f, 1e-6f);

    // Truncated record: refused, camera untouched.
    CCamera keep;
    fs::memfile shortFile;
    ASSERT_TRUE(shortFile.open_from_memory(EFSMode::READ, block, 60, false));
    EXPECT_FALSE(keep.Load(shortFile));
    EXPECT_EQ(keep.m_Far, 1.0f);

    // Row-vector 4x4: the transpose's first three rows.
    float old44[16 + 8] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            old44[c * 4 + r] = cam.m_CameraMatrix(r, c);
    old44[15] = 1;
    std::memcpy(&old44[16], block + 48, 31);
    fs::memfile f44;
    ASSERT_TRUE(f44.open_from_memory(EFSMode::READ, old44, 64 + 31, false));
    CCamera c44;
    ASSERT_TRUE(c44.LoadMatrix44(f44));
    EXPECT_TRUE(c44.m_CameraMatrix == cam.m_CameraMatrix);

    float old43[12 + 8] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            old43[c * 3 + r] = cam.m_CameraMatrix(r, c);
    std::memcpy(&old43[12], block + 48, 31);
    fs::memfile f43;
    ASSERT_TRUE(f43.open_from_memory(EFSMode::READ, old43, 48 + 31, false));
    CCamera c43;
    ASSERT_TRUE(c43.LoadMatrix43(f43));
    EXPECT_TRUE(c43.m_CameraMatrix == cam.m_CameraMatrix);
}

} // namespace
