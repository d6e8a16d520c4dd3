// The log start-up: command-line words, the configuration script
// "CrashLog.cfg" and the log file, which is a file of the virtual file system
// and so waits for it to be up.
#include "vfsys/Crash.h"

#include "../log/LogInternal.h"
#include "CrashInternal.h"
#include "files/Win32FileHandle.h"
#include "vfsys/CommandLine.h"
#include "vfsys/Log.h"
#include "vfsys/LogState.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/WholeFile.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr const char* CONFIG_DECLARATIONS =
    "!Permit(s,i,i)\r\n!VantorLogLevel(s)\r\n!VantorLogCategoryLevel(s,s)\r\n!VantorLogMessageSource(i)";
constexpr const char* DEFAULT_CONFIG = "CrashLog.cfg";
constexpr size_t MAX_NAME = 260;

bool g_Silent = false;
bool g_Verbose = false;
bool g_ConfigRead = false;
// Set by the file system's start-up once it is up (after it let go of its
// locks), cleared by its shut-down.
std::atomic<bool> g_FileSystemReady{false};
// The open log file. Written under the log writer's lock (the only caller of
// the sink); taken away under the same lock.
std::atomic<SFsFile*> g_LogHandle{nullptr};
char g_LogFileName[MAX_NAME] = {};
// The native file the log file's name resolved to when it was opened ("" when
// it did not fit).
char g_LogNativeName[4096] = {};
thread_local bool t_InSink = false;

void FileSink(const char* data, size_t size)
{
    SFsFile* handle = g_LogHandle.load(std::memory_order_acquire);
    // A handle that logs its own failure must not write that line into itself.
    if (handle == nullptr || t_InSink)
        return;
    t_InSink = true;
    fs::write(handle, data, size); // a failed write to the log file is not reported
    t_InSink = false;
}

bool OpenLogFile(const char* name)
{
    SFsFile* handle = fs::open(name, EFSMode::WRITE, FFSOpenFlags::CREATE);
    if (handle == nullptr)
        return false;
    std::snprintf(g_LogFileName, sizeof(g_LogFileName), "%s", fs::file_name(handle));
    const ksl::string_base<char> native = fs::full_path(g_LogFileName);
    if (native.length() < sizeof(g_LogNativeName))
        std::memcpy(g_LogNativeName, native.c_str(), native.length() + 1);
    else
        g_LogNativeName[0] = '\0';
    // The crash handler writes its last lines to the descriptor itself: a
    // handle's virtual call is not async-signal-safe, write(2) is.
    const Win32FileHandle* nativeHandle = dynamic_cast<const Win32FileHandle*>(handle);
    CrashDetail::g_LogFd.store(nativeHandle != nullptr ? nativeHandle->m_Fd : -1, std::memory_order_release);
    g_LogHandle.store(handle, std::memory_order_release);
    Log::SetFileSink(&FileSink);
    return true;
}

std::string ReadConfig(const char* name)
{
    std::string text;
    if (g_FileSystemReady.load(std::memory_order_acquire)) {
        ksl::string_base<char> whole;
        if (fs::load_text_file(whole, name))
            text.assign(whole.c_str(), whole.length());
        return text;
    }
    FILE* file = std::fopen(name, "r");
    if (file == nullptr)
        return text;
    char buffer[4096];
    size_t got;
    // A configuration is a few lines; a huge file is cut rather than read whole.
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < (1u << 20))
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

std::string ExecutableFolder()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? std::string(path, static_cast<size_t>(slash - path) + 1) : std::string();
}

