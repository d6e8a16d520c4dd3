#pragma once
// IGame: how the engine and the executable reach the game object that the
// game library creates. Its engine-side half is the CGame. The game library
// overrides the start-up hooks; the engine's defaults do nothing.
#include "enginecore/Export.h"
#include "enginecore/gamescript/GSObject.h"

#include "ksl/string.h"

#include <cstdint>

class CGame;
namespace Mount {
class IMountHelper;
}
class IProgressIndicator;
class ILevel;
struct SLoadModuleData;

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
    /// "<not implemented>": the system's own language is not asked.
    static const char* GetSystemLocaleID();
    /// 0.
    static int32_t GetCodePage();
    /// Nothing to do in the engine.
    void SetGameDirectories(const char* workFolder, const char* gameName, const char* prefix);
    /// Stores the text locale only when none is stored yet.
    bool SetLocaleID(const char* id);
    /// Sets the speech locale; without `switchNow` only while none is set.
    /// With it, the old locale's speech packs are swapped for the new ones.
    /// False when nothing changed.
    bool SetSpeechID(const char* id, bool switchNow);
    /// Set once, without one final separator; null or a second call: false.
    bool SetRootDirectory(const char* folder);
    /// "MountHelper": the game keeps a clone of the helper (replacing the one
    /// it held); other names and a null helper are ignored.
    void SetProperty(const char* name, Mount::IMountHelper* helper);

    // --- command line, flags and screen (see GameFacade.cpp) ---
    /// The command-line words, or null before the line was split.
    const ksl::string_base<char>* GetCommandLineArgs() const;
    uint32_t GetCommandLineArgsCount() const;
    /// Stores the flag and logs the change.
    void SetSafeMode(bool on);
    void GoDedicated();
    bool IsDedicatedServer() const;
    bool IsGameInEditor() const;
    bool IsEditorGameMode() const { return IsGameInEditor(); }
    bool IsLowViolence() const;
    /// The text locale when one is set, else the fallback text locale.
    const char* GetVoiceLocaleID() const;
    /// The text locale when one is set, else the voice fallback; empty
    /// without game.
    const char* GetLocaleID() const;
    /// Empty when unset.
    const char* GetRootDirectory() const;
    const char* GetGameDirectoryName() const;
    /// Scale of the current view against 1280 x 720: type 1 horizontal,
    /// 2 vertical, 3 the smaller, others by the aspect ratio.
    float GetScreenResolutionScale(int32_t type) const;
    /// The same rule for a given view size and reference aspect ratio.
    static float ScreenResolutionScale(int32_t type, float width, float height, float referenceAspect);
    /// Simulation steps run so far.
    uint32_t GetFrameCounter() const;

    /// Rendering is switched on and "r_render" is not 0.
    bool IsGameRenderingEnabled() const;
    bool IsBackgroundRender() const;
    /// What the check of the shipped data found for multiplayer.
    uint32_t GetMultiplayerFilesCrc() const;
    bool AreDataAuthenticatedToPlayMultiplayer() const;
    int32_t GetForceShowControllerId() const;
    /// The title number as decimal text; set from text (atoi).
    ksl::string_base<char> GetTitleId() const;
    void SetTitleId(const char* text);
    /// The configuration name, which nothing sets: empty.
    ksl::string_base<char> GetConfigurationName() const;

    // --- level timers (see GameFacade.cpp) ---
    void SaveLevelsTimersState();
    void RestoreLevelsTimersState();
    void SetSpeedUpInternalOnLevels(float factor);
    void TimersStop();
    void FreezeTimersOnLevels() { TimersStop(); }
    void TimersStart();
    void UnFreezeTimersOnLevels() { TimersStart(); }
    void TimersNextStep(float seconds);
    void TimersDefaultFrozen(bool frozen);
    void SetDefaultModuleStartTime(float seconds);
    bool IsAnyLevelTimerStopped() const;

    // --- levels (see GameFacade.cpp) ---
    /// Loads a level and waits for it; null when none was loaded.
    ILevel* LoadModule(const char* name, IGSObject* context, IProgressIndicator* indicator);
    /// Starts a load on a loader thread and returns at once; null when the
    /// thread could not start.
    SLoadModuleData* LoadModuleBegin(const char* name, IGSObject* context, IProgressIndicator* indicator);
    bool LoadModuleFinished(SLoadModuleData* data) const;
    /// Ends a load begun above (waits for its thread) and frees the record.
    ILevel* LoadModuleEnd(SLoadModuleData* data, bool wait);
    ILevel* GetActiveLevel() const;

    // --- capture and display (see GameDisplay.cpp) ---
    void SetScreenshotParams(int32_t outputFactor, int32_t supersampling);
    void TakeScreenshot();
    void TakeScreenshot(const char* fileName);
    void TakeScreenshot(const char* fileName, float width, float height);
    void EnableContinuousScreenshotRecording(const char* name, uint32_t framesPerSecond);
    void DisableContinuousScreenshotRecording();
    void PauseContinuousScreenshotRecording(bool paused);
    void SetVisibilityFactors(float first, float second);
    /// Both 0 without game.
    void GetVisibilityFactors(float* first, float* second) const;

    // --- network (see GameFacade.cpp) ---
    /// Sets the debug-socket flag; an address (when given) replaces the old one.
    static void EnableDebugSocket(bool enable, const char* address);
    /// The network layer keeps its connections (debugging).
    static void EnableDontDropConnetion(bool keep);

    /// The version of the game-script user interface: "generic_0".
    virtual ksl::string_base<char> GetGamescriptUIVersion();

    /// The loading screen's fraction (0..1) while a level loads; empty here.
    virtual void OnLoadingProgress(float fraction);
};
