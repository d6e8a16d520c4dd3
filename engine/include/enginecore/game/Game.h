#pragma once
// CGame: the engine half of the game object (class
// id 0x9000). The factory builds it when the game class is created by name;
// exactly one exists per process and GetGame answers it from the start of
// its constructor to its destructor. It owns the game services and, once
// initialised, the frame loop.
//
// Built so far: the pairing, the module handle and game folder, the editor
// mode, the settings paths and settings objects, initialisation with its
// command-line options, the game window and its procedure, the render
// decisions of a frame and background rendering, and the binding of the game
// library (InitializeGameScript). Levels join as they are built.
#include "enginecore/Export.h"
#include "enginecore/game/GameCapture.h"
#include "enginecore/game/GameOptions.h"
#include "enginecore/game/GameServices.h"
#include "enginecore/game/GameViewport.h"
#include "enginecore/game/LevelTimers.h"
#include "enginecore/game/NetworkSessions.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/ScriptManager.h"
#include "enginecore/gamescript/expression/Expression.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <atomic>
#include <mutex>

class CFrameLoop;
class IGame;
class CRenderer;
class CNetClient;
class CAudioSettings;
class CVideoSettings;
class CResourceLoadingRuntime;
class CResourceDataPack;
class IProgressIndicator;
class ILevel;
namespace Mount {
class IMountHelper;
}

namespace platformwindow {
struct SWindow;
struct SMessage;
} // namespace platformwindow

class ENGINE_API CGame : public CGSObject {
public:
    static constexpr int32_t CLASS_ID = 0x9000;

    explicit CGame(IGame* gameObject);
    ~CGame() override;

    const CRTTI* GetRTTI() const override;
    const CRTTI* GetEngineRTTI() const override;

    /// Binds the game library through its two functions, in the set order
    /// of start-up (thread managers, script manager, factory, classes).
    static void InitializeGameScript(TInitializeGameScriptDLL init, TShutdownGameScriptDLL shutdown,
                                     bool loadSymbolsNow);

    /// The one game object, or null.
    static CGame* GetGame();

    IGame* GetGameObjectFacade() const { return m_GameObject; }
    /// The variables of the expression language, kept for the game object's life.
    ExpressionVariableManager& GetExpressionVariables() { return m_ExpressionVariables; }
    void SetInstance(void* instance) { m_hInstance = instance; }
    void* GetInstance() const { return m_hInstance; }
    /// A null name stores none.
    void SetGameFolder(const char* name);
    const char* GetGameFolder() const { return m_HasGameFolder ? m_GameFolder.c_str() : nullptr; }

    void SetVideoSettingsPath(const char* path) { m_VideoSettingsPath = path != nullptr ? path : ""; }
    void SetAudioSettingsPath(const char* path) { m_AudioSettingsPath = path != nullptr ? path : ""; }
    const ksl::string& GetVideoSettingsPath() const { return m_VideoSettingsPath; }
    const ksl::string& GetAudioSettingsPath() const { return m_AudioSettingsPath; }

    /// Background rendering runs frames while the main thread waits.
    bool IsBackgroundRender() const { return m_BackgroundRender; }
    void SetBackgroundRender(bool on) { m_BackgroundRender = on; }
    /// Waits until render work in flight has ended (nothing while no
    /// renderer exists).
    void WaitForRenderThreads();
    std::recursive_mutex& GetLock() { return m_Lock; }

    CGameServices& GetServices() { return m_Services; }
    /// Creates the services (see CGameServices::Create) and, with them, the
    /// frame loop; what exists already is kept.
    void CreateServices(const char* commandLine);
    /// One frame of the frame loop; logged and skipped without one.
    void OnPaint();
    /// One frame; returns the keep-running value, 0 without a frame loop.
    int32_t Main();
    CFrameLoop* GetFrameLoop() const { return m_FrameLoop; }
    int32_t m_EditorMode = 0;

