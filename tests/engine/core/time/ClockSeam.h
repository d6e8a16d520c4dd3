#pragma once
// Drives the engine clock by hand for the lifetime of the object.
#include "enginecore/time/EngineClock.h"

#include <atomic>
#include <cstdint>

class CManualClock {
public:
    explicit CManualClock(int64_t startMs = 1000)
    {
        Now().store(startMs * 1000);
        engineclock::SetSource(&Read);
    }
    ~CManualClock() { engineclock::SetSource(nullptr); }
    CManualClock(const CManualClock&) = delete;
    CManualClock& operator=(const CManualClock&) = delete;

    void AdvanceMs(int64_t ms) { Now().fetch_add(ms * 1000); }
    void SetMs(int64_t ms) { Now().store(ms * 1000); }

private:
    static std::atomic<int64_t>& Now()
    {
        static std::atomic<int64_t> s_Now{0};
        return s_Now;
    }
    static int64_t Read() { return Now().load(); }
};
