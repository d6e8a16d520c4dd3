#pragma once
// Loading a level module: the file name rule, the loading body and the loader
// thread that runs it while the caller waits or keeps running frames.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include "vfsys/threads/Thread.h"

#include <atomic>
#include <cstddef>

class CGame;
class CGSObject;
class CLevel;
class IProgressIndicator;

/// One load in flight on a loader thread.
struct SLoadModuleData {
    sp_thread m_Thread;
    ksl::string m_Name;
    CGSObject* m_Context = nullptr;
    IProgressIndicator* m_Indicator = nullptr;
    CGame* m_Game = nullptr;
    std::atomic<CLevel*> m_Result{nullptr};
    /// Polled by the main thread while the loader runs.
    std::atomic<bool> m_Finished{false};
};

namespace LevelModules {
/// Loader threads get this much stack.
constexpr uint32_t LOADER_STACK_SIZE = 512u * 1024u;

/// The file a level is read from: outside the editor the extension (from the
/// last dot) becomes ".exp", or ".exp" is appended; in the editor the name
/// itself. False, with `out` emptied, when the result does not fit.
ENGINE_API bool LevelFileName(const char* name, bool editor, char* out, size_t capacity);
/// The loading body on the calling thread; null when no level was loaded.
ENGINE_API CLevel* LoadLevelFile(CGame& game, const char* name, CGSObject* context, IProgressIndicator* indicator);
/// Starts a loader thread; null when the thread could not start (logged).
ENGINE_API SLoadModuleData* Begin(CGame& game, const char* name, CGSObject* context, IProgressIndicator* indicator);
ENGINE_API bool IsFinished(const SLoadModuleData* data);
/// Waits for the loader (polling every 100 ms first when `wait`), frees the
/// record and returns the level. Without a record: null.
ENGINE_API CLevel* End(SLoadModuleData* data, bool wait);
/// The load on the calling thread in the editor, otherwise on a loader
/// thread that is polled every 20 ms.
ENGINE_API CLevel* Load(CGame& game, const char* name, CGSObject* context, IProgressIndicator* indicator);
} // namespace LevelModules
