// Crash dumps: the signal handler, the one-dump-at-a-time filter and the dump
// writer.
//
// Everything that runs inside the signal handler is async-signal-safe: fixed
// buffers on the (alternate) stack, our own number formatting, and only
// open/write/read/close/mkdir/flock/clock_gettime/getpid/gettid/_exit. What
// needs the C library's unsafe parts (local time zone, user name, build
// version, current folder, the unwinder's first load) is prepared when the
// handler is installed.
#include "vfsys/Crash.h"

#include "CrashInternal.h"
#include "vfsys/StringUtil.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

std::atomic<CrashDumpFunction> g_DumpFunction{nullptr};

// Prepared outside the handler.
struct SPrepared {
    char m_Version[32];
    char m_User[64];
    char m_Folder[1024];
    long m_UtcOffset; // seconds east of UTC
    bool m_Ready;
};
SPrepared g_Prepared = {};

constexpr const char* LOCK_FILE = "/tmp/VantorEngineGenerateDump.lock";
const int s_Signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_Previous[sizeof(s_Signals) / sizeof(s_Signals[0])];

// ---- async-signal-safe text -----------------------------------------------

class CBuffer {
public:
    CBuffer(char* data, size_t size) : m_Data(data), m_Size(size) { m_Data[0] = '\0'; }

    CBuffer& Text(const char* text)
    {
        for (; text != nullptr && *text != '\0'; ++text)
            Char(*text);
        return *this;
    }
    CBuffer& Char(char c)
    {
        if (m_Length + 1 < m_Size) {
            m_Data[m_Length++] = c;
            m_Data[m_Length] = '\0';
        }
        return *this;
    }
    /// Decimal, at least `width` digits.
    CBuffer& Dec(long long value, int width = 1)
    {
        char digits[24];
        int n = 0;
        unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 24);
        while (n < width && n < 24)
            digits[n++] = '0';
        if (value < 0)
            Char('-');
        while (n > 0)
            Char(digits[--n]);
        return *this;
    }
    CBuffer& Hex(unsigned long long value, int width = 16)
    {
        Text("0x");
        for (int i = width - 1; i >= 0; --i)
            Char("0123456789abcdef"[(value >> (4 * i)) & 0xF]);
        return *this;
    }
    const char* Get() const { return m_Data; }
    size_t Length() const { return m_Length; }

private:
    char* m_Data;
    size_t m_Size;
    size_t m_Length = 0;
};

void WriteAll(int fd, const char* data, size_t size)
{
    while (fd >= 0 && size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// A crash line goes to standard error and straight into the log file.
void Report(const char* text)
{
    WriteText(STDERR_FILENO, text);
    WriteText(CrashDetail::g_LogFd.load(std::memory_order_relaxed), text);
}

struct SCivilTime {
    int year, month, day, hour, minute, second, millisecond;
};

// Local time from the clock and the offset taken at installation (the time
// zone functions of the C library are not async-signal-safe).
SCivilTime LocalTimeNow()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = static_cast<long long>(now.tv_sec) + g_Prepared.m_UtcOffset;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    SCivilTime t;
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return t;
}

void Prepare()
{
    if (g_Prepared.m_Ready)
        return;
    std::snprintf(g_Prepared.m_Version, sizeof(g_Prepared.m_Version), "%s", GetBuildVersion());
    const char* user = std::getenv("USER");
    if (user == nullptr || user[0] == '\0') {
        const struct passwd* entry = getpwuid(getuid());
        user = entry != nullptr ? entry->pw_name : "unknown";
    }
    std::snprintf(g_Prepared.m_User, sizeof(g_Prepared.m_User), "%s", user);
    if (getcwd(g_Prepared.m_Folder, sizeof(g_Prepared.m_Folder)) == nullptr)
        std::snprintf(g_Prepared.m_Folder, sizeof(g_Prepared.m_Folder), ".");
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    g_Prepared.m_UtcOffset = local.tm_gmtoff;
    // The unwinder loads its library on first use; do it now, not in the handler.
    void* frames[4];
    backtrace(frames, 4);
    g_Prepared.m_Ready = true;
}

// Path part: the user name may hold characters a file name must not.
void SafeName(CBuffer& out, const char* text)
{
    for (; *text != '\0'; ++text)
        out.Char(*text == '/' || *text == '\\' || *text == ' ' ? '_' : *text);
}

void WriteRegisters(int fd, const void* context)
{
#if defined(__x86_64__)
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    static const struct {
        const char* name;
        int index;
    } s_Registers[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP},   {"rax", REG_RAX}, {"rbx", REG_RBX},
                       {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},   {"rdi", REG_RDI}, {"r8", REG_R8},
                       {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},   {"r12", REG_R12}, {"r13", REG_R13},
                       {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
    for (const auto& r : s_Registers) {
        char line[64];
        CBuffer b(line, sizeof(line));
        b.Text(r.name).Text(" = ").Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.index])).Char('\n');
        WriteAll(fd, b.Get(), b.Length());
    }
