#include "enginecore/game/LevelTimers.h"

#include "enginecore/level/ILevel.h"
#include "enginecore/level/Level.h"
#include "enginecore/time/LevelTimer.h"
#include "enginecore/time/TimeManager.h"

namespace {
CLevelTimer* TimerOf(ILevel* level)
{
    CLevel* engineLevel = level != nullptr ? level->GetLevel() : nullptr;
    return engineLevel != nullptr ? &engineLevel->GetTimer() : nullptr;
}

template <typename F>
void ForEachTimer(const CLevelTimers::TLevels& levels, F&& f)
{
    for (ILevel* level : levels)
        if (CLevelTimer* timer = TimerOf(level))
            f(*timer);
}
} // namespace

void CLevelTimers::Freeze(const TLevels& levels)
{
    ForEachTimer(levels, [](CLevelTimer& t) { t.SetStopped(true); });
}

void CLevelTimers::Unfreeze(const TLevels& levels)
{
    ForEachTimer(levels, [](CLevelTimer& t) { t.SetStopped(false); });
}

void CLevelTimers::SetSpeedUp(const TLevels& levels, float factor)
{
    ForEachTimer(levels, [factor](CLevelTimer& t) { t.SetSpeedUp(factor); });
}

bool CLevelTimers::AnyStopped(const TLevels& levels)
{
    // Only finished loads reach the level lists, so every level here is ready.
    bool stopped = false;
    ForEachTimer(levels, [&stopped](CLevelTimer& t) { stopped = stopped || (t.IsStopped() && !t.IsDirect()); });
    return stopped;
}

void CLevelTimers::NextStep(const TLevels& levels, CTimeManager& time, float seconds)
{
    ForEachTimer(levels, [&time, seconds](CLevelTimer& t) { t.Set(time, t.GetCurrentSeconds() + seconds); });
}

void CLevelTimers::SetTime(const TLevels& levels, CTimeManager& time, float seconds)
{
    ForEachTimer(levels, [&time, seconds](CLevelTimer& t) { t.Set(time, seconds); });
}

void CLevelTimers::Reset(const TLevels& levels, CTimeManager& time)
{
    ForEachTimer(levels, [&time](CLevelTimer& t) { t.Set(time, t.GetCurrentSeconds()); });
}

void CLevelTimers::SaveStoppedStates(const TLevels& levels)
{
    m_Saved.clear();
    for (ILevel* level : levels) {
        const CLevelTimer* timer = TimerOf(level);
        m_Saved.push_back(timer != nullptr && timer->IsStopped() && !timer->IsDirect() ? 1 : 0);
    }
    m_HasSaved = true;
}

void CLevelTimers::RestoreStoppedStates(const TLevels& levels) const
{
    if (!m_HasSaved)
        return;
    for (uint32_t i = 0; i < levels.size(); ++i) {
        CLevelTimer* timer = TimerOf(levels[i]);
        if (timer != nullptr && (i >= m_Saved.size() || m_Saved[i] == 0))
            timer->SetStopped(false);
    }
}