void ReadConfiguration()
{
    const char* line = CommandLine::Get();
    g_Silent = CommandLine::HasSwitch(line, "silent");
    g_Verbose = CommandLine::HasSwitch(line, "verbose");
    Log::SetVerbose(g_Verbose);
    _CLFilterClear();

    char value[MAX_NAME];
    std::string name = CommandLine::GetValue(line, "logcfg=", value, sizeof(value)) ? value : DEFAULT_CONFIG;
    if (::access(name.c_str(), F_OK) != 0)
        name = ExecutableFolder() + name;
    const std::string text = ReadConfig(name.c_str());
    if (!text.empty()) {
        g_ConfigRead = true;
        CrashApplyLogConfig(text.c_str());
        return;
    }
    _CLFilterAdd(Log::Label("LLOG"), 0xFFFFFFFFu, CLFilterAction::CONSOLE);
    if (g_Verbose)
        _CLFilterAdd(Log::Label("CLOG"), 0xFFFFFFFFu, CLFilterAction::ALL);
}

void OpenLog()
{
    Log::SetState(Log::EState::OPENING);
    if (g_Silent && !g_Verbose) {
        Log::SetState(Log::EState::RUNNING);
        return;
    }
    Log::Settings& settings = Log::Settings::Instance();
    const Log::ELevel::TYPE floor = g_Verbose ? Log::ELevel::DEBG : Log::ELevel::INFO;
    if (settings.GetLevel() < floor)
        settings.SetLevel(floor);

    char name[MAX_NAME];
    if (!CommandLine::GetValue(CommandLine::Get(), "logfile=", name, sizeof(name))) {
        struct timeval now;
        gettimeofday(&now, nullptr);
        struct tm local;
        const time_t seconds = now.tv_sec;
        localtime_r(&seconds, &local);
        std::snprintf(name, sizeof(name), "out/logs/crash_%04d%02d%02d_%02d%02d%02d%03d.log", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<int>(now.tv_usec / 1000));
    }
    if (!OpenLogFile(name) && !OpenLogFile("out/logs/crash.log"))
        return; // stays "opening": lines reach the console sinks and callbacks only
    Log::SetState(Log::EState::RUNNING);
}

// The writer and the filter run the start-up while the log is not running.
// Installing it is one store into a constant-initialised atomic, so it cannot
// depend on the order of other static initialisers.
void StartupHook() { CrashInit(false); }
const bool s_StartupInstalled = (Log::SetStartup(&StartupHook), true);

} // namespace

namespace CrashDetail {
std::atomic<int> g_LogFd{-1};
} // namespace CrashDetail

uint32_t CrashLevelFromText(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return Log::ELevel::NONE;
    const size_t length = std::strlen(text);
    switch (text[0]) {
    case 'F':
    case 'f': return Log::ELevel::FATL;
    case 'E':
    case 'e': return Log::ELevel::ERRR;
    case 'I':
    case 'i': return Log::ELevel::INFO;
    case 'W':
    case 'w': return Log::ELevel::WARN;
    case 'D':
    case 'd': return Log::ELevel::DEBG;
    case 'A':
    case 'a':
    case 'X':
    case 'x': return Log::ELevel::VERE;
    case 'V':
    case 'v': {
        auto fromDigit = [](char c, bool letterE) -> uint32_t {
            if (c == '0')
                return 6;
            if (c >= '1' && c <= '8')
                return 6u + static_cast<uint32_t>(c - '0');
            if (c == '9' || (letterE && c == 'E'))
                return 15;
            return 6;
        };
        if (length == 2)
            return fromDigit(text[1], false);
        if (length >= 8)
            return fromDigit(text[7], true);
        return Log::ELevel::VERB;
    }
    default: return Log::ELevel::NONE;
    }
}

