// The line writer: exact bytes of heads, prefixes and line breaks across
// calls, the sinks an action selects, the EXIT path and concurrent callers.
#include "ChildProcess.h"
#include "LogTestUtil.h"

#include "vfsys/Log.h"
#include "vfsys/LogState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace testutil;
using Log::ELevel::TYPE;

namespace {

struct SCall {
    TYPE level;
    const char* category;
    CLLineMode::ENUM mode;
    const char* text;
};

std::string WriteCalls(const std::vector<SCall>& calls)
{
    LogCapture capture;
    ResetLog();
    for (const SCall& call : calls)
        _CLog(call.level, call.category, nullptr, 0, CLFilterAction::CONSOLE, call.mode, "%s", call.text);
    ResetLog();
    return Normalise(LogCapture::Console());
}

constexpr auto NEW = CLLineMode::NEW_ENTRY;
constexpr auto OPEN = CLLineMode::CONTINUE_OPEN;
constexpr auto CONT = CLLineMode::CONTINUE;
constexpr auto WARN = Log::ELevel::WARN;
constexpr auto INFO = Log::ELevel::INFO;

} // namespace

TEST(LogWriter, LineModesGiveExactBytes)
{
    const std::string hGame = Head("WARN", "Game");
    const std::string hOther = Head("WARN", "Other");
    const std::string hInfo = Head("INFO", "Game");
    struct Case {
        const char* name;
        std::vector<SCall> calls;
        std::string expected;
    } cases[] = {
        {"continuation joins two calls into one line",
         {{WARN, "Game", NEW, "abc"}, {WARN, "Game", CONT, "def\n"}},
         hGame + "> abcdef\r\n"},
        {"another category closes the open line and starts an entry",
         {{WARN, "Game", NEW, "abc"}, {WARN, "Other", CONT, "def\n"}},
         hGame + "> abc\r\n" + hOther + "> def\r\n"},
        {"another level closes the open line and starts an entry",
         {{WARN, "Game", NEW, "abc"}, {INFO, "Game", CONT, "def\n"}},
         hGame + "> abc\r\n" + hInfo + "> def\r\n"},
        {"two lines in one call: '> ' then '| '",
         {{WARN, "Game", NEW, "one\ntwo\n"}},
         hGame + "> one\r\n" + hGame + "| two\r\n"},
        {"\\r\\n is kept, a last line without break stays open",
         {{WARN, "Game", NEW, "one\r\ntwo"}, {WARN, "Game", NEW, "x\n"}},
         hGame + "> one\r\n" + hGame + "| two\r\n" + hGame + "> x\r\n"},
        {"a leading line break gets its \\r", {{WARN, "Game", NEW, "\nabc\n"}}, hGame + "> \r\n" + hGame + "| abc\r\n"},
        {"a lone \\r is copied and does not end the line", {{WARN, "Game", NEW, "a\rb\n"}}, hGame + "> a\rb\r\n"},
        {"an empty message writes head and prefix and leaves the line open",
         {{WARN, "Game", NEW, ""}, {WARN, "Game", CONT, "tail\n"}},
         hGame + "> tail\r\n"},
        {"mode 1: the first new line of the call takes '> '",
         {{WARN, "Game", NEW, "abc"}, {WARN, "Game", OPEN, "def\nghi\njkl\n"}},
         hGame + "> abcdef\r\n" + hGame + "> ghi\r\n" + hGame + "| jkl\r\n"},
        {"mode 2 after a closed line starts with '| '",
         {{WARN, "Game", NEW, "abc\n"}, {WARN, "Game", CONT, "def\n"}},
         hGame + "> abc\r\n" + hGame + "| def\r\n"},
        {"mode 0 after a closed line opens no empty line",
         {{WARN, "Game", NEW, "abc\n"}, {WARN, "Game", NEW, "def\n"}},
         hGame + "> abc\r\n" + hGame + "> def\r\n"},
        {"categories equal in their first 16 characters continue",
         {{WARN, "CategoryNameIs16X", NEW, "abc"}, {WARN, "CategoryNameIs16Y", CONT, "def\n"}},
         Head("WARN", "CategoryNameIs16") + "> abcdef\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteCalls(c.calls), c.expected);
    }
}

TEST(LogWriter, HeaderNamesAndCleansCategory)
{
    struct Case {
        uint32_t level;
        const char* category;
        std::string head;
    } cases[] = {
        {0, "Game", "{hh:mm:ss.mmm} NONE: [Game] "},
        {1, "Game", "{hh:mm:ss.mmm} FATL: [Game] "},
        {3, "Game", "{hh:mm:ss.mmm} INFO: [Game] "},
        {4, "Game", "{hh:mm:ss.mmm} WARN: [Game] "},
        {9, "Game", "{hh:mm:ss.mmm} VER3: [Game] "},
        {15, "Game", "{hh:mm:ss.mmm} VERE: [Game] "},
        {16, "Game", "{hh:mm:ss.mmm} : [Game] "},
        {4, "File System!", "{hh:mm:ss.mmm} WARN: [File_System_] "},
        {4, "a.b_c-d/e\xE9", "{hh:mm:ss.mmm} WARN: [a.b_c_d_e_] "},
        {4, "ABCDEFGHIJKLMNOPQRSTUV", "{hh:mm:ss.mmm} WARN: [ABCDEFGHIJKLMNOP] "},
        {4, "", "{hh:mm:ss.mmm} WARN: [] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        SCOPED_TRACE(c.level);
        std::string head = c.head;
        head.append(kHeadWidth - head.size(), ' ');
        EXPECT_EQ(WriteCalls({{static_cast<TYPE>(c.level), c.category, NEW, "x\n"}}), head + "> x\r\n");
    }
}

TEST(LogWriter, HeadsArePaddedToTheWidestSoFar)
{
    // The widest head lives for the whole process: checked in a child.
    const SChildResult child = RunInChild([] {
        LogCapture capture;
        ResetLog();
        Log::Settings::Instance().SetMessageSource(true);
        _CLog(WARN, "Game", "src/module/File.cpp", 123, CLFilterAction::CONSOLE, NEW, "wide\n");
        Log::Settings::Instance().SetMessageSource(false);
        _CLog(WARN, "Game", "src/module/File.cpp", 123, CLFilterAction::CONSOLE, NEW, "padded\n");
        _CLog(WARN, "Game", nullptr, 0, CLFilterAction::CONSOLE, NEW, "no file\n");
        std::fputs(LogCapture::Console().c_str(), stdout);
    });
    ASSERT_EQ(child.exitCode, 0);
    // The location head (55 characters) raises the width from 40; the
    // shorter heads after it are padded to it.
    const std::string wideHead = ">src/module/File.cpp(123): {hh:mm:ss.mmm} WARN: [Game] ";
    ASSERT_GT(wideHead.size(), kHeadWidth);
    EXPECT_EQ(Normalise(child.out), wideHead + "> wide\r\n" + Head("WARN", "Game", wideHead.size()) + "> padded\r\n" +
                                        Head("WARN", "Game", wideHead.size()) + "> no file\r\n");
}

TEST(LogWriter, ActionSelectsSinks)
{
    static std::string s_FileBytes;
    struct Case {
        uint32_t action;
        bool console;
        bool file;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    Log::SetFileSink([](const char* data, size_t size) { s_FileBytes.append(data, size); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        s_FileBytes.clear();
        LogCapture capture;
        ResetLog();
        _CLog(INFO, "Sinks", nullptr, 0, static_cast<CLFilterAction::ENUM>(c.action), NEW, "%s=%d\n", "n", 7);
        const std::string line = Head("INFO", "Sinks") + "> n=7\r\n";
        EXPECT_EQ(Normalise(LogCapture::Console()), c.console ? line : "");
        EXPECT_EQ(Normalise(LogCapture::File()), c.file ? line : "");
        EXPECT_EQ(Normalise(s_FileBytes), c.file ? line : "");
    }
    Log::SetFileSink(nullptr);
}

TEST(LogWriter, FileSideLineRunsTheStartupUntilRunning)
{
    static int s_Runs = 0;
    s_Runs = 0;
    const Log::EState::TYPE previousState = Log::GetState();
    Log::SetState(Log::EState::NOT_STARTED);
    const Log::StartupFn previousStartup = Log::SetStartup([] {
        ++s_Runs;
        // The start-up may itself log; it is not entered again.
        _CLog(INFO, "Logger", nullptr, 0, CLFilterAction::ALL, NEW, "starting\n");
        Log::SetState(Log::EState::RUNNING);
    });
    LogCapture capture;
    ResetLog();
    _CLog(INFO, "Game", nullptr, 0, CLFilterAction::CONSOLE, NEW, "console only\n");
    EXPECT_EQ(s_Runs, 0);
    _CLog(INFO, "Game", nullptr, 0, CLFilterAction::LOGFILE, NEW, "first\n");
    _CLog(INFO, "Game", nullptr, 0, CLFilterAction::LOGFILE, NEW, "second\n");
    EXPECT_EQ(s_Runs, 1);
    EXPECT_NE(LogCapture::File().find("starting"), std::string::npos);
    Log::SetStartup(previousStartup);
    Log::SetState(previousState);
}

TEST(LogWriter, LongMessageIsCutWithoutOverflow)
{
    // The copy stops once the output leaves no room for another head, prefix
    // and line break: 65,536 - (head + 4) bytes.
    const size_t limit = 65536 - (kHeadWidth + 4);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"one long line", std::string(100000, 'x')},
        {"many short lines",
         [] {
             std::string t;
             for (int i = 0; i < 40000; ++i)
                 t += "a\n";
             return t;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        ResetLog();
        _CLog(INFO, "Game", nullptr, 0, CLFilterAction::CONSOLE, NEW, "%s", c.text.c_str());
        const std::string out = LogCapture::Console();
        ResetLog();
        EXPECT_GE(out.size(), limit);
        EXPECT_LT(out.size(), 65536u);
        EXPECT_EQ(Normalise(out).compare(0, kHeadWidth + 3, Head("INFO", "Game") + "> " + c.text[0]), 0);
    }
}

TEST(LogWriter, StandardOutputSink)
{
    const SChildResult child = RunInChild([] {
        ResetLog();
        _CLog(INFO, "Game", nullptr, 0, CLFilterAction::CONSOLE, NEW, "hidden\n");
        CrashInitOutToConsole();
        if (CrashGetConsoleHandle() != stdout)
            _exit(3);
        _CLog(INFO, "Game", nullptr, 0, CLFilterAction::CONSOLE, NEW, "shown\n");
        _CLog(INFO, "Game", nullptr, 0, CLFilterAction::LOGFILE, NEW, "file side\n");
        CrashDisableOutToConsole();
        if (CrashGetConsoleHandle() != nullptr)
            _exit(4);
        _CLog(INFO, "Game", nullptr, 0, CLFilterAction::CONSOLE, NEW, "hidden again\n");
    });
    ASSERT_EQ(child.exitCode, 0);
    EXPECT_EQ(Normalise(child.out), Head("INFO", "Game") + "> shown\r\n");
}

namespace {

struct SExitCase {
    const char* name;
    void (*write)();
    bool allowBox;
    int exitCode;
    const char* stderrText; // nullptr: nothing on standard error
};

void RunExitCase(const SExitCase& c)
{
    SCOPED_TRACE(c.name);
    const SChildResult child = RunInChild([&] {
        // No display: the box falls back to standard error.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        CrashShowMessageBox(c.allowBox);
        c.write();
    });
    EXPECT_EQ(child.exitCode, c.exitCode);
    EXPECT_EQ(child.err, c.stderrText != nullptr ? c.stderrText : "");
}

} // namespace

TEST(LogWriter, FatalExitEndsTheProcess)
{
    const SExitCase cases[] = {
        {"FATL in EXIT, action 0",
         [] { _CLog(Log::ELevel::FATL, "EXIT", nullptr, 0, CLFilterAction::NONE, NEW, "bad %d\n", 42); }, true, 255,
         "CrashExit...\nbad 42\n"},
        {"FATL in EXIT without the box",
         [] { _CLog(Log::ELevel::FATL, "EXIT", nullptr, 0, CLFilterAction::ALL, NEW, "bad\n"); }, false, 255, nullptr},
        {"FATL in a category that only begins with EXIT",
         [] { _CLog(Log::ELevel::FATL, "EXITING", nullptr, 0, CLFilterAction::NONE, NEW, "bad\n"); }, true, 0, nullptr},
        {"ERRR in EXIT", [] { _CLog(Log::ELevel::ERRR, "EXIT", nullptr, 0, CLFilterAction::NONE, NEW, "bad\n"); }, true,
         0, nullptr},
        {"LOG_LINE when the filter sends nothing",
         [] {
             _CLFilterSetMode(CLFilterMode::SILENT);
             LOG_LINE(Log::ELevel::FATL, "EXIT", "silenced %s\n", "but fatal");
         },
         true, 255, "CrashExit...\nsilenced but fatal\n"},
        {"LOG_FUNC keeps prefix and text together",
         [] { LOG_FUNC(Log::ELevel::FATL, "EXIT", "CGame::Run", "no level %d\n", 3); }, true, 255,
         "CrashExit...\n[CGame::Run] no level 3\n"},
    };
    for (const SExitCase& c : cases)
        RunExitCase(c);
}

TEST(LogWriter, ConcurrentLinesNeverInterleave)
{
    LogCapture capture;
    ResetLog();
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const std::string category = "Thread" + std::to_string(t);
            for (int i = 0; i < kLines; ++i)
                _CLog(INFO, category.c_str(), nullptr, 0, CLFilterAction::CONSOLE, NEW, "t%d line %d\nt%d tail %d\n", t,
                      i, t, i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ResetLog();

    // Every call's two lines stand next to each other, whole.
    const std::string out = Normalise(LogCapture::Console());
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(out.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines * 2));
    for (size_t i = 0; i < lines.size(); i += 2) {
        const std::string& first = lines[i];
        const std::string& second = lines[i + 1];
        ASSERT_GT(first.size(), kHeadWidth);
        const std::string head = first.substr(0, kHeadWidth);
        const char t = head[28]; // "[ThreadN]": the digit
        int n = -1;
        ASSERT_EQ(std::sscanf(first.c_str() + kHeadWidth, "> t%*c line %d", &n), 1) << first;
        EXPECT_EQ(first.substr(kHeadWidth, 4), std::string("> t") + t) << first;
        EXPECT_EQ(second, head + "| t" + t + " tail " + std::to_string(n));
    }
}
