// The game facade: what it answers with and without a paired game object,
// the level file names and loads, the level timers and the loading progress.
#include "enginecore/game/Game.h"
#include "enginecore/game/GameCapture.h"
#include "enginecore/game/GameLocales.h"
#include "enginecore/game/IGame.h"
#include "enginecore/game/InputResultText.h"
#include "enginecore/game/LevelModules.h"
#include "enginecore/game/LevelTimers.h"
#include "enginecore/game/LoadingProgress.h"
#include "enginecore/game/NetworkSessions.h"
#include "enginecore/mount/MountHelper.h"
#include "enginecore/types/MapId.h"

#include "LevelFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new leveltest::CLevelClassesEnvironment);

/// A game facade that records the loading fractions it is handed.
class CRecordingGame : public IGame {
public:
    void OnLoadingProgress(float fraction) override { m_Reports.push_back(fraction); }
    std::vector<float> m_Reports;
};

TEST(GameFacade, AnswersWithoutEngineObject)
{
    CRecordingGame facade;
    EXPECT_EQ(facade.GetCommandLineArgs(), nullptr);
    EXPECT_EQ(facade.GetCommandLineArgsCount(), 0u);
    EXPECT_FALSE(facade.IsDedicatedServer());
    EXPECT_STREQ(facade.GetRootDirectory(), "");
    EXPECT_EQ(facade.GetGameDirectoryName(), nullptr);
    EXPECT_EQ(facade.GetActiveLevel(), nullptr);
    EXPECT_EQ(facade.LoadModule("maps/a.map", nullptr, nullptr), nullptr);
    EXPECT_EQ(facade.LoadModuleBegin("maps/a.map", nullptr, nullptr), nullptr);
    EXPECT_EQ(facade.LoadModuleEnd(nullptr, true), nullptr);
    EXPECT_FALSE(facade.LoadModuleFinished(nullptr));
    EXPECT_FALSE(facade.SetLocaleID("De"));
    facade.TimersStop(); // nothing to stop, nothing to crash
}

TEST(GameFacade, ScreenResolutionScale)
{
    const float aspect = 1280.0f / 720.0f;
    struct SCase {
        int32_t m_Type;
        float m_Width, m_Height, m_Scale;
    } cases[] = {
        {3, 1920, 1080, 1.5f}, {1, 2560, 1080, 2.0f}, {2, 2560, 1080, 1.5f}, {3, 2560, 1080, 1.5f},
        {3, 1280, 1024, 1.0f}, {0, 2560, 1080, 1.5f}, {0, 1280, 1024, 1.0f}, {7, 1920, 1080, 1.5f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Type << " " << c.m_Width << "x" << c.m_Height);
        EXPECT_FLOAT_EQ(IGame::ScreenResolutionScale(c.m_Type, c.m_Width, c.m_Height, aspect), c.m_Scale);
    }
}

TEST(LevelFileName, ExtensionRule)
{
    struct SCase {
        const char* m_Name;
        bool m_Editor;
        const char* m_File;
    } cases[] = {
        {"maps/town.map", false, "maps/town.exp"},
        {"maps/town", false, "maps/town.exp"},
        {"town.a.b", false, "town.a.exp"},
        {"maps/town.map", true, "maps/town.map"},
    };
    for (const SCase& c : cases) {
        char out[256];
        ASSERT_TRUE(LevelModules::LevelFileName(c.m_Name, c.m_Editor, out, sizeof(out))) << c.m_Name;
        EXPECT_STREQ(out, c.m_File);
    }
    // 252 characters and ".exp" need 257 bytes: refused, never cut short.
    const std::string longName(252, 'a');
    char out[256] = "x";
    EXPECT_FALSE(LevelModules::LevelFileName(longName.c_str(), false, out, sizeof(out)));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(LevelModules::LevelFileName(std::string(251, 'a').c_str(), false, out, sizeof(out)));
    EXPECT_EQ(std::strlen(out), 255u);
}

