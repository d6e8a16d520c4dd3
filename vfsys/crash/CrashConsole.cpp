// The writer's file-side print callback and console sink. No console window
// is created here: the console sink is the process's standard output.
#include "../log/LogInternal.h"

LogPrintCallback CrashSetPrintCallback(LogPrintCallback callback) noexcept
{
    return Log::Detail::g_CrashPrintCallback.exchange(callback, std::memory_order_acq_rel);
}

void CrashInitOutToConsole() noexcept { Log::Detail::g_Console.store(stdout, std::memory_order_release); }

void CrashDisableOutToConsole() noexcept { Log::Detail::g_Console.store(nullptr, std::memory_order_release); }

void* CrashGetConsoleHandle() noexcept { return Log::Detail::g_Console.load(std::memory_order_acquire); }

void CrashShowMessageBox(bool allow) noexcept
{
    Log::Detail::g_AllowCrashMessageBox.store(allow, std::memory_order_relaxed);
}

bool CrashCanShowMessageBox() noexcept { return Log::Detail::g_AllowCrashMessageBox.load(std::memory_order_relaxed); }
