// Engine entry points: binding the game library both ways, class numbering,
// the platform selector, creating and destroying the game, and unbinding.
#include "enginecore/EngineEntry.h"
#include "enginecore/factory/Factory.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIRegistration.h"

#include "LogCapture.h"

#include "vfsys/threads/ThreadGlobals.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

extern "C" {
IScriptManager* InitializeGameScriptDLL();
void ShutdownGameScriptDLL();
int TestGameLiveObjects();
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

std::filesystem::path ExeFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

/// Binds the test game library linked into this program; unbinds at the end.
class BoundGameTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeGameScriptFn(&InitializeGameScriptDLL, &ShutdownGameScriptDLL, false); }
    void TearDown() override
    {
        DestroyGame();
        UninitializeGameScript();
        EXPECT_EQ(TestGameLiveObjects(), 0);
    }
};

TEST(EntryTest, VersionsAndPlatformTable)
{
    EXPECT_TRUE(Main());
    EXPECT_EQ(GetEngineVersion(), 18);
    EXPECT_EQ(GetEngineDllVersion(), 0x60001);
    struct SCase {
        const char* m_Name;
        int32_t m_Platform;
    };
    const SCase cases[] = {{"orbis", EPlatform::ORBIS}, {"Xbox", EPlatform::XBOX}, {nullptr, EPlatform::XBOX},
                           {"WII", EPlatform::XBOX},    {"ps3", EPlatform::PS3},   {"DURANGO", EPlatform::DURANGO},
                           {"pc", EPlatform::PC}};
    for (const SCase& c : cases) {
        SetPlatform(c.m_Name);
        EXPECT_EQ(GetPlatform(), c.m_Platform) << (c.m_Name != nullptr ? c.m_Name : "(null)");
    }
}

TEST(EntryTest, LibraryFileNamesAndRefusedNames)
{
    char name[260];
    EXPECT_TRUE(GameLibraryFileName("game", 0, name, sizeof(name)));
    EXPECT_STREQ(name, "libgame_x64_vuri.so");
    EXPECT_TRUE(GameLibraryFileName("game", 1, name, sizeof(name)));
    EXPECT_STREQ(name, "game_x64_vuri");
    EXPECT_TRUE(GameLibraryFileName("game", 2, name, sizeof(name)));
    EXPECT_STREQ(name, "game");
    for (const char* bad : {"../game", "sub/game", "a\\b", "..", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(GameLibraryFileName(bad, 0, name, sizeof(name))) << (bad != nullptr ? bad : "(null)");
        EXPECT_STREQ(name, "");
    }
    const std::string longName(300, 'a');
    EXPECT_FALSE(GameLibraryFileName(longName.c_str(), 2, name, sizeof(name))) << "never overruns 260 characters";
    EXPECT_FALSE(GameLibraryFileName("game", 0, name, 8));
}

TEST(EntryDeathTest, RefusedOrMissingLibraryEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InitializeGameScript("../testgame", false), ::testing::ExitedWithCode(255),
                "Cannot find script dll '../testgame'");
    // A library in the working folder but not beside the program is not found.
    const std::filesystem::path cwd = std::filesystem::temp_directory_path() / "entry_cwd_only";
    std::filesystem::create_directories(cwd);
    std::filesystem::copy_file(ExeFolder() / "libtestgame_x64_vuri.so", cwd / "libcwdonly_x64_vuri.so",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    EXPECT_EXIT(InitializeGameScript("cwdonly", false), ::testing::ExitedWithCode(255),
                "Cannot find script dll 'cwdonly'");
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(cwd);
}

TEST(EntryTest, BindsByNameInEachFileForm)
{
    const std::filesystem::path folder = ExeFolder();
    const std::filesystem::path library = folder / "libtestgame_x64_vuri.so";
    ASSERT_TRUE(std::filesystem::exists(library));
    struct SCase {
        const char* m_Base;
        const char* m_File; ///< copy made for the case, or null
    };
    const SCase cases[] = {{"testgame", nullptr}, {"programform", "programform_x64_vuri"}, {"barename", "barename"}};
    for (const SCase& c : cases) {
        if (c.m_File != nullptr)
            std::filesystem::copy_file(library, folder / c.m_File, std::filesystem::copy_options::overwrite_existing);
        InitializeGameScript(c.m_Base, false);
        const CRTTI* game = GetRTTIManager()->FindClass("Game");
        ASSERT_NE(game, nullptr) << c.m_Base;
        EXPECT_EQ(game->GetNativeClass(), CGame::GetStaticRTTI());
        IGame* facade = CreateGame("Game", nullptr, true, "data");
        EXPECT_NE(facade, nullptr) << c.m_Base;
        DestroyGame();
        UninitializeGameScript();
        EXPECT_EQ(GetRTTIManager()->FindClass("Game"), nullptr) << "registry cleared at unbinding";
        if (c.m_File != nullptr)
            std::filesystem::remove(folder / c.m_File);
    }
}

TEST_F(BoundGameTest, GameClassesAreNumberedInRegistryOrderAndLinked)
{
    const CRTTI* game = GetRTTIManager()->FindClass("Game");
    const CRTTI* actor = GetRTTIManager()->FindClass("TestActor");
    const CRTTI* prop = GetRTTIManager()->FindClass("TestProp");
    ASSERT_TRUE(game != nullptr && actor != nullptr && prop != nullptr);
    EXPECT_EQ(game->GetClassID(), 0x40000);
    EXPECT_EQ(actor->GetClassID(), 0x20100) << "an explicit id is kept";
    EXPECT_EQ(prop->GetClassID(), 0x40001);
    EXPECT_EQ(prop->GetNativeClass(), CGSObject::GetStaticRTTI()) << "engine class taken from its base";
    EXPECT_NE(GetFactory(), nullptr);
    EXPECT_NE(g_ThreadGroupManager, nullptr);
    EXPECT_NE(g_ThreadContextManager, nullptr);
}

TEST_F(BoundGameTest, CreateGameRefusesWhatIsNotAGame)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    EXPECT_EQ(CreateGame("Game", nullptr, false, nullptr), nullptr);
    EXPECT_EQ(log.Text(), "") << "a false flag returns at once";
    EXPECT_EQ(CreateGame("NoSuchGame", nullptr, true, nullptr), nullptr);
    EXPECT_EQ(CreateGame("TestActor", nullptr, true, nullptr), nullptr);
    EXPECT_NE(log.Text().find("Class 'TestActor' is not a game class"), std::string::npos);
    EXPECT_EQ(GetFactory()->GetObjectsCount(), 0);
    EXPECT_EQ(CGame::GetGame(), nullptr);
}

