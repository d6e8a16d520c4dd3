// The facade's command-line, flag, screen, level-timer and level operations:
// each forwards to the engine's game object and answers its "absent" value
// (null, 0, false, empty) while no game object is paired.
//
// Facade operations still waiting for the services they reach (they are not
// offered yet, so callers see no invented answers):
// - level files: reading a level through the object-record reader and
//   creating its objects (LoadModule answers null once the file is found),
//   the editor's play/unload switch, OnReadErrorException;
// - renderer and fonts: GetProperFont, GetProperFontScale, GetDefaultFont and
//   the font registration calls, SetRenderDebugVis, IsWPFInteropMode,
//   EnableGameRendering, WaitForPipelineThreads, ApplyRenderOptions,
//   DrawGameOverlay, ResetLevelTinyObjects, SetScreenScale/GetScreenScale;
// - meshes and simple objects: the mesh side of SetVisibilityFactors, the
//   level-of-detail ranges and distance scale (only the range check exists);
// - resource packs: LoadPack, FreePack, IsAnyRPackLoaded, StreamLoadMesh,
//   StreamIsFinished, StreamUnloadMesh;
// - recording: the AVI writer (Start/Stop/EnableAVIRecording), input
//   recording and playing, sound recording, RecordGameplayClip;
// - network: replication (Repl*), MsgSend, the lobby queries (Lobby*), the
//   session objects themselves (CNetworkSessions needs a session maker), the
//   suspend/resume passes and the lobby notification hooks;
// - the save manager, tag system, counters system, data collector, editor
//   connection (AddEditorCriticalError, AddEditorWarning), the SDL event pump,
//   SetGameName (text table), CrashQuit and DebugDisableHyperThreading.
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/GameGlobals.h"
#include "enginecore/game/GameLocales.h"
#include "enginecore/game/IGame.h"
#include "enginecore/game/LevelModules.h"
#include "enginecore/level/ILevel.h"
#include "enginecore/level/Level.h"
#include "enginecore/time/TimeManager.h"

#include "vfsys/Log.h"

#include <cstdio>
#include <cstdlib>

namespace {
/// The levels whose timers move together; null without a frame loop.
const ksl::vector<ILevel*>* LevelsOf(const CGame* game)
{
    CFrameLoop* loop = game != nullptr ? game->GetFrameLoop() : nullptr;
    return loop != nullptr ? &loop->GetLevels().GetLevels() : nullptr;
}

ILevel* FacadeOf(CLevel* level) { return level != nullptr ? level->GetLevelObject() : nullptr; }

/// The aspect ratio the game's screens are laid out for.
constexpr float REFERENCE_ASPECT = 1280.0f / 720.0f;
} // namespace

const ksl::string* IGame::GetCommandLineArgs() const
{
    const CGame* game = GetGame();
    if (game == nullptr || game->GetCommandLineArgs().empty())
        return nullptr;
    return &game->GetCommandLineArgs()[0];
}

uint32_t IGame::GetCommandLineArgsCount() const
{
    const CGame* game = GetGame();
    return game != nullptr ? game->GetCommandLineArgs().size() : 0;
}

void IGame::SetSafeMode(bool on)
{
    CGame* game = GetGame();
    if (game == nullptr)
        return;
    game->m_SafeMode = on;
    LOG_LINE(Log::ELevel::INFO, "CLOG", "*** SAFE MODE %s\n", on ? "ENABLED" : "DISABLED");
}

void IGame::GoDedicated()
{
    if (CGame* game = GetGame())
        game->m_DedicatedServer = true;
}

bool IGame::IsDedicatedServer() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->m_DedicatedServer;
}

bool IGame::IsGameInEditor() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->m_EditorMode == 1;
}

bool IGame::IsLowViolence() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->m_LowViolence;
}

const char* IGame::GetVoiceLocaleID() const
{
    const CGame* game = GetGame();
    if (game == nullptr)
        return GetFallbackLocaleID();
    if (game->m_LocaleId[0] != '\0')
        return game->m_LocaleId;
    static char s_Voice[3];
    return GameLocales::VoiceFallbackLocale(*game, s_Voice);
}

const char* IGame::GetLocaleID() const
{
    const CGame* game = GetGame();
    return game != nullptr ? GetVoiceLocaleID() : "";
}

const char* IGame::GetRootDirectory() const
{
    const CGame* game = GetGame();
    return game != nullptr ? game->GetRootDirectory().c_str() : "";
}

const char* IGame::GetGameDirectoryName() const
{
    const CGame* game = GetGame();
    return game != nullptr ? game->GetGameFolder() : nullptr;
}

float IGame::ScreenResolutionScale(int32_t type, float width, float height, float referenceAspect)
{
    const float sx = width / 1280.0f;
    const float sy = height / 720.0f;
    switch (type) {
    case 1: return sx;
    case 2: return sy;
    case 3: return sx < sy ? sx : sy;
    default: return height > 0.0f && width / height > referenceAspect ? sy : sx;
    }
}

