#include "enginecore/kernel/JobManager.h"
#include "enginecore/occlusion/OcclusionBuffer.h"
#include "enginecore/views/LevelViewList.h"

#include "crashdump/CrashDumpGlobals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

class CFixedCamera : public IBaseCamera {
public:
    CFixedCamera()
    {
        m_Camera.SetProjection(-0.1f, 0.1f, -0.1f, 0.1f, 0.1f, 1000.0f);
        m_Camera.UpdateProjection(false);
    }
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnAttachedToView(CLevelView*) override {}
    void SetAttachedView(CLevelView*) override {}
    const CCamera& GetCamera() const override { return m_Camera; }
    void UpdateCamera() override {}
    vec3 GetListenerOffset() const override { return vec3(); }
    float GetEffectiveZoom() const override { return 1.0f; }
    bool IsFixedZoom() const override { return false; }
    bool IsShakeable() const override { return false; }
    vec3 GetShakeOffset() const override { return vec3(); }
    CCamera m_Camera; // at the origin, looking down -z
};

// Draws the twelve triangles of the record's box and notes the order.
class CBoxRasterizer : public IOccluderRasterizer {
public:
    bool RasterizeOccluder(COcclusionBuffer& buffer, const SOccluderRecord& r) override
    {
        m_Order.push_back(&r);
        vec3 c[8];
        for (int k = 0; k < 8; ++k) {
            c[k] = r.m_Centre;
            for (int i = 0; i < 3; ++i)
                c[k] = c[k] + r.m_Axes[i] * (((k >> i) & 1) ? r.m_HalfExtents[i] : -r.m_HalfExtents[i]);
        }
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            if (!buffer.AddTriangle(c[f[0]], c[f[1]], c[f[2]]) || !buffer.AddTriangle(c[f[0]], c[f[2]], c[f[3]]))
                return false;
        }
        return true;
    }
    std::vector<const SOccluderRecord*> m_Order;
};

SOccluderRecord box(const vec3& centre, const vec3& half, uint32_t flags, IOccluderRasterizer* rasterizer)
{
    SOccluderRecord r;
    r.m_Axes[0] = vec3(1, 0, 0);
    r.m_Axes[1] = vec3(0, 1, 0);
    r.m_Axes[2] = vec3(0, 0, 1);
    r.m_HalfExtents[0] = half.x;
    r.m_HalfExtents[1] = half.y;
    r.m_HalfExtents[2] = half.z;
    r.m_Centre = centre;
    r.m_World.set_translation(centre);
    r.m_Flags = flags;
    r.m_Rasterizer = rasterizer;
    return r;
}

struct ViewOcclusion : ::testing::Test {
    CFixedCamera camera;
    CLevelViewList list;
    CLevelView* view = nullptr;
    CBoxRasterizer rasterizer;

    void SetUp() override
    {
        view = list.AddView("main", &camera, 0, 0, 1280, 720);
        list.ActivateView(view);
        view->CreateOcclusion();
    }
    void Frame()
    {
        view->SetTriggerCountdown(2);
        view->StartOcclusion();
        view->StartOcclusion();
        view->FinishOcclusion();
    }
};

TEST_F(ViewOcclusion, MainPriorityPutsABoxAroundTheCameraFirst)
{
    SOccluderRecord around = box(vec3(0, 0, 0), vec3(1, 1, 1), EOccluder::MAIN, &rasterizer);
    EXPECT_EQ(CLevelView::MainPriority(around, vec3(0.5f, 0, 0)), FLT_MAX);
    // One facing axis: (F * (V . a))^2 / |V|^6 with F = 1 and V = (0, 0, 3).
    EXPECT_FLOAT_EQ(CLevelView::MainPriority(around, vec3(0, 0, 4)), 9.0f / 729.0f);

    SOccluderRecord* list = view->GetOccluders();
    list[0] = box(vec3(0, 0, -20), vec3(2, 2, 0.5f), EOccluder::MAIN, &rasterizer);
    list[1] = box(vec3(0, 0, -5), vec3(2, 2, 0.5f), EOccluder::MAIN, &rasterizer);
    list[2] = box(vec3(0, 0, 0), vec3(0.5f, 0.5f, 0.5f), EOccluder::MAIN, &rasterizer);
    list[3] = box(vec3(0, 0, -3), vec3(2, 2, 0.5f), 0, &rasterizer); // not a main occluder
    view->SetOccluderCount(4);
    Frame();
    ASSERT_EQ(rasterizer.m_Order.size(), 3u);
    EXPECT_EQ(rasterizer.m_Order[0], &list[2]);
    EXPECT_EQ(rasterizer.m_Order[1], &list[1]);
    EXPECT_EQ(rasterizer.m_Order[2], &list[0]);
}

