#pragma once
// Shared between the log start-up and the crash handler: the log file's
// descriptor, which the crash handler writes its last lines to directly (a
// write is async-signal-safe; the log's writer is not). Private to vfsys.
#include <atomic>

namespace CrashDetail {
/// The open log file, -1 when none.
extern std::atomic<int> g_LogFd;
} // namespace CrashDetail
