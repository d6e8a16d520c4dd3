#include "enginecore/time/EngineClock.h"

#include <atomic>
#include <chrono>

namespace {

int64_t MonotonicUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<engineclock::ClockSource> g_Source{&MonotonicUs};

} // namespace

namespace engineclock {

int64_t NowUs() { return g_Source.load(std::memory_order_acquire)(); }

int64_t NowMs() { return NowUs() / 1000; }

void SetSource(ClockSource source)
{
    g_Source.store(source != nullptr ? source : &MonotonicUs, std::memory_order_release);
}

} // namespace engineclock