TEST(LoadingProgress, FractionsAndReports)
{
    CRecordingGame game;
    CLoadingProgress progress(&game, nullptr, 1000);
    EXPECT_FLOAT_EQ(progress.Update(), 0.0f);
    ASSERT_EQ(game.m_Reports.size(), 1u) << "a fresh tracker reports 0";
    progress.SetFilePart(0.5f);
    EXPECT_FLOAT_EQ(progress.Update(), 0.25f);
    ASSERT_EQ(game.m_Reports.size(), 2u);
    // Less than 0.01 / file length since the last report: returned, not reported.
    progress.SetFilePart(0.5f + 0.000001f);
    EXPECT_GT(progress.Update(), 0.25f);
    EXPECT_EQ(game.m_Reports.size(), 2u);
    progress.AddLevelPart(5.0f); // kept at 1
    progress.AddGamePart(1.0f);
    progress.FinishFile();
    EXPECT_FLOAT_EQ(progress.Update(), 1.0f);
    EXPECT_FLOAT_EQ(game.m_Reports.back(), 1.0f);
}

class GameFacadeLevelTest : public leveltest::LevelFixture {
protected:
    /// Three levels paired with their facades.
    void MakeLevels()
    {
        for (int i = 0; i < 3; ++i) {
            m_Objects.push_back(std::make_unique<leveltest::CTestLevelObject>());
            m_Levels.push_back(MakeLevel("", m_Objects.back().get()));
            m_List.push_back(m_Objects.back().get());
        }
    }
    std::vector<bool> Stopped() const
    {
        std::vector<bool> out;
        for (const auto& level : m_Levels)
            out.push_back(level->GetTimer().IsStopped());
        return out;
    }

    std::vector<std::unique_ptr<leveltest::CTestLevelObject>> m_Objects;
    std::vector<std::unique_ptr<CLevel>> m_Levels;
    CLevelTimers::TLevels m_List{EMem::ENGINE};
};