bool CrashApplyLogConfig(const char* text)
{
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef(text, CONFIG_DECLARATIONS);
    if (tree == nullptr)
        return false;
    auto intParam = [](const CTCPARSE_KEYWORD* k, int index) -> int32_t {
        const CTCPARSE_PARAM* p = k->GetParam(index);
        return p != nullptr && p->m_Type == ETCParseType::INT ? static_cast<const CTCPARSE_INT*>(p)->m_Value : 0;
    };
    Log::Settings& settings = Log::Settings::Instance();
    for (const CTCPARSE_KEYWORD* k = tree; k != nullptr; k = k->m_Next) {
        if (strcasecmp(k->m_Name, "Permit") == 0) {
            const char* pattern = k->GetStringParam(0);
            if (pattern == nullptr)
                continue;
            uint32_t action = 0;
            if (intParam(k, 1) != 0)
                action |= CLFilterAction::CONSOLE;
            if (intParam(k, 2) != 0)
                action |= CLFilterAction::LOGFILE;
            _CLFilterAdd(pattern, static_cast<CLFilterAction::ENUM>(action));
        }
        else if (strcasecmp(k->m_Name, "VantorLogLevel") == 0) {
            settings.SetLevel(static_cast<Log::ELevel::TYPE>(CrashLevelFromText(k->GetStringParam(0))));
        }
        else if (strcasecmp(k->m_Name, "VantorLogCategoryLevel") == 0) {
            const char* category = k->GetStringParam(0);
            if (category != nullptr)
                settings.SetCategoryLevel(category,
                                          static_cast<Log::ELevel::TYPE>(CrashLevelFromText(k->GetStringParam(1))));
        }
        else if (strcasecmp(k->m_Name, "VantorLogMessageSource") == 0) {
            settings.SetMessageSource(intParam(k, 0) != 0);
        }
    }
    delete tree;
    return true;
}

void CrashInit(bool toConsole)
{
    (void)s_StartupInstalled;
    if (Log::GetState() == Log::EState::NOT_STARTED) {
        Log::SetState(Log::EState::CONFIGURED);
        // Without `toConsole` the console sink is left as the host set it: a
        // host that turned console output on before its first line keeps it.
        if (toConsole)
            CrashInitOutToConsole();
        if (!g_ConfigRead)
            ReadConfiguration();
    }
    if (Log::GetState() == Log::EState::CONFIGURED && g_FileSystemReady.load(std::memory_order_acquire))
        OpenLog();
}

void CrashInit() { CrashInit(false); }

void CrashClose()
{
    SFsFile* handle;
    {
        // No line is half-way into the file when the handle goes.
        std::lock_guard<std::recursive_mutex> lock(Log::Detail::WriterMutex());
        Log::SetFileSink(nullptr);
        CrashDetail::g_LogFd.store(-1, std::memory_order_release);
        handle = g_LogHandle.exchange(nullptr, std::memory_order_acq_rel);
    }
    // The file system is called outside the writer's lock: it logs under its
    // own locks.
    if (handle != nullptr) {
        const bool empty = fs::length(handle) == 0;
        fs::close(handle);
        // Only the file that was opened: after a restart of the file system
        // the name may stand for another one.
        if (empty && g_LogNativeName[0] != '\0' &&
            std::strcmp(fs::full_path(g_LogFileName).c_str(), g_LogNativeName) == 0)
            fs::rem_file(g_LogFileName);
        g_LogFileName[0] = '\0';
        g_LogNativeName[0] = '\0';
    }
    Log::SetState(Log::EState::CLOSED);
}

const char* CrashGetLogFileName()
{
    return g_LogHandle.load(std::memory_order_acquire) != nullptr ? g_LogFileName : nullptr;
}

void CrashSetFileSystemReady(bool ready)
{
    g_FileSystemReady.store(ready, std::memory_order_release);
    // The log file opens now rather than at the next line: that line may be
    // written by a thread that holds the file system's lock, and opening a
    // file takes it. Only where a filter decision would run the start-up:
    // a log that sends nothing to the file does not open one.
    const CLFilterMode::ENUM mode = _CLFilterGetMode();
    if (ready && mode != CLFilterMode::CONSOLE_ONLY && mode != CLFilterMode::SILENT)
        Log::Detail::RunStartupIfNeeded();
}

void CrashResetLogStartup()
{
    CrashClose();
    g_ConfigRead = false;
    g_Silent = false;
    g_Verbose = false;
    Log::SetVerbose(false);
    Log::SetState(Log::EState::NOT_STARTED);
}
