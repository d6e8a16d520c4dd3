// What the host calls into the engine through plain C functions, and how
// the game's shared library is found and bound.
#include "enginecore/EngineEntry.h"

#include "EngineEntryState.h"

#include "enginecore/factory/Factory.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/IGame.h"
#include "enginecore/gameobject/GameObject.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/ThreadGroupManager.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIDump.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/services/Tools.h"

#include "vfsys/Log.h"
#include "vfsys/StringUtil.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <dlfcn.h>
#include <mutex>
#include <strings.h>
#include <unistd.h>

SEngineEntryState g_EngineEntry;

namespace {
constexpr int32_t ENGINE_VERSION = 18;
constexpr int32_t ENGINE_DLL_VERSION = 0x60001;
constexpr uint8_t NO_GROUP = 255;
constexpr int64_t NO_REPLICATION_ID = -1;
} // namespace

bool Main() { return true; }
int32_t GetEngineVersion() { return ENGINE_VERSION; }
int32_t GetEngineDllVersion() { return ENGINE_DLL_VERSION; }
int32_t GetPlatform() { return g_EngineEntry.m_Platform; }
bool IsEditorHost() { return g_EngineEntry.m_Editor; }

void SetPlatform(const char* name)
{
    if (name == nullptr)
        return;
    static const struct {
        const char* m_Name;
        int32_t m_Platform;
    } PLATFORMS[] = {{"PC", EPlatform::PC},
                     {"PS3", EPlatform::PS3},
                     {"XBOX", EPlatform::XBOX},
                     {"DURANGO", EPlatform::DURANGO},
                     {"ORBIS", EPlatform::ORBIS}};
    for (const auto& p : PLATFORMS)
        if (strcasecmp(name, p.m_Name) == 0) {
            g_EngineEntry.m_Platform = p.m_Platform;
            return;
        }
}

void CGame::InitializeGameScript(TInitializeGameScriptDLL init, TShutdownGameScriptDLL shutdown, bool loadSymbolsNow)
{
    if (LOG_ENABLED(Log::ELevel::INFO, "System")) {
        LOG_FUNC(Log::ELevel::INFO, "System", "CGame::InitializeGameScript", "Build version: %s\n", GetBuildVersion());
        LOG_FUNC(Log::ELevel::INFO, "System", "CGame::InitializeGameScript", "[PID] %d\n",
                 static_cast<int>(::getpid()));
    }
    SEngineEntryState& state = g_EngineEntry;
    if (g_ThreadGroupManager == nullptr) {
        state.m_Groups = new CThreadGroupManager();
        g_ThreadGroupManager = state.m_Groups;
        state.m_Groups->EnterGroup();
    }
    if (g_ThreadContextManager == nullptr) {
        state.m_Contexts = new CThreadContextManager(g_ThreadGroupManager);
        g_ThreadContextManager = state.m_Contexts;
    }
    state.m_Init = init;
    state.m_Shutdown = shutdown;
    if (init == nullptr || shutdown == nullptr) {
        LOG_LINE(Log::ELevel::FATL, "EXIT", "Initialize and shutdown functions required!");
        return;
    }
    state.m_ScriptManager = init();
    if (state.m_ScriptManager == nullptr) {
        LOG_LINE(Log::ELevel::FATL, "EXIT", "Cannot initialize script manager!");
        return;
    }
    state.m_Factory = new CFactoryBind(state.m_ScriptManager);
    // The animation actions join here once built.
    ITools* tools = CreateTools();
    state.m_ScriptManager->Initialize(tools, state.m_Factory, GetRTTIManager(), state.m_Editor, loadSymbolsNow);
    // Numbering, engine classes, implementers, tips, field lists, indexes, trimming.
    GetRTTIManager()->LinkRegisteredClasses();
}

void InitializeGameScriptFn(TInitializeGameScriptDLL init, TShutdownGameScriptDLL shutdown, bool loadSymbolsNow)
{
    CGame::InitializeGameScript(init, shutdown, loadSymbolsNow);
}

void DumpRTTI() { CRTTIDump::Dump("out/RTTI_dump.yaml"); }

