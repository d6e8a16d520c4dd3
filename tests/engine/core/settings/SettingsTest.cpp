// The audio and video settings: reading with limits, writing, reading back,
// and applying.
#include "enginecore/audio/SoundSystem.h"
#include "enginecore/settings/AudioSettings.h"
#include "enginecore/settings/VideoSettings.h"

#include "FsRoot.h"
#include "LogCapture.h"

#include "vfsys/CommandLine.h"
#include "vfsys/fs/WholeFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Fs.Start());
        GetAudioDefaults() = SAudioDefaults();
        g_SoundStartup = SSoundStartupConfig();
    }
    void TearDown() override { CommandLine::Set(nullptr); }
    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(fs::save_text_file(ksl::string_base<char>(text.c_str()), name.c_str()));
    }
    std::string Read(const std::string& name)
    {
        ksl::string_base<char> text;
        return fs::load_text_file(text, name.c_str()) ? std::string(text.c_str()) : std::string();
    }
    fstest::CFsRoot m_Fs;
};

TEST_F(SettingsTest, AudioReadsWithItsLimits)
{
    Write("a.scr", "MixerBlocksCount(40)\nAPI(\"XAudio2\")\nQuality3D(\"MEDIUM\")\nChannels(2.5)\nFXVolume(7)\n"
                   "ForceNoFXes()\nGlobalSettings(\"hall\")\nUnknownThing(3)\n");
    CAudioSettings audio;
    EXPECT_FALSE(audio.m_Loaded);
    audio.LoadSettings("a.scr");
    EXPECT_TRUE(audio.m_Loaded);
    EXPECT_EQ(audio.m_MixerBlocks.m_Current, 32);
    EXPECT_EQ(audio.m_MixerBlocks.m_Requested, 32);
    EXPECT_EQ(audio.m_Api.m_Current, ESoundApi::FMOD) << "XAudio2 is not read";
    EXPECT_EQ(audio.m_Quality3D.m_Requested, 1);
    EXPECT_EQ(audio.m_Channels.m_Current, 0) << "a float where an integer belongs reads as 0";
    EXPECT_EQ(audio.m_FXVolume, 7);
    EXPECT_TRUE(audio.m_NoFX.m_Current && audio.m_NoFX.m_Requested);
    EXPECT_EQ(audio.m_GlobalSettings, "hall");

    Write("b.scr", "MixerBlocksCount(-3)\nAPI(\"nosound\")\n");
    audio.LoadSettings("b.scr");
    EXPECT_EQ(audio.m_MixerBlocks.m_Current, 0);
    EXPECT_EQ(audio.m_Api.m_Current, ESoundApi::NO_SOUND);
}

TEST_F(SettingsTest, AudioEffectsSwitchFollowsTheOffFlag)
{
    Write("eax.scr", "UseEAX()\n");
    CAudioSettings audio;
    audio.LoadSettings("eax.scr");
    EXPECT_TRUE(audio.m_UseEAX.m_Current);
    audio.m_EAXOff = true;
    audio.LoadSettings("eax.scr");
    EXPECT_FALSE(audio.m_UseEAX.m_Current);
    EXPECT_FALSE(audio.m_UseEAX.m_Requested);
}

TEST_F(SettingsTest, AudioDefaultsFileCannotSwitchEffectsOn)
{
    Write("DefaultAudio.scr", "UseEAX()\nExtraSounds01()\nFXVolume(33)\nMaxVolume(80)\nMixFrequency(22050)\n");
    CAudioSettings audio;
    EXPECT_FALSE(audio.m_UseEAX.m_Current);
    EXPECT_FALSE(audio.m_ExtraSounds01);
    EXPECT_FALSE(audio.m_Loaded);
    EXPECT_EQ(audio.m_FXVolume, 33) << "the defaults file sets the default volume";
    EXPECT_EQ(audio.m_MixFrequency.m_Current, 22050);
    EXPECT_FLOAT_EQ(GetAudioDefaults().m_VolumeScale, 1.0f / 80.0f);
}