TEST_F(GameFacadeLevelTest, SavedStoppedStatesSurviveAFreeze)
{
    MakeLevels();
    CLevelTimers timers;
    timers.RestoreStoppedStates(m_List); // no save: nothing happens
    EXPECT_EQ(Stopped(), (std::vector<bool>{true, true, true})) << "level timers start frozen";
    CLevelTimers::Unfreeze(m_List);
    m_Levels[1]->GetTimer().SetStopped(true);
    timers.SaveStoppedStates(m_List);
    CLevelTimers::Freeze(m_List);
    EXPECT_EQ(Stopped(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(CLevelTimers::AnyStopped(m_List));
    timers.RestoreStoppedStates(m_List);
    EXPECT_EQ(Stopped(), (std::vector<bool>{false, true, false}));

    // A directly driven timer does not count as stopped, nor is it saved so.
    m_Levels[1]->GetTimer().SetDirect(true);
    EXPECT_FALSE(CLevelTimers::AnyStopped(m_List));
    timers.SaveStoppedStates(m_List);
    CLevelTimers::Freeze(m_List);
    timers.RestoreStoppedStates(m_List);
    EXPECT_EQ(Stopped(), (std::vector<bool>{false, false, false}));

    CLevelTimers::SetSpeedUp(m_List, 4.0f);
    EXPECT_FLOAT_EQ(m_Levels[2]->GetTimer().GetSpeedUp(), 4.0f);
}

TEST_F(GameFacadeLevelTest, MissingLevelFileIsNotLoaded)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS, "Level",
                                 Log::ELevel::DEBG);
    EXPECT_EQ(LevelModules::LoadLevelFile(*m_Game, "maps/none.map", nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("maps/none.exp does not exist. Level not loaded.")) << log.Text();
    EXPECT_FALSE(m_Game->m_Loading.load());
    EXPECT_STREQ(m_Game->m_LevelPath, "");

    // A name too long for the level path is refused with the same line.
    const std::string longName(300, 'b');
    EXPECT_EQ(LevelModules::LoadLevelFile(*m_Game, longName.c_str(), nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains(longName + " does not exist. Level not loaded."));
}

TEST_F(GameFacadeLevelTest, LoaderThreadEndsWithoutWaitingFlag)
{
    SLoadModuleData* data = LevelModules::Begin(*m_Game, "maps/none", nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    // Without waiting, End still blocks on the thread until the loader ends.
    EXPECT_EQ(LevelModules::End(data, false), nullptr);
    EXPECT_EQ(m_Game->m_LoaderThreadId.load(), 0u);
    EXPECT_EQ(LevelModules::Load(*m_Game, "maps/none", nullptr, nullptr), nullptr);
    EXPECT_EQ(LevelModules::End(nullptr, true), nullptr);
}

class CFacadeLevelFiles : public leveltest::LevelFixture {
    void WriteFiles() override { Write("maps/town.exp", std::string(64, '\0')); }
};

TEST_F(CFacadeLevelFiles, UnreadableLevelFileLoadsNoLevel)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS, "Level",
                                 Log::ELevel::DEBG);
    EXPECT_EQ(LevelModules::Load(*m_Game, "maps/town.map", nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Loading 'maps/town.exp'.")) << log.Text();
    EXPECT_FALSE(log.Contains("does not exist"));
    EXPECT_FALSE(m_Game->m_Loading.load());
}

} // namespace

namespace {

/// A mount helper that writes down what it is asked to mount and unmount.
class CRecordingMountHelper : public Mount::IMountHelper {
public:
    explicit CRecordingMountHelper(std::vector<std::string>* calls) : m_Calls(calls) {}
    bool MountContent(uint32_t roots, uint32_t kinds, const char* language, uint32_t, bool) override
    {
        m_Calls->push_back("mount " + std::to_string(roots) + " " + std::to_string(kinds) + " " + language);
        return true;
    }
    bool Unmount(uint32_t roots, uint32_t kinds, const char* language) override
    {
        m_Calls->push_back("unmount " + std::to_string(roots) + " " + std::to_string(kinds) + " " + language);
        return true;
    }
    bool IsLocaleAvailable(const char*) override { return true; }
    bool IsSpeechAvailable(const char*) override { return true; }
    bool AuthenticateData(Mount::SDataAuthentication&) override { return true; }
    Mount::IMountHelper* Clone() const override { return new CRecordingMountHelper(m_Calls); }
    ksl::string GetRootFolder() const override { return ksl::string(); }
    ksl::string GetGameFolder() const override { return ksl::string(); }
    std::vector<std::string>* m_Calls;
};

/// Contents of small id files and the id each gives.
const struct SIdFileCase {
    std::string m_Bytes;
    const char* m_Id;
} ID_FILE_CASES[] = {
    {"De", "De"}, {std::string("D\0e", 3), "D"}, {"1x", "En"}, {"", "En"}, {" De", "En"}, {"It\n", "It"},
};

class GameLocaleTest : public leveltest::LevelFixture {
protected:
    void WriteFiles() override
    {
        for (size_t i = 0; i < std::size(ID_FILE_CASES); ++i)
            std::ofstream(m_Fs.Root() + "id_file_" + std::to_string(i), std::ios::binary) << ID_FILE_CASES[i].m_Bytes;
        Write("fallback_locale_id", std::string("Pl and more text") + std::string(40, 'x'));
        Write("fallback_speech_id", "Fr");
        Write("voices.scr", "Voiceover(\"De\")\nSubtitle(\"Cz\")\nVoiceover(3)\nOther(\"It\")\nvoiceover(\"En\")\n");
    }
    void TearDown() override
    {
        m_Facade.SetEngineObject(nullptr);
        leveltest::LevelFixture::TearDown();
    }
    void Pair() { m_Facade.SetEngineObject(m_Game); }

    CRecordingGame m_Facade;
};

TEST_F(GameLocaleTest, LanguageIdsAndSteamNames)
{
    EXPECT_EQ(GameLocales::LanguageOf("Cz"), 8);
    EXPECT_EQ(GameLocales::LanguageOf("de"), 0) << "case is kept";
    EXPECT_EQ(GameLocales::LanguageOf(""), 0);
    EXPECT_STREQ(GameLocales::LanguageId(11), "Br");
    EXPECT_STREQ(GameLocales::LanguageId(12), "En");
    EXPECT_STREQ(GameLocales::SteamLanguageId("Spanish"), "Es");
    EXPECT_STREQ(GameLocales::SteamLanguageId("BRAZILIAN"), "Br");
    EXPECT_EQ(GameLocales::SteamLanguageId("klingon"), nullptr);
}

TEST_F(GameLocaleTest, FallbackIdsReadOnlyTheirBytes)
{
    EXPECT_STREQ(IGame::GetFallbackLocaleID(), "Pl");
    EXPECT_STREQ(IGame::GetFallbackSpeechID(), "Fr");
    for (size_t i = 0; i < std::size(ID_FILE_CASES); ++i) {
        SCOPED_TRACE(ID_FILE_CASES[i].m_Bytes);
        char out[3];
        EXPECT_STREQ(GameLocales::ReadFallbackId(("id_file_" + std::to_string(i)).c_str(), out), ID_FILE_CASES[i].m_Id);
    }
    char out[3];
    EXPECT_STREQ(GameLocales::ReadFallbackId("no_such_file", out), "En");
}

TEST_F(GameLocaleTest, LanguageTablesAndSpeechChoice)
{
    GameLocales::SLanguageTables tables;
    tables.Read("voices.scr", "Fr", "Pl");
    EXPECT_TRUE(tables.m_Voiceover[1]);
    EXPECT_TRUE(tables.m_Voiceover[0]) << "statement names in any case";
    EXPECT_TRUE(tables.m_Subtitle[8]);
    EXPECT_FALSE(tables.m_Voiceover[5]) << "other statements are ignored";
    EXPECT_FALSE(tables.m_Voiceover[2]);
    char out[16];
    EXPECT_STREQ(GameLocales::SpeechLocaleFor("De", tables, out), "De");
    EXPECT_STREQ(GameLocales::SpeechLocaleFor("Cz", tables, out), "Fr") << "no voice-over: the fallback";
    EXPECT_STREQ(GameLocales::SpeechLocaleFor("de", tables, out), "de") << "matches language 0, which is voiced";

    GameLocales::SLanguageTables missing;
    missing.Read("none.scr", "Fr", "Pl");
    EXPECT_TRUE(missing.m_Voiceover[2]);
    EXPECT_TRUE(missing.m_Subtitle[7]);
    EXPECT_FALSE(missing.m_Voiceover[0]);
}

TEST_F(GameLocaleTest, FacadeLocales)
{
    Pair();
    char out[16];
    // Steam absent: the game's own locale stands; present, its language rules.
    EXPECT_STREQ(GameLocales::DefaultTextLocale(m_Game, false, nullptr, out), "Pl");
    EXPECT_STREQ(m_Facade.GetLocaleID(), "Pl") << "the fallback while none is set";
    EXPECT_TRUE(m_Facade.SetLocaleID("De"));
    EXPECT_FALSE(m_Facade.SetLocaleID("Fr"));
    EXPECT_STREQ(m_Facade.GetLocaleID(), "De");
    EXPECT_STREQ(m_Facade.GetVoiceLocaleID(), "De");
    EXPECT_STREQ(GameLocales::DefaultTextLocale(m_Game, false, nullptr, out), "De");
    EXPECT_STREQ(GameLocales::DefaultTextLocale(m_Game, true, "Spanish", out), "Es");
    EXPECT_STREQ(GameLocales::DefaultTextLocale(m_Game, true, "klingon", out), "De");
    EXPECT_STREQ(GameLocales::DefaultTextLocale(m_Game, true, "", out), "Pl");
    EXPECT_STREQ(IGame::GetDefaultLocaleID(), "De");
    EXPECT_STREQ(IGame::GetSystemLocaleID(), "<not implemented>");
}

TEST_F(GameLocaleTest, SpeechSwitchRemountsItsPacks)
{
    Pair();
    std::vector<std::string> calls;
    CRecordingMountHelper helper(&calls);
    m_Facade.SetProperty("MountHelper", &helper);
    ASSERT_NE(m_Game->m_MountHelper, nullptr);

    EXPECT_TRUE(m_Facade.SetSpeechID("De", false));
    EXPECT_FALSE(m_Facade.SetSpeechID("Fr", false)) << "set once without switching";
    EXPECT_FALSE(m_Facade.SetSpeechID("De", true)) << "the same locale";
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(m_Facade.SetSpeechID("Fr", true));
    EXPECT_EQ(calls, (std::vector<std::string>{"unmount 38 192 De", "mount 38 192 Fr"}));
    EXPECT_STREQ(m_Game->m_SpeechId, "Fr");

    // Other names, and no helper, change nothing.
    Mount::IMountHelper* kept = m_Game->m_MountHelper;
    m_Facade.SetProperty("Other", &helper);
    m_Facade.SetProperty("MountHelper", nullptr);
    EXPECT_EQ(m_Game->m_MountHelper, kept);
}

TEST_F(GameLocaleTest, CommandLineFlagsAndSafeMode)
{
    Pair();
    EXPECT_EQ(m_Facade.GetCommandLineArgs(), nullptr) << "not split yet";
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS, "CLOG",
                                 Log::ELevel::DEBG);
    m_Facade.SetSafeMode(true);
    EXPECT_TRUE(m_Game->m_SafeMode);
    EXPECT_TRUE(log.Contains("*** SAFE MODE ENABLED"));
    m_Facade.GoDedicated();
    EXPECT_TRUE(m_Facade.IsDedicatedServer());
    m_Facade.TimersDefaultFrozen(false);
    EXPECT_FALSE(m_Game->m_TimersDefaultFrozen);
}

} // namespace

namespace {

TEST(InputResultText, FirstEntryAnswers)
{
    EXPECT_STREQ(DirectInputResultText(1), "Buffer overflowed");
    EXPECT_STREQ(DirectInputResultText(0x80070005u), "Event handle already exists");
    EXPECT_STREQ(DirectInputResultText(0x80070002u), "Object not found");
    EXPECT_STREQ(DirectInputResultText(0x8007047Eu), "Newer DI version required");
    EXPECT_STREQ(DirectInputResultText(0), "OK");
    EXPECT_STREQ(DirectInputResultText(0x12345678u), "dinput returned unrecognized error");
}

TEST(MapIdTest, PackingAndOrder)
{
    const MapId base(0, 5);
    EXPECT_EQ(base.GetPacked(), 0x00020005u);
    EXPECT_TRUE(base.IsValid());
    const MapId none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_TRUE(!none);
    EXPECT_TRUE(none < base) << "the invalid id sorts below every valid one";
    EXPECT_TRUE(none < MapId(-2, 0));
    EXPECT_EQ(MapId(base), base);
    EXPECT_NE(MapId(1, 5), base);
}

} // namespace

namespace {

TEST(GameCapture, ScreenshotRequestsAndSequence)
{
    CGameCapture capture;
    capture.SetScreenshotParams(2, 4);
    capture.TakeScreenshot(std::string(300, 'n').c_str(), 640.0f, 360.0f);
    const SFrameCaptureRequest& request = capture.GetRequest();
    EXPECT_TRUE(request.m_Screenshot && request.m_Scaled);
    EXPECT_EQ(request.m_CustomFileName.size(), CGameCapture::MAX_FILE_NAME);
    EXPECT_FLOAT_EQ(request.m_ScaledHeight, 360.0f);
    EXPECT_EQ(request.m_Supersampling, 4);

    EXPECT_EQ(capture.StartScreenshotSequence(false, "seq", "shot", 25, false, 0), 40u);
    EXPECT_TRUE(capture.IsSequenceRecording());
    EXPECT_NE(capture.GetSequence().NextFileName().find("shot"), std::string::npos);
    // Keep the counter: the names and numbers go on.
    EXPECT_EQ(capture.StartScreenshotSequence(true, "other", "renamed", 30, false, 0), 33u);
    EXPECT_NE(capture.GetSequence().NextFileName().find("shot"), std::string::npos);
    EXPECT_EQ(capture.StopScreenshotSequence(), 0u);
    EXPECT_FALSE(capture.IsSequenceRecording());
    EXPECT_EQ(capture.StartScreenshotSequence(false, "seq", "shot", 0, false, 0), 0u) << "rate 0 is refused";
}

TEST(GameCapture, ContinuousScreenshots)
{
    CGameCapture capture;
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 18;
    when.tm_hour = 4;
    when.tm_min = 7;
    EXPECT_EQ(capture.EnableContinuousScreenshots("clip", 30, when), 33u);
    EXPECT_EQ(capture.GetRequest().m_SequencePattern, "out\\css\\20261218_0407_30fps\\movie%03d\\clip_%06i.tga");
    EXPECT_TRUE(capture.IsContinuousRunning());
    capture.PauseContinuousScreenshots(true);
    EXPECT_FALSE(capture.IsContinuousRunning());
    capture.GetRequest().m_SequenceValue = 12;
    capture.PauseContinuousScreenshots(false);
    EXPECT_EQ(capture.GetRequest().m_SequenceCounter, 1u);
    EXPECT_EQ(capture.GetRequest().m_SequenceValue, -1);
    EXPECT_EQ(capture.DisableContinuousScreenshots(), 0u);
    EXPECT_FALSE(capture.IsContinuousRunning());
}

TEST(GameCapture, AviFrameBufferAndColourPacking)
{
    CGameCapture capture;
    uint8_t* first = capture.GetAviFrameBuffer(1280, 720);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(capture.GetAviFrameBuffer(1280, 720), first) << "same size, same buffer";
    EXPECT_NE(capture.GetAviFrameBuffer(64, 32), nullptr);
    EXPECT_EQ(capture.GetAviFrameBuffer(0, 720), nullptr);
    EXPECT_EQ(capture.GetAviFrameBuffer(100000, 100000), nullptr) << "beyond the renderer: refused";
    EXPECT_EQ(capture.SetAviFrameCapture(true, 25.0f), 40u);
    EXPECT_TRUE(capture.GetRequest().m_AviCapture);
    EXPECT_EQ(capture.SetAviFrameCapture(false, 25.0f), 0u);

    uint8_t out[4];
    CGameCapture::PackColorBytes(1.0f, 0.5f, 0.0f, 2.0f, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 127);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 255) << "limited to a byte";
    CGameCapture::PackColorBytes(-1.0f, std::nanf(""), 0.999f, 0.002f, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 0);
}

TEST(GameDisplay, LodRangesAreChecked)
{
    EXPECT_TRUE(CGame::IsValidLodRange(0, 4));
    EXPECT_TRUE(CGame::IsValidLodRange(2, 2));
    EXPECT_FALSE(CGame::IsValidLodRange(3, 2));
    EXPECT_FALSE(CGame::IsValidLodRange(-1, 2));
    EXPECT_FALSE(CGame::IsValidLodRange(0, 5));
}

TEST_F(GameLocaleTest, VisibilityFactorsAndRootFolder)
{
    Pair();
    m_Facade.SetVisibilityFactors(0.0f, 2.5f);
    float first = -1.0f, second = -1.0f;
    m_Facade.GetVisibilityFactors(&first, &second);
    EXPECT_FLOAT_EQ(first, 0.0f) << "stored as given";
    EXPECT_FLOAT_EQ(second, 2.5f);
    EXPECT_TRUE(m_Facade.SetRootDirectory("/games/varnholt/"));
    EXPECT_STREQ(m_Facade.GetRootDirectory(), "/games/varnholt");
}

} // namespace