#else
    (void)context;
    WriteText(fd, "(registers of this processor are not written)\n");
#endif
}

void CopyFile(int fd, const char* path)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(in, buffer, sizeof(buffer))) > 0)
        WriteAll(fd, buffer, static_cast<size_t>(got));
    ::close(in);
}

void SignalHandler(int signal, siginfo_t* info, void* context)
{
    SCrashPointers pointers{signal, info, context};
    int result = GenerateDump(static_cast<uint32_t>(signal), &pointers);
    (void)result;
    // Whatever the dump function answered, a fatal signal cannot be resumed
    // safely here: the previous disposition takes it over and the signal is
    // raised again when the handler returns.
    for (size_t i = 0; i < sizeof(s_Signals) / sizeof(s_Signals[0]); ++i)
        if (s_Signals[i] == signal)
            sigaction(signal, &g_Previous[i], nullptr);
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT)
        raise(signal);
}

} // namespace

// ---- dump function and filter ---------------------------------------------

void SetDumpFunction(CrashDumpFunction function) { g_DumpFunction.store(function, std::memory_order_release); }

CrashDumpFunction GetDumpFunction() { return g_DumpFunction.load(std::memory_order_acquire); }

bool CrashIsDebuggerAttached()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof(buffer) - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    buffer[got] = '\0';
    const char* tracer = std::strstr(buffer, "TracerPid:");
    if (tracer == nullptr)
        return false;
    tracer += 10;
    while (*tracer == ' ' || *tracer == '\t')
        ++tracer;
    return *tracer != '0' && *tracer >= '1' && *tracer <= '9';
}

int GenerateDump(uint32_t code, SCrashPointers* pointers)
{
    const CrashDumpFunction function = GetDumpFunction();
    if (function == nullptr || CrashIsDebuggerAttached())
        return 0;
    // One dump at a time on the whole machine: a lock file stands for the
    // global named mutex. flock locks belong to the open file, so a second
    // crashing thread of this process is kept out as well.
    const int lock = ::open(LOCK_FILE, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0)
        return 0;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return 0;
    }
    const EDumpResult::TYPE result = function(code, pointers);
    ::flock(lock, LOCK_UN);
    ::close(lock);
    switch (result) {
    case EDumpResult::CONTINUE_EXECUTION: return -1;
    case EDumpResult::EXECUTE_HANDLER: return 1;
    case EDumpResult::DUMP_SAVED_TERMINATE:
        Report("---- Application crash, dump saved, terminating... ----\n");
        _exit(-1);
    default: return 0;
    }
}

