#pragma once
// Process-wide state of the entry points (one instance, main thread only).
#include "enginecore/game/Game.h"
#include "enginecore/gamescript/ScriptManager.h"

class CFactoryBind;
class CThreadGroupManager;
class CThreadContextManager;

struct SEngineEntryState {
    void* m_GameLibrary = nullptr; ///< loaded by the engine itself, else null
    TInitializeGameScriptDLL m_Init = nullptr;
    TShutdownGameScriptDLL m_Shutdown = nullptr;
    IScriptManager* m_ScriptManager = nullptr;
    CFactoryBind* m_Factory = nullptr;
    bool m_Editor = false;
    int32_t m_Platform = 0;
    /// Thread managers the binding created (and so deletes).
    CThreadGroupManager* m_Groups = nullptr;
    CThreadContextManager* m_Contexts = nullptr;
};

extern SEngineEntryState g_EngineEntry;
