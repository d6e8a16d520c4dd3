// Log start-up: command-line words, configuration script, log file; crash
// dumps written by a real crash in a child process.
#include "FsRoot.h"
#include "vfsys/CommandLine.h"
#include "vfsys/Crash.h"
#include "vfsys/Log.h"
#include "vfsys/LogState.h"
#include "vfsys/fs/Open.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string MakeTempFolder()
{
    char pattern[] = "/tmp/crashtestXXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "/tmp";
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Restores the log's process-wide state after a test changed it.
struct LogStateGuard {
    ~LogStateGuard()
    {
        CrashResetLogStartup();
        CrashSetFileSystemReady(false);
        CommandLine::Set(nullptr);
        Log::Settings::Instance().SetLevel(Log::ELevel::INFO);
        Log::Settings::Instance().SetMessageSource(false);
        _CLFilterClear();
    }
};

} // namespace

TEST(CrashLog, LevelFromText)
{
    struct Case {
        const char* text;
        uint32_t level;
    } cases[] = {
        {"", 0},         {nullptr, 0},     {"FATL", 1},     {"errr", 2},    {"INFO", 3}, {"WARN", 4}, {"d", 5},
        {"All", 15},     {"x", 15},        {"VERB", 6},     {"V2", 8},      {"V0", 6},   {"V9", 15},  {"Vx", 6},
        {"Verbose3", 9}, {"VerboseE", 15}, {"Verbosex", 6}, {"Verbose", 6}, {"Q", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(CrashLevelFromText(c.text), c.level);
    }
}

TEST(CrashLog, CommandLineWords)
{
    struct Case {
        const char* line;
        bool verbose;
    } cases[] = {
        {"game -verbose", true},        {"game /VERBOSE", true},    {"game --verbose -x", true},
        {"game\t-verbose\tmore", true}, {"game -verbosely", false}, {"game verbose", false},
        {"game x-verbose", false},      {"-verbose", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CommandLine::HasSwitch(c.line, "verbose"), c.verbose);
    }

    char value[260];
    EXPECT_TRUE(CommandLine::GetValue("game --logfile=out/a b.log", "logfile=", value, sizeof(value)));
    EXPECT_STREQ(value, "out/a");
    EXPECT_FALSE(CommandLine::GetValue("game logfile=x", "logfile=", value, sizeof(value)));
    const std::string longValue = "game -logfile=" + std::string(260, 'a');
    EXPECT_FALSE(CommandLine::GetValue(longValue.c_str(), "logfile=", value, sizeof(value)));
}

TEST(CrashLog, ConfigurationStatements)
{
    LogStateGuard guard;
    // The start-up empties the rules when it runs: let it run first.
    CommandLine::Set("game");
    CrashInit(false);
    _CLFilterClear();
    ASSERT_TRUE(CrashApplyLogConfig("Permit(\"AB?D\", 1, 0)\nPERMIT(\"CDEF\", 1, 1)\n"
                                    "VantorLogCategoryLevel(\"Game\", \"V3\")\nVantorLogLevel(\"WARN\")\n"
                                    "VantorLogMessageSource(1)\nSomethingElse(2)\n") == false);
    // An undeclared statement makes the whole script unreadable: nothing applied.
    EXPECT_EQ(_CLFilter(Log::Label("ABXD")), CLFilterAction::NONE);

    ASSERT_TRUE(CrashApplyLogConfig("Permit(\"AB?D\", 1, 0)\nPERMIT(\"CDEF\", 1, 1)\n"
                                    "VantorLogCategoryLevel(\"Game\", \"V3\")\nVantorLogLevel(\"WARN\")\n"
                                    "VantorLogMessageSource(1)\n"));
    EXPECT_EQ(_CLFilter(Log::Label("ABXD")), CLFilterAction::CONSOLE);
    EXPECT_EQ(_CLFilter(Log::Label("CDEF")), CLFilterAction::ALL);
    EXPECT_EQ(Log::Settings::Instance().GetLevel(), Log::ELevel::WARN);
    EXPECT_EQ(Log::Settings::Instance().GetCategoryLevel("Game"), Log::ELevel::VER3);
    EXPECT_TRUE(Log::Settings::Instance().IsMessageSource());
    Log::Settings::Instance().SetCategoryLevel("Game", Log::ELevel::NONE);
}

namespace {

// Runs the log start-up with a command line, the file system being up;
// returns the log file's name ("" when none was opened).
std::string StartLog(const std::string& commandLine)
{
    CrashResetLogStartup();
    CommandLine::Set(commandLine.c_str());
    CrashInit(false);
    const char* name = CrashGetLogFileName();
    return name != nullptr ? name : "";
}

} // namespace

TEST(CrashLog, LogFileOpenedAndEmptyOneRemoved)
{
    LogStateGuard guard;
    // The log file is a file of the file system: its name is relative to the
    // root folder, where its folder is made.
    fstest::CFsRoot root;
    ASSERT_TRUE(root.Start());
    const std::string path = "logs/run.log";
    const std::string native = root.Root() + path;

    EXPECT_EQ(StartLog("game -logfile=" + path), path);
    EXPECT_EQ(Log::GetState(), Log::EState::RUNNING);
    EXPECT_TRUE(FileExists(native));
    CrashClose();
    EXPECT_FALSE(FileExists(native)); // nothing was written
    EXPECT_EQ(Log::GetState(), Log::EState::CLOSED);

    EXPECT_EQ(StartLog("game -logfile=" + path), path);
    _CLog(Log::ELevel::INFO, "Test", nullptr, 0, CLFilterAction::LOGFILE, CLLineMode::NEW_ENTRY, "kept line\n");
    CrashClose();
    EXPECT_NE(ReadFile(native).find("kept line"), std::string::npos);
    fs::rem_file(path.c_str());

    // "silent" alone opens no log file; with "verbose" it does.
    EXPECT_EQ(StartLog("game -silent -logfile=" + path), "");
    EXPECT_EQ(Log::GetState(), Log::EState::RUNNING);
    EXPECT_EQ(StartLog("game -silent -verbose -logfile=" + path), path);
    CrashClose();
}

TEST(CrashLog, FileSystemStartOpensTheWaitingLog)
{
    LogStateGuard guard;
    fstest::CFsRoot root;
    // A configuration inside the root: once the file system is up it is read
    // through it.
    const std::string config = root.Root() + "log.cfg";
    fstest::write_file(config, "Permit(\"ABCD\", 1, 1)\n");
    CrashResetLogStartup();
    CommandLine::Set(("game -logfile=logs/early.log -logcfg=" + config).c_str());
    CrashInit(false);
    EXPECT_EQ(Log::GetState(), Log::EState::CONFIGURED);
    EXPECT_EQ(CrashGetLogFileName(), nullptr);

    // fs::init opens the log file itself, before any further line.
    ASSERT_TRUE(root.Start());
    ASSERT_NE(CrashGetLogFileName(), nullptr);
    EXPECT_STREQ(CrashGetLogFileName(), "logs/early.log");
    EXPECT_EQ(Log::GetState(), Log::EState::RUNNING);
    EXPECT_TRUE(FileExists(root.Root() + "logs/early.log"));

    CrashResetLogStartup();
    ASSERT_TRUE(fs::exists(config.c_str()));
    CrashInit(false);
    EXPECT_EQ(_CLFilter(Log::Label("ABCD")), CLFilterAction::ALL);
}

TEST(CrashLog, EmptyLogOfAnEarlierRootLeavesTheNewRootAlone)
{
    LogStateGuard guard;
    fstest::CFsRoot first;
    ASSERT_TRUE(first.Start());
    EXPECT_EQ(StartLog("game -logfile=logs/run.log"), "logs/run.log");
    fs::shutdown();

    // The same name in the next root is another file: closing the empty log
    // must not remove it.
    fstest::CFsRoot second;
    fstest::write_file(second.Root() + "logs/run.log", "kept");
    ASSERT_TRUE(second.Start());
    CrashClose();
    EXPECT_EQ(fstest::read_file(second.Root() + "logs/run.log"), "kept");
}

TEST(CrashLog, WithoutFileSystemTheLogWaits)
{
    LogStateGuard guard;
    CrashResetLogStartup();
    CommandLine::Set("game");
    CrashSetFileSystemReady(false);
    CrashInit(false);
    EXPECT_EQ(Log::GetState(), Log::EState::CONFIGURED);
    EXPECT_EQ(CrashGetLogFileName(), nullptr);
}

TEST(CrashDump, DumpFileNamePattern)
{
    char name[260];
    CreateDumpFilename(name, sizeof(name), "dump_packet", "playerdi_error", ".txt");
    EXPECT_TRUE(std::regex_match(name, std::regex("dump_packet_[0-9]{6}_[0-9]{6}_playerdi_error\\.txt"))) << name;
    CreateDumpFilename(name, sizeof(name), "dump_packet", nullptr, ".txt");
    EXPECT_TRUE(std::regex_match(name, std::regex("dump_packet_[0-9]{6}_[0-9]{6}\\.txt"))) << name;
    char tiny[8];
    CreateDumpFilename(tiny, sizeof(tiny), "dump_packet", "tag", ".txt");
    EXPECT_EQ(std::string(tiny).size(), 7u);
}

TEST(CrashDump, NoDumpFunctionNoDump)
{
    SetDumpFunction(nullptr);
    EXPECT_EQ(GenerateDump(11, nullptr), 0);
}

namespace {

EDumpResult::TYPE WriteDumpAndEnd(uint32_t code, SCrashPointers* pointers)
{
    char path[260];
    WriteFullDump(code, pointers, nullptr, false, path);
    return EDumpResult::DUMP_SAVED_TERMINATE;
}

} // namespace

TEST(CrashDump, RealCrashInChildWritesDumpAndExits)
{
    if (CrashIsDebuggerAttached())
        GTEST_SKIP() << "a debugger takes the crash";
    const std::string folder = MakeTempFolder();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(3);
        SetDumpFunction(&WriteDumpAndEnd);
        if (!CrashInstallSignalHandler())
            _exit(4);
        volatile int* nothing = nullptr;
        *nothing = 1;
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 255);

    const std::string dumps = folder + "/dumps";
    DIR* dir = opendir(dumps.c_str());
    ASSERT_NE(dir, nullptr);
    std::string dumpFile;
    while (const dirent* entry = readdir(dir))
        if (std::string(entry->d_name).size() > 4 && std::string(entry->d_name).find(".dmp") != std::string::npos)
            dumpFile = dumps + "/" + entry->d_name;
    closedir(dir);
    ASSERT_FALSE(dumpFile.empty());
    EXPECT_TRUE(std::regex_search(dumpFile, std::regex("-[0-9]{8}-[0-9]{6}-[0-9]{3}-[0-9]+-[0-9]+\\.dmp$")))
        << dumpFile;
    const std::string content = ReadFile(dumpFile);
    EXPECT_NE(content.find("signal 11"), std::string::npos);
    EXPECT_NE(content.find("address 0x0000000000000000"), std::string::npos);
    EXPECT_NE(content.find("rip = 0x"), std::string::npos);
    EXPECT_NE(content.find("backtrace:"), std::string::npos);
    EXPECT_NE(content.find("memory map:"), std::string::npos);
    EXPECT_NE(content.find("libvfsys"), std::string::npos); // from the map
    std::remove(dumpFile.c_str());
    rmdir(dumps.c_str());
    rmdir(folder.c_str());
}
