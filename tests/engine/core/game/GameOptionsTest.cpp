// The engine's command-line options: which word sets what, in which scan.
#include "enginecore/game/Game.h"
#include "enginecore/game/GameOptions.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

SGameOptions Scan(const std::vector<std::string>& words, const char* processLine = "", bool editor = false,
                  bool dedicated = false)
{
    ksl::vector<ksl::string> list;
    list.push_back("/opt/game/gamehost");
    for (const std::string& w : words)
        list.push_back(w.c_str());
    SGameOptions out;
    ScanGameOptions(list, processLine, editor, dedicated, out);
    return out;
}

TEST(GameOptionsTest, WordsAndTheirScans)
{
    struct SCase {
        std::vector<std::string> m_Words;
        const char* m_What;
        bool (*m_Check)(const SGameOptions&);
    };
    const SCase cases[] = {
        {{"x", "--WD"}, "--wd anywhere in any case", [](const SGameOptions& o) { return !o.m_SetWorkingFolder; }},
        {{"x"}, "no --wd", [](const SGameOptions& o) { return o.m_SetWorkingFolder; }},
        {{"+connect_lobby", "1234567890123"},
         "lobby id",
         [](const SGameOptions& o) { return o.m_ConnectLobby == 1234567890123ull; }},
        {{"+connect_lobby"}, "lobby option as last word", [](const SGameOptions& o) { return o.m_ConnectLobby == 0; }},
        {{"+CONNECT_LOBBY", "77"},
         "lobby option in capitals",
         [](const SGameOptions& o) { return o.m_ConnectLobby == 0; }},
        {{"+connect_lobby", "/keep_resources"},
         "the word after the lobby option is not tested",
         [](const SGameOptions& o) { return !o.m_KeepResources && o.m_ConnectLobby == 0; }},
        {{"/KEEP_RESOURCES"}, "keep resources in capitals", [](const SGameOptions& o) { return o.m_KeepResources; }},
        {{"/keep_resources2"}, "keep resources is exact", [](const SGameOptions& o) { return !o.m_KeepResources; }},
        {{"/ResetSteamNow"}, "reset is a prefix", [](const SGameOptions& o) { return o.m_ResetSteam; }},
        {{"/Profile=Ann"}, "profile", [](const SGameOptions& o) { return o.m_Profile == "Ann"; }},
        {{"-Benchmark"}, "benchmark keeps its case", [](const SGameOptions& o) { return !o.m_Benchmark; }},
        {{"-benchmark", "-nopopupsX"},
         "benchmark and no pop-ups",
         [](const SGameOptions& o) { return o.m_Benchmark && o.m_NoPopups; }},
        {{"-controller_XboxOne", "-texStreamMemMB", "512"},
         "the scan ends at the controller",
         [](const SGameOptions& o) { return o.m_ForceShowControllerId == 2 && o.m_TexStreamMemMB == -1; }},
        {{"-texStreamMemMB", "512", "-controller_XboxOne"},
         "both in the other order",
         [](const SGameOptions& o) { return o.m_ForceShowControllerId == 2 && o.m_TexStreamMemMB == 512; }},
        {{"-controller_PSVita", "-controller_Xbox360"},
         "first controller wins",
         [](const SGameOptions& o) { return o.m_ForceShowControllerId == 5; }},
        {{"-texStreamMemMB"},
         "size option as last word",
         [](const SGameOptions& o) { return o.m_TexStreamMemMB == -1; }},
        {{"-texStreamMemMB", "-5"}, "negative size", [](const SGameOptions& o) { return o.m_TexStreamMemMB == -1; }},
        {{"-texStreamMemMB", "0"}, "zero size", [](const SGameOptions& o) { return o.m_TexStreamMemMB == 0; }},
        {{"-sysdbgconsole"},
         "server console outside a server",
         [](const SGameOptions& o) { return !o.m_SysDbgConsole; }},
    };
    for (const SCase& c : cases)
        EXPECT_TRUE(c.m_Check(Scan(c.m_Words))) << c.m_What;

    EXPECT_TRUE(Scan({"-sysdbgconsole"}, "", false, true).m_SysDbgConsole);
}

TEST(GameOptionsTest, EditorSkipsTheFirstTwoScans)
{
    const SGameOptions o = Scan({"--wd", "/keep_resources", "-benchmark", "-controller_DualShock3"}, "", true);
    EXPECT_TRUE(o.m_SetWorkingFolder);
    EXPECT_FALSE(o.m_KeepResources);
    EXPECT_TRUE(o.m_Benchmark);
    EXPECT_EQ(o.m_ForceShowControllerId, 3);
}

TEST(GameOptionsTest, ProcessCommandLineSwitches)
{
    EXPECT_TRUE(Scan({}, "game.exe -x/NORENDERfoo").m_NoRender);
    EXPECT_TRUE(Scan({}, "a /NoSound").m_NoSound);
    const SGameOptions none = Scan({"/norender"}, "plain");
    EXPECT_FALSE(none.m_NoRender);
    EXPECT_FALSE(none.m_NoSound);
}

TEST(GameOptionsTest, OverLongValuesAreRefused)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    const std::string longPath = "/video=" + std::string(300, 'v');
    const std::string longProfile = "/profile=" + std::string(64, 'p');
    const SGameOptions o = Scan({longPath, longProfile});
    EXPECT_TRUE(o.m_VideoPath.empty());
    EXPECT_TRUE(o.m_Profile.empty());
    EXPECT_TRUE(log.Contains("ignored"));
    const SGameOptions fits = Scan({"/video=" + std::string(259, 'v'), "/profile=" + std::string(63, 'p')});
    EXPECT_EQ(fits.m_VideoPath.size(), 259u);
    EXPECT_EQ(fits.m_Profile.size(), 63u);
}

TEST(GameOptionsTest, BudgetsInBytes)
{
    struct SCase {
        int64_t m_Megabytes;
        uint32_t m_Bytes;
    };
    const SCase cases[] = {{0, 0},
                           {1000, 1000u * 1048576u},
                           {-5, 0},
                           {4095, 4095u * 1048576u},
                           {4096, 0xFFFFFFFFu},
                           {2147483647, 0xFFFFFFFFu}};
    for (const SCase& c : cases)
        EXPECT_EQ(CGame::BudgetBytes(c.m_Megabytes), c.m_Bytes) << c.m_Megabytes;
}

} // namespace
