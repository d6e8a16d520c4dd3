// The engine's game object: pairing and the settings it keeps so far.
#include "enginecore/game/Game.h"

#include "enginecore/audio/SoundSystem.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/GameGlobals.h"
#include "enginecore/game/IGame.h"
#include "enginecore/mount/MountHelper.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/settings/AudioSettings.h"
#include "enginecore/settings/VideoSettings.h"

#include "platformwindow/Window.h"

#include "vfsys/Log.h"

namespace {
CGame* s_Game = nullptr;
CRTTI* s_RTTI = nullptr;
} // namespace

IGame::~IGame() = default;

CGame* IGame::GetGame() const { return static_cast<CGame*>(GetEngineObject()); }

void IGame::OnPaint()
{
    CGame* game = GetGame();
    if (game == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "IGame::OnPaint", "No engine game object\n");
        return;
    }
    game->OnPaint();
}

int32_t IGame::Main()
{
    CGame* game = GetGame();
    if (game == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "IGame::Main", "No engine game object\n");
        return 0;
    }
    return game->Main();
}

void* IGame::GethWnd() const
{
    const CGame* game = GetGame();
    return game != nullptr ? game->GetWindowHandle() : nullptr;
}

bool IGame::IsSimulationRunning() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->GetFrameLoop() != nullptr && game->GetFrameLoop()->IsSimulationRunning();
}

CGame::CGame(IGame* gameObject) : CGSObject(gameObject), m_GameObject(gameObject)
{
    s_Game = this;
    m_VideoSettings = new CVideoSettings();
    m_AudioSettings = new CAudioSettings();
}

CGame::~CGame()
{
    GetGameGlobals().m_EngineInitialized.store(false, std::memory_order_release);
    // The loop waits for its simulation and start-up jobs before anything
    // they use goes.
    if (m_FrameLoop != nullptr)
        m_FrameLoop->WaitForSimulation();
    DestroyGameWindow();
    if (m_WindowClassRegistered)
        platformwindow::UnregisterClass(WINDOW_CLASS_NAME);
    m_WindowClassRegistered = false;
    delete m_FrameLoop;
    m_FrameLoop = nullptr;
    Mount::DestroyMountHelper(m_MountHelper);
    m_MountHelper = nullptr;
    if (m_ResourceRuntime != nullptr) {
        for (size_t i = m_ResourcePacks.size(); i-- > 0;)
            m_ResourceRuntime->ReleasePack(m_ResourcePacks[i], false);
        m_ResourcePacks.clear();
        if (m_OwnsResourceRuntime)
            DestroyResourceLoadingRuntime(m_ResourceRuntime);
        m_ResourceRuntime = nullptr;
    }
    SoundSystemShutdown();
    if (m_RendererStarted)
        r_Shutdown();
    m_RendererStarted = false;
    delete m_AudioSettings;
    m_AudioSettings = nullptr;
    delete m_VideoSettings;
    m_VideoSettings = nullptr;
    if (s_Game == this)
        s_Game = nullptr;
}

const CRTTI* CGame::GetRTTI() const { return m_Class != nullptr ? m_Class : s_RTTI; }
const CRTTI* CGame::GetEngineRTTI() const { return s_RTTI; }

CGame* CGame::GetGame() { return s_Game; }

void CGame::SetGameFolder(const char* name)
{
    m_HasGameFolder = name != nullptr;
    m_GameFolder = name != nullptr ? name : "";
}

void CGame::CreateServices(const char* commandLine)
{
    m_Services.Create(commandLine);
    // No thread-context manager or renderer exists yet: the loop copies and
    // draws nothing until they join.
    if (m_FrameLoop == nullptr)
        m_FrameLoop = new CFrameLoop(m_Services.GetJobManager(), m_Services.GetTimeManager(), nullptr);
}

void CGame::OnPaint()
{
    if (m_FrameLoop == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "CGame::OnPaint", "No frame loop before the services are created\n");
        return;
    }
    m_FrameLoop->OnPaint();
}

int32_t CGame::Main()
{
    if (m_FrameLoop == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "CGame::Main", "No frame loop before the services are created\n");
        return 0;
    }
    return m_FrameLoop->Main();
}

void CGame::WaitForRenderThreads()
{
    // The renderer's lock and the levels' render-thread releases join here
    // once a renderer exists; without one no render work can be in flight.
}

const CRTTI* CGame::GetStaticRTTI() { return s_RTTI; }
void CGame::SetStaticRTTI(CRTTI* rtti) { s_RTTI = rtti; }
