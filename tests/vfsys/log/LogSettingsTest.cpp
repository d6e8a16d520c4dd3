// Category levels: lookup, change, removal, the 8-category limit and its
// warning, and the level test that keeps disabled messages unformatted.
#include "LogTestUtil.h"

#include "vfsys/Log.h"

#include <gtest/gtest.h>

#include <string>

using namespace testutil;
using Log::ELevel::TYPE;

namespace {

class LogSettings : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear()
    {
        Log::Settings& settings = Log::Settings::Instance();
        settings.SetLevel(Log::ELevel::INFO);
        for (const char* name : kNames)
            settings.SetCategoryLevel(name, Log::ELevel::NONE);
    }

    static constexpr const char* kNames[] = {"Game", "Cat0", "Cat1", "Cat2",  "Cat3",   "Cat4",
                                             "Cat5", "Cat6", "Cat7", "Ninth", "Logger", "ABCDEFGHIJKLMNOPqrs"};
};

int g_Evaluations = 0;
int Counted(int value)
{
    ++g_Evaluations;
    return value;
}

} // namespace

TEST_F(LogSettings, CategoryLevelFallsBackToTheGlobalLevel)
{
    Log::Settings& settings = Log::Settings::Instance();
    EXPECT_EQ(settings.GetCategoryLevel("Game"), Log::ELevel::INFO);
    settings.SetCategoryLevel("Game", Log::ELevel::DEBG);
    EXPECT_EQ(settings.GetCategoryLevel("Game"), Log::ELevel::DEBG);
    EXPECT_EQ(settings.GetCategoryCount(), 1u);
    settings.SetCategoryLevel("Game", Log::ELevel::ERRR);
    EXPECT_EQ(settings.GetCategoryLevel("Game"), Log::ELevel::ERRR);
    EXPECT_EQ(settings.GetCategoryCount(), 1u);
    settings.SetCategoryLevel("Game", Log::ELevel::NONE);
    EXPECT_EQ(settings.GetCategoryLevel("Game"), Log::ELevel::INFO);
    EXPECT_EQ(settings.GetCategoryCount(), 0u);
    settings.SetLevel(Log::ELevel::WARN);
    EXPECT_EQ(settings.GetCategoryLevel("Game"), Log::ELevel::WARN);
    EXPECT_EQ(settings.GetCategoryLevel(nullptr), Log::ELevel::WARN);
}

TEST_F(LogSettings, NamesCompareByTheirFirst16Characters)
{
    Log::Settings& settings = Log::Settings::Instance();
    settings.SetCategoryLevel("ABCDEFGHIJKLMNOPqrs", Log::ELevel::VER2);
    EXPECT_EQ(settings.GetCategoryLevel("ABCDEFGHIJKLMNOPxyz"), Log::ELevel::VER2);
    EXPECT_EQ(settings.GetCategoryLevel("ABCDEFGHIJKLMNOP"), Log::ELevel::VER2);
    EXPECT_EQ(settings.GetCategoryLevel("ABCDEFGHIJKLMNO"), Log::ELevel::INFO);
    EXPECT_EQ(settings.GetCategoryCount(), 1u);
}

TEST_F(LogSettings, RemovingAMiddleEntryKeepsTheOthers)
{
    Log::Settings& settings = Log::Settings::Instance();
    settings.SetCategoryLevel("Cat0", Log::ELevel::DEBG);
    settings.SetCategoryLevel("Cat1", Log::ELevel::WARN);
    settings.SetCategoryLevel("Cat2", Log::ELevel::VERB);
    settings.SetCategoryLevel("Cat0", Log::ELevel::NONE);
    settings.SetCategoryLevel("Cat3", Log::ELevel::NONE); // not there: nothing happens
    EXPECT_EQ(settings.GetCategoryCount(), 2u);
    EXPECT_EQ(settings.GetCategoryLevel("Cat0"), Log::ELevel::INFO);
    EXPECT_EQ(settings.GetCategoryLevel("Cat1"), Log::ELevel::WARN);
    EXPECT_EQ(settings.GetCategoryLevel("Cat2"), Log::ELevel::VERB);
}

TEST_F(LogSettings, NinthCategoryIsRefusedWithAWarning)
{
    Log::Settings& settings = Log::Settings::Instance();
    struct Case {
        const char* name;
        TYPE loggerLevel;
        bool warned;
    } cases[] = {{"Logger at INFO: no warning", Log::ELevel::INFO, false},
                 {"Logger at WARN: the warning", Log::ELevel::WARN, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        for (int i = 0; i < 8; ++i)
            settings.SetCategoryLevel(("Cat" + std::to_string(i)).c_str(), Log::ELevel::DEBG);
        settings.SetLevel(c.loggerLevel);
        LogCapture capture;
        ResetLog();
        settings.SetCategoryLevel("Ninth", Log::ELevel::VER8);
        ResetLog();
        EXPECT_EQ(settings.GetCategoryCount(), 8u);
        EXPECT_EQ(settings.GetCategoryLevel("Ninth"), c.loggerLevel);
        EXPECT_EQ(settings.GetCategoryLevel("Cat7"), Log::ELevel::DEBG);
        const std::string expected =
            c.warned ? Head("WARN", "Logger") +
                           "> [Log::Settings::SetCategoryLevel] Maximal explicit logging levels exceeded maximal "
                           "count = 8\r\n" +
                           Head("WARN", "Logger") + "| Logging level for category 'Ninth' not changed.\r\n"
                     : "";
        EXPECT_EQ(Normalise(LogCapture::Console()), expected);
    }
}

TEST_F(LogSettings, DisabledMessageEvaluatesNoArgument)
{
    Log::Settings& settings = Log::Settings::Instance();
    LogCapture capture;
    ResetLog();
    g_Evaluations = 0;
    LOG_LINE(Log::ELevel::DEBG, "Game", "value %d\n", Counted(1));
    LOG_FUNC(Log::ELevel::WARN, "Game", "CGame::Tick", "value %d\n", Counted(2));
    EXPECT_FALSE(LOG_ENABLED(Log::ELevel::DEBG, "Game"));
    EXPECT_EQ(g_Evaluations, 0);
    EXPECT_EQ(LogCapture::Console(), "");

    // Raising one category raises nothing else.
    settings.SetCategoryLevel("Game", Log::ELevel::DEBG);
    EXPECT_TRUE(LOG_ENABLED(Log::ELevel::DEBG, "Game"));
    EXPECT_FALSE(LOG_ENABLED(Log::ELevel::DEBG, "Cat0"));
    LOG_LINE(Log::ELevel::DEBG, "Game", "value %d\n", Counted(3));
    LOG_FUNC(Log::ELevel::WARN, "Game", "CGame::Tick", "value %d\n", Counted(4));
    EXPECT_EQ(g_Evaluations, 2);
    ResetLog();
    EXPECT_EQ(Normalise(LogCapture::Console()),
              Head("DEBG", "Game") + "> value 3\r\n" + Head("WARN", "Game") + "> [CGame::Tick] value 4\r\n");

    // Lowering it again: the fast gate closes too.
    settings.SetCategoryLevel("Game", Log::ELevel::NONE);
    EXPECT_FALSE(LOG_ENABLED(Log::ELevel::DEBG, "Game"));
    EXPECT_EQ(Log::g_MaxLevel.load(), static_cast<uint32_t>(Log::ELevel::INFO));
}
