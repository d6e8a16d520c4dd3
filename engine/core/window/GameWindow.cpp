// The game window and its window procedure.
#include "enginecore/game/Game.h"

#include "enginecore/audio/SoundSystem.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/GameGlobals.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/settings/VideoSettings.h"

#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <sys/resource.h>

namespace {

namespace EMessage = platformwindow::EMessage;

constexpr int32_t CURSOR_CALLS_MAX = 1000;

int64_t GameWindowProc(platformwindow::SWindow* window, platformwindow::SMessage& message, void* user)
{
    return static_cast<CGame*>(user)->WindowProc(window, message);
}

/// Process priority: raised while the game has the focus; best effort.
void SetProcessPriority(bool raised)
{
    if (::setpriority(PRIO_PROCESS, 0, raised ? -1 : 0) != 0)
        LOG_LINE(Log::ELevel::DEBG, "Game", "Process priority not changed\n");
}

void SetWindowSize(int32_t width, int32_t height)
{
    if (g_RendererAPI != nullptr && g_RendererAPI->m_Ops != nullptr && g_RendererAPI->m_Ops->RWinOnWmSize != nullptr)
        g_RendererAPI->m_Ops->RWinOnWmSize(uint32_t(width), uint32_t(height));
}

} // namespace

int32_t CGame::StartRendererAndWindow()
{
    // Headless (the null renderer) has no window to draw into.
    if (!m_Options.m_NoRender && platformwindow::HasDisplay())
        CreateGameWindow();
    if (!m_VideoSettings->InitRenderer(false, false))
        LOG_LINE(Log::ELevel::FATL, "EXIT", "Fatal error! Cannot initialize renderer (see crash.log for details)");
    return 127;
}

bool CGame::CreateGameWindow()
{
    if (!m_WindowClassRegistered) {
        m_WindowClassRegistered = platformwindow::RegisterClass(WINDOW_CLASS_NAME, &GameWindowProc, this);
        if (!m_WindowClassRegistered) {
            LOG_LINE(Log::ELevel::ERRR, "ERRR", "[CGame::AppWindowInit] Window class couldn't be registered\n");
            return false;
        }
    }
    int32_t rect[4] = {0, 0, m_VideoSettings->m_Width.m_Current, m_VideoSettings->m_Height.m_Current};
    platformwindow::AdjustWindowRect(nullptr, rect);
    const int32_t x = m_VideoSettings->m_WindowX;
    const int32_t y = m_VideoSettings->m_WindowY;
    m_hWnd = platformwindow::CreateWindow(WINDOW_CLASS_NAME, m_GameTitle.c_str(), x, y, rect[2] - rect[0],
                                          rect[3] - rect[1]);
    m_hFocusWnd = m_hWnd;
    if (m_hWnd == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, "ERRR", "[CGame::AppWindowInit] Game window couldn't be created\n");
        return false;
    }
    int32_t client[4];
    platformwindow::GetClientRect(m_hWnd, client);
    LOG_LINE(Log::ELevel::INFO, "INFO", "%s: window client area: %dx%d, %dx%d\n", "CGame::AppWindowInit",
             int(client[0]), int(client[1]), int(client[2]), int(client[3]));
    return true;
}

void CGame::DestroyGameWindow()
{
    if (m_hWnd != nullptr)
        platformwindow::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_hFocusWnd = nullptr;
}