namespace {
CGame* CreateGameObject(const char* className)
{
    CFactoryBind* factory = g_EngineEntry.m_Factory;
    if (factory == nullptr || className == nullptr)
        return nullptr;
    const CRTTI* cls = GetRTTIManager()->FindClass(className);
    if (cls == nullptr)
        return nullptr;
    // Only a game class paired with the engine's game object is a game.
    const CRTTI* engine = cls->GetNativeClass();
    if (engine == nullptr || engine->GetClassID() != CGame::CLASS_ID) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "CreateGame", "Class '%s' is not a game class\n", className);
        return nullptr;
    }
    CFactory& base = *factory;
    CGSObject* object = base.CreateObject(cls, nullptr, true, NO_GROUP, NO_REPLICATION_ID, true);
    CGame* game = static_cast<CGame*>(object);
    if (game != nullptr && game->GetGameObjectFacade() == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "CreateGame", "Class '%s' made no game object\n", className);
        base.DestroyObject(game);
        base.DeletePendingObjects();
        return nullptr;
    }
    return game;
}
} // namespace

IGame* CreateGame(const char* className, void* module, bool create, const char* gameFolder)
{
    if (!create)
        return nullptr;
    LOG_FUNC(Log::ELevel::DEBG, "Game", "CreateGame", "Creating game object of class '%s'\n",
             className != nullptr ? className : "");
    CGame* game = CreateGameObject(className);
    if (game == nullptr)
        return nullptr;
    game->SetInstance(module);
    game->SetGameFolder(gameFolder);
    return game->GetGameObjectFacade();
}

void DestroyGame()
{
    CGame* game = CGame::GetGame();
    if (game != nullptr) {
        {
            std::lock_guard<std::recursive_mutex> lock(game->GetLock());
            game->SetBackgroundRender(false);
        }
        game->WaitForRenderThreads();
        // The start-up job still queued or running uses the game library's
        // object, which the factory deletes before the engine's game object.
        if (game->GetFrameLoop() != nullptr)
            game->GetFrameLoop()->WaitForSimulation();
    }
    CFactoryBind* factory = g_EngineEntry.m_Factory;
    if (factory == nullptr)
        return;
    CFactory& base = *factory;
    if (game != nullptr)
        base.DestroyObject(game);
    base.DeletePendingObjects();
}

void UninitializeGameScript()
{
    SEngineEntryState& state = g_EngineEntry;
    // The table goes before the factory and before the game library's own shut-down.
    DestroyTools();
    if (state.m_Factory != nullptr) {
        static_cast<CFactory*>(state.m_Factory)->Shutdown();
        delete state.m_Factory;
        state.m_Factory = nullptr;
    }
    if (CRTTIManager* registry = GetRTTIManagerIfExists())
        registry->Clear();
    if (state.m_Shutdown != nullptr)
        state.m_Shutdown();
    state.m_ScriptManager = nullptr;
    state.m_Init = nullptr;
    state.m_Shutdown = nullptr;
    if (state.m_GameLibrary != nullptr) {
        ::dlclose(state.m_GameLibrary);
        state.m_GameLibrary = nullptr;
    }
    if (state.m_Contexts != nullptr) {
        if (g_ThreadContextManager == state.m_Contexts)
            g_ThreadContextManager = nullptr;
        delete state.m_Contexts;
        state.m_Contexts = nullptr;
    }
    if (state.m_Groups != nullptr) {
        state.m_Groups->LeaveGroup();
        if (g_ThreadGroupManager == state.m_Groups)
            g_ThreadGroupManager = nullptr;
        delete state.m_Groups;
        state.m_Groups = nullptr;
    }
}

void* Initialize(void* module, void* window, void* windowData, void* editorCallback, const char* className,
                 const char* libraryName, const char* videoSettingsPath, const char* audioSettingsPath,
                 void* printCallback, IProgressIndicator* progress)
{
    (void)window;
    (void)windowData;
    (void)editorCallback;
    (void)printCallback;
    (void)progress;
    g_EngineEntry.m_Editor = true;
    CGameObject::SetEditorMode(true);
    InitializeGameScript(libraryName, false);
    if (g_EngineEntry.m_Factory != nullptr)
        g_EngineEntry.m_Factory->m_EditorHooks = true;
    CGame* game = CreateGameObject(className);
    if (game == nullptr)
        return nullptr;
    game->SetInstance(module);
    game->SetVideoSettingsPath(videoSettingsPath);
    game->SetAudioSettingsPath(audioSettingsPath);
    // The editor's engine interface and the game's editor start come with the editor.
    return nullptr;
}

int32_t ShowSplashscreen(void* module, const char* bitmapName, int32_t captionId, void* icon)
{
    (void)module;
    (void)captionId;
    (void)icon;
    // Bitmaps come from the caller's resources, which this platform has no
    // form of: without the bitmap nothing is shown.
    (void)bitmapName;
    return 0;
}

void HideSplashscreen() {}