namespace {
TEST_F(GameLocaleTest, RootFolderIsSetOnce)
{
    Pair();
    EXPECT_FALSE(m_Facade.SetRootDirectory(nullptr));
    EXPECT_TRUE(m_Facade.SetRootDirectory("/games/a//"));
    EXPECT_STREQ(m_Facade.GetRootDirectory(), "/games/a/") << "one separator goes";
    EXPECT_FALSE(m_Facade.SetRootDirectory("/games/b"));
    EXPECT_STREQ(m_Facade.GetRootDirectory(), "/games/a/");
}
} // namespace

namespace {

/// Sessions whose objects are numbered; ends are written down.
class CCountingMaker : public INetworkSessionMaker {
public:
    bool Create(int32_t clientValue, SNetworkSession& session) override
    {
        if (clientValue < 0)
            return false;
        ++m_Made;
        session.m_LocalClient = &m_Clients[m_Made];
        session.m_LobbyFace = reinterpret_cast<Net::ILobbyLocalClient*>(&m_Clients[m_Made]);
        session.m_ReplicatorsManager = &m_Clients[m_Made];
        session.m_MessageTransport = &m_Clients[m_Made];
        return true;
    }
    void Destroy(SNetworkSession& session) override
    {
        m_Ended.push_back(int(static_cast<int*>(session.m_LocalClient) - m_Clients));
    }
    Net::ILobbyLocalClient* Face(int n) { return reinterpret_cast<Net::ILobbyLocalClient*>(&m_Clients[n]); }

