// The game's initialisation: a game created through the entry points runs
// headless to its first frame and its start-up job, and the failures that
// stop it.
#include "enginecore/EngineEntry.h"
#include "enginecore/factory/Factory.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/GameGlobals.h"
#include "enginecore/game/IGame.h"
#include "enginecore/game/ProgressIndicator.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/rtti/RTTIRegistration.h"
#include "enginecore/settings/AudioSettings.h"
#include "enginecore/settings/VideoSettings.h"

#include "FsRoot.h"
#include "LogCapture.h"

#include "vfsys/CommandLine.h"
#include "vfsys/fs/Open.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
IScriptManager* InitializeGameScriptDLL();
void ShutdownGameScriptDLL();
int TestGameLiveObjects();
int TestGameStartupCalls(int hook);
}

namespace {

class CEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        RTTIRegisterRootClass();
        GameObjectRegisterClasses();
    }
    void TearDown() override
    {
        GameObjectUnregisterClasses();
        RTTIUnregisterRootClass();
    }
};
::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new CEngineEnvironment);

class CProgress : public IProgressIndicator {
public:
    void SetText(const char* text) override { m_Texts.push_back(text); }
    std::vector<std::string> m_Texts;
};

class GameInitializeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[4096];
        ASSERT_NE(::getcwd(folder, sizeof(folder)), nullptr);
        m_Folder = folder;
        CommandLine::Set("gamehost /norender /nosound");
        InitializeGameScriptFn(&InitializeGameScriptDLL, &ShutdownGameScriptDLL, false);
        m_Facade = CreateGame("Game", nullptr, true, nullptr);
        ASSERT_NE(m_Facade, nullptr);
        m_Game = m_Facade->GetGame();
    }
    void TearDown() override
    {
        DestroyGame();
        UninitializeGameScript();
        EXPECT_EQ(TestGameLiveObjects(), 0);
        CommandLine::Set(nullptr);
        ASSERT_EQ(::chdir(m_Folder.c_str()), 0);
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_Fs.Root() + name).parent_path());
        std::ofstream(m_Fs.Root() + name, std::ios::binary) << text;
    }

    fstest::CFsRoot m_Fs;
    std::string m_Folder;
    IGame* m_Facade = nullptr;
    CGame* m_Game = nullptr;
};

TEST_F(GameInitializeTest, HeadlessRunReachesTheFirstFrame)
{
    Write("sku_id", "variant");
    Write("title_id", std::string("0000000000000042") + "99999");
    Write("out/Settings/Audio.scr", "MaxVolume(50)\nFXVolume(9)\n");
    ASSERT_TRUE(m_Fs.Start());
    const int before = TestGameStartupCalls(5);
    CProgress progress;
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS, "Game",
                                 Log::ELevel::DEBG);
    ASSERT_EQ(m_Facade->Initialize("--wd -benchmark", 1, nullptr, nullptr, &progress), 0);

    EXPECT_TRUE(g_Renderer != nullptr && g_Renderer->IsNullRenderer());
    EXPECT_EQ(m_Game->GetWindowHandle(), nullptr) << "headless: no window";
    EXPECT_STREQ(m_Game->m_SkuName, "variant");
    EXPECT_EQ(GetGameGlobals().m_TitleId, 42u) << "only the first 16 bytes are read";
    EXPECT_TRUE(m_Game->m_Benchmark);
    EXPECT_TRUE(GetGameGlobals().m_SinesReady);
    EXPECT_FLOAT_EQ(GetGameGlobals().m_Sines[64], 1.0f);
    EXPECT_EQ(m_Game->GetAudioSettings().m_Api.m_Current, 0) << "/nosound";
    EXPECT_EQ(m_Game->GetAudioSettings().m_FXVolume, 9);
    EXPECT_TRUE(m_Game->GetVideoSettings().m_RendererInitialized);
    EXPECT_TRUE(GetGameGlobals().m_EngineInitialized.load());
    EXPECT_FALSE(fs::exists("out/check"));
    EXPECT_TRUE(fs::exists("out/Settings/Video.scr"));
    EXPECT_TRUE(fs::exists("out/Settings/Audio.scr"));
    ASSERT_EQ(progress.m_Texts.size(), 2u);
    EXPECT_EQ(progress.m_Texts[0], "Loading resources...");
    EXPECT_EQ(progress.m_Texts[1], "Initializing game logic...");
    EXPECT_TRUE(log.Contains("[CGame::Initialize] Start"));
    EXPECT_TRUE(log.Contains("[CGame::Initialize] [LoadEngineRPACK] Start"));
    EXPECT_TRUE(log.Contains("[CGame::Initialize] [OnRendererInitialized] "));
    EXPECT_TRUE(std::regex_search(log.Text(), std::regex(R"(\[CGame::Initialize\] \[LoadResources\] [0-9.]+ms)")));
    for (int hook = 0; hook < 5; ++hook)
        EXPECT_GE(TestGameStartupCalls(hook), 1) << hook;

    // The start-up job runs on a worker; frames only render meanwhile.
    CFrameLoop* loop = m_Game->GetFrameLoop();
    ASSERT_NE(loop, nullptr);
    loop->WaitForSimulation();
    EXPECT_EQ(TestGameStartupCalls(5), before + 1);
    EXPECT_EQ(m_Facade->Main(), 1);
    EXPECT_EQ(loop->GetFrameCount(), 1u);
    EXPECT_EQ(loop->GetUpdatedFrames(), 1u);
}

TEST_F(GameInitializeTest, NoFileSystem)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    EXPECT_EQ(m_Facade->Initialize("--wd", 1, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(log.Contains("&FILESYSTEM_INIT_FAILED_CAPTION&")) << log.Text();
    EXPECT_FALSE(GetGameGlobals().m_EngineInitialized.load());
}

TEST_F(GameInitializeTest, WriteFolderNotWritable)
{
    // A folder where the check file would go: it cannot be opened for writing.
    std::filesystem::create_directories(m_Fs.Root() + "out/check");
    ASSERT_TRUE(m_Fs.Start());
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    EXPECT_EQ(m_Facade->Initialize("--wd", 1, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(log.Contains("&CANNOT_WRITE_IN_DIR_CAPTION&")) << log.Text();
}

TEST_F(GameInitializeTest, MissingVideoFileKeepsTheDefaultPath)
{
    ASSERT_TRUE(m_Fs.Start());
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    ASSERT_EQ(m_Facade->Initialize("--wd /video=nothere.scr", 1, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(log.Contains("WARNING: user specified /video= option, but file 'nothere.scr' does not exist!"));
    EXPECT_EQ(m_Game->GetVideoSettingsPath(), "out/Settings/Video.scr");
    m_Game->GetFrameLoop()->WaitForSimulation();
}

} // namespace