TEST_F(ViewOcclusion, ShadowPriorityIsWeightedByTheCoveredCascades)
{
    EXPECT_EQ(CLevelView::ShadowWeight(0), 0u);
    EXPECT_EQ(CLevelView::ShadowWeight(5), 2u);
    EXPECT_EQ(CLevelView::ShadowWeight(15), 4u);

    SHsmFrameData& hsm = view->EditHsmFrameData();
    hsm.m_CameraCount = 1;
    static_cast<CCamera&>(hsm.m_Cascades[0].m_Camera) = camera.m_Camera;
    hsm.m_Cascades[0].m_Camera.m_Far = 100.0f;

    struct {
        uint32_t flags;
        float weight;
    } const cases[] = {{0x2, 1}, {0xA, 2}, {0x1E, 4}, {0x1, 0}};
    SOccluderRecord* list = view->GetOccluders();
    for (uint32_t i = 0; i < 4; ++i)
        list[i] = box(vec3(0, 0, -10), vec3(1, 1, 1), cases[i].flags, &rasterizer);
    view->SetOccluderCount(4);
    view->SetOcclusionBudget(0, 0);
    const float base = CLevelView::ShadowPriority(list[0], vec3(), vec3(0, 0, -1), 0.1f, 100.0f);
    EXPECT_FLOAT_EQ(base, 100.0f - 9.0f); // nearest at 10 - 1, cross area 1 x 1
    Frame();
    // The shadow buffer visits the weighted boxes from the largest weight
    // down; the box without cascade bits is never considered.
    ASSERT_EQ(rasterizer.m_Order.size(), 3u);
    EXPECT_EQ(rasterizer.m_Order[0], &list[2]);
    EXPECT_EQ(rasterizer.m_Order[1], &list[1]);
    EXPECT_EQ(rasterizer.m_Order[2], &list[0]);
}

TEST_F(ViewOcclusion, TheSecondTriggerStartsTheJobsAndFinishEndsThem)
{
    SOccluderRecord* list = view->GetOccluders();
    list[0] = box(vec3(0, 0, -10), vec3(1, 1, 1), EOccluder::MAIN, &rasterizer);
    view->SetOccluderCount(1);
    view->SetTriggerCountdown(2);
    view->StartOcclusion();
    EXPECT_FALSE(view->IsOcclusionInFlight());
    EXPECT_TRUE(rasterizer.m_Order.empty());
    view->StartOcclusion();
    EXPECT_TRUE(view->IsOcclusionInFlight());
    view->StartOcclusion(); // a third trigger in the same frame
    EXPECT_EQ(rasterizer.m_Order.size(), 1u);
    view->FinishOcclusion();
    EXPECT_FALSE(view->IsOcclusionInFlight());
    EXPECT_TRUE(view->IsOcclusionSynchronous());
    EXPECT_TRUE(view->GetOcclusionBuffer(0)->IsResolved());
    EXPECT_EQ(view->GetOcclusionBuffer(0)->GetTilePhase(), CLevelView::MAIN_TILE_PHASE);
    EXPECT_EQ(view->GetOcclusionBuffer(1)->GetTilePhase(), CLevelView::SHADOW_TILE_PHASE);
}