    // --- initialisation ---
    /// Brings the game to the point where frames run: options, folders,
    /// services, settings, renderer, window, packs and the start-up job.
    /// 0 when frames may run; 1 after a failure message (the caller ends
    /// the process).
    int32_t Initialize(const char* commandLine, int32_t showCommand, void* icon, void* iconSmall,
                       IProgressIndicator* progress);
    /// Shows a failure message (caption and text keys translated through the
    /// text table); logged as ERRR too, since no display may exist.
    void ShowFailureMessage(const char* captionKey, const char* textKey, bool errorIcon);
    const SGameOptions& GetOptions() const { return m_Options; }
    const ksl::vector<ksl::string>& GetCommandLineArgs() const { return m_CommandLineArgs; }
    CVideoSettings& GetVideoSettings() { return *m_VideoSettings; }
    CAudioSettings& GetAudioSettings() { return *m_AudioSettings; }
    /// Reads "sku_id" (at most 30 bytes) into m_SkuName; false without it.
    bool ReadSkuName();
    /// Reads "title_id" (no more than 16 bytes, ending at a zero byte) as a
    /// decimal number.
    static bool ReadTitleId(uint32_t* titleId);
    /// A budget in bytes for `megabytes`: negative gives 0, too large
    /// saturates at 0xFFFFFFFF.
    static uint32_t BudgetBytes(int64_t megabytes);
    /// Sets the root folder; over-long values (255 characters) are refused.
    bool SetRootDirectory(const char* path);
    const ksl::string& GetRootDirectory() const { return m_RootDirectory; }

    // --- window (see GameWindow.cpp) ---
    static constexpr const char* WINDOW_CLASS_NAME = "varnholt_game_class";
    /// Creates the window and starts the renderer; 127.
    int32_t StartRendererAndWindow();
    bool CreateGameWindow();
    void DestroyGameWindow();
    int64_t WindowProc(platformwindow::SWindow* window, platformwindow::SMessage& message);
    void Activate();
    void Deactivate();
    void* GetWindowHandle() const { return m_hWnd; }
    void* GetFocusWindowHandle() const { return m_hFocusWnd; }
    bool IsActive() const { return m_Active; }
    /// 0 unknown, 1 a click outside the client area, 2 inside.
    int32_t m_ActivationSource = 0;

