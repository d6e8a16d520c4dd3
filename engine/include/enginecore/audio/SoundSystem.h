#pragma once
// The process-wide sound system as the rest of the engine reaches it: the
// one audio manager (null while no sound runs), the start-up configuration
// that is filled before each start, and start-up and shut-down.
//
// No mixing back end is part of the engine yet: start-up then reports the
// silent mixer (interface 0, no effects extensions) and leaves no audio
// manager, which every caller treats as "no sound".
//
// Main thread only.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

namespace ESoundApi {
enum TYPE : int32_t {
    NO_SOUND = 0,
    DS3D = 1,
    OPENAL = 2,
    XACT = 3,
    XAUDIO2 = 4,
    FMOD = 6,
};
} // namespace ESoundApi

/// The running sound system; three volume groups: 0 effects, 1 music, 2 speech.
class ENGINE_API IAudioManager {
public:
    virtual ~IAudioManager();
    virtual void SetGroupVolume(int32_t group, float volume) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsMuted() const = 0;
};

/// What the next start-up uses; start-up may change the interface and the
/// two effects switches to what it could run.
struct SSoundStartupConfig {
    int32_t m_MixFrequency = 48000;
    int32_t m_Api = ESoundApi::FMOD;
    bool m_UseEAX = false;
    bool m_ForceSoftware = false;
    bool m_NoFX = false;
    bool m_ForceSoftwareEAX = false;
    int32_t m_Quality3D = 2;
    /// Clamped to 1..2 by start-up; 0 counts as 1.
    int32_t m_ReverbChannels = 1;
    bool m_Debug = false;
    ksl::string m_GlobalSettings;
};

ENGINE_API extern IAudioManager* g_AudioManager;
ENGINE_API extern SSoundStartupConfig g_SoundStartup;

/// Starts the sound system with the configuration above; true when an audio
/// manager runs afterwards.
ENGINE_API bool SoundSystemStartup(int32_t mode, int32_t mixerBlocks);
/// Stops and deletes the audio manager; nothing without one.
ENGINE_API void SoundSystemShutdown();
