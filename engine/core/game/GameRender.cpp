// The render decisions of a frame and background rendering.
#include "enginecore/game/Game.h"

#include "enginecore/game/FrameLoop.h"
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/settings/VideoSettings.h"

#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <chrono>
#include <thread>

namespace {
constexpr uint32_t BACKGROUND_FRAME_MIN_MS = 20;
constexpr uint32_t LOST_DEVICE_WAIT_MS = 50;
} // namespace

bool CGame::MayRenderFrame()
{
    if (!m_GameRenderingEnabled || (m_FrameLoop != nullptr && !m_FrameLoop->IsRenderEnabled()))
        return false;
    if (!m_DeviceLost.load(std::memory_order_acquire))
        return true;
    if (g_Renderer == nullptr)
        return false;
    g_Renderer->AcquireRenderer("MayRenderFrame");
    // With a window the device comes back once the game has the focus; with
    // none (headless) no focus can ever come, so the reset is tried at once
    // and a failure never waits.
    const bool windowed = m_hFocusWnd != nullptr;
    const bool mayReset = !windowed || platformwindow::HasFocus(m_hFocusWnd);
    if (mayReset && g_Renderer->ResetDevice()) {
        g_Renderer->SetGamma(m_VideoSettings->m_Gamma);
        m_DeviceLost.store(false, std::memory_order_release);
        g_Renderer->ReleaseRenderer();
        return true;
    }
    // The levels' effect runtimes keep running here once levels exist.
    g_Renderer->ReleaseRenderer();
    if (windowed)
        std::this_thread::sleep_for(std::chrono::milliseconds(LOST_DEVICE_WAIT_MS));
    return false;
}

void CGame::SetBackgroundRender(bool on, ILevel* level1, bool update1, ILevel* level2, bool update2, uint32_t frameMs)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (on == m_BackgroundRender)
        return;
    // The levels' user-interface hold flags and their background hooks are
    // called here once levels exist.
    if (!on) {
        m_BackgroundRender = false;
        if (g_Renderer != nullptr) {
            // A background frame still drawing ends first.
            g_Renderer->AcquireRenderer("BackgroundRender wait for end");
            g_Renderer->ReleaseRenderer();
        }
        m_BackgroundLevels[0] = m_BackgroundLevels[1] = nullptr;
        return;
    }
    m_BackgroundLevels[0] = level1;
    m_BackgroundLevelUpdate[0] = update1;
    m_BackgroundLevels[1] = level2;
    m_BackgroundLevelUpdate[1] = update2;
    m_BackgroundFrameMs = frameMs > BACKGROUND_FRAME_MIN_MS ? frameMs : BACKGROUND_FRAME_MIN_MS;
    m_BackgroundRender = true;
}

uint32_t CGame::BackgroundFrameWaitMs(uint32_t decoderMs) const
{
    if (!m_BackgroundRender || decoderMs >= m_BackgroundFrameMs)
        return 0;
    return m_BackgroundFrameMs - decoderMs;
}
