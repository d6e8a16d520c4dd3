// CLogMessage, the string form of _CLog and the label helpers.
#include "ChildProcess.h"
#include "LogTestUtil.h"

#include "vfsys/LogMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testutil;

TEST(LogMessage, PendingTextAndMessageFormOneEntry)
{
    LogCapture capture;
    ResetLog();
    CLogMessage message(Log::ELevel::INFO, "JobManager", __FILE__, __LINE__, "CJobManager::Sync");
    message.Append("[%s] ", message.m_Function);
    message.Append("%s", ""); // an empty piece changes nothing
    message.Print("group %d\nsecond line\n", 98);
    ResetLog();
    EXPECT_EQ(message.m_Pending, "[CJobManager::Sync] "); // printing keeps it
    EXPECT_EQ(Normalise(LogCapture::Console()), Head("INFO", "JobManager") + "> [CJobManager::Sync] group 98\r\n" +
                                                    Head("INFO", "JobManager") + "| second line\r\n");
}

TEST(LogMessage, PrintForms)
{
    const std::string h = Head("INFO", "Game");
    struct Case {
        const char* name;
        void (*write)(CLogMessage&);
        std::string expected;
    } cases[] = {
        {"no pending text: a new entry", [](CLogMessage& m) { m.Print("plain %s\n", "text"); }, h + "> plain text\r\n"},
        {"PrintIf with a false condition writes nothing", [](CLogMessage& m) { m.PrintIf(false, "never\n"); }, ""},
        {"PrintIf with a true condition prints", [](CLogMessage& m) { m.PrintIf(true, "yes\n"); }, h + "> yes\r\n"},
        {"PrintContinued continues the open line",
         [](CLogMessage& m) {
             m.Print("start ");
             m.PrintContinued("end\n");
             m.PrintContinued("more\n");
         },
         h + "> start end\r\n" + h + "| more\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        ResetLog();
        CLogMessage message(Log::ELevel::INFO, "Game", __FILE__, __LINE__, "f");
        c.write(message);
        ResetLog();
        EXPECT_EQ(Normalise(LogCapture::Console()), c.expected);
    }
}

TEST(LogMessage, StringFormWritesTextUnformatted)
{
    LogCapture capture;
    ResetLog();
    _CLog(Log::ELevel::INFO, "Game", nullptr, 0, CLFilterAction::CONSOLE, CLLineMode::NEW_ENTRY,
          ksl::string("100% %s %d\n"));
    _CLog(Log::ELevel::INFO, "Game", nullptr, 0, CLFilterAction::CONSOLE, CLLineMode::NEW_ENTRY, ksl::string());
    ResetLog();
    EXPECT_EQ(Normalise(LogCapture::Console()),
              Head("INFO", "Game") + "> 100% %s %d\r\n" + Head("INFO", "Game") + "> ");
}

TEST(LogMessage, FatalExitWithPendingTextKeepsTheWholeMessage)
{
    // The writer ends the process after a fatal "EXIT" call: pending text and
    // message must reach it in one call, or the message is lost.
    const SChildResult child = RunInChild([] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        LogCapture capture;
        ResetLog();
        CLogMessage message(Log::ELevel::FATL, "EXIT", __FILE__, __LINE__, "CGame::Init");
        message.Append("[%s] ", message.m_Function);
        message.Print("cannot start: %s\n", "no data");
    });
    EXPECT_EQ(child.exitCode, 255);
    EXPECT_EQ(child.err, "CrashExit...\n[CGame::Init] cannot start: no data\n");
}

TEST(LogMessage, LevelIds)
{
    struct Case {
        uint32_t level;
        const char* id;
    } cases[] = {{0, "NONE"}, {1, "FATL"}, {2, "ERRR"},  {3, "INFO"},  {4, "WARN"},  {5, "DEBG"},
                 {6, "VERB"}, {7, "VER1"}, {14, "VER8"}, {15, "VERE"}, {16, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(CLogMessage::LevelId(static_cast<Log::ELevel::TYPE>(c.level)),
                  c.id != nullptr ? Log::Label(c.id) : 0u);
    }
    EXPECT_EQ(Log::Label("ERRR"), 0x45525252u);
    EXPECT_EQ(Log::Label("WARN"), 0x5741524Eu);
}

TEST(LogMessage, LabelsOfTheOlderCallingStyle)
{
    struct Case {
        uint32_t label;
        const char* category;
        uint32_t level;
    } cases[] = {
        {Log::Label("ERRR"), "ERRR", 2},
        {Log::Label("EXIT"), "EXIT", 1},
        {Log::Label("INFO"), "INFO", 3},
        {Log::Label("LLOG"), "LLOG", 6},
        {Log::Label("WARN"), "WARN", 4},
        {Log::Label("CLOG"), "CLOG", 5},
        {Log::Label("DXGI"), "DXGI", 5},
        {Log::Label("A B"), "_A_B", 5},
        {Log::Label("AI"), "__AI", 5},
        {Log::Label("a.1?"), "a.1_", 5},
        {0, "____", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const ksl::string category = _CLogCategoryFromLabel(c.label);
        EXPECT_EQ(category.length(), 4u);
        EXPECT_STREQ(category.c_str(), c.category);
        EXPECT_EQ(static_cast<uint32_t>(_CLogLevelFromId(c.label)), c.level);
    }
}
