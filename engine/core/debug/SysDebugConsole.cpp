// The terminal console's reader thread, queue and statistics display.
#include "enginecore/debug/SysDebugConsole.h"

#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"

#include "ksl/codepage.h"
#include "vfsys/CommandLine.h"
#include "vfsys/Log.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr const char* LOG_CATEGORY = "Console";
constexpr int32_t POLL_MS = 50;

std::atomic<GameScriptConsoleHook> g_GameScriptConsole{nullptr};
std::unique_ptr<CSysDebugConsole> g_Console;
std::mutex g_ConsoleLock;

void WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

std::string DisplayText(IVariable* v)
{
    char16_t wide[256];
    const uint32_t n = v->GetDisplayText(wide, 256);
    char narrow[256];
    narrow[ksl::utf16_to_cp1252(wide, n, narrow)] = '\0';
    return narrow;
}

/// Runs one engine-console line and logs what came of it.
void RunEngineLine(const std::string& text)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr) {
        LOG_LINE(Log::ELevel::WARN, LOG_CATEGORY, "No engine console: '%s' not run\n", text.c_str());
        return;
    }
    std::string name = text.substr(0, text.find_first_of(" ,\r"));
    std::string copy = text;
    const bool done = console->ExecuteLine(copy.data());
    LOG_LINE(Log::ELevel::INFO, LOG_CATEGORY, "'%s': %s\n", text.c_str(), done ? "done" : "not run");
    if (done)
        if (IVariable* v = FindVariable(name.c_str()); v != nullptr)
            LOG_LINE(Log::ELevel::INFO, LOG_CATEGORY, "Now %s\n", DisplayText(v).c_str());
}

} // namespace

CSysDebugConsole::CSysDebugConsole(int inputFd, int outputFd, bool debugMode)
    : m_Input(inputFd), m_Output(outputFd), m_DebugMode(debugMode)
{
    if (debugMode)
        CrashDisableOutToConsole();
}

CSysDebugConsole::~CSysDebugConsole()
{
    m_Quit.store(true, std::memory_order_release);
    if (m_Reader.joinable())
        m_Reader.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.clear();
}

void CSysDebugConsole::SetGameScriptConsole(GameScriptConsoleHook hook)
{
    g_GameScriptConsole.store(hook, std::memory_order_release);
}

bool CSysDebugConsole::Start()
{
    if (m_Reader.joinable())
        return true;
    m_Reading.store(true, std::memory_order_release);
    m_Reader = std::thread([this] { ReaderLoop(); });
    return true;
}

uint32_t CSysDebugConsole::GetQueuedCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return uint32_t(m_Queue.size());
}

void CSysDebugConsole::SetMode(bool debugMode)
{
    m_DebugMode.store(debugMode, std::memory_order_release);
    CEngineConsole* console = GetEngineConsole();
    if (debugMode) {
        CrashDisableOutToConsole();
        if (console != nullptr)
            console->ApplyPendingPanelVisibility();
        return;
    }
    CrashInitOutToConsole();
    if (console != nullptr)
        console->Close();
}

void CSysDebugConsole::TakeLine(std::string line)
{
    if (line.size() > LINE_LIMIT)
        line.resize(LINE_LIMIT);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (IsDebugMode() && line.empty()) {
        SetMode(false);
        return;
    }
    if (!IsDebugMode() && line == "/sysdbg") {
        SetMode(true);
        return;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Queue.size() >= QUEUE_LIMIT) {
        LOG_LINE(Log::ELevel::WARN, LOG_CATEGORY, "Terminal console: %u lines waiting; '%s' dropped\n",
                 unsigned(m_Queue.size()), line.c_str());
        return;
    }
    m_Queue.push_back(std::move(line));
}

