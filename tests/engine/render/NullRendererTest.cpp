// The null renderer's answers.
#include "enginecore/math/Vec2.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/render/NullRenderer.h"
#include "enginecore/render/surfaces/SurfaceManager.h"
#include "enginecore/render/vars/VarMgr.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

TEST(NullRenderer, AnswersEveryQueryWithItsNeutralValue)
{
    CNullRenderer r;
    struct Case {
        const char* name;
        std::function<bool()> holds;
    } cases[] = {
        {"IsNullRenderer", [&] { return r.IsNullRenderer(); }},
        {"BeginFrame", [&] { return !r.BeginFrame(nullptr); }},
        {"Present", [&] { return !r.Present(nullptr, nullptr, nullptr); }},
        {"ResetDevice", [&] { return !r.ResetDevice(); }},
        {"LoadDeviceScript", [&] { return !r.LoadDeviceScript(); }},
        {"SupportsOp28", [&] { return !r.SupportsOp28(); }},
        {"IsInFrame", [&] { return !r.IsInFrame(); }},
        {"IsLeadFrame", [&] { return !r.IsLeadFrame(); }},
        {"GetFeatureLevelKind", [&] { return r.GetFeatureLevelKind() == 0; }},
        {"GetFrameCounter", [&] { return r.GetFrameCounter() == 0; }},
        {"GetDisplayModeCount", [&] { return r.GetDisplayModeCount() == 0 && r.GetDisplayModes() == nullptr; }},
        {"GetGpuCount", [&] { return r.GetGpuCount() == 0; }},
        {"screen of 1x1",
         [&] {
             return r.GetWidth() == 1 && r.GetHeight() == 1 && r.GetBackBufferWidth() == 1 &&
                    r.GetBackBufferHeight() == 1;
         }},
        {"GetFrameTime", [&] { return r.GetFrameTime() == 0.0f && r.GetTextWidthW(u"x", 1.0f) == 0.0f; }},
        {"no contexts",
         [&] { return r.GetImmediateContext(nullptr) == nullptr && r.AcquireDeferredContext(nullptr) == nullptr; }},
        {"no debug renderer", [&] { return r.GetDebugRenderer() == nullptr && r.GetDebugFont() == nullptr; }},
        {"no queues", [&] { return r.GetRenderQueue("q", 1, 0) == nullptr && r.EndQueueRecording() == nullptr; }},
        {"no surfaces", [&] { return r.GetCommonDynSurface1() == nullptr && r.GetBasicGeoms() == nullptr; }},
        {"no dynamic buffers",
         [&] { return r.AllocDynamicVertices(nullptr, 64, 16) == nullptr && r.GetDynamicIndexBuffer() == nullptr; }},
        {"GetAdapterIdentifier", [&] { return std::strcmp(r.GetAdapterIdentifier(), "null") == 0; }},
        {"GetDebugDrawDistance", [&] { return r.GetDebugDrawDistance() == 3.4028235e38f; }},
        {"statistics",
         [&] { return r.GetFrameStatistics() != nullptr && r.GetFrameStatistics() == r.GetExtraStatistics(); }},
        {"render options", [&] { return r.GetRenderOptions() != nullptr; }},
        {"ApplyVideoSettings", [&] { return r.ApplyVideoSettings(nullptr, nullptr, 800, 600, 32, 0, false); }},
        {"own operation", [&] { return r.Reserved147() == nullptr; }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.name;

    int32_t w = 7, h = 7;
    EXPECT_EQ(r.GetDesktopSize(&w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    int32_t rect[4] = {9, 9, 9, 9};
    r.GetDesktopRect(rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], 1);
    EXPECT_EQ(rect[3], 1);
    float lo = 5.0f, hi = 5.0f;
    r.GetGammaRange(&lo, &hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
    const vec2 scale = r.GetScreenScale();
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);
    vec2 size;
    size.x = 3.0f;
    EXPECT_EQ(r.GetTextSize(&size, "abc", 1.0f), &size);
    EXPECT_EQ(size.x, 0.0f);
    // Actions without an effect may be called freely.
    r.EndFrame();
    r.SetGamma(2.0f);
    r.AddLine(vec3(), vec3(), 0);
    r.SwapDebugRenderers();
    r.ShutdownFrontEnd();
}

TEST(NullRenderer, KeepsAWorkingRecursiveLock)
{
    CNullRenderer r;
    r.AcquireRenderer("AcqRnd Test::Outer");
    r.AcquireRenderer("AcqRnd Test::Inner");
    EXPECT_EQ(r.GetUserCount(), 2);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        r.AcquireRenderer("AcqRnd Test::Other");
        entered = true;
        r.ReleaseRenderer();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    r.ReleaseRenderer();
    r.ReleaseRenderer();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(r.GetUserCount(), 0);
    EXPECT_FALSE(r.IsRendererInUse()) << "the null renderer answers 0 here whatever the count";
}

TEST(NullRenderer, VideoSettingsStartOneNullDeviceSurfaceManager)
{
    CNullRenderer r;
    ASSERT_EQ(g_SurfaceManager, nullptr);
    r.ApplyVideoSettings(nullptr, nullptr, 800, 600, 32, 0, false);
    CSurfaceManager* first = g_SurfaceManager;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsNullDevice());
    r.ApplyVideoSettings(nullptr, nullptr, 800, 600, 32, 0, false);
    EXPECT_EQ(g_SurfaceManager, first) << "a second call keeps the manager and its surfaces";
    r.ShutdownFrontEnd();
    EXPECT_EQ(g_SurfaceManager, nullptr);
}
