// The frame timing record and its sampling steps.
#include "enginecore/kernel/time/FrameTiming.h"

#include <chrono>
#include <cstring>

SFrameTiming::SFrameTiming()
{
    m_Frequency = 0;
    std::memset(m_Start, 0, sizeof m_Start);
    std::memset(m_Position, 0, sizeof m_Position);
    std::memset(m_Rings, 0, sizeof m_Rings);
    m_Frequency = QueryFrequency();
}

int64_t SFrameTiming::QueryCounter()
{
    return static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint64_t SFrameTiming::QueryFrequency()
{
    using period = std::chrono::steady_clock::period;
    return static_cast<uint64_t>(period::den / period::num);
}

void SFrameTiming::BeginStretch(uint32_t stretch)
{
    if (stretch < STRETCH_COUNT)
        m_Start[stretch] = QueryCounter();
}

uint32_t SFrameTiming::AdvancePosition(uint32_t position)
{
    if (position >= POSITION_COUNT)
        return 0;
    SRingPosition& p = m_Position[position];
    p.m_Previous = p.m_Current;
    p.m_Current = (p.m_Current + 1) % RING_SIZE;
    return p.m_Current;
}

void SFrameTiming::ClearSlot(uint32_t ring, uint32_t position)
{
    if (ring >= RING_COUNT || position >= POSITION_COUNT)
        return;
    m_Rings[ring][m_Position[position].m_Current % RING_SIZE] = 0;
}

uint32_t SFrameTiming::TicksToMicroseconds(int64_t ticks, uint64_t frequency)
{
    if (ticks <= 0 || frequency == 0)
        return 0;
    // (ticks * 1e6) / frequency overflows 64 bits after a few hours at a
    // nanosecond counter; split into whole seconds and the remainder instead.
    const uint64_t t = static_cast<uint64_t>(ticks);
    const uint64_t whole = t / frequency;
    const uint64_t rest = t % frequency;
    const uint64_t limit = UINT32_MAX;
    if (whole > limit / 1000000u)
        return UINT32_MAX;
    // rest < frequency; rest * 1e6 fits while the frequency is below 1.8e13.
    const uint64_t frac =
        frequency <= UINT64_MAX / 1000000u ? rest * 1000000u / frequency : rest / (frequency / 1000000u);
    const uint64_t us = whole * 1000000u + frac;
    return us > limit ? UINT32_MAX : static_cast<uint32_t>(us);
}

bool SFrameTiming::EndStretch(uint32_t stretch, uint32_t ring, uint32_t position, bool accumulate)
{
    if (stretch >= STRETCH_COUNT || ring >= RING_COUNT || position >= POSITION_COUNT)
        return false;
    const int64_t start = m_Start[stretch];
    if (start == 0)
        return false;
    const int64_t now = QueryCounter();
    // The difference in unsigned arithmetic: no signed overflow whatever the
    // stored start holds.
    const int64_t ticks =
        now > start ? static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(start)) : 0;
    const uint32_t us = TicksToMicroseconds(ticks < 0 ? INT64_MAX : ticks, m_Frequency);
    uint32_t& slot = m_Rings[ring][m_Position[position].m_Current % RING_SIZE];
    if (accumulate) {
        const uint64_t sum = static_cast<uint64_t>(slot) + us;
        slot = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
    }
    else {
        slot = us;
    }
    m_Start[stretch] = 0;
    return true;
}

SFrameTiming& GetFrameTiming()
{
    static SFrameTiming s_Timing;
    return s_Timing;
}