TEST_F(ViewOcclusion, ABudgetOfZeroClearsTheFrameWithoutRasterising)
{
    SOccluderRecord* list = view->GetOccluders();
    list[0] = box(vec3(0, 0, -10), vec3(1, 1, 1), EOccluder::MAIN, &rasterizer);
    view->SetOccluderCount(1);
    Frame();
    EXPECT_GT(view->GetOcclusionBuffer(0)->GetTriangleCount(), 0u);
    rasterizer.m_Order.clear();
    view->SetOcclusionBudget(0, 0);
    Frame();
    EXPECT_TRUE(rasterizer.m_Order.empty());
    const COcclusionBuffer* b = view->GetOcclusionBuffer(0);
    EXPECT_EQ(b->GetTriangleCount(), 0u);
    EXPECT_TRUE(b->IsValid());
    const float* depth = b->GetDepth(0);
    for (int i = 0; i < b->GetWidth() * b->GetHeight(); ++i)
        ASSERT_EQ(depth[i], FLT_MAX);
}

TEST_F(ViewOcclusion, TheBudgetStopsTheOccluderLoop)
{
    SOccluderRecord* list = view->GetOccluders();
    for (int i = 0; i < 3; ++i)
        list[i] = box(vec3(0, 0, -10.0f - 5.0f * i), vec3(1, 1, 1), EOccluder::MAIN, &rasterizer);
    view->SetOccluderCount(3);
    view->SetOcclusionBudget(0, 14); // one box and a part of the next
    Frame();
    EXPECT_EQ(rasterizer.m_Order.size(), 2u);
    EXPECT_EQ(view->GetOcclusionBuffer(0)->GetTriangleCount(), 14u);
}

TEST_F(ViewOcclusion, AWallHidesWhatIsBehindIt)
{
    SOccluderRecord* list = view->GetOccluders();
    list[0] = box(vec3(0, 0, -10), vec3(20, 20, 0.5f), EOccluder::MAIN, &rasterizer);
    view->SetOccluderCount(1);
    Frame();
    const COcclusionBuffer* b = view->GetOcclusionBuffer(0);
    EXPECT_FALSE(b->IsBoxVisible(vec3(-1, -1, -31), vec3(1, 1, -29)));
    EXPECT_TRUE(b->IsBoxVisible(vec3(-1, -1, -6), vec3(1, 1, -4)));
    EXPECT_TRUE(b->IsBoxVisible(vec3(-1, -1, -1), vec3(1, 1, 1))); // around the eye
}

TEST_F(ViewOcclusion, DeactivationResetsTheState)
{
    SOccluderRecord* occ = view->GetOccluders();
    occ[0] = box(vec3(0, 0, -10), vec3(1, 1, 1), EOccluder::MAIN, &rasterizer);
    view->SetOccluderCount(1);
    view->SetTriggerCountdown(2);
    view->StartOcclusion();
    view->StartOcclusion();
    list.DeactivateView(view);
    EXPECT_FALSE(view->IsOcclusionInFlight());
    EXPECT_EQ(view->GetTriggerCountdown(), 2);
    EXPECT_EQ(view->GetOccluderCount(), 0u);
    EXPECT_FALSE(view->GetOcclusionBuffer(0)->IsValid());
    EXPECT_FALSE(view->GetOcclusionBuffer(1)->IsValid());
}

TEST_F(ViewOcclusion, TheStagesRunOnTheJobManager)
{
    CJobManager jobs(2);
    CJobManager* saved = g_CQJobManager;
    g_CQJobManager = &jobs;
    SOccluderRecord* list = view->GetOccluders();
    list[0] = box(vec3(0, 0, -10), vec3(20, 20, 0.5f), EOccluder::MAIN, &rasterizer);
    view->SetOccluderCount(1);
    Frame();
    g_CQJobManager = saved;
    const COcclusionBuffer* b = view->GetOcclusionBuffer(0);
    EXPECT_TRUE(b->IsResolved());
    EXPECT_FALSE(b->IsBoxVisible(vec3(-1, -1, -31), vec3(1, 1, -29)));
    view->FreeOcclusion();
    EXPECT_EQ(view->GetOcclusionBuffer(0), nullptr);
}

} // namespace
