#include "enginecore/time/LevelTimer.h"

#include "enginecore/time/TimeManager.h"

CLevelTimer::CLevelTimer(int32_t smoothing) { SetSmoothingSize(smoothing); }

void CLevelTimer::SetSmoothingSize(int32_t count)
{
    m_Ring.clear();
    m_Ring.resize(count > 0 ? uint32_t(count) : 1u, 0.0f);
    m_Cursor = 0;
}

namespace {

/// Half a microsecond towards the sign of the advance.
double RoundingBias(double seconds) { return seconds >= 0.0 ? 0.5e-6 : -0.5e-6; }

} // namespace

void CLevelTimer::StoreSeconds()
{
    m_CurrentSeconds = float(double(m_Current) / 1.0e6);
    m_PreviousSeconds = float(double(m_Previous) / 1.0e6);
}

float CLevelTimer::Advance(const CTimeManager& time)
{
    if (m_Direct) {
        m_Previous = m_Current;
        m_Current = time.GetCorrectedGameTime();
        m_Reference = m_Current;
    }
    else {
        float dt = float(double(time.GetGameTime() - m_Reference) / 1.0e6);
        const float limit = float(time.GetMaxStepMs()) * 0.001f;
        if (dt > limit)
            dt = limit;
        if (m_PauseCount > 0)
            dt = 0.0f;
        else
            m_Reference = time.GetGameTime();
        if (m_Stopped) {
            m_Previous = m_Current;
        }
        else {
            m_Ring[m_Cursor] = dt;
            m_Cursor = (m_Cursor + 1) % m_Ring.size();
            // Only positive steps count, so paused (zero) steps do not slow
            // the smoothed pace.
            double sum = 0.0;
            uint32_t positive = 0;
            for (float step : m_Ring)
                if (step > 0.0f) {
                    sum += step;
                    ++positive;
                }
            const double average = positive > 0 ? sum / positive : 0.0;
            m_Previous = m_Current;
            // Rounded, not truncated: the float ring would otherwise lose a
            // microsecond on most steps.
            const double advance = average * double(m_Speed) * double(m_SpeedUp);
            m_Current += SecondsToMicroseconds(advance + RoundingBias(advance));
        }
    }
    if (m_Clamp) {
        if (m_Current < m_Previous)
            m_Previous = m_Current;
        if (m_Current - m_Previous > ONE_SECOND_US)
            m_Previous = m_Current - ONE_SECOND_US;
    }
    if (m_Previous > m_Current || m_Current - m_Previous > ONE_SECOND_US)
        m_Previous = m_Current - FALLBACK_STEP_US;
    StoreSeconds();
    return m_CurrentSeconds;
}

void CLevelTimer::Set(CTimeManager& time, float seconds)
{
    m_Current = SecondsToMicroseconds(double(seconds));
    m_Previous = m_Current;
    m_Reference = time.GetGameTime();
    if (m_PauseCount > 0)
        m_PauseStart = m_Reference;
    time.SetPendingCorrection(0.0f);
    StoreSeconds();
}
