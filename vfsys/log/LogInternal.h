#pragma once
// Shared inside vfsys by the line writer, the filter, CLogMessage and the
// crash-side sinks: the writer's lock, the start-up hooks and the sink slots.
#include "vfsys/Log.h"
#include "vfsys/LogState.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Log::Detail {

/// Serialises the line writer and the start-up. Recursive, because the
/// start-up and the print callbacks may log while a line is being written.
std::recursive_mutex& WriterMutex() noexcept;

/// Runs the installed start-up when the state is not RUNNING, once per thread
/// at a time, under the writer's lock.
void RunStartupIfNeeded() noexcept;

/// The installed file sink, or null.
FileSinkFn GetFileSink() noexcept;

/// The sinks besides the log file. Each may be changed from any thread.
extern std::atomic<LogPrintCallback> g_LogPrintCallback;   // console side
extern std::atomic<LogPrintCallback> g_CrashPrintCallback; // file side
extern std::atomic<std::FILE*> g_Console;                  // standard output or null
extern std::atomic<bool> g_AllowCrashMessageBox;

/// A FATL message in category "EXIT": the writer ends the process after it.
bool IsExitMessage(ELevel::TYPE level, const char* category) noexcept;

/// Writes a fatal "EXIT" message whose text comes in two pieces (a prefix
/// text and a format) as one call, so that neither is lost. Does not return.
void WriteExitMessage(const char* category, const char* file, int line, CLFilterAction::ENUM action,
                      const char* prefixText, const char* format, va_list args) noexcept;

/// Shows the "CrashExit..." box with the message, or writes the message to
/// standard error where no box can be shown. Returns when the box is closed.
void ShowCrashExitMessage(const char* message) noexcept;

} // namespace Log::Detail
