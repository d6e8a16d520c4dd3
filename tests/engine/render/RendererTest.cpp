// The renderer object: lock, frame bracket, present, timing, gamma, context
// pool and alternate-frame rules, against the recording back end.
#include "RenderFixture.h"

#include "enginecore/math/Vec2.h"
#include "enginecore/render/RenderContext.h"

#include <chrono>
#include <thread>
#include <vector>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

uint32_t s_Now = 0;
uint32_t TestClock() { return s_Now; }

} // namespace

class RendererObject : public RecordingRenderer {
protected:
    void SetUp() override
    {
        RecordingRenderer::SetUp();
        ASSERT_EQ(Start(), 1);
        m_Renderer = g_RendererImpl;
        ASSERT_NE(m_Renderer, nullptr);
    }
    CRenderer* m_Renderer = nullptr;
};

TEST_F(RendererObject, LockDepthAndUsersFollowNestingAndStrayReleases)
{
    m_Renderer->AcquireRenderer("AcqRnd Test::Outer");
    m_Renderer->AcquireRenderer("AcqRnd Test::Inner");
    EXPECT_EQ(m_Renderer->GetLockDepth(), 2);
    EXPECT_EQ(m_Renderer->GetUserCount(), 2);
    EXPECT_TRUE(m_Renderer->IsRendererInUse());
    EXPECT_EQ(m_Control->Count(7), 1u) << "the device is locked once, at depth 0";

    // Another thread waits while this one holds the lock.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        m_Renderer->AcquireRenderer("AcqRnd Test::Other");
        entered = true;
        m_Renderer->ReleaseRenderer();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    m_Renderer->ReleaseRenderer();
    EXPECT_EQ(m_Renderer->GetLockDepth(), 1);
    EXPECT_EQ(m_Control->Count(8), 0u);
    m_Renderer->ReleaseRenderer();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(m_Renderer->GetLockDepth(), 0);
    EXPECT_EQ(m_Renderer->GetUserCount(), 0);
    EXPECT_EQ(m_Control->Count(7), m_Control->Count(8));

    // A release without an acquire leaves the section and the depth alone.
    m_Renderer->ReleaseRenderer();
    EXPECT_EQ(m_Renderer->GetLockDepth(), 0);
    m_Renderer->AcquireRenderer("AcqRnd Test::Again");
    m_Renderer->ReleaseRenderer();
    EXPECT_EQ(m_Renderer->GetLockDepth(), 0);

    // With the lock switched off only the user count moves.
    m_Renderer->EnableLock(false);
    m_Renderer->AcquireRenderer("AcqRnd Test::Off");
    EXPECT_EQ(m_Renderer->GetLockDepth(), 0);
    m_Renderer->ReleaseRenderer();
    m_Renderer->EnableLock(true);
}

