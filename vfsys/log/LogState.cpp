// The log's start-up state and the hooks through which the start-up feeds the
// line writer.
#include "LogInternal.h"

#include <atomic>

namespace Log {
namespace {
std::atomic<uint32_t> g_State{EState::NOT_STARTED};
std::atomic<StartupFn> g_Startup{nullptr};
std::atomic<FileSinkFn> g_FileSink{nullptr};
std::atomic<bool> g_Verbose{false};
thread_local bool t_InStartup = false;
} // namespace

EState::TYPE GetState() noexcept { return static_cast<EState::TYPE>(g_State.load(std::memory_order_acquire)); }

void SetState(EState::TYPE state) noexcept { g_State.store(state, std::memory_order_release); }

StartupFn SetStartup(StartupFn startup) noexcept { return g_Startup.exchange(startup, std::memory_order_acq_rel); }

void SetFileSink(FileSinkFn sink) noexcept { g_FileSink.store(sink, std::memory_order_release); }

bool IsVerbose() noexcept { return g_Verbose.load(std::memory_order_relaxed); }

void SetVerbose(bool verbose) noexcept { g_Verbose.store(verbose, std::memory_order_relaxed); }

namespace Detail {

std::recursive_mutex& WriterMutex() noexcept
{
    static std::recursive_mutex s_Mutex;
    return s_Mutex;
}

void RunStartupIfNeeded() noexcept
{
    if (GetState() == EState::RUNNING || t_InStartup)
        return;
    StartupFn startup = g_Startup.load(std::memory_order_acquire);
    if (startup == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(WriterMutex());
    if (GetState() == EState::RUNNING)
        return;
    t_InStartup = true;
    startup();
    t_InStartup = false;
}

FileSinkFn GetFileSink() noexcept { return g_FileSink.load(std::memory_order_acquire); }

} // namespace Detail
} // namespace Log
