#include "enginecore/time/TimeManager.h"

#include "enginecore/time/EngineClock.h"

#include "vfsys/Log.h"

#include <cmath>

int64_t SecondsToMicroseconds(double seconds)
{
    const double us = seconds * 1.0e6;
    if (!(us == us))
        return 0;
    if (us >= 9.2e18)
        return INT64_MAX;
    if (us <= -9.2e18)
        return INT64_MIN;
    return int64_t(us);
}

CTimeManager::CTimeManager() { m_LastSystemTimeMs = engineclock::NowMs(); }

void CTimeManager::ReadSystemTime() { m_LastSystemTimeMs = engineclock::NowMs(); }

bool CTimeManager::SetTimeScale(float scale)
{
    if (!std::isfinite(scale)) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "CTimeManager::SetTimeScale", "Time scale %f refused\n", double(scale));
        return false;
    }
    m_TimeScale = scale;
    return true;
}

void CTimeManager::SetPendingCorrection(float seconds)
{
    m_PendingCorrection = std::isfinite(seconds) ? seconds : 0.0f;
}

void CTimeManager::Advance(uint32_t fixedStepMs, bool frameCapture)
{
    ++m_StepCount;
    if (m_Frozen)
        return;
    const int64_t previous = m_LastSystemTimeMs;
    if (fixedStepMs != 0)
        m_LastSystemTimeMs += fixedStepMs;
    else if (!frameCapture)
        m_LastSystemTimeMs = engineclock::NowMs();
    // The clock source is monotonic; a source set back by hand counts as no time.
    const int64_t diff = m_LastSystemTimeMs > previous ? m_LastSystemTimeMs - previous : 0;
    const double scale = (fixedStepMs == 0 && !frameCapture) ? double(m_TimeScale) : 1.0;
    m_RealTime += SecondsToMicroseconds(double(diff) * double(m_SecondsPerMs) * scale);

    const int64_t limited = diff < int64_t(m_MaxStepMs) ? diff : int64_t(m_MaxStepMs);
    const double delta = double(limited) * double(m_SecondsPerMs) * scale;
    m_LastStep = float(delta);
    const int64_t deltaUs = SecondsToMicroseconds(delta);
    m_GameTime += deltaUs;
    m_CorrectedGameTime += deltaUs;

    const float e = m_PendingCorrection;
    if (e >= -0.02f && e <= 0.02f)
        return;
    float g = m_CorrectionTimeConstant > 0.0f ? e * float(delta) / m_CorrectionTimeConstant : e;
    if (e > 0.0f) {
        g = std::fmin(g, e);
    }
    else {
        g = std::fmax(g, e);
        if (g < -float(delta))
            g = -0.5f * float(delta);
    }
    m_CorrectedGameTime += SecondsToMicroseconds(double(g));
    m_PendingCorrection = e - g;
    if (std::fabs(m_PendingCorrection) < 1.0f)
        m_CorrectionTimeConstant = 5.0f;
}

double CTimeManager::GetGameTimeNow() const
{
    if (m_Frozen)
        return double(m_GameTime) / 1.0e6;
    const int64_t now = engineclock::NowMs();
    const int64_t diff = now > m_LastSystemTimeMs ? now - m_LastSystemTimeMs : 0;
    const int64_t limited = diff < int64_t(m_MaxStepMs) ? diff : int64_t(m_MaxStepMs);
    return double(m_GameTime) / 1.0e6 + double(limited) * double(m_SecondsPerMs) * double(m_TimeScale);
}
