#pragma once
// The engine's C entry points: how the executable (or an editor host)
// starts and stops the engine and binds the game library.
//
// Order of calls: Main, GetEngineDllVersion, ShowSplashscreen,
// InitializeGameScript (or InitializeGameScriptFn), then DumpRTTI (and end)
// or CreateGame, HideSplashscreen, the game's frames, and at the end
// DestroyGame and UninitializeGameScript. All run on the main thread.
#include "enginecore/Export.h"
#include "enginecore/gamescript/ScriptManager.h"

#include <cstdint>

class IGame;
class IProgressIndicator;

namespace EPlatform {
enum TYPE : int32_t {
    PC = 0,
    XBOX = 1,
    PS3 = 2,
    DURANGO = 3,
    ORBIS = 4,
};
} // namespace EPlatform

extern "C" {
ENGINE_API bool Main();
ENGINE_API int32_t GetEngineVersion();
ENGINE_API int32_t GetEngineDllVersion();
/// A null or unknown name leaves the platform unchanged.
ENGINE_API void SetPlatform(const char* name);
ENGINE_API void InitializeGameScript(const char* baseName, bool loadSymbolsNow);
ENGINE_API void InitializeGameScriptFn(TInitializeGameScriptDLL init, TShutdownGameScriptDLL shutdown,
                                       bool loadSymbolsNow);
ENGINE_API void DumpRTTI();
ENGINE_API IGame* CreateGame(const char* className, void* module, bool create, const char* gameFolder);
ENGINE_API void DestroyGame();
ENGINE_API void UninitializeGameScript();
/// Start-up for an editor host; so far it binds the library and creates the
/// game object, and answers null (no editor interface exists yet).
ENGINE_API void* Initialize(void* module, void* window, void* windowData, void* editorCallback, const char* className,
                            const char* libraryName, const char* videoSettingsPath, const char* audioSettingsPath,
                            void* printCallback, IProgressIndicator* progress);
/// Non-zero when the splash window is shown; 0 without a display.
ENGINE_API int32_t ShowSplashscreen(void* module, const char* bitmapName, int32_t captionId, void* icon);
ENGINE_API void HideSplashscreen();
}

/// The platform number SetPlatform chose (PC at start).
ENGINE_API int32_t GetPlatform();
/// Whether the engine runs inside an editor host.
ENGINE_API bool IsEditorHost();
/// Platform file name of a game library's base name: the shared-library
/// form, then the program form, then the bare name. Empty when the name is
/// refused (separators, "..", or too long for the 260-character buffer).
ENGINE_API bool GameLibraryFileName(const char* baseName, int32_t form, char* out, uint32_t size);
