// The game window's procedure, reached through SDL events on SDL's dummy
// video driver, and the render decisions of a frame.
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/GameGlobals.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/settings/VideoSettings.h"

#include "platformwindow/Window.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

namespace EMessage = platformwindow::EMessage;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        platformwindow::ClearQuitMessage();
        m_Game = new CGame(nullptr);
        m_Game->GetVideoSettings().m_Width.Set(640);
        m_Game->GetVideoSettings().m_Height.Set(480);
    }
    void TearDown() override
    {
        delete m_Game;
        GetGameGlobals().m_EngineInitialized = false;
        platformwindow::ClearQuitMessage();
    }
    int64_t Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
    {
        platformwindow::SMessage m;
        m.m_Message = message;
        m.m_WParam = wParam;
        m.m_LParam = lParam;
        return m_Game->WindowProc(static_cast<platformwindow::SWindow*>(m_Game->GetWindowHandle()), m);
    }
    void PushWindowEvent(uint8_t event, int32_t data1 = 0, int32_t data2 = 0)
    {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        e.window.windowID = m_WindowId;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void OpenWindow()
    {
        ASSERT_TRUE(m_Game->CreateGameWindow());
        int32_t rect[4];
        platformwindow::GetClientRect(static_cast<platformwindow::SWindow*>(m_Game->GetWindowHandle()), rect);
        EXPECT_EQ(rect[2], 640);
        EXPECT_EQ(rect[3], 480);
        // The dummy driver numbers windows from 1 in creation order; the
        // newest one is ours.
        for (uint32_t id = 1; id < 64; ++id)
            if (SDL_GetWindowFromID(id) != nullptr)
                m_WindowId = id;
    }
    CGame* m_Game = nullptr;
    uint32_t m_WindowId = 0;
};

TEST_F(GameWindowTest, ProcedureAnswers)
{
    OpenWindow();
    struct SCase {
        uint32_t m_Message;
        uint64_t m_WParam;
        int64_t m_LParam;
        int64_t m_Answer;
    };
    const SCase cases[] = {
        {EMessage::CREATE, 0, 0, 0},
        {EMessage::ERASEBKGND, 0, 0, 0},
        {EMessage::MOUSEACTIVATE, 0, platformwindow::HIT_CLIENT, platformwindow::MOUSE_ACTIVATE},
        {EMessage::MOUSEACTIVATE, 0, 2, 0},
        {EMessage::SYSKEYDOWN, platformwindow::EKey::F10, 0, 0},
        {EMessage::SYSCOMMAND, platformwindow::ESysCommand::SCREENSAVE, 0, 0},
        {EMessage::ENGINE, 0, 0, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Send(c.m_Message, c.m_WParam, c.m_LParam), c.m_Answer) << c.m_Message;

    GetGameGlobals().m_EngineInitialized = true;
    EXPECT_EQ(Send(EMessage::ERASEBKGND), 1) << "once initialised the background is the game's";
    m_Game->m_DedicatedServer = true;
    EXPECT_EQ(Send(EMessage::ERASEBKGND), 0);
}

TEST_F(GameWindowTest, DragIsAnsweredWithTheConfiguredSize)
{
    OpenWindow();
    platformwindow::SMessage m;
    m.m_Message = EMessage::WINDOWPOSCHANGING;
    m.m_Width = 1000;
    m.m_Height = 700;
    m_Game->WindowProc(static_cast<platformwindow::SWindow*>(m_Game->GetWindowHandle()), m);
    EXPECT_EQ(m.m_Width, 640);
    EXPECT_EQ(m.m_Height, 480);

    // A resize from outside comes back to the configured client size.
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 900, 650);
    EXPECT_TRUE(platformwindow::PumpMessages());
    int32_t rect[4];
    platformwindow::GetClientRect(static_cast<platformwindow::SWindow*>(m_Game->GetWindowHandle()), rect);
    EXPECT_EQ(rect[2], 640);
    EXPECT_EQ(rect[3], 480);
}