int64_t CGame::WindowProc(platformwindow::SWindow* window, platformwindow::SMessage& message)
{
    switch (message.m_Message) {
    case EMessage::CREATE: return 0;
    case EMessage::DESTROY:
        if (m_FrameLoop != nullptr)
            m_FrameLoop->SetWindowDestroyed();
        if (window == m_hWnd) {
            m_hWnd = nullptr;
            m_hFocusWnd = nullptr;
        }
        return 0;
    case EMessage::SIZE: {
        const int32_t width = int32_t(message.m_LParam & 0xFFFF);
        const int32_t height = int32_t((message.m_LParam >> 16) & 0xFFFF);
        LOG_LINE(Log::ELevel::INFO, "DXGI", "WM_SIZE %i, %ix%i\n", int(message.m_WParam), int(width), int(height));
        if (message.m_WParam == platformwindow::ESize::MINIMIZED)
            return 0;
        int32_t client[4];
        platformwindow::GetClientRect(window, client);
        if (client[1] == 0 && client[3] == 0)
            return 0;
        if (message.m_WParam == platformwindow::ESize::MAXIMIZED) {
            m_VideoSettings->m_WindowState[0] = true;
            m_VideoSettings->m_WindowState[1] = true;
            SetWindowSize(client[2] - client[0], client[3] - client[1]);
        }
        else if (message.m_WParam == platformwindow::ESize::RESTORED)
            SetWindowSize(client[2] - client[0], client[3] - client[1]);
        return 0;
    }
    case EMessage::ACTIVATE:
        if ((message.m_WParam & 0xFFFF) == platformwindow::EActivate::INACTIVE)
            Deactivate();
        else
            Activate();
        return 0;
    case EMessage::CLOSE:
        // The input manager hears of the closing once it exists.
        platformwindow::DestroyWindow(window);
        return 0;
    case EMessage::ERASEBKGND:
        if (GetGameGlobals().m_EngineInitialized.load(std::memory_order_acquire))
            return m_DedicatedServer ? 0 : 1;
        return 0;
    case EMessage::MOUSEACTIVATE:
        if ((message.m_LParam & 0xFFFF) == platformwindow::HIT_CLIENT) {
            m_ActivationSource = 2;
            return platformwindow::MOUSE_ACTIVATE;
        }
        m_ActivationSource = 1;
        return 0;
    case EMessage::WINDOWPOSCHANGING:
        if (message.m_Width >= 1 && message.m_Height >= 1) {
            LOG_LINE(Log::ELevel::INFO, "DXGI", "WM_WINDOWPOSCHANGING %ix%i\n", int(message.m_Width),
                     int(message.m_Height));
            int32_t rect[4] = {0, 0, m_VideoSettings->m_Width.m_Current, m_VideoSettings->m_Height.m_Current};
            platformwindow::AdjustWindowRect(window, rect);
            message.m_Width = rect[2] - rect[0];
            message.m_Height = rect[3] - rect[1];
            LOG_LINE(Log::ELevel::INFO, "DXGI", "WM_WINDOWPOSCHANGING overridden to %ix%i\n", int(message.m_Width),
                     int(message.m_Height));
        }
        return 0;
    case EMessage::SYSKEYDOWN: return 0;
    case EMessage::SYSCOMMAND: return 0;
    case EMessage::LBUTTONDOWN:
        m_ActivationSource = 2;
        Activate();
        return 0;
    case EMessage::ENTERMENULOOP: Deactivate(); return 0;
    case EMessage::ENGINE: return 0;
    default: return 0;
    }
}

void CGame::Activate()
{
    if (!m_Active && (m_ActivationSource == 0 || m_ActivationSource == 2)) {
        SetProcessPriority(true);
        // The input manager takes the focus and its devices once it exists.
        if (g_AudioManager != nullptr)
            g_AudioManager->Resume();
        platformwindow::SetCaption(m_hWnd, m_GameTitle.c_str());
        platformwindow::SetCursorVisible(false);
        if (GetGameGlobals().m_EngineInitialized.load(std::memory_order_acquire))
            m_VideoSettings->m_WindowState[1] = true;
        m_Active = true;
    }
    m_ActivationSource = 0;
}

void CGame::Deactivate()
{
    if (m_Active) {
        SetProcessPriority(false);
        if (g_AudioManager != nullptr)
            g_AudioManager->Pause();
        ksl::wstring caption = m_GameTitle;
        caption += u" (inactive)";
        platformwindow::SetCaption(m_hWnd, caption.c_str());
        platformwindow::SetCursorVisible(true);
        m_Active = false;
    }
    m_ActivationSource = 0;
}