    int m_Clients[8] = {};
    int m_Made = 0;
    std::vector<int> m_Ended;
};

TEST(NetworkSessions, TriplesAndTheCurrentOne)
{
    CCountingMaker maker;
    {
        CNetworkSessions sessions;
        EXPECT_FALSE(sessions.Create(1)) << "no network layer";
        EXPECT_EQ(sessions.GetCurrent().m_LocalClient, nullptr);
        sessions.SetMaker(&maker);
        ASSERT_TRUE(sessions.Create(1));
        ASSERT_TRUE(sessions.Create(2));
        EXPECT_FALSE(sessions.Create(-1));
        EXPECT_EQ(sessions.GetCount(), 2u);
        // Destroying the older client leaves the second current.
        EXPECT_EQ(sessions.Destroy(maker.Face(1)), maker.Face(2));
        EXPECT_EQ(sessions.GetCurrent().m_LobbyFace, maker.Face(2));
        EXPECT_EQ(maker.m_Ended, (std::vector<int>{1}));
        EXPECT_EQ(sessions.Destroy(maker.Face(5)), maker.Face(2)) << "unknown client: nothing changes";
        ASSERT_TRUE(sessions.Create(3));
        EXPECT_EQ(sessions.Destroy(maker.Face(3)), nullptr);
        EXPECT_EQ(sessions.GetCurrent().m_MessageTransport, nullptr);
        EXPECT_EQ(sessions.GetCount(), 1u);
    }
    EXPECT_EQ(maker.m_Ended, (std::vector<int>{1, 3, 2})) << "the rest closes with the owner";
}

TEST(NetworkSessions, DebugSocket)
{
    SNetworkDebugSettings& settings = SNetworkDebugSettings::Get();
    IGame::EnableDebugSocket(true, "10.0.0.1:4000");
    EXPECT_EQ(settings.m_DebugSocket, 1);
    IGame::EnableDebugSocket(false, nullptr);
    EXPECT_EQ(settings.m_DebugSocket, 0);
    EXPECT_STREQ(settings.m_DebugSocketAddress.c_str(), "10.0.0.1:4000");
    settings.m_ConnectionValues[0] = 7;
    settings.m_ConnectionTimeout = 1;
    settings.ResetConnectionValues();
    EXPECT_EQ(settings.m_ConnectionValues[0], 0u);
    EXPECT_EQ(settings.m_ConnectionTimeout, 10000u);
}

} // namespace
