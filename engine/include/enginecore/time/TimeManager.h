#pragma once
// The engine's time manager: makes game time (microseconds) out of either
// the elapsed system time or a fixed step per update. One step is limited (a hitch
// does not throw the game forward), a time scale applies to variable steps,
// and a pending correction bends the corrected game time gradually.
//
// One instance, owned by the game object's services; advanced once per
// simulation step on the simulation thread. Readers on other threads read
// the times between steps.
#include "enginecore/Export.h"

#include <cstdint>

class ENGINE_API CTimeManager {
public:
    static constexpr int32_t DEFAULT_MAX_STEP_MS = 67;
    /// The clock's period: the monotonic clock has no coarser resolution to ask for.
    static constexpr uint32_t TIMER_PERIOD_MS = 1;

    /// Reads the system time.
    CTimeManager();
    virtual ~CTimeManager() = default;
    CTimeManager(const CTimeManager&) = delete;
    CTimeManager& operator=(const CTimeManager&) = delete;

    /// Takes the system time as the last one (time before it is not counted).
    virtual void ReadSystemTime();

    /// One step. `fixedStepMs` non-zero: the time moves by exactly that step
    /// (within the step limit), unscaled. `frameCapture`: time stands still.
    /// Otherwise: the system clock's time since the last step, limited and
    /// scaled.
    void Advance(uint32_t fixedStepMs, bool frameCapture);

    /// The game time now in seconds: the game time plus the time since the
    /// last step that the next one would count.
    double GetGameTimeNow() const;

    /// The longest step in ms (the editor host sets 10,000,000).
    void SetMaxStepMs(int32_t ms) { m_MaxStepMs = ms > 0 ? ms : 0; }
    int32_t GetMaxStepMs() const { return m_MaxStepMs; }
    /// False (logged) for a scale that is not a finite number.
    bool SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }
    void SetFrozen(bool frozen) { m_Frozen = frozen; }
    bool IsFrozen() const { return m_Frozen; }
    /// Seconds to bend the corrected game time by; non-finite values count as 0.
    void SetPendingCorrection(float seconds);
    float GetPendingCorrection() const { return m_PendingCorrection; }
    float GetCorrectionTimeConstant() const { return m_CorrectionTimeConstant; }

    int64_t GetGameTime() const { return m_GameTime; }
    int64_t GetRealTime() const { return m_RealTime; }
    int64_t GetCorrectedGameTime() const { return m_CorrectedGameTime; }
    /// The game-time delta of the last step, in seconds.
    float GetLastStep() const { return m_LastStep; }
    int32_t GetStepCount() const { return m_StepCount; }
    int64_t GetLastSystemTimeMs() const { return m_LastSystemTimeMs; }

private:
    int64_t m_LastSystemTimeMs = 0;
    int32_t m_MaxStepMs = DEFAULT_MAX_STEP_MS;
    uint32_t m_TimerPeriod = TIMER_PERIOD_MS;
    float m_SecondsPerMs = 0.001f * float(TIMER_PERIOD_MS);
    float m_TimeScale = 1.0f;
    int64_t m_GameTime = 0;
    int64_t m_RealTime = 0;
    int64_t m_CorrectedGameTime = 0;
    int32_t m_StepCount = 0;
    float m_PendingCorrection = 0.0f;
    float m_CorrectionTimeConstant = 3.0f;
    float m_LastStep = 0.0f;
    bool m_Frozen = false;
};

/// Microseconds of `seconds`, truncated; saturates instead of overflowing,
/// and a value that is not a number gives 0.
ENGINE_API int64_t SecondsToMicroseconds(double seconds);
