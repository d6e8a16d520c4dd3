// The executable's start-up options and the choice of the write folder.
#include "startup/StartupOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct SParsed {
    gamehost::SStartupOptions m_Options;
    gamehost::SDumpSettings m_Dump;
};

SParsed Parse(const std::string& line)
{
    gamehost::SCommandLineWords words;
    gamehost::SplitCommandLine(words, "/opt/game/gamehost", line.c_str());
    SParsed p;
    p.m_Dump.m_UseDumpWriter = false;
    gamehost::ParseStartupOptions(line.c_str(), words, "/opt/game/", "/home/u/run/", p.m_Options, p.m_Dump);
    return p;
}
} // namespace

TEST(StartupOptions, TableOfWords)
{
    const struct {
        const char* m_Line;
        const char* m_Work;
        const char* m_Game;
        const char* m_Config;
        bool m_DumpRtti;
    } cases[] = {
        {"", "/opt/game/", "QN", "game.ini", false},
        {"gn=", "/opt/game/", "Engine", "game.ini", false},
        {"ini=custom.ini gn=Foo", "/opt/game/", "Foo", "custom.ini", false},
        {"gn=A gn=B", "/opt/game/", "B", "game.ini", false},
        {"GN=Foo INI=x.ini", "/opt/game/", "QN", "game.ini", false}, // prefixes are case-sensitive
        {"--wd", "/home/u/run/", "QN", "game.ini", false},
        {"-game_dir=/data/g", "/data/g/", "QN", "game.ini", false},
        {"-game_dir=/data/g/ x", "/data/g/", "QN", "game.ini", false},
        {"--wd -game_dir=/data/g", "/data/g/", "QN", "game.ini", false},
        {"/dumprtti", "/opt/game/", "QN", "game.ini", true},
        {"/DumpRTTI", "/opt/game/", "QN", "game.ini", true},
        {"x/DumpRTTI", "/opt/game/", "QN", "game.ini", false}, // whole words only
    };
    for (const auto& c : cases) {
        const SParsed p = Parse(c.m_Line);
        EXPECT_EQ(p.m_Options.m_WorkFolder, c.m_Work) << c.m_Line;
        EXPECT_EQ(p.m_Options.m_GameName, c.m_Game) << c.m_Line;
        EXPECT_EQ(p.m_Options.m_ConfigFile, c.m_Config) << c.m_Line;
        EXPECT_EQ(p.m_Options.m_DumpRtti, c.m_DumpRtti) << c.m_Line;
        EXPECT_FALSE(p.m_Options.m_GameDirBad) << c.m_Line;
    }
}

TEST(StartupOptions, EmptyGameDirCountsAsMissing)
{
    for (const char* line : {"-game_dir=", "-game_dir= gn=x"}) {
        const SParsed p = Parse(line);
        EXPECT_TRUE(p.m_Options.m_GameDir) << line;
        EXPECT_TRUE(p.m_Options.m_GameDirBad) << line;
    }
}

TEST(StartupOptions, OverLongValuesAreRefused)
{
    const std::string longName(260, 'n');
    const SParsed p = Parse("gn=" + longName + " pre=" + longName);
    EXPECT_EQ(p.m_Options.m_GameName, "QN");
    EXPECT_FALSE(p.m_Options.m_HasPrefix);
    const SParsed fits = Parse("gn=" + std::string(259, 'n') + " pre=P");
    EXPECT_EQ(fits.m_Options.m_GameName.size(), 259u);
    EXPECT_TRUE(fits.m_Options.m_HasPrefix);
    EXPECT_EQ(fits.m_Options.m_Prefix, "P");
    EXPECT_TRUE(Parse("-game_dir=/" + longName).m_Options.m_GameDirBad);
}

TEST(StartupOptions, DumpWords)
{
    EXPECT_FALSE(Parse("").m_Dump.m_UseDumpWriter);
    for (const char* line : {"/dump", "/VERBOSE", "-safemode"}) {
        const SParsed p = Parse(line);
        EXPECT_TRUE(p.m_Dump.m_UseDumpWriter) << line;
        EXPECT_FALSE(p.m_Dump.m_FullDump) << line;
    }
    const SParsed full = Parse("/FullDump");
    EXPECT_TRUE(full.m_Dump.m_UseDumpWriter);
    EXPECT_TRUE(full.m_Dump.m_FullDump);
}

TEST(WriteFolder, AbsoluteRelativeAndFallback)
{
    const struct {
        const char* m_Name;
        const char* m_Documents;
        const char* m_Folder;
        uint32_t m_Flags;
    } cases[] = {
        {"/srv/saves", "/home/u/Documents", "/srv/saves", 1},
        {"MyGame", "/home/u/Documents", "/home/u/Documents/MyGame", 1},
        {"MyGame", nullptr, "/opt/game/Sample/out", 5},
        {"", "/home/u/Documents", "/opt/game/Sample/out", 5},
    };
    for (const auto& c : cases) {
        const gamehost::SWriteFolder w = gamehost::ChooseWriteFolder(c.m_Name, c.m_Documents, "/opt/game/", "Sample");
        EXPECT_EQ(w.m_Folder, c.m_Folder) << c.m_Name;
        EXPECT_EQ(w.m_SourceFlags, c.m_Flags) << c.m_Name;
    }
}
