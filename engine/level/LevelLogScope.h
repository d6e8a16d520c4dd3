#pragma once
// A timed section of the level's work in the log: "[function] Start" when
// it begins and the milliseconds spent when it ends, at DEBG in category
// "Level", only while that category writes DEBG.
#include "enginecore/kernel/time/FrameTiming.h"

#include "vfsys/Log.h"

#include <cstdint>

class CLevelLogScope {
public:
    explicit CLevelLogScope(const char* function) : m_Function(function)
    {
        if (!LOG_ENABLED(Log::ELevel::DEBG, "Level"))
            return;
        m_Start = SFrameTiming::QueryCounter();
        LOG_LINE(Log::ELevel::DEBG, "Level", "[%s] Start\n", m_Function);
    }
    ~CLevelLogScope()
    {
        if (m_Start < 0)
            return;
        const uint64_t frequency = SFrameTiming::QueryFrequency();
        const double ms =
            frequency != 0 ? double(SFrameTiming::QueryCounter() - m_Start) * 1000.0 / double(frequency) : 0.0;
        LOG_LINE(Log::ELevel::DEBG, "Level", "[%s] %fms\n", m_Function, ms);
    }
    CLevelLogScope(const CLevelLogScope&) = delete;
    CLevelLogScope& operator=(const CLevelLogScope&) = delete;

private:
    const char* m_Function;
    int64_t m_Start = -1;
};