    // --- frame rendering (see GameRender.cpp) ---
    /// Whether this frame draws; a lost device is restored when possible.
    bool MayRenderFrame();
    /// Background rendering with up to two levels and a minimal frame time
    /// (at least 20 ms); only a change of state does anything.
    void SetBackgroundRender(bool on, ILevel* level1, bool update1, ILevel* level2, bool update2, uint32_t frameMs);
    uint32_t GetBackgroundFrameMs() const { return m_BackgroundFrameMs; }
    /// The time a background frame still has to wait, in ms, after the video
    /// decoder reported `decoderMs`.
    uint32_t BackgroundFrameWaitMs(uint32_t decoderMs) const;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) { m_Viewport.Set(x, y, width, height); }
    const SGameViewport& GetViewport() const { return m_Viewport; }
    bool m_GameRenderingEnabled = true;
    std::atomic<bool> m_DeviceLost{false};
    uint32_t m_RenderPhase = 4;

    // --- members set by initialisation ---
    bool m_DedicatedServer = false;
    bool m_SafeMode = false;
    ksl::string m_ConfigFileName{"game.ini"};
    char m_LocaleId[16] = {};
    char m_SpeechId[16] = {};
    char m_FallbackLocaleId[16] = {};
    char m_Region[16] = {};
    char m_SkuName[31] = {};
    ksl::string m_GameExeCoreName;
    ksl::wstring m_GameTitle;
    bool m_LowViolence = false;
    bool m_KeepResources = false;
    bool m_Benchmark = false;
    bool m_LightFxDisabled = false;
    int32_t m_ForceShowControllerId = 0;
    uint32_t m_VirtualMemoryBudget = 0;
    uint32_t m_GpuMemoryBudget = 0;
    uint32_t m_TextureStreamBudget = 0;
    uint32_t m_GeometryStreamBudget = 0;
    bool m_DataAuthenticated = false;
    uint32_t m_MultiplayerFilesCrc = 0;
    /// The game's own clone of the executable's mount helper.
    Mount::IMountHelper* m_MountHelper = nullptr;
    /// Where the lobby start-up settings would go once a lobby exists.
    ksl::string m_LobbyProfile;
    uint64_t m_LobbyToJoin = 0;

    // --- levels ---
    /// The level whose file is being read now (its id map serves); null otherwise.
    std::atomic<CLevel*> m_LoadingLevel{nullptr};
    /// Path of the level being loaded; empty when none.
    char m_LevelPath[256] = {};
    /// Level timers start frozen.
    bool m_TimersDefaultFrozen = true;
    /// The next level drops the cross-level packs first (cleared once done).
    bool m_DropCrossLevelPacks = false;
    /// Levels load no packs of their own.
    bool m_SkipLevelPacks = false;
    /// A level file is being read and its objects created.
    std::atomic<bool> m_Loading{false};
    /// The thread loading a level now; 0 when none.
    std::atomic<uint32_t> m_LoaderThreadId{0};
    /// Where a freshly loaded level's timer starts, in seconds.
    float m_DefaultModuleStartTime = 0.0f;
    /// The timers of every level, moved together.
    CLevelTimers m_LevelTimers;

    /// The network sessions the lobby asked for (see NetworkSessions.h).
    CNetworkSessions m_NetworkSessions;

    // --- capture and display (see GameDisplay.cpp) ---
    /// Screenshot, sequence and AVI capture requests.
    CGameCapture m_Capture;
    /// Hands the fixed step a capture asks for to the frame loop.
    void SetFixedStepMs(uint32_t ms);
    /// Stores the two visibility factors in the video settings; the meshes
    /// and the levels' simple objects take them once they exist.
    void SetVisibilityFactors(float first, float second);
    /// Checks a level-of-detail range (first <= end, 0 <= first, end <= 4);
    /// false when it is refused and nothing changes.
    static bool IsValidLodRange(int32_t first, int32_t end);

    static const CRTTI* GetStaticRTTI();
    static void SetStaticRTTI(CRTTI* rtti);

private:
    int32_t FailInitialize(const char* captionKey, const char* textKey);
    /// Tests the shipped data through the mount helper; false when the game
    /// must not start (see GameStartupFacade.cpp).
    bool AuthenticateShippedData();
    void LoadEnginePacks();

    IGame* m_GameObject;
    CGameServices m_Services;
    CFrameLoop* m_FrameLoop = nullptr;
    CVideoSettings* m_VideoSettings = nullptr;
    CAudioSettings* m_AudioSettings = nullptr;
    CResourceLoadingRuntime* m_ResourceRuntime = nullptr;
    ksl::vector<CResourceDataPack*> m_ResourcePacks;
    bool m_RendererStarted = false;
    bool m_OwnsResourceRuntime = false;
    /// "FreeResourceLoading" of the configuration file; -1 when absent.
    int32_t m_FreeResourceLoading = -1;
    SGameOptions m_Options;
    ksl::vector<ksl::string> m_CommandLineArgs;
    ksl::string m_RootDirectory;
    platformwindow::SWindow* m_hWnd = nullptr;
    platformwindow::SWindow* m_hFocusWnd = nullptr;
    void* m_hIcon = nullptr;
    void* m_hIconSmall = nullptr;
    bool m_WindowClassRegistered = false;
    bool m_Active = false;
    bool m_BackgroundRenderBlocked = false;
    ILevel* m_BackgroundLevels[2] = {nullptr, nullptr};
    bool m_BackgroundLevelUpdate[2] = {false, false};
    uint32_t m_BackgroundFrameMs = 0;
    SGameViewport m_Viewport;
    void* m_hInstance = nullptr;
    ExpressionVariableManager m_ExpressionVariables;
    ksl::string m_GameFolder;
    bool m_HasGameFolder = false;
    ksl::string m_VideoSettingsPath{"out/Settings/Video.scr"};
    ksl::string m_AudioSettingsPath{"out/Settings/Audio.scr"};
    bool m_BackgroundRender = false;
    std::recursive_mutex m_Lock;
};
