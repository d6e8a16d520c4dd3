#pragma once
// The engine's command-line options: which word sets what, found by five
// passes over the game's command-line words and two searches of the whole
// process command line. The first two passes are skipped in the editor (the
// second looks at every word, the executable's path too); the other three
// skip the first word; the fourth is for dedicated servers only; the last
// stops at the first controller option.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

struct SGameOptions {
    /// Cleared by "--wd": keep the current folder.
    bool m_SetWorkingFolder = true;
    /// "/video=": the path given (empty: none).
    ksl::string m_VideoPath;
    /// "/profile=".
    ksl::string m_Profile;
    bool m_ResetSteam = false;
    bool m_DeleteSteamSaves = false;
    bool m_KeepResources = false;
    bool m_StereoTV = false;
    bool m_Oculus = false;
    bool m_DisableOculus = false;
    bool m_DontDropConnection = false;
    /// "+connect_lobby" and a number; 0: none.
    uint64_t m_ConnectLobby = 0;
    bool m_LightFxDisabled = false;
    bool m_Benchmark = false;
    bool m_NoPopups = false;
    bool m_SysDbgConsole = false;
    /// 1..5 by the controller options; 0: none.
    int32_t m_ForceShowControllerId = 0;
    /// "-texStreamMemMB" and a readable size; -1: none.
    int32_t m_TexStreamMemMB = -1;
    bool m_NoRender = false;
    bool m_NoSound = false;
};

/// Longest value of "/video=" and "/profile=" (the buffers they go to hold
/// 260 and 64 characters with the terminator).
constexpr uint32_t GAME_OPTION_PATH_MAX = 259;
constexpr uint32_t GAME_OPTION_PROFILE_MAX = 63;

/// Runs the scans over `words` and the tests over `processCommandLine`.
/// Over-long values are refused with a WARN line.
ENGINE_API void ScanGameOptions(const ksl::vector<ksl::string>& words, const char* processCommandLine, bool editor,
                                bool dedicatedServer, SGameOptions& out);
