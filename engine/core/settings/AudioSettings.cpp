#include "enginecore/settings/AudioSettings.h"

#include "SettingsScript.h"

#include "enginecore/audio/SoundSystem.h"
#include "enginecore/factory/Factory.h"
#include "enginecore/game/Game.h"
#include "enginecore/gamescript/GSObject.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/Open.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <cmath>
#include <mutex>
#include <strings.h>

namespace {

constexpr const char* HEADER =
    "!API(s)            // aDS3D, aOpenAL, aXACT, XAudio2, FMOD, NoSound\r\n!MixFrequency(i)\r\n!Channels(i)\r\n"
    "!ForceSoftware()\r\n!ForceSoftwareEAX()\r\n!ForceNoFXes()\r\n!Quality3D(s)      // low, medium, high\r\n"
    "!UseEAX()\r\n!ExtraSounds01()\r\n!SpeechVolume(i)\r\n!FXVolume(i)\r\n!WaveVolume(i) //music\r\n"
    "!MaxVolume(i)\r\n!MovieVolume(i)\r\n!MovieVolumeSource(i)\r\n!GlobalSettings(s)\r\n!ReverbChannels(i)\r\n"
    "!DebugMode()\r\n\r\n!MixerBlocksCount(i)\r\n\r\n";

constexpr int32_t MAX_MIXER_BLOCKS = 32;

const char* ApiName(int32_t api)
{
    switch (api) {
    case ESoundApi::DS3D: return "aDS3D";
    case ESoundApi::OPENAL: return "aOpenAL";
    case ESoundApi::XACT: return "aXACT";
    case ESoundApi::XAUDIO2: return "XAudio2";
    case ESoundApi::FMOD: return "FMOD";
    default: return "NoSound";
    }
}

bool Is(const CTCPARSE_KEYWORD* statement, const char* name) { return strcasecmp(statement->m_Name, name) == 0; }

void SendVolume(int32_t group, int32_t value)
{
    if (g_AudioManager != nullptr)
        g_AudioManager->SetGroupVolume(group, float(value) * GetAudioDefaults().m_VolumeScale);
}

bool SetScale(int32_t maxVolume, const char* who)
{
    // A maximum of 0 or less has no reciprocal worth keeping.
    if (maxVolume <= 0) {
        LOG_FUNC(Log::ELevel::WARN, "CLOG", who, "MaxVolume %d ignored\n", int(maxVolume));
        return false;
    }
    GetAudioDefaults().m_VolumeScale = 1.0f / float(maxVolume);
    return true;
}

template <class Fn>
void ForEachEngineObject(Fn fn)
{
    CFactoryBind* factory = GetFactory();
    if (factory == nullptr)
        return;
    CFactory& base = *factory;
    for (CGSObject* object = base.GetFirstObject(); object != nullptr; object = object->m_FactoryNext)
        if (IGSObject* game = object->GetGameObject())
            fn(game);
}

} // namespace

SAudioDefaults& GetAudioDefaults()
{
    static SAudioDefaults s_Defaults;
    return s_Defaults;
}

CAudioSettings::CAudioSettings()
{
    if (fs::exists("DefaultAudio.scr"))
        LoadSettings("DefaultAudio.scr");
    LoadDefaultValues();
    const SAudioDefaults& defaults = GetAudioDefaults();
    SetWaveVolume(defaults.m_WaveVolume);
    SetFXVolume(defaults.m_FXVolume);
    SetSpeechVolume(defaults.m_SpeechVolume);
    m_UseEAX.Set(false);
    m_ExtraSounds01 = false;
    m_EAXOff = false;
    m_Loaded = false;
    m_MovieVolume = defaults.m_MovieVolume;
    m_MovieVolumeSource = defaults.m_MovieVolumeSource;
}