void CSysDebugConsole::ExecuteQueuedLines()
{
    if (IsDebugMode())
        return;
    std::deque<std::string> run;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (auto it = m_Queue.begin(); it != m_Queue.end();) {
            if (!it->empty() && (*it)[0] == '/') {
                ++it;
                continue;
            }
            run.push_back(std::move(*it));
            it = m_Queue.erase(it);
        }
    }
    // Lines run outside the queue's lock: a line may take long or type more.
    for (const std::string& line : run) {
        if (!line.empty() && line[0] == '.') {
            RunEngineLine(line.substr(1));
            continue;
        }
        if (GameScriptConsoleHook hook = g_GameScriptConsole.load(std::memory_order_acquire); hook != nullptr)
            hook(line.c_str());
        else
            LOG_LINE(Log::ELevel::INFO, LOG_CATEGORY, "No game-script console: '%s' not run\n", line.c_str());
    }
}

void CSysDebugConsole::PrintStatistics()
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr)
        return;
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
        for (CVariableGroup* group : console->GetGroups()) {
            if (group->GetShown().empty())
                continue;
            text += "[";
            text += group->GetName();
            text += "]\n";
            for (IVariable* v : group->GetShown()) {
                text += "  ";
                text += DisplayText(v);
                text += "\n";
            }
        }
    }
    text += "\n";
    WriteAll(m_Output, text);
}

void CSysDebugConsole::ReaderLoop()
{
    std::string pending;
    auto lastPrint = std::chrono::steady_clock::now();
    char buffer[512];
    while (!m_Quit.load(std::memory_order_acquire)) {
        if (IsDebugMode()) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastPrint >= std::chrono::milliseconds(STATISTICS_INTERVAL_MS)) {
                lastPrint = now;
                PrintStatistics();
            }
        }
        pollfd p = {m_Input, POLLIN, 0};
        const int ready = ::poll(&p, 1, POLL_MS);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
            if (ready < 0)
                break;
            continue;
        }
        const ssize_t n = ::read(m_Input, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            TakeLine(pending.substr(0, eol));
            pending.erase(0, eol + 1);
        }
        // A line longer than a line may be is cut, the rest of it dropped.
        if (pending.size() > 4096)
            pending.resize(LINE_LIMIT);
    }
    if (!pending.empty())
        TakeLine(pending);
    m_Reading.store(false, std::memory_order_release);
    if (!m_Quit.load(std::memory_order_acquire))
        LOG_LINE(Log::ELevel::INFO, LOG_CATEGORY, "Terminal console: end of input; the game goes on without it\n");
}

bool SysDebugConsoleWanted(bool dedicatedServer, bool hasWindow, bool inputIsTerminal, const char* commandLine)
{
    if (dedicatedServer || (!hasWindow && inputIsTerminal))
        return true;
    return commandLine != nullptr && CommandLine::HasSwitch(commandLine, "sysdbgconsole");
}

void SysDebugConsoleStart(bool dedicatedServer, bool hasWindow)
{
    std::lock_guard<std::mutex> lock(g_ConsoleLock);
    if (g_Console != nullptr)
        return;
    const char* commandLine = CommandLine::Get();
    if (!SysDebugConsoleWanted(dedicatedServer, hasWindow, ::isatty(STDIN_FILENO) == 1, commandLine))
        return;
    const bool debugMode = CommandLine::HasSwitch(commandLine, "sysdbgconsole");
    if (debugMode)
        if (CEngineConsole* console = GetEngineConsole(); console != nullptr)
            console->ApplyPendingPanelVisibility();
    g_Console = std::make_unique<CSysDebugConsole>(STDIN_FILENO, STDOUT_FILENO, debugMode);
    g_Console->Start();
}

void SysDebugConsoleExecute()
{
    if (CSysDebugConsole* console = GetSysDebugConsole(); console != nullptr)
        console->ExecuteQueuedLines();
}

void SysDebugConsoleStop()
{
    std::unique_ptr<CSysDebugConsole> console;
    {
        std::lock_guard<std::mutex> lock(g_ConsoleLock);
        console = std::move(g_Console);
    }
}

CSysDebugConsole* GetSysDebugConsole()
{
    std::lock_guard<std::mutex> lock(g_ConsoleLock);
    return g_Console.get();
}