float IGame::GetScreenResolutionScale(int32_t type) const
{
    const CGame* game = GetGame();
    if (game == nullptr)
        return 0.0f;
    const SGameViewport& view = game->GetViewport();
    return ScreenResolutionScale(type, float(view.m_Width), float(view.m_Height), REFERENCE_ASPECT);
}

uint32_t IGame::GetFrameCounter() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->GetFrameLoop() != nullptr ? game->GetFrameLoop()->GetUpdatedFrames() : 0;
}

bool IGame::IsGameRenderingEnabled() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->m_GameRenderingEnabled &&
           (game->GetFrameLoop() == nullptr || game->GetFrameLoop()->IsRenderEnabled());
}

bool IGame::IsBackgroundRender() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->IsBackgroundRender();
}

uint32_t IGame::GetMultiplayerFilesCrc() const
{
    const CGame* game = GetGame();
    return game != nullptr ? game->m_MultiplayerFilesCrc : 0;
}

bool IGame::AreDataAuthenticatedToPlayMultiplayer() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->m_DataAuthenticated;
}

int32_t IGame::GetForceShowControllerId() const
{
    const CGame* game = GetGame();
    return game != nullptr ? game->m_ForceShowControllerId : 0;
}

ksl::string IGame::GetTitleId() const
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u", unsigned(GetGameGlobals().m_TitleId));
    return ksl::string(text);
}

void IGame::SetTitleId(const char* text)
{
    GetGameGlobals().m_TitleId = uint32_t(std::atoi(text != nullptr ? text : ""));
}

ksl::string IGame::GetConfigurationName() const { return ksl::string(); }

ksl::string IGame::GetGamescriptUIVersion() { return ksl::string("generic_0"); }

void IGame::SaveLevelsTimersState()
{
    CGame* game = GetGame();
    if (const auto* levels = LevelsOf(game))
        game->m_LevelTimers.SaveStoppedStates(*levels);
}

void IGame::RestoreLevelsTimersState()
{
    CGame* game = GetGame();
    if (const auto* levels = LevelsOf(game))
        game->m_LevelTimers.RestoreStoppedStates(*levels);
}

void IGame::SetSpeedUpInternalOnLevels(float factor)
{
    if (const auto* levels = LevelsOf(GetGame()))
        CLevelTimers::SetSpeedUp(*levels, factor);
}

void IGame::TimersStop()
{
    if (const auto* levels = LevelsOf(GetGame()))
        CLevelTimers::Freeze(*levels);
}

void IGame::TimersStart()
{
    if (const auto* levels = LevelsOf(GetGame()))
        CLevelTimers::Unfreeze(*levels);
}

void IGame::TimersNextStep(float seconds)
{
    CGame* game = GetGame();
    const auto* levels = LevelsOf(game);
    CTimeManager* time = game != nullptr ? game->GetServices().GetTimeManager() : nullptr;
    if (levels != nullptr && time != nullptr)
        CLevelTimers::NextStep(*levels, *time, seconds);
}

void IGame::TimersDefaultFrozen(bool frozen)
{
    if (CGame* game = GetGame())
        game->m_TimersDefaultFrozen = frozen;
}

void IGame::SetDefaultModuleStartTime(float seconds)
{
    if (CGame* game = GetGame())
        game->m_DefaultModuleStartTime = seconds;
}

bool IGame::IsAnyLevelTimerStopped() const
{
    const auto* levels = LevelsOf(GetGame());
    return levels != nullptr && CLevelTimers::AnyStopped(*levels);
}

ILevel* IGame::LoadModule(const char* name, IGSObject* context, IProgressIndicator* indicator)
{
    CGame* game = GetGame();
    if (game == nullptr)
        return nullptr;
    return FacadeOf(
        LevelModules::Load(*game, name, context != nullptr ? context->GetEngineObject() : nullptr, indicator));
}

SLoadModuleData* IGame::LoadModuleBegin(const char* name, IGSObject* context, IProgressIndicator* indicator)
{
    CGame* game = GetGame();
    if (game == nullptr)
        return nullptr;
    return LevelModules::Begin(*game, name, context != nullptr ? context->GetEngineObject() : nullptr, indicator);
}

bool IGame::LoadModuleFinished(SLoadModuleData* data) const { return LevelModules::IsFinished(data); }

ILevel* IGame::LoadModuleEnd(SLoadModuleData* data, bool wait) { return FacadeOf(LevelModules::End(data, wait)); }

ILevel* IGame::GetActiveLevel() const
{
    const CGame* game = GetGame();
    return game != nullptr && game->GetFrameLoop() != nullptr ? game->GetFrameLoop()->GetLevels().GetActiveLevel()
                                                              : nullptr;
}

void IGame::EnableDebugSocket(bool enable, const char* address)
{
    SNetworkDebugSettings::Get().EnableDebugSocket(enable, address);
}

void IGame::EnableDontDropConnetion(bool keep) { SNetworkDebugSettings::Get().m_KeepConnections = keep; }

void IGame::OnLoadingProgress(float) {}
