#include "enginecore/audio/SoundSystem.h"

#include "vfsys/Log.h"

IAudioManager* g_AudioManager = nullptr;
SSoundStartupConfig g_SoundStartup;

IAudioManager::~IAudioManager() = default;

bool SoundSystemStartup(int32_t mode, int32_t mixerBlocks)
{
    if (g_SoundStartup.m_ReverbChannels < 1)
        g_SoundStartup.m_ReverbChannels = 1;
    else if (g_SoundStartup.m_ReverbChannels > 2)
        g_SoundStartup.m_ReverbChannels = 2;
    if (g_SoundStartup.m_Api != ESoundApi::NO_SOUND)
        LOG_FUNC(Log::ELevel::INFO, "Audio", "SoundSystemStartup",
                 "No mixing back end (mode %d, %d mixer blocks): running without sound\n", int(mode), int(mixerBlocks));
    // The silent mixer: nothing to start and no effects extensions.
    g_SoundStartup.m_Api = ESoundApi::NO_SOUND;
    g_SoundStartup.m_UseEAX = false;
    g_SoundStartup.m_ForceSoftwareEAX = false;
    return g_AudioManager != nullptr;
}

void SoundSystemShutdown()
{
    delete g_AudioManager;
    g_AudioManager = nullptr;
}
