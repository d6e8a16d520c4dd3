// Reading and writing the two settings files (keyword scripts through the
// file system) against the same values as JSON with RapidJSON, and the
// game's headless initialisation to the end of its start-up job.
#include "enginecore/EngineEntry.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/rtti/RTTIRegistration.h"
#include "enginecore/settings/AudioSettings.h"
#include "enginecore/settings/VideoSettings.h"

#include "vfsys/CommandLine.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/WholeFile.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>
#include <unistd.h>

extern "C" {
IScriptManager* InitializeGameScriptDLL();
void ShutdownGameScriptDLL();
}

namespace {

/// A file system on a fresh folder for the whole program.
struct SBenchRoot {
    SBenchRoot()
    {
        Log::Settings::Instance().SetLevel(Log::ELevel::ERRR);
        m_Root = std::filesystem::temp_directory_path() / ("settings_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Root);
        const std::string root = m_Root.string() + "/";
        fs::init(root.c_str(), FFSAddSourceFlags::RECURSIVE, "out/cache", false, true, nullptr);
    }
    ~SBenchRoot()
    {
        fs::shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    std::filesystem::path m_Root;
};

SBenchRoot& Root()
{
    static SBenchRoot s_Root;
    return s_Root;
}

/// Both settings objects with their start values and a full-HD screen.
struct SBenchSettings {
    SBenchSettings()
    {
        Root();
        m_Video.m_Width.Set(1920);
        m_Video.m_Height.Set(1080);
    }
    CAudioSettings m_Audio;
    CVideoSettings m_Video;
};

void BM_SettingsScripts(benchmark::State& state)
{
    SBenchSettings settings;
    CAudioSettings& audio = settings.m_Audio;
    CVideoSettings& video = settings.m_Video;
    for (auto _ : state) {
        audio.SaveSettings("out/Settings/Audio.scr");
        video.SaveSettings("out/Settings/Video.scr");
        audio.LoadSettings("out/Settings/Audio.scr");
        video.LoadSettings("out/Settings/Video.scr");
        benchmark::DoNotOptimize(video.m_Width.m_Current);
    }
}
BENCHMARK(BM_SettingsScripts)->Unit(benchmark::kMicrosecond);

void BM_SettingsJson(benchmark::State& state)
{
    SBenchSettings settings;
    const CAudioSettings& audio = settings.m_Audio;
    const CVideoSettings& video = settings.m_Video;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        out.StartObject();
        const struct {
            const char* m_Key;
            int m_Value;
        } ints[] = {{"API", audio.m_Api.m_Current},
                    {"MixFrequency", audio.m_MixFrequency.m_Current},
                    {"Channels", audio.m_Channels.m_Current},
                    {"Quality3D", audio.m_Quality3D.m_Current},
                    {"FXVolume", audio.m_FXVolume},
                    {"WaveVolume", audio.m_WaveVolume},
                    {"SpeechVolume", audio.m_SpeechVolume},
                    {"MovieVolume", audio.m_MovieVolume},
                    {"MovieVolumeSource", audio.m_MovieVolumeSource},
                    {"MixerBlocksCount", audio.m_MixerBlocks.m_Current},
                    {"Width", video.m_Width.m_Current},
                    {"Height", video.m_Height.m_Current},
                    {"Monitor", video.m_Monitor},
                    {"TextureQuality", video.m_TextureQuality.m_Current},
                    {"ShadowMapSize", video.m_ShadowMapSize.m_Current},
                    {"SpotShadowMapSize", video.m_SpotShadowMapSize.m_Current},
                    {"GrassQuality", video.m_GrassQuality.m_Current},
                    {"AmbientOcclusion", video.m_AmbientOcclusion},
                    {"MotionBlur", video.m_MotionBlur},
                    {"AntiAliasing", video.m_AntiAliasing},
                    {"DisableDWM", video.m_DisableDWM}};
        for (const auto& v : ints) {
            out.Key(v.m_Key);
            out.Int(v.m_Value);
        }
        out.Key("VisRange0");
        out.Double(video.m_VisRange[0]);
        out.Key("VisRange1");
        out.Double(video.m_VisRange[1]);
        out.Key("Gamma");
        out.Double(video.m_Gamma);
        out.Key("GlobalSettings");
        out.String(audio.m_GlobalSettings.c_str());
        out.EndObject();
        fs::save_text_file(ksl::string_base<char>(buffer.GetString()), "out/Settings/Settings.json");
        ksl::string_base<char> text;
        fs::load_text_file(text, "out/Settings/Settings.json");
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        for (const auto& v : ints)
            benchmark::DoNotOptimize(doc[v.m_Key].GetInt());
        benchmark::DoNotOptimize(doc["Gamma"].GetDouble());
    }
}
BENCHMARK(BM_SettingsJson)->Unit(benchmark::kMicrosecond);

void BM_InitializeHeadless(benchmark::State& state)
{
    Root();
    CommandLine::Set("bench /norender /nosound");
    RTTIRegisterRootClass();
    GameObjectRegisterClasses();
    char folder[4096];
    const bool hasFolder = ::getcwd(folder, sizeof(folder)) != nullptr;
    for (auto _ : state) {
        InitializeGameScriptFn(&InitializeGameScriptDLL, &ShutdownGameScriptDLL, false);
        IGame* game = CreateGame("Game", nullptr, true, nullptr);
        const int32_t result = game->Initialize("--wd", 1, nullptr, nullptr, nullptr);
        while (game->IsSimulationRunning())
            game->OnPaint();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        DestroyGame();
        UninitializeGameScript();
        state.ResumeTiming();
    }
    if (hasFolder && ::chdir(folder) != 0)
        state.SkipWithError("cannot go back to the working folder");
    GameObjectUnregisterClasses();
    RTTIUnregisterRootClass();
    CommandLine::Set(nullptr);
}
BENCHMARK(BM_InitializeHeadless)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
