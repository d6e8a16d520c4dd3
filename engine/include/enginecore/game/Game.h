#pragma once
// CGame: the engine-side partner of the game library's game object (class
// id 0x9000). The factory builds it when the game class is created by name;
// exactly one exists per process and GetGame answers it from the start of
// its constructor to its destructor. It owns the game services and, once
// initialised, the frame loop.
//
// Built so far: the pairing, the module handle and game folder, the editor
// mode, the settings paths, the lock that background rendering takes, and
// the binding of the game library (InitializeGameScript). Window, levels,
// settings objects and the frame's render state join as they are built.
#include "enginecore/Export.h"
#include "enginecore/game/GameServices.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/ScriptManager.h"

#include "ksl/string.h"

#include <mutex>

class CFrameLoop;
class IGame;
class CRenderer;
class CNetClient;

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

    static const CRTTI* GetStaticRTTI();
    static void SetStaticRTTI(CRTTI* rtti);

private:
    IGame* m_GameObject;
    CGameServices m_Services;
    CFrameLoop* m_FrameLoop = nullptr;
    void* m_hInstance = nullptr;
    ksl::string m_GameFolder;
    bool m_HasGameFolder = false;
    ksl::string m_VideoSettingsPath{"out/Settings/Video.scr"};
    ksl::string m_AudioSettingsPath{"out/Settings/Audio.scr"};
    bool m_BackgroundRender = false;
    std::recursive_mutex m_Lock;
};
