// Swap chains, window-size and mode changes, device-change callbacks.
#include "DeviceFixture.h"

#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "window/Windows.h"

#include <SDL.h>

#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

std::vector<uint64_t> g_Calls;

void Record(uint64_t value) { g_Calls.push_back(value); }

void RemoveItself(uint64_t value)
{
    g_Calls.push_back(value);
    RRemoveDeviceChangeStartCallback(&RemoveItself, value);
    RRemoveDeviceChangeStartCallback(&Record, 2);
}

TEST(WindowSlotTest, ColorChannels)
{
    const uint16_t expected[] = {2, 1, 0, 3, 0, 0};
    for (uint32_t channel = 0; channel < 6; ++channel)
        EXPECT_EQ(RGetColorChannel(channel), expected[channel]) << channel;
    EXPECT_EQ(RGetColorChannel(0xFFFFFFFFu), 0);
}

TEST(WindowSlotTest, CallbacksAddedTwiceAreRemovedTogether)
{
    SWindowState& w = Windows();
    w.m_StartCallbacks.clear();
    RAddDeviceChangeStartCallback(&Record, 1);
    RAddDeviceChangeStartCallback(&Record, 2);
    RAddDeviceChangeStartCallback(&Record, 1);
    RAddDeviceChangeStartCallback(nullptr, 1);
    ASSERT_EQ(w.m_StartCallbacks.size(), 3u);
    RRemoveDeviceChangeStartCallback(&Record, 1);
    ASSERT_EQ(w.m_StartCallbacks.size(), 1u);
    EXPECT_EQ(w.m_StartCallbacks[0].second, 2u);
    RRemoveDeviceChangeStartCallback(nullptr, 2);
    EXPECT_EQ(w.m_StartCallbacks.size(), 1u);
    w.m_StartCallbacks.clear();
}

TEST(WindowSlotTest, CallbacksMayRemoveEntriesWhileTheListRuns)
{
    SWindowState& w = Windows();
    w.m_StartCallbacks.clear();
    g_Calls.clear();
    RAddDeviceChangeStartCallback(&RemoveItself, 1);
    RAddDeviceChangeStartCallback(&Record, 2);
    RAddDeviceChangeStartCallback(&Record, 3);
    RunDeviceChangeCallbacks(w.m_StartCallbacks);
    EXPECT_EQ(g_Calls, (std::vector<uint64_t>{1, 2, 3})); // the run sees the list as it began
    ASSERT_EQ(w.m_StartCallbacks.size(), 1u);
    EXPECT_EQ(w.m_StartCallbacks[0].second, 3u);
    w.m_StartCallbacks.clear();
}

TEST_F(DeviceTest, WmSizeBeforeASwapChainTouchesNothing)
{
    EXPECT_TRUE(Ops().RWinOnWmSize(800, 600));
    EXPECT_EQ(Windows().m_Main, nullptr);
    EXPECT_EQ(ImmediateContext().m_BackBuffer, nullptr);
}