void CAudioSettings::LoadSettings(const char* path)
{
    CTCPARSE_KEYWORD* tree = path != nullptr ? Parser_GetTreeFromTextFile(path, 1) : nullptr;
    if (tree == nullptr) {
        LOG_LINE(Log::ELevel::INFO, "CLOG", "[CAudioSettings::LoadSettings] Unable to load %s\n",
                 path != nullptr ? path : "");
        return;
    }
    using settings::IntArg;
    using settings::TextArg;
    for (const CTCPARSE_KEYWORD* s = tree; s != nullptr; s = s->m_Next) {
        if (Is(s, "MixFrequency"))
            m_MixFrequency.Set(IntArg(s, 0));
        else if (Is(s, "Channels"))
            m_Channels.Set(IntArg(s, 0));
        else if (Is(s, "MixerBlocksCount")) {
            const int32_t blocks = IntArg(s, 0);
            m_MixerBlocks.Set(blocks < 0 ? 0 : (blocks > MAX_MIXER_BLOCKS ? MAX_MIXER_BLOCKS : blocks));
        }
        else if (Is(s, "API")) {
            const char* name = TextArg(s, 0);
            if (name != nullptr && strcasecmp(name, "NoSound") == 0)
                m_Api.Set(ESoundApi::NO_SOUND);
            else if (name != nullptr && strcasecmp(name, "FMOD") == 0)
                m_Api.Set(ESoundApi::FMOD);
        }
        else if (Is(s, "Quality3D")) {
            const char* name = TextArg(s, 0);
            static const char* const QUALITIES[] = {"low", "medium", "high"};
            for (int32_t q = 0; name != nullptr && q < 3; ++q)
                if (strcasecmp(name, QUALITIES[q]) == 0)
                    m_Quality3D.Set(q);
        }
        else if (Is(s, "ForceSoftware"))
            m_ForceSoftware.Set(true);
        else if (Is(s, "ForceSoftwareEAX"))
            m_ForceSoftwareEAX.Set(true);
        else if (Is(s, "ForceNoFXes"))
            m_NoFX.Set(true);
        else if (Is(s, "UseEAX"))
            m_UseEAX.Set(!m_EAXOff);
        else if (Is(s, "FXVolume"))
            SetFXVolume(IntArg(s, 0));
        else if (Is(s, "WaveVolume"))
            SetWaveVolume(IntArg(s, 0));
        else if (Is(s, "SpeechVolume"))
            SetSpeechVolume(IntArg(s, 0));
        else if (Is(s, "MovieVolume"))
            m_MovieVolume = IntArg(s, 0);
        else if (Is(s, "MovieVolumeSource"))
            m_MovieVolumeSource = IntArg(s, 0);
        else if (Is(s, "ExtraSounds01"))
            m_ExtraSounds01 = true;
        else if (Is(s, "GlobalSettings")) {
            const char* name = TextArg(s, 0);
            m_GlobalSettings = name != nullptr ? name : "";
            g_SoundStartup.m_GlobalSettings = m_GlobalSettings;
        }
        else if (Is(s, "DebugMode"))
            g_SoundStartup.m_Debug = true;
        else if (Is(s, "MaxVolume"))
            SetMaxVolume(IntArg(s, 0));
        else if (Is(s, "ReverbChannels"))
            g_SoundStartup.m_ReverbChannels = IntArg(s, 0);
    }
    delete tree;
    m_Loaded = true;
}

void CAudioSettings::LoadDefaultValues()
{
    CTCPARSE_KEYWORD* tree = nullptr;
    if (fs::exists("GameDefaultAudio.scr"))
        tree = Parser_GetTreeFromTextFile("GameDefaultAudio.scr", 1);
    if (tree == nullptr && fs::exists("DefaultAudio.scr"))
        tree = Parser_GetTreeFromTextFile("DefaultAudio.scr", 1);
    if (tree == nullptr) {
        LOG_LINE(Log::ELevel::INFO, "CLOG", "[%s] Unable to load DefaultAudio.scr\n",
                 "CAudioSettings::LoadDefaultValues");
        return;
    }
    SAudioDefaults& defaults = GetAudioDefaults();
    for (const CTCPARSE_KEYWORD* s = tree; s != nullptr; s = s->m_Next) {
        const int32_t value = settings::IntArg(s, 0);
        if (Is(s, "MaxVolume"))
            SetMaxVolume(value);
        else if (Is(s, "FXVolume"))
            defaults.m_FXVolume = value;
        else if (Is(s, "WaveVolume"))
            defaults.m_WaveVolume = value;
        else if (Is(s, "SpeechVolume"))
            defaults.m_SpeechVolume = value;
        else if (Is(s, "MovieVolume"))
            defaults.m_MovieVolume = value;
        else if (Is(s, "MovieVolumeSource"))
            defaults.m_MovieVolumeSource = value;
    }
    delete tree;
}

ksl::string CAudioSettings::FormatSettings(bool withPrototypes) const
{
    using settings::AppendF;
    ksl::string out;
    if (withPrototypes)
        out += HEADER;
    AppendF(out, "API(\"%s\")\r\n", ApiName(m_Api.m_Current));
    AppendF(out, "MixFrequency(%i)\r\n", int(m_MixFrequency.m_Current));
    AppendF(out, "Channels(%i)\r\n", int(m_Channels.m_Current));
    static const char* const QUALITIES[] = {"low", "medium", "high"};
    if (m_Quality3D.m_Current >= 0 && m_Quality3D.m_Current < 3)
        AppendF(out, "Quality3D(\"%s\")\r\n", QUALITIES[m_Quality3D.m_Current]);
    if (m_ForceSoftware.m_Current)
        out += "ForceSoftware()\r\n";
    if (m_UseEAX.m_Current && m_ForceSoftwareEAX.m_Current)
        out += "ForceSoftwareEAX()\r\n";
    if (m_NoFX.m_Current)
        out += "ForceNoFXes()\r\n";
    if (m_UseEAX.m_Current)
        out += "UseEAX()\r\n";
    if (m_ExtraSounds01)
        out += "ExtraSounds01()\r\n";
    if (g_SoundStartup.m_Debug)
        out += "DebugMode()\r\n";
    // The nearest whole maximum: cutting the reciprocal off would turn a
    // maximum of 30 into 29 on every save. The guard keeps the conversion
    // defined whatever the scale holds.
    const float maxVolume = 1.0f / GetAudioDefaults().m_VolumeScale;
    const int32_t maxInt =
        std::isfinite(maxVolume) && maxVolume > 0.0f && maxVolume < 2147483520.0f ? int32_t(std::lround(maxVolume)) : 0;
    AppendF(out, "MaxVolume(%i)\r\n", int(maxInt));
    AppendF(out, "FXVolume(%i)\r\n", int(m_FXVolume));
    AppendF(out, "WaveVolume(%i)\r\n", int(m_WaveVolume));
    AppendF(out, "SpeechVolume(%i)\r\n", int(m_SpeechVolume));
    AppendF(out, "MovieVolume(%i)\r\n", int(m_MovieVolume));
    AppendF(out, "MovieVolumeSource(%i)\r\n", int(m_MovieVolumeSource));
    out += "GlobalSettings(\"";
    out += m_GlobalSettings;
    out += "\")\r\n";
    AppendF(out, "ReverbChannels(%i)\r\n", int(g_SoundStartup.m_ReverbChannels));
    AppendF(out, "MixerBlocksCount(%i)\r\n", int(m_MixerBlocks.m_Current));
    out += "\r\n";
    return out;
}