TEST_F(SettingsTest, AudioMissingFileChangesNothing)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    CAudioSettings audio;
    audio.LoadSettings("missing.scr");
    EXPECT_TRUE(log.Contains("[CAudioSettings::LoadSettings] Unable to load missing.scr"));
    EXPECT_TRUE(log.Contains("[CAudioSettings::LoadDefaultValues] Unable to load DefaultAudio.scr"));
    EXPECT_FALSE(audio.m_Loaded);
    EXPECT_EQ(audio.m_MixFrequency.m_Requested, 48000);
    EXPECT_EQ(audio.m_FXVolume, 20);
}

TEST_F(SettingsTest, AudioZeroMaximumVolumeIsIgnored)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    Write("zero.scr", "MaxVolume(0)\n");
    CAudioSettings audio;
    audio.SetMaxVolume(50);
    audio.LoadSettings("zero.scr");
    audio.SetMaxVolume(-4);
    EXPECT_FLOAT_EQ(GetAudioDefaults().m_VolumeScale, 0.02f);
    EXPECT_TRUE(log.Contains("MaxVolume 0 ignored"));
    EXPECT_NE(audio.FormatSettings(false).find("MaxVolume(50)\r\n"), ksl::string::npos);
}

TEST_F(SettingsTest, AudioWriteAndReadBack)
{
    CAudioSettings written;
    written.m_Api.Set(ESoundApi::NO_SOUND);
    written.m_MixFrequency.Set(44100);
    written.m_Channels.Set(16);
    written.m_Quality3D.Set(0);
    written.m_MixerBlocks.Set(8);
    written.m_ForceSoftware.Set(true);
    written.m_UseEAX.Set(true);
    written.m_ForceSoftwareEAX.Set(true);
    written.m_ExtraSounds01 = true;
    written.SetMaxVolume(30);
    written.SetFXVolume(11);
    written.SetWaveVolume(12);
    written.SetSpeechVolume(13);
    written.m_MovieVolume = 14;
    written.m_MovieVolumeSource = 1;
    written.m_GlobalSettings = "cave";
    ASSERT_TRUE(written.SaveSettings("out/Settings/Audio.scr"));

    const std::string text = Read("out/Settings/Audio.scr");
    EXPECT_EQ(text.rfind("!API(s)            // aDS3D, aOpenAL, aXACT, XAudio2, FMOD, NoSound\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nAPI(\"NoSound\")\r\nMixFrequency(44100)\r\nChannels(16)\r\nQuality3D(\"low\")\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("ForceSoftwareEAX()\r\n"), std::string::npos);
    EXPECT_NE(text.find("MaxVolume(30)\r\n"), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);

    GetAudioDefaults().m_VolumeScale = 0.5f;
    CAudioSettings read;
    read.LoadSettings("out/Settings/Audio.scr");
    EXPECT_EQ(read.m_Api.m_Current, ESoundApi::NO_SOUND);
    EXPECT_EQ(read.m_MixFrequency.m_Current, 44100);
    EXPECT_EQ(read.m_Channels.m_Current, 16);
    EXPECT_EQ(read.m_Quality3D.m_Current, 0);
    EXPECT_EQ(read.m_MixerBlocks.m_Current, 8);
    EXPECT_TRUE(read.m_ForceSoftware.m_Current);
    EXPECT_TRUE(read.m_UseEAX.m_Current);
    EXPECT_TRUE(read.m_ForceSoftwareEAX.m_Current);
    EXPECT_TRUE(read.m_ExtraSounds01);
    EXPECT_FLOAT_EQ(GetAudioDefaults().m_VolumeScale, 1.0f / 30.0f);
    EXPECT_EQ(read.m_FXVolume, 11);
    EXPECT_EQ(read.m_WaveVolume, 12);
    EXPECT_EQ(read.m_SpeechVolume, 13);
    EXPECT_EQ(read.m_MovieVolume, 14);
    EXPECT_EQ(read.m_MovieVolumeSource, 1);
    EXPECT_EQ(read.m_GlobalSettings, "cave");
}

TEST_F(SettingsTest, AudioApplyRebuildsOnlyOnChange)
{
    CAudioSettings audio;
    EXPECT_TRUE(audio.ApplyChanges()) << "a fresh record differs from its requests";
    EXPECT_EQ(audio.m_MixFrequency.m_Current, 48000);
    EXPECT_EQ(audio.m_StartupMode.m_Current, 3);
    EXPECT_EQ(g_SoundStartup.m_Api, ESoundApi::NO_SOUND) << "no mixing back end: the silent mixer";
    EXPECT_EQ(g_AudioManager, nullptr);
    EXPECT_FALSE(audio.ApplyChanges());

    audio.m_Loaded = true;
    EXPECT_TRUE(audio.ApplyChanges());
    EXPECT_FALSE(audio.m_Loaded);

    audio.m_UseEAX.m_Requested = true;
    EXPECT_TRUE(audio.ApplyChanges());
    EXPECT_FALSE(audio.m_UseEAX.m_Current) << "start-up could not run the extension";
    EXPECT_FALSE(audio.m_UseEAX.m_Requested);
    EXPECT_FALSE(audio.ApplyChanges());
}

TEST_F(SettingsTest, VideoReadsWithItsLimits)
{
    Write("v.scr", "VisRange(0.5, 12.0)\nResolution(10, 10)\nGamma(2)\nFXQuality(9)\nFXFadeLevel(-1)\n"
                   "TextureQuality(\"verylow\")\nWindowOffset(30, 40)\nFullscreen()\nMonitor(1)\n");
    CVideoSettings video;
    video.LoadSettings("v.scr");
    EXPECT_TRUE(video.m_LoadedFromFile);
    EXPECT_FLOAT_EQ(video.m_VisRange[0], 1.0f);
    EXPECT_FLOAT_EQ(video.m_VisRange[1], 2.6f) << "10.0, then limited again without a version";
    EXPECT_EQ(video.m_Width.m_Current, 0) << "the desktop size (none without a renderer)";
    EXPECT_FLOAT_EQ(video.m_Gamma, 1.0f);
    EXPECT_EQ(video.m_FXQuality.m_Current, 3);
    EXPECT_EQ(video.m_FXFadeLevel.m_Current, 0);
    EXPECT_EQ(video.m_TextureQuality.m_Requested, 2);
    EXPECT_EQ(video.m_WindowX, 0) << "full screen has no offset";
    EXPECT_EQ(video.m_WindowY, 0);
    EXPECT_EQ(video.m_Monitor, 1);
    EXPECT_TRUE(video.m_ForceFullApply);

    Write("v2.scr", "VisRange(0.5, 12.0)\nVersion(1)\nResolution(800, 600)\n");
    video.LoadSettings("v2.scr");
    EXPECT_FLOAT_EQ(video.m_VisRange[1], 10.0f);
    EXPECT_EQ(video.m_Width.m_Requested, 800);
}

TEST_F(SettingsTest, VideoMonitorFromTheCommandLineWins)
{
    EXPECT_EQ(CVideoSettings::MonitorFromCommandLine("game -monitor=3"), 3);
    EXPECT_EQ(CVideoSettings::MonitorFromCommandLine("game /multimon"), 1);
    EXPECT_EQ(CVideoSettings::MonitorFromCommandLine("game -monitor=x"), 0);
    CommandLine::Set("game -monitor=3");
    Write("m.scr", "Monitor(1)\n");
    CVideoSettings video;
    video.LoadSettings("m.scr");
    EXPECT_EQ(video.m_Monitor, 3);
}

TEST_F(SettingsTest, VideoWithoutFileTakesTheLowestTier)
{
    CVideoSettings video;
    video.LoadSettings("none.scr");
    EXPECT_FALSE(video.m_LoadedFromFile);
    EXPECT_TRUE(video.m_Fullscreen.m_Current);
    EXPECT_EQ(video.m_ShadowMapSize.m_Current, 1024);
    EXPECT_EQ(video.m_GrassQuality.m_Current, 2);
    EXPECT_FALSE(video.m_MotionBlur);
    EXPECT_FLOAT_EQ(video.m_VisRange[0], 1.4f);
    EXPECT_EQ(video.m_TextureQuality.m_Current, 3);
}

TEST_F(SettingsTest, VideoWriteAndReadBack)
{
    CVideoSettings written;
    written.m_Width.Set(1024);
    written.m_Height.Set(768);
    written.m_WindowX = 5;
    written.m_WindowY = 6;
    written.m_Monitor = 2;
    written.m_TextureQuality.Set(2);
    written.m_VisRange[0] = 1.5f;
    written.m_VisRange[1] = 7.25f;
    written.m_ShadowMapSize.Set(4096);
    written.m_SpotShadowMapSize.Set(512);
    written.m_Gamma = 1.25f;
    written.m_GrassQuality.Set(1);
    written.m_VSync.Set(true);
    written.m_NvidiaEffects[1] = true;
    written.m_ExtraGameFov = 4.5f;
    written.m_OculusEnabled = true;
    written.m_MotionBlur = false;
    written.m_DisableDWM = true;
    written.m_FXQuality.Set(1);
    written.m_Curves = "mine.dds";
    ASSERT_TRUE(written.SaveSettings("out/Settings/Video.scr"));
    const std::string text = Read("out/Settings/Video.scr");
    EXPECT_EQ(text.rfind("!Resolution(i,i)\r\n!WindowOffset(i,i)\r\n", 0), 0u);
    EXPECT_NE(text.find("Resolution(1024,768)\r\nWindowOffset(5,6)\r\nMonitor(2)\r\nTextureQuality(\"Low\")\r\n"
                        "VisRange(1.50, 7.25)\r\n"),
              std::string::npos);

    CVideoSettings read;
    read.LoadSettings("out/Settings/Video.scr");
    EXPECT_EQ(read.m_Width.m_Current, 1024);
    EXPECT_EQ(read.m_Height.m_Current, 768);
    EXPECT_EQ(read.m_WindowX, 5);
    EXPECT_EQ(read.m_WindowY, 6);
    EXPECT_EQ(read.m_Monitor, 2);
    EXPECT_EQ(read.m_TextureQuality.m_Current, 2);
    EXPECT_FLOAT_EQ(read.m_VisRange[1], 7.25f);
    EXPECT_EQ(read.m_ShadowMapSize.m_Current, 4096);
    EXPECT_EQ(read.m_SpotShadowMapSize.m_Current, 512);
    EXPECT_FLOAT_EQ(read.m_Gamma, 1.25f);
    EXPECT_EQ(read.m_GrassQuality.m_Current, 1);
    EXPECT_TRUE(read.m_VSync.m_Current);
    EXPECT_TRUE(read.m_NvidiaEffects[1]);
    EXPECT_FALSE(read.m_NvidiaEffects[0]);
    EXPECT_FLOAT_EQ(read.m_ExtraGameFov, 4.5f);
    EXPECT_TRUE(read.m_OculusEnabled);
    EXPECT_FALSE(read.m_MotionBlur);
    EXPECT_TRUE(read.m_AntiAliasing);
    EXPECT_TRUE(read.m_DisableDWM);
    // Read but never written: they come back as a file's start values.
    EXPECT_EQ(read.m_FXQuality.m_Current, 3);
    EXPECT_EQ(read.m_Curves, "");
    EXPECT_FLOAT_EQ(read.m_DisplayOutput[1], 0.0f);
}

TEST_F(SettingsTest, VideoApplyNeedsARendererAndIsNotReentered)
{
    CVideoSettings video;
    EXPECT_FALSE(video.ApplyChanges());
    video.m_Applying = true;
    EXPECT_TRUE(video.ApplyChanges());
}

TEST_F(SettingsTest, VideoTextureBudget)
{
    CVideoSettings video;
    EXPECT_EQ(video.GetTextureBudget(2), 400u);
    EXPECT_EQ(video.GetTextureBudget(3), 400u);
    EXPECT_EQ(video.GetTextureBudget(5), 1050u) << "no adapter memory: the lower limit";
}

} // namespace