TEST_F(GameWindowTest, ActivationRules)
{
    OpenWindow();
    Send(EMessage::ACTIVATE, platformwindow::EActivate::ACTIVE);
    EXPECT_TRUE(m_Game->IsActive());
    Send(EMessage::ACTIVATE, platformwindow::EActivate::CLICK_ACTIVE);
    EXPECT_TRUE(m_Game->IsActive());
    EXPECT_FALSE(m_Game->GetVideoSettings().m_WindowState[1]) << "not before initialisation";
    Send(EMessage::ENTERMENULOOP);
    EXPECT_FALSE(m_Game->IsActive());

    // A click outside the client area does not activate; one inside does.
    Send(EMessage::MOUSEACTIVATE, 0, 2);
    Send(EMessage::ACTIVATE, platformwindow::EActivate::CLICK_ACTIVE);
    EXPECT_FALSE(m_Game->IsActive());
    EXPECT_EQ(m_Game->m_ActivationSource, 0);
    GetGameGlobals().m_EngineInitialized = true;
    Send(EMessage::LBUTTONDOWN);
    EXPECT_TRUE(m_Game->IsActive());
    EXPECT_TRUE(m_Game->GetVideoSettings().m_WindowState[1]);

    // Focus through SDL.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    platformwindow::PumpMessages();
    EXPECT_FALSE(m_Game->IsActive());
}

TEST_F(GameWindowTest, ClosingEndsTheFrameLoop)
{
    m_Game->CreateServices("/nothreads");
    OpenWindow();
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(platformwindow::PumpMessages());
    EXPECT_EQ(m_Game->GetWindowHandle(), nullptr);
    int32_t code = -1;
    EXPECT_FALSE(platformwindow::GetQuitMessage(&code));
    m_Game->OnPaint();
    EXPECT_TRUE(m_Game->GetFrameLoop()->IsQuitPosted());
    EXPECT_TRUE(platformwindow::GetQuitMessage(&code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(platformwindow::PumpMessages());
}

TEST_F(GameWindowTest, BackgroundRenderingTimes)
{
    m_Game->SetBackgroundRender(true, nullptr, false, nullptr, false, 5);
    EXPECT_TRUE(m_Game->IsBackgroundRender());
    EXPECT_EQ(m_Game->GetBackgroundFrameMs(), 20u);
    m_Game->SetBackgroundRender(true, nullptr, false, nullptr, false, 33);
    EXPECT_EQ(m_Game->GetBackgroundFrameMs(), 20u) << "the same state changes nothing";
    EXPECT_EQ(m_Game->BackgroundFrameWaitMs(6), 14u);
    EXPECT_EQ(m_Game->BackgroundFrameWaitMs(25), 0u);
    m_Game->SetBackgroundRender(false, nullptr, false, nullptr, false, 0);
    EXPECT_FALSE(m_Game->IsBackgroundRender());
    EXPECT_EQ(m_Game->BackgroundFrameWaitMs(6), 0u);
    m_Game->SetBackgroundRender(true, nullptr, false, nullptr, false, 33);
    EXPECT_EQ(m_Game->GetBackgroundFrameMs(), 33u);
}

TEST_F(GameWindowTest, LostDeviceWithoutWindowNeverWaits)
{
    m_Game->CreateServices("/nothreads");
    SRendererInitParams params;
    params.m_NullMode = true;
    r_Initialize(params);
    ASSERT_EQ(params.m_Status, ERendererStatus::READY);
    EXPECT_TRUE(m_Game->MayRenderFrame());
    m_Game->m_DeviceLost = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(m_Game->MayRenderFrame());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    m_Game->m_DeviceLost = false;
    m_Game->m_GameRenderingEnabled = false;
    EXPECT_FALSE(m_Game->MayRenderFrame());
    r_Shutdown();
}

} // namespace