void CAudioSettings::WriteSettings(fs::ifile& file, bool withPrototypes) const
{
    const ksl::string text = FormatSettings(withPrototypes);
    file.write(text.c_str(), text.size());
}

bool CAudioSettings::SaveSettings(const char* path) const
{
    const CGame* game = CGame::GetGame();
    if (game != nullptr && game->m_DedicatedServer)
        return true;
    return settings::WriteTextFile(path, FormatSettings(true), "CAudioSettings::SaveSettings");
}

void CAudioSettings::SetFXVolume(int32_t value)
{
    m_FXVolume = value;
    SendVolume(0, value);
}

void CAudioSettings::SetWaveVolume(int32_t value)
{
    m_WaveVolume = value;
    SendVolume(1, value);
}

void CAudioSettings::SetSpeechVolume(int32_t value)
{
    m_SpeechVolume = value;
    SendVolume(2, value);
}

void CAudioSettings::SetMaxVolume(int32_t value)
{
    if (!SetScale(value, "CAudioSettings::SetMaxVolume"))
        return;
    SendVolume(2, m_SpeechVolume);
    SendVolume(0, m_FXVolume);
    SendVolume(1, m_WaveVolume);
}

bool CAudioSettings::ApplyChanges()
{
    const bool changed = m_Api.Differs() || m_MixFrequency.Differs() || m_StartupMode.Differs() ||
                         m_Channels.Differs() || m_Quality3D.Differs() || m_MixerBlocks.Differs() ||
                         m_ForceSoftware.Differs() || m_ForceSoftwareEAX.Differs() || m_NoFX.Differs() ||
                         m_UseEAX.Differs();
    if (!changed && !m_Loaded)
        return false;

    ForEachEngineObject([](IGSObject* object) { object->OnAudioPreReinitialize(); });
    SoundSystemShutdown();

    SSoundStartupConfig& config = g_SoundStartup;
    config.m_MixFrequency = m_MixFrequency.m_Requested;
    config.m_Api = m_Api.m_Requested;
    config.m_UseEAX = m_UseEAX.m_Requested;
    config.m_ForceSoftware = m_ForceSoftware.m_Requested;
    config.m_NoFX = m_NoFX.m_Requested;
    config.m_ForceSoftwareEAX = m_ForceSoftwareEAX.m_Requested;
    config.m_Quality3D = m_Quality3D.m_Requested;
    m_MixerBlocks.m_Current = m_MixerBlocks.m_Requested;
    SoundSystemStartup(m_StartupMode.m_Requested, m_MixerBlocks.m_Current);

    m_Api.Set(m_Api.m_Requested);
    m_MixFrequency.Set(m_MixFrequency.m_Requested);
    m_Channels.Set(m_Channels.m_Requested);
    m_Quality3D.Set(m_Quality3D.m_Requested);
    m_StartupMode.Set(m_StartupMode.m_Requested);
    m_ForceSoftware.Set(m_ForceSoftware.m_Requested);
    m_NoFX.Set(m_NoFX.m_Requested);
    m_UseEAX.Set(config.m_UseEAX);
    m_ForceSoftwareEAX.Set(config.m_ForceSoftwareEAX);

    SendVolume(0, m_FXVolume);
    SendVolume(1, m_WaveVolume);
    SendVolume(2, m_SpeechVolume);

    // Sound data of control objects and the levels' film links join here with
    // their owners.
    ForEachEngineObject([](IGSObject* object) { object->OnAudioReinitialize(); });

    ksl::string text = "//Audio settings:\r\n";
    text += FormatSettings(false);
    settings::WriteDebugOutput("Audio", text);
    m_Loaded = false;
    return true;
}