TEST_F(DeviceTest, ModeChangesAndTheirCallbacks)
{
    g_Calls.clear();
    Ops().RAddDeviceChangeStartCallback(&Record, 10);
    Ops().RAddDeviceChangeEndCallback(&Record, 20);
    MakeOffscreenSwapChain(320, 240);
    EXPECT_TRUE(g_Calls.empty()); // creation is no change
    uint32_t width = 0, height = 0;
    Ops().RGetBackBufferSize(&width, &height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    EXPECT_EQ(Windows().m_SyncInterval, 0u);

    // Only the sync interval differs: stored, no callback.
    MakeOffscreenSwapChain(320, 240, 0x20);
    EXPECT_EQ(Windows().m_SyncInterval, 1u);
    EXPECT_TRUE(g_Calls.empty());

    // Nothing differs: both lists still run.
    MakeOffscreenSwapChain(320, 240, 0x20);
    EXPECT_EQ(g_Calls, (std::vector<uint64_t>{10, 20}));

    // A new size resizes the offscreen buffers at once.
    g_Calls.clear();
    MakeOffscreenSwapChain(160, 120, 0x20);
    EXPECT_EQ(g_Calls, (std::vector<uint64_t>{10, 20}));
    EXPECT_EQ(Windows().m_Main->m_BackBuffer.m_Width, 160u);
    EXPECT_EQ(ImmediateContext().m_BackBuffer, &Windows().m_Main->m_BackBuffer);
    EXPECT_FALSE(Ops().RIsFullscreen());
    EXPECT_EQ(Ops().RSetSyncInterval(0), 1u);
    Ops().RRemoveDeviceChangeStartCallback(&Record, 10);
    Ops().RRemoveDeviceChangeEndCallback(&Record, 20);
}

TEST_F(DeviceTest, WmSizeRebuildsTheBackBuffer)
{
    MakeOffscreenSwapChain(64, 64);
    EXPECT_TRUE(Ops().RWinOnWmSize(100, 50));
    EXPECT_EQ(Windows().m_Main->m_BackBuffer.m_Width, 100u);
    EXPECT_EQ(Windows().m_Main->m_BackBuffer.m_Height, 50u);
    EXPECT_EQ(Windows().m_Depth.m_Width, 100u);
    EXPECT_FALSE(Windows().m_ViewsReleased);
}

TEST_F(DeviceTest, BeginFrameMakesOneRecordPerWindow)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("second", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    MakeOffscreenSwapChain(320, 240);

    ASSERT_TRUE(Ops().RBeginFrame(window));
    ASSERT_EQ(Windows().m_Windows.size(), 1u);
    SRenderWindow* record = Windows().m_Windows[0];
    SSwapTarget* swap = record->m_Swap;
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(ImmediateContext().m_Window, record);
    EXPECT_EQ(ImmediateContext().m_BackBuffer, &swap->m_BackBuffer);
    uint32_t width = 0, height = 0;
    Ops().RGetBackBufferSize(&width, &height);
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 100u);

    // Same size again: the record and its swap chain are reused.
    EXPECT_TRUE(Ops().RPresent(nullptr, nullptr, window, 0.0f));
    Ops().RSubmit(2);
    ASSERT_TRUE(Ops().RBeginFrame(window));
    EXPECT_EQ(Windows().m_Windows.size(), 1u);
    EXPECT_EQ(Windows().m_Windows[0]->m_Swap, swap);
    EXPECT_EQ(swap->m_Presents, 1u);

    // The main window again.
    ASSERT_TRUE(Ops().RBeginFrame(nullptr));
    EXPECT_EQ(ImmediateContext().m_Window, nullptr);
    EXPECT_EQ(ImmediateContext().m_BackBuffer, &Windows().m_Main->m_BackBuffer);
    Ops().RShutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(DeviceTest, FailedPresentIsReportedUntilARestore)
{
    MakeOffscreenSwapChain(64, 32);
    g_Calls.clear();
    Ops().RAddDeviceChangeStartCallback(&Record, 1);
    Ops().RAddDeviceChangeEndCallback(&Record, 2);
    ASSERT_TRUE(Ops().RBeginFrame(nullptr));
    Windows().m_Main->m_Lost = true;
    Windows().m_PresentFailed.store(true);
    EXPECT_FALSE(Ops().RPresent(nullptr, nullptr, nullptr, 0.0f));
    Ops().RSubmit(2); // the lost target is skipped, nothing waits or spins
    EXPECT_EQ(Windows().m_Main->m_Presents, 0u);

    // The front end's device reset: no windows, keep the size.
    EXPECT_TRUE(Ops().RChangeDeviceState(nullptr, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0));
    EXPECT_EQ(g_Calls, (std::vector<uint64_t>{1, 2}));
    EXPECT_FALSE(Windows().m_Main->m_Lost);
    EXPECT_EQ(Windows().m_Desc.m_Width, 64u);
    EXPECT_EQ(Windows().m_Main->m_BackBuffer.m_Width, 64u);
    ASSERT_TRUE(Ops().RBeginFrame(nullptr));
    EXPECT_TRUE(Ops().RPresent(nullptr, nullptr, nullptr, 0.0f));
    Ops().RSubmit(2);
    EXPECT_EQ(Windows().m_Main->m_Presents, 1u);
    Ops().RRemoveDeviceChangeStartCallback(&Record, 1);
    Ops().RRemoveDeviceChangeEndCallback(&Record, 2);
}

} // namespace

namespace {

TEST_F(DeviceTest, GammaGoesToTheWindowInFullScreenOnly)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("main", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(Ops().RChangeDeviceState(window, window, 64, 48, 0, 60));
    m_Log->Clear();
    Ops().RSetGamma(1.0f); // windowed: nothing is asked of the window
    EXPECT_FALSE(m_Log->Contains("SetGammaControl failed"));

    ASSERT_TRUE(Ops().RChangeDeviceState(window, window, 64, 48, 1, 60));
    if (!Ops().RIsFullscreen())
        GTEST_SKIP() << "the video driver has no full screen";
    Ops().RSetGamma(1.0f);
    // SDL's dummy driver has no gamma ramp: the refusal is logged, nothing else.
    Uint16 ramp[256];
    SDL_CalculateGammaRamp(1.0f, ramp);
    if (SDL_SetWindowGammaRamp(window, ramp, ramp, ramp) != 0) {
        EXPECT_TRUE(m_Log->Contains("[SRendererAPI::RSetGamma] SetGammaControl failed\n"));
    }
    else {
        EXPECT_FALSE(m_Log->Contains("SetGammaControl failed"));
    }
    Ops().RShutdown();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u); // left on shut-down
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