TEST_F(BoundGameTest, FullLifecycleLeavesNothingBehind)
{
    int module = 0;
    IGame* facade = CreateGame("Game", &module, true, "korvath");
    ASSERT_NE(facade, nullptr);
    CGame* game = CGame::GetGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(facade->GetGame(), game);
    EXPECT_EQ(game->GetInstance(), &module);
    EXPECT_STREQ(game->GetGameFolder(), "korvath");
    EXPECT_STREQ(game->GetRTTI()->GetClassNameA(), "Game");
    EXPECT_EQ(TestGameLiveObjects(), 1);

    // The game library creates its own objects through the factory's face.
    IFactory* face = GetIFactory();
    IGSObject* actor = face->CreateObjectByName("TestProp", facade, true, 255, -1, true);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(face->GetObjectsCount(), 2);
    face->DestroyObject(actor);
    face->DeletePendingObjects();

    DestroyGame();
    EXPECT_EQ(CGame::GetGame(), nullptr);
    EXPECT_EQ(TestGameLiveObjects(), 0);
    EXPECT_EQ(GetFactory()->GetObjectsCount(), 0);
}

TEST_F(BoundGameTest, HundredFramesWithoutRendererThenCleanTeardown)
{
    IGame* facade = CreateGame("Game", nullptr, true, "data");
    ASSERT_NE(facade, nullptr);
    CGame* game = CGame::GetGame();
    ASSERT_NE(game, nullptr);
    {
        // Before the services exist a frame is refused, not run.
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
        EXPECT_EQ(facade->Main(), 0);
        facade->OnPaint();
        EXPECT_TRUE(log.Contains("No frame loop before the services are created"));
    }
    game->CreateServices("/nothreads");
    CFrameLoop* loop = game->GetFrameLoop();
    ASSERT_NE(loop, nullptr);
    game->CreateServices("/nothreads");
    EXPECT_EQ(game->GetFrameLoop(), loop);

    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0)
            facade->OnPaint();
        else
            ASSERT_EQ(facade->Main(), 1) << "frame " << i;
    }
    EXPECT_EQ(loop->GetFrameCount(), 100u);
    EXPECT_EQ(loop->GetUpdatedFrames(), 100u);
    EXPECT_FALSE(loop->IsSimulationRunning());
    EXPECT_FALSE(loop->IsQuitPosted());

    DestroyGame();
    EXPECT_EQ(CGame::GetGame(), nullptr);
    EXPECT_EQ(TestGameLiveObjects(), 0);
    EXPECT_EQ(GetFactory()->GetObjectsCount(), 0);
}

TEST(EntryTest, SplashWithoutBitmapShowsNothing)
{
    EXPECT_EQ(ShowSplashscreen(nullptr, "splash", 0, nullptr), 0);
    HideSplashscreen();
    HideSplashscreen();
}

} // namespace
