#pragma once
// IGame: how the engine and the executable reach the game object that the
// game library creates. Its engine-side half is the CGame. The game library
// overrides the start-up hooks; the engine's defaults do nothing.
#include "enginecore/Export.h"
#include "enginecore/gamescript/GSObject.h"

#include <cstdint>

class CGame;
namespace Mount {
class IMountHelper;
}
class IProgressIndicator;

class ENGINE_API IGame : public IGSObject {
public:
    ~IGame() override;
    /// The engine's game object paired with this one; null while unpaired.
    CGame* GetGame() const;
    /// Brings the game to its first frame (see CGame::Initialize); 1 when
    /// it failed or there is no engine game object.
    int32_t Initialize(const char* commandLine, int32_t showCommand, void* icon, void* iconSmall,
                       IProgressIndicator* progress);
    /// One engine frame (the executable calls it whenever its message queue
    /// is empty); logged and skipped while unpaired or before the services.
    void OnPaint();
    /// One frame; returns the keep-running value (0 when no frame could run).
    int32_t Main();
    /// The game window, or null (headless, or before initialisation).
    void* GethWnd() const;
    /// The game library's start-up job, or a simulation job, is in flight.
    bool IsSimulationRunning() const;

    // Start-up hooks, in the order initialisation calls them; OnInitialize
    // runs last, as the start-up job.
    virtual void OnPreInitialize(const char* const* words, int32_t count);
    virtual void OnCreateOVQ();
    virtual void OnInitializeOVQ();
    virtual void OnValidateSettings();
    virtual void OnRendererInitialized();
    virtual void OnInitialize();

    // What the executable hands over before initialisation (see
    // GameStartupFacade.cpp). The Steam and language queries run before any
    // game exists, so they are static.
    /// Starts the Steam interface; false while no Steam client can run here.
    static bool SteamInitialize(const char* gameName, int32_t appId);
    static bool SteamClientStarted();
    static void SteamTerminate();
    /// Two-letter ids: the Steam language when Steam runs, else the fallback.
    static const char* GetDefaultLocaleID();
    /// "fallback_locale_id" (its first two characters), else "En".
    static const char* GetFallbackLocaleID();
    /// The text locale when "SupportedLanguages_PC.scr" lists voice-over for
    /// it, else the fallback speech id.
    static const char* GetDefaultSpeechID(const char* textLocale);
    /// "fallback_speech_id" (its first two characters), else "En".
    static const char* GetFallbackSpeechID();
    /// Nothing to do in the engine.
    void SetGameDirectories(const char* workFolder, const char* gameName, const char* prefix);
    /// Stores the text locale only when none is stored yet.
    bool SetLocaleID(const char* id);
    bool SetSpeechID(const char* id, bool flag);
    bool SetRootDirectory(const char* folder);
    /// "MountHelper": the game keeps a clone of the helper (replacing the one
    /// it held); other names and a null helper are ignored.
    void SetProperty(const char* name, Mount::IMountHelper* helper);
};
