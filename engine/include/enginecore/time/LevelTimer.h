#pragma once
// A level's clock. It trails the time manager, smoothing the step over the
// last few steps, scaled by two speed factors; it can be stopped or paused
// (counted). Everything in the level takes its time from here.
//
// Owned by its level; advanced once per simulation step on the simulation
// thread.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

class CTimeManager;

class ENGINE_API CLevelTimer {
public:
    static constexpr int64_t ONE_SECOND_US = 1000000;
    static constexpr int64_t FALLBACK_STEP_US = 10000;

    /// A ring of `smoothing` entries (at least 1).
    explicit CLevelTimer(int32_t smoothing = 1);

    /// Follows the time manager by one step; returns the current time in seconds.
    float Advance(const CTimeManager& time);
    /// Sets both times to `seconds`, restarts from the time manager's game
    /// time and clears its pending correction.
    void Set(CTimeManager& time, float seconds);
    /// A new ring of `count` zeroed entries (0 or less counts as 1).
    void SetSmoothingSize(int32_t count);

    void SetSpeed(float speed) { m_Speed = speed; }
    void SetSpeedUp(float speedUp) { m_SpeedUp = speedUp; }
    void SetStopped(bool stopped) { m_Stopped = stopped; }
    void SetDirect(bool direct) { m_Direct = direct; }
    void SetClamp(bool clamp) { m_Clamp = clamp; }
    void SetPauseCount(int32_t count) { m_PauseCount = count; }
    void SetPauseStart(int64_t us) { m_PauseStart = us; }

    int64_t GetCurrent() const { return m_Current; }
    int64_t GetPrevious() const { return m_Previous; }
    float GetCurrentSeconds() const { return m_CurrentSeconds; }
    float GetPreviousSeconds() const { return m_PreviousSeconds; }
    int64_t GetReference() const { return m_Reference; }
    float GetSpeed() const { return m_Speed; }
    float GetSpeedUp() const { return m_SpeedUp; }
    bool IsStopped() const { return m_Stopped; }
    bool IsDirect() const { return m_Direct; }
    int32_t GetPauseCount() const { return m_PauseCount; }
    int64_t GetPauseStart() const { return m_PauseStart; }
    uint32_t GetSmoothingSize() const { return m_Ring.size(); }

private:
    void StoreSeconds();

    int64_t m_Current = 0;
    float m_CurrentSeconds = 0.0f;
    int64_t m_Previous = 0;
    float m_PreviousSeconds = 0.0f;
    int64_t m_Reference = 0;
    float m_Speed = 1.0f;
    float m_SpeedUp = 1.0f;
    bool m_Stopped = false;
    ksl::vector<float> m_Ring{EMem::ENGINE};
    uint32_t m_Cursor = 0;
    bool m_Direct = false;
    bool m_Clamp = false;
    int64_t m_PauseStart = 0;
    int32_t m_PauseCount = 0;
};