bool WriteFullDump(uint32_t code, SCrashPointers* pointers, const char* gameFolder, bool fullMemory, char* pathOut)
{
    (void)fullMemory; // the memory map is always written; memory contents never are
    Prepare();
    {
        char line[128];
        CBuffer b(line, sizeof(line));
        Report("---- Starting crash dump procedure -----\n");
        b.Text("---- Exception code: ").Dec(code).Text(" (").Hex(code, 8).Text(") -----\n");
        Report(b.Get());
    }
    if (pathOut != nullptr)
        pathOut[0] = '\0';

    char folder[1100];
    CBuffer dir(folder, sizeof(folder));
    dir.Text(g_Prepared.m_Folder);
    if (gameFolder != nullptr && gameFolder[0] != '\0') {
        dir.Char('/').Text(gameFolder);
        ::mkdir(folder, 0777);
        dir.Text("/Out");
    }
    ::mkdir(folder, 0777);
    dir.Text("/dumps");
    ::mkdir(folder, 0777);

    const SCivilTime t = LocalTimeNow();
    char path[1400];
    CBuffer name(path, sizeof(path));
    name.Text(folder).Char('/');
    SafeName(name, g_Prepared.m_Version);
    name.Char('-');
    SafeName(name, g_Prepared.m_User);
    name.Char('-').Dec(t.year, 4).Dec(t.month, 2).Dec(t.day, 2).Char('-');
    name.Dec(t.hour, 2).Dec(t.minute, 2).Dec(t.second, 2).Char('-').Dec(t.millisecond, 3);
    name.Char('-').Dec(getpid()).Char('-').Dec(static_cast<long long>(syscall(SYS_gettid))).Text(".dmp");
    {
        char line[1500];
        CBuffer b(line, sizeof(line));
        b.Text("---- Crash dump file: ").Text(path).Text(" ----\n");
        Report(b.Get());
    }

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Report("---- Couldn't create crash dump file!!! ----\n");
    }
    else {
        char line[256];
        CBuffer b(line, sizeof(line));
        b.Text("crash dump\nversion ").Text(g_Prepared.m_Version).Text("\npid ").Dec(getpid());
        b.Text("\ntid ").Dec(static_cast<long long>(syscall(SYS_gettid))).Text("\ncode ").Dec(code).Char('\n');
        WriteAll(fd, b.Get(), b.Length());
        if (pointers != nullptr) {
            CBuffer s(line, sizeof(line));
            s.Text("signal ").Dec(pointers->m_Signal).Char('\n');
            if (pointers->m_Info != nullptr) {
                const siginfo_t* info = static_cast<const siginfo_t*>(pointers->m_Info);
                s.Text("si_code ").Dec(info->si_code).Text("\naddress ");
                s.Hex(reinterpret_cast<unsigned long long>(info->si_addr)).Char('\n');
            }
            WriteAll(fd, s.Get(), s.Length());
            if (pointers->m_Context != nullptr) {
                WriteText(fd, "registers:\n");
                WriteRegisters(fd, pointers->m_Context);
            }
        }
        WriteText(fd, "backtrace:\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        WriteText(fd, "memory map:\n");
        CopyFile(fd, "/proc/self/maps");
        ::close(fd);
        Report("---- Crash dump sucessfully written ----\n");
    }
    if (pointers != nullptr)
        Report("---- Application crash, look for dump and possible crash source below ----\n");
    else
        Report("---- Application crash, look for dump and possible crash source below (no exception information) "
               "----\n");
    if (pathOut != nullptr) {
        const size_t n = std::strlen(path) < 259 ? std::strlen(path) : 259;
        std::memcpy(pathOut, path, n);
        pathOut[n] = '\0';
    }
    return fd >= 0;
}

void CreateDumpFilename(char* out, size_t outSize, const char* name, const char* tag, const char* extension)
{
    if (out == nullptr || outSize == 0)
        return;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const time_t now = time(nullptr);
    struct tm local;
    if (now != static_cast<time_t>(-1) && localtime_r(&now, &local) != nullptr) {
        year = local.tm_year % 100;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    if (tag != nullptr)
        std::snprintf(out, outSize, "%s%s_%02d%02d%02d_%02d%02d%02d_%s%s", "", name != nullptr ? name : "", year, month,
                      day, hour, minute, second, tag, extension != nullptr ? extension : "");
    else
        std::snprintf(out, outSize, "%s%s_%02d%02d%02d_%02d%02d%02d%s", "", name != nullptr ? name : "", year, month,
                      day, hour, minute, second, extension != nullptr ? extension : "");
}

bool CrashInstallThreadStack()
{
    // A stack overflow leaves no room on the thread's own stack for the
    // handler, so each thread gets an alternate one (kept for its lifetime).
    const size_t size = 64 * 1024;
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return true;
    void* memory = std::malloc(size);
    if (memory == nullptr)
        return false;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return false;
    }
    return true;
}

bool CrashInstallSignalHandler()
{
    Prepare();
    if (!CrashInstallThreadStack())
        return false;
    struct sigaction action = {};
    action.sa_sigaction = &SignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    for (size_t i = 0; i < sizeof(s_Signals) / sizeof(s_Signals[0]); ++i)
        ok = sigaction(s_Signals[i], &action, &g_Previous[i]) == 0 && ok;
    return ok;
}