TEST_F(RendererObject, AFailedPresentSkipsFramesUntilTheDeviceIsRestored)
{
    EXPECT_TRUE(m_Renderer->Present(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_Renderer->GetFrameCounter(), 1);
    EXPECT_EQ(m_Control->Count(63), 0u) << "the first present presents nothing";

    m_Control->m_PresentResult = false;
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    EXPECT_FALSE(m_Renderer->Present(nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.Contains("[CRenderer::Present] Failed to swap buffers!")) << log.Text();
    EXPECT_TRUE(m_Renderer->GetFlags() & CRenderer::FLAG_NEEDS_RESET);
    EXPECT_EQ(m_Renderer->GetUserCount(), 0) << "the lock is released on the failing path";

    // The restore fails: the frame is skipped after the bounded pause.
    m_Control->m_ChangeStateResult = false;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_Renderer->BeginFrame(nullptr));
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    EXPECT_TRUE(log.Contains("Device restore failed!")) << log.Text();
    EXPECT_EQ(m_Control->Count(61), 0u);

    // Headless, nothing else restores the device: the next frame does.
    int resets = 0;
    static int* s_Resets = nullptr;
    s_Resets = &resets;
    m_Renderer->SetResetCallback([] { ++*s_Resets; });
    m_Control->m_ChangeStateResult = true;
    m_Control->m_PresentResult = true;
    EXPECT_FALSE(m_Renderer->BeginFrame(nullptr)) << "the frame of the restore is still skipped";
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(m_Control->m_StateChanges, 1u);
    EXPECT_FALSE(m_Renderer->GetFlags() & CRenderer::FLAG_DEVICE_LOST) << "lost and restored both ran";
    EXPECT_FALSE(m_Renderer->GetFlags() & CRenderer::FLAG_NEEDS_RESET);
    EXPECT_TRUE(m_Renderer->BeginFrame(nullptr));
    m_Renderer->EndFrame();
    EXPECT_TRUE(m_Renderer->Present(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_Renderer->GetUserCount(), 0);
}

TEST_F(RendererObject, SuspendedRenderingSkipsFramesWithoutTheLock)
{
    m_Renderer->SuspendRendering(1);
    m_Renderer->AcquireRenderer("AcqRnd Test::Hold");
    std::atomic<bool> result{true};
    std::thread other([&] { result = m_Renderer->BeginFrame(nullptr); });
    other.join(); // would hang if BeginFrame waited for the lock
    m_Renderer->ReleaseRenderer();
    EXPECT_FALSE(result.load());
    m_Renderer->SuspendRendering(0);
    EXPECT_TRUE(m_Renderer->BeginFrame(nullptr));
    m_Renderer->EndFrame();
}

TEST_F(RendererObject, GammaReachesTheBackEndOnlyBeyondTheThreshold)
{
    struct Case {
        float gamma;
        bool sent;
        float stored;
    } cases[] = {{1.0005f, false, 1.0f}, {1.2f, true, 1.2f}, {1.2009f, false, 1.2f}, {0.8f, true, 0.8f}};
    for (const Case& c : cases) {
        const uint32_t before = m_Control->Count(70);
        m_Renderer->SetGamma(c.gamma);
        EXPECT_EQ(m_Control->Count(70) - before, c.sent ? 1u : 0u) << c.gamma;
        EXPECT_FLOAT_EQ(m_Renderer->GetGamma(), c.stored) << c.gamma;
    }
    m_Renderer->ResetGamma();
    EXPECT_FLOAT_EQ(m_Control->m_LastGamma, -1.0f);
    EXPECT_FLOAT_EQ(m_Renderer->GetGamma(), 0.8f) << "the stored gamma is kept";
}

TEST_F(RendererObject, DeferredContextsNeedTheCapabilityAndThePoolGrowsOnDemand)
{
    EXPECT_EQ(m_Renderer->AcquireDeferredContext(nullptr), nullptr);
    m_Renderer->CreateContextPool();
    EXPECT_EQ(m_Renderer->GetPooledContextCount(), 0u);

    m_Control->m_Caps.m_Flags |= FDeviceCaps::DEFERRED_CONTEXTS;
    m_Renderer->CreateContextPool();
    EXPECT_EQ(m_Renderer->GetPooledContextCount(), CRenderer::POOL_SIZE);
    std::vector<CRenderContext*> taken;
    int node = 0;
    for (uint32_t i = 0; i <= CRenderer::POOL_SIZE; ++i) {
        CRenderContext* context = m_Renderer->AcquireDeferredContext(&node);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetThreadNode(), &node);
        EXPECT_TRUE(context->IsDeferred());
        taken.push_back(context);
    }
    EXPECT_EQ(m_Control->m_ContextsCreated, CRenderer::POOL_SIZE + 1) << "the 48th request makes a new context";
    for (CRenderContext* context : taken)
        m_Renderer->ReleaseDeferredContext(context);
    m_Renderer->ReleaseDeferredContext(nullptr);
    EXPECT_EQ(m_Renderer->GetPooledContextCount(), CRenderer::POOL_SIZE + 1);
    m_Renderer->ShutdownFrontEnd();
    EXPECT_EQ(m_Renderer->GetPooledContextCount(), 0u);
    EXPECT_EQ(m_Control->Count(94), CRenderer::POOL_SIZE + 1) << "each deferred context is destroyed";
}

TEST_F(RendererObject, LeadFramesAndTheFrameParameterFollowTheGpuCount)
{
    struct Case {
        uint32_t gpus;
        bool lead[4];
    } cases[] = {{1, {true, true, true, true}}, {2, {true, false, true, false}}, {3, {true, false, false, true}}};
    for (const Case& c : cases) {
        CRenderer renderer(c.gpus);
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_EQ(renderer.IsLeadFrame(), c.lead[frame]) << c.gpus << " GPUs, frame " << frame;
            renderer.SetFrameParameter(float(frame) + 1.0f);
            renderer.SetFrameParameter(100.0f); // a second value in the same frame is ignored
            const int lastLead = c.lead[frame] ? frame : (c.gpus == 2 ? frame - 1 : 0);
            EXPECT_FLOAT_EQ(renderer.GetFrameParameter(), float(lastLead) + 1.0f) << c.gpus << " GPUs, frame " << frame;
            renderer.Present(nullptr, nullptr, nullptr);
        }
    }
}

TEST_F(RendererObject, ScreenScaleIsOneWithoutAReferenceSize)
{
    ASSERT_TRUE(m_Renderer->ApplyVideoSettings(nullptr, nullptr, 1280, 720, 32, 0, false));
    struct Case {
        int32_t width, height;
        float x, y;
    } cases[] = {{0, 0, 1.0f, 1.0f}, {0, 360, 1.0f, 1.0f}, {640, 360, 2.0f, 2.0f}, {1280, 1440, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        m_Renderer->SetScreenReferenceSize(c.width, c.height);
        const vec2 scale = m_Renderer->GetScreenScale();
        EXPECT_FLOAT_EQ(scale.x, c.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(scale.y, c.y) << c.width << "x" << c.height;
    }
}

TEST_F(RendererObject, FrameTimingSurvivesAClockThatStallsOrGoesBack)
{
    CRenderer::SetClockForTests(&TestClock);
    SRenderFrameStats* stats = m_Renderer->GetFrameStatistics();
    struct Step {
        uint32_t now;
        float instant; ///< expected instantaneous rate after the present
    } steps[] = {{1000, 0.0f}, {1010, 100.0f}, {1010, 100.0f}, {900, 100.0f}, {920, 50.0f}};
    for (const Step& s : steps) {
        s_Now = s.now;
        m_Renderer->Present(nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(stats->m_InstantRate, s.instant) << s.now;
        EXPECT_GE(stats->m_AverageRate, 0.0f);
        EXPECT_FLOAT_EQ(m_Renderer->GetFrameTime(), float(s.now) * 0.001f);
    }
    // About half a second of 10 ms frames gives the average.
    for (int i = 0; i < 60; ++i) {
        s_Now += 10;
        m_Renderer->Present(nullptr, nullptr, nullptr);
    }
    EXPECT_NEAR(stats->m_AverageRate, 100.0f, 5.0f);
}

TEST_F(RendererObject, EngineCallbackAnswersAZeroByte)
{
    ASSERT_NE(m_Control->m_EngineCallback, nullptr);
    auto callback = reinterpret_cast<void* (*)(void*)>(m_Control->m_EngineCallback);
    const char* answer = static_cast<const char*>(callback(nullptr));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(*answer, 0);
}
