// The start-up configuration file: keys, budgets, override blocks, the walk
// of "main", and the missing and unparseable file.
#include "enginecore/gameini/GameIniParser.h"

#include "FsRoot.h"
#include "LogCapture.h"

#include "vfsys/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

/// A file system on a fresh root holding one "game.ini" (the folder is
/// listed when the file system starts, so the file comes first).
class CIniRoot : public fstest::CFsRoot {
public:
    explicit CIniRoot(const std::string& text)
    {
        std::filesystem::create_directories(Root());
        std::ofstream(Root() + "game.ini", std::ios::binary) << text;
        m_Started = Start();
    }
    bool m_Started = false;
};

/// Sends the log's console side to standard error, where a death test
/// looks for the message.
void ToStandardError(Log::ELevel::TYPE, const char*, const char* text) { std::fputs(text, stderr); }

} // namespace

TEST(GameIni, Entries)
{
    typedef const CGameIniParser& P;
    struct Case {
        const char* what;
        const char* main; ///< body of main
        const char* sku;
        std::function<void(P)> check;
    } cases[] = {
        {"every key",
         "FreeResourceLoading(); LowViolence(); FastInitializePDB(); TextureStreamMem(256); GeometryStreamMem(128);"
         "GPUMem(512); VirtualMem(2048); GameName('Hills'); TitleId('1F'); AppId(480); GameExeCoreName('core');"
         "Locale('en'); Region('eu'); LoadAllAnimFilesOnRequest(); GameClassName('MyGame'); LevelClassName('L');"
         "CrashCanShowMessageBox(7); GameDLL('gamelogic'); Map('start');",
         nullptr,
         [](P p) {
             EXPECT_TRUE(p.m_FreeResourceLoading.m_Present && p.m_FreeResourceLoading.m_Value);
             EXPECT_TRUE(p.m_LowViolence.m_Value);
             EXPECT_TRUE(p.m_FastInitializePDB.m_Value);
             EXPECT_EQ(p.m_TextureStreamMem.m_Value, 256);
             EXPECT_EQ(p.m_GeometryStreamMem.m_Value, 128);
             EXPECT_EQ(p.m_GPUMem.m_Value, 512);
             EXPECT_EQ(p.m_VirtualMem.m_Value, 2048);
             EXPECT_STREQ(p.m_GameName.m_Value.c_str(), "Hills");
             EXPECT_EQ(p.m_TitleId.m_Value, 31u);
             EXPECT_EQ(p.m_AppId.m_Value, 480);
             EXPECT_STREQ(p.m_GameExeCoreName.m_Value.c_str(), "core");
             EXPECT_STREQ(p.m_Locale.m_Value.c_str(), "en");
             EXPECT_STREQ(p.m_Region.m_Value.c_str(), "eu");
             EXPECT_TRUE(p.m_LoadAllAnimFilesOnRequest.m_Value);
             EXPECT_STREQ(p.m_GameClassName.m_Value.c_str(), "MyGame");
             EXPECT_STREQ(p.m_LevelClassName.m_Value.c_str(), "L");
             EXPECT_TRUE(p.m_CrashCanShowMessageBox.m_Present && p.m_CrashCanShowMessageBox.m_Value);
             EXPECT_STREQ(p.m_GameDLL.m_Value.c_str(), "gamelogic");
             EXPECT_STREQ(p.m_Map.m_Value.c_str(), "start");
         }},
        {"empty main", "", nullptr,
         [](P p) {
             EXPECT_FALSE(p.m_LowViolence.m_Present);
             EXPECT_FALSE(p.m_GameName.m_Present);
             EXPECT_FALSE(p.m_GPUMem.m_Present);
         }},
        // Key names ignore letter case.
        {"lower-case key", "lowviolence(); GAMENAME('x');", nullptr,
         [](P p) {
             EXPECT_TRUE(p.m_LowViolence.m_Value);
             EXPECT_STREQ(p.m_GameName.m_Value.c_str(), "x");
         }},
        {"last one wins", "GameName('first'); gamename('second');", nullptr,
         [](P p) { EXPECT_STREQ(p.m_GameName.m_Value.c_str(), "second"); }},
        // "_pc": the streaming budgets take it over the plain key, the memory
        // budgets only without the plain key.
        {"budgets",
         "GPUMem(512); GPUMem_pc(1024); TextureStreamMem(512); TextureStreamMem_pc(1024);"
         "GeometryStreamMem_pc(64); VirtualMem_pc(4096);",
         nullptr,
         [](P p) {
             EXPECT_EQ(p.m_GPUMem.m_Value, 512);
             EXPECT_EQ(p.m_TextureStreamMem.m_Value, 1024);
             EXPECT_EQ(p.m_GeometryStreamMem.m_Value, 64);
             EXPECT_EQ(p.m_VirtualMem.m_Value, 4096);
         }},
        {"message box off", "CrashCanShowMessageBox(0);", nullptr,
         [](P p) {
             EXPECT_TRUE(p.m_CrashCanShowMessageBox.m_Present);
             EXPECT_FALSE(p.m_CrashCanShowMessageBox.m_Value);
         }},
        // Without an argument, or of the wrong kind: no value, no message.
        {"missing or wrong arguments", "CrashCanShowMessageBox(); GameName(5); AppId('480'); TitleId(31);", nullptr,
         [](P p) {
             EXPECT_FALSE(p.m_CrashCanShowMessageBox.m_Present);
             EXPECT_FALSE(p.m_GameName.m_Present);
             EXPECT_FALSE(p.m_AppId.m_Present);
             EXPECT_FALSE(p.m_TitleId.m_Present);
         }},
        {"title id without digits", "TitleId('zz');", nullptr,
         [](P p) {
             EXPECT_TRUE(p.m_TitleId.m_Present);
             EXPECT_EQ(p.m_TitleId.m_Value, 0u);
         }},
        // Only the branch taken counts; subtree calls are walked in place.
        {"if and subtree calls", "if (1 > 2) { GameName('no'); } else { Locale('fr'); } call extra();", nullptr,
         [](P p) {
             EXPECT_FALSE(p.m_GameName.m_Present);
             EXPECT_STREQ(p.m_Locale.m_Value.c_str(), "fr");
             EXPECT_EQ(p.m_AppId.m_Value, 7);
         }},
        // Override blocks: exactly the given name; only the keys they name.
        {"override applied", "GameName('main'); AppId(1); SkuOverride('Deluxe') { GameName('deluxe'); }", "Deluxe",
         [](P p) {
             EXPECT_STREQ(p.m_GameName.m_Value.c_str(), "deluxe");
             EXPECT_EQ(p.m_AppId.m_Value, 1);
         }},
        {"override of another case", "GameName('main'); SkuOverride('Deluxe') { GameName('deluxe'); }", "deluxe",
         [](P p) { EXPECT_STREQ(p.m_GameName.m_Value.c_str(), "main"); }},
        {"no variant, no override", "GameName('main'); SkuOverride('') { GameName('blank'); }", nullptr,
         [](P p) { EXPECT_STREQ(p.m_GameName.m_Value.c_str(), "main"); }},
        // The executable's read (no variant name) takes the block named "".
        {"executable read", "GameName('main'); SkuOverride('') { GameName('blank'); }", "",
         [](P p) { EXPECT_STREQ(p.m_GameName.m_Value.c_str(), "blank"); }},
        // "main" and "SkuOverride" are recognised in exactly that case.
        {"override in another case", "skuoverride('X') { GameName('x'); }", "X",
         [](P p) { EXPECT_FALSE(p.m_GameName.m_Present); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::CLogCapture log;
        CIniRoot root(std::string("sub extra() { AppId(7); }\nsub main() { ") + c.main + " }\n");
        ASSERT_TRUE(root.m_Started);
        CGameIniParser ini("game.ini", c.sku);
        c.check(ini);
        EXPECT_EQ(log.Text().find("ERRR"), std::string::npos) << log.Text();
    }
}

TEST(GameIni, OverrideBlocksAreKeptPerName)
{
    CIniRoot root("sub main() { SkuOverride('A') { GPUMem(1); } SkuOverride('A') { gpumem(2); Map('m'); }"
                  " SkuOverride('B') { GPUMem(3); } }\n");
    CGameIniParser ini("game.ini", "A");
    EXPECT_EQ(ini.m_GPUMem.m_Value, 2);
    EXPECT_STREQ(ini.m_Map.m_Value.c_str(), "m");
    EXPECT_EQ(ini.GetSkuOverrides().size(), 2u);
    // The blocks themselves are main entries too.
    EXPECT_TRUE(CGameIniParser::HasKey(ini.GetEntries(), "SkuOverride"));
    EXPECT_FALSE(CGameIniParser::HasKey(ini.GetEntries(), "GPUMem"));
}

TEST(GameIni, MissingFileSetsNothingSilently)
{
    CIniRoot root("sub main() { GameName('x'); }\n");
    testsupport::CLogCapture log;
    CGameIniParser ini("nothere.ini", "");
    EXPECT_FALSE(ini.m_GameName.m_Present);
    EXPECT_FALSE(ini.m_LowViolence.m_Present);
    EXPECT_TRUE(ini.GetEntries().empty());
    EXPECT_EQ(log.Text(), "");
}

TEST(GameIni, UnparseableFileEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"not the expression language", "[Game]\nGameName=x\n"},
        {"no main", "sub other() { GameName('x'); }\n"},
        {"main in another case", "sub Main() { GameName('x'); }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                CIniRoot root(c.text);
                CrashShowMessageBox(false);
                LogSetPrintCallback(&ToStandardError);
                _CLFilterSetMode(CLFilterMode::CONSOLE_ONLY);
                CGameIniParser ini("game.ini", nullptr);
            },
            ::testing::ExitedWithCode(255),
            "game.ini file cannot be parsed: make sure game.ini file uses <new_parser> format!");
    }
}
