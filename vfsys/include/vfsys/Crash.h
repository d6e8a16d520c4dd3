#pragma once
// Log start-up and the process-wide crash services.
//
// Log start-up: nobody calls CrashInit in normal use; the first log line (or
// filter decision) runs it. It reads the command-line words "silent",
// "verbose", "logcfg=" and "logfile=" (only after "/" or "-") and the
// configuration script "CrashLog.cfg" (Permit, VantorLogLevel,
// VantorLogCategoryLevel, VantorLogMessageSource), and, once the file system
// is ready, opens the log file "out/logs/crash_<date>_<time><ms>.log" (or
// "out/logs/crash.log") through it, in its root folder. CrashClose closes it,
// deleting an empty one.
//
// Crashes: CrashInstallSignalHandler catches fatal signals on an alternate
// stack and hands them to GenerateDump, which runs the installed dump
// function (one dump at a time across all processes, never under a
// debugger). WriteFullDump writes a dump file of the signal, the faulting
// address, the registers, a backtrace and the memory map, using
// async-signal-safe calls only; it allocates nothing and never goes through
// the log's writer.
#include "vfsys/Export.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

struct smart_assert_data;

namespace EDumpResult {
/// What a dump function answers.
enum TYPE : int32_t {
    CONTINUE_EXECUTION = -1,
    CONTINUE_SEARCH = 0,
    EXECUTE_HANDLER = 1,
    DUMP_SAVED_TERMINATE = 2, ///< a dump was written: the process ends with -1
};
} // namespace EDumpResult

namespace EAssertionResult {
/// What an assertion function answers.
enum TYPE : int32_t {
    NONE = 0,
    ABORT = 1,
    DEBUG = 2,
    IGNORE = 3,        ///< ignore this time
    IGNORE_ALWAYS = 4, ///< ignore from now on
};
} // namespace EAssertionResult

/// The crash record handed to a dump function: the signal, its siginfo_t and
/// its ucontext_t (as the signal handler received them; null when a dump is
/// written without a crash).
struct SCrashPointers {
    int m_Signal;
    const void* m_Info;
    const void* m_Context;
};

typedef EDumpResult::TYPE (*CrashDumpFunction)(uint32_t code, SCrashPointers* pointers);
typedef EAssertionResult::TYPE (*CrashAssertFunction)(const smart_assert_data& data);

// ---- log start-up ----------------------------------------------------------

/// Runs the log start-up (see above); with `toConsole` the console sink
/// becomes standard output.
VFSYS_API void CrashInit(bool toConsole);
VFSYS_API void CrashInit();
/// Closes the log file (removing it when empty); the log state becomes closed.
VFSYS_API void CrashClose();
/// The name of the open log file, null when none is open.
VFSYS_API const char* CrashGetLogFileName();
/// Tells the log start-up whether the file system is up: fs::init calls it
/// with true once it is up and has let go of its locks, fs::shutdown with
/// false. With true the log file is opened there and then, unless the filter
/// mode sends nothing to a file (CONSOLE_ONLY, SILENT); then the first
/// file-side line opens it.
VFSYS_API void CrashSetFileSystemReady(bool ready);
/// Forgets the configuration and returns the log to "not started" (tests and
/// a host that restarts its log).
VFSYS_API void CrashResetLogStartup();

/// The level named by a text of the configuration ("WARN", "V3", "Verbose3").
VFSYS_API uint32_t CrashLevelFromText(const char* text);
/// Applies a configuration text (the statements of "CrashLog.cfg"); false when
/// it does not read as a script (then nothing is applied).
VFSYS_API bool CrashApplyLogConfig(const char* text);

// ---- assertions ------------------------------------------------------------

VFSYS_API void CrashShowCallstackInAsserts(bool show);
VFSYS_API bool CrashCanShowCallstackInAsserts();
VFSYS_API void SetAssertFunc(CrashAssertFunction function);
VFSYS_API CrashAssertFunction GetAssertFunc();
VFSYS_API void IncreaseAssertCount();
VFSYS_API uint32_t GetAssertCount();
/// The lock with which assertion handlers serialise their reports.
VFSYS_API std::recursive_mutex& smart_assert_write_access_cs();
/// The default assertion function: the report in a message box with Abort,
/// Retry and Ignore (Ignore asks whether to ignore it from now on). Without a
/// display the report goes to standard error and the answer is IGNORE.
VFSYS_API EAssertionResult::TYPE CrashDefaultAssertBox(const smart_assert_data& data);
/// The text the assertion box shows (without its button lines).
VFSYS_API void CrashBuildAssertBoxText(const smart_assert_data& data, char* out, size_t outSize);

// ---- dumps -----------------------------------------------------------------

VFSYS_API void SetDumpFunction(CrashDumpFunction function);
VFSYS_API CrashDumpFunction GetDumpFunction();
/// The crash filter: 0 without a dump function, under a debugger or while
/// another dump runs; else the dump function's answer (2 ends the process
/// with -1 after a line on standard error and in the log file).
VFSYS_API int GenerateDump(uint32_t code, SCrashPointers* pointers);
/// Writes a dump file under "<current folder>/dumps/" (or
/// "<current folder>/<gameFolder>/Out/dumps/"), named
/// "<version>-<user>-<yyyymmdd>-<hhmmss>-<ms>-<pid>-<tid>.dmp"; its path goes
/// to `pathOut` (at least 260 characters) when given. False when the file
/// cannot be written. Async-signal-safe.
VFSYS_API bool WriteFullDump(uint32_t code, SCrashPointers* pointers, const char* gameFolder, bool fullMemory,
                             char* pathOut);
/// "<name>_<yymmdd>_<hhmmss>_<tag><extension>" (without a tag
/// "<name>_<yymmdd>_<hhmmss><extension>") in local time.
VFSYS_API void CreateDumpFilename(char* out, size_t outSize, const char* name, const char* tag, const char* extension);
/// Catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack
/// and runs GenerateDump. Also gives the calling thread its alternate stack.
VFSYS_API bool CrashInstallSignalHandler();
/// Gives the calling thread an alternate signal stack (each thread that may
/// crash needs one for a stack overflow to be caught).
VFSYS_API bool CrashInstallThreadStack();
/// True when a debugger (any tracer) is attached to the process.
VFSYS_API bool CrashIsDebuggerAttached();
