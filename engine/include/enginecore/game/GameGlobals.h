#pragma once
// Process-wide values that game initialisation writes and other subsystems
// read: the sine table, the Steam-available flag, the title number, the
// engine-pack flags, the comment font name and the engine-initialised flag.
#include "enginecore/Export.h"

#include <atomic>
#include <cstdint>

struct SGameGlobals {
    static constexpr uint32_t SINE_COUNT = 256;
    /// Entry i is sin(i * 2 pi / 256).
    float m_Sines[SINE_COUNT] = {};
    bool m_SinesReady = false;
    bool m_SteamAvailable = false;
    /// The animation loader loads every file when asked.
    bool m_LoadAllAnimFilesOnRequest = false;
    uint32_t m_TitleId = 0;
    /// The resource pack "engine" loaded (read by two subsystems).
    bool m_EnginePackLoaded[2] = {false, false};
    /// True only while that pack loads.
    bool m_EnginePackLoading = false;
    char m_CommentFontName[64] = {};
    /// Set at the end of a successful initialisation; cleared at shut-down.
    std::atomic<bool> m_EngineInitialized{false};

    void FillSines();
};

ENGINE_API SGameGlobals& GetGameGlobals();
