// Level timers: smoothing, speeds, stop, pause, direct and clamp modes.
#include "enginecore/time/LevelTimer.h"
#include "enginecore/time/TimeManager.h"

#include "ClockSeam.h"

#include <gtest/gtest.h>

namespace {

/// Steps the time manager by `ms` of fixed time, then the level timer.
float Step(CTimeManager& time, CLevelTimer& timer, uint32_t ms)
{
    time.Advance(ms, false);
    return timer.Advance(time);
}

} // namespace

TEST(LevelTimer, SmoothingAveragesThePositiveSteps)
{
    CManualClock clock;
    CTimeManager time;
    CLevelTimer timer(4);
    int64_t before = timer.GetCurrent();
    const struct {
        uint32_t ms;
        bool paused;
        int64_t advanceUs;
    } steps[] = {
        {10, false, 10000}, // ring 10 0 0 0
        {30, false, 20000}, // ring 10 30 0 0
        // Paused: a zero step goes in but does not lower the average.
        {0, true, 20000},   // ring 10 30 0 0
        {20, false, 20000}, // ring 10 30 0 20
        {60, false, 30000}, // ring 60 30 0 20 -> (60+30+20)/3 = 36.67 ms
    };
    for (const auto& s : steps) {
        timer.SetPauseCount(s.paused ? 1 : 0);
        Step(time, timer, s.ms);
        if (s.ms == 60)
            EXPECT_NEAR(double(timer.GetCurrent() - before), 36666.0, 1.0);
        else
            EXPECT_EQ(timer.GetCurrent() - before, s.advanceUs) << s.ms;
        before = timer.GetCurrent();
    }
    EXPECT_FLOAT_EQ(timer.GetCurrentSeconds(), float(double(timer.GetCurrent()) / 1e6));
}

TEST(LevelTimer, PausedTimerKeepsItsReference)
{
    CManualClock clock;
    CTimeManager time;
    CLevelTimer timer;
    timer.SetPauseCount(1);
    Step(time, timer, 20);
    EXPECT_EQ(timer.GetReference(), 0);
    // Resumed: the paused time is counted once, within the step limit.
    timer.SetPauseCount(0);
    Step(time, timer, 20);
    EXPECT_EQ(timer.GetCurrent(), 40000);
    EXPECT_EQ(timer.GetReference(), time.GetGameTime());
}

TEST(LevelTimer, SpeedsStopAndDirectMode)
{
    CManualClock clock;
    struct Case {
        const char* what;
        float speed, speedUp;
        bool stopped, direct;
        int64_t current; ///< after one 20 ms step
    } cases[] = {
        {"both speeds", 2.0f, 1.5f, false, false, 60000},
        {"stopped", 1.0f, 1.0f, true, false, 0},
        {"direct", 5.0f, 1.0f, false, true, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTimeManager time;
        CLevelTimer timer;
        timer.SetSpeed(c.speed);
        timer.SetSpeedUp(c.speedUp);
        timer.SetStopped(c.stopped);
        timer.SetDirect(c.direct);
        Step(time, timer, 20);
        EXPECT_EQ(timer.GetCurrent(), c.current);
    }
}

TEST(LevelTimer, PreviousStaysWithinOneSecond)
{
    CManualClock clock;
    struct Case {
        const char* what;
        float speed;
        bool clamp;
        int64_t current, previous; ///< after Set(10 s) and one 50 ms step
    } cases[] = {
        {"normal step", 1.0f, false, 10050000, 10000000},
        // Running backwards: current fell below previous.
        {"backwards", -1.0f, false, 9950000, 9940000},
        {"backwards, clamped", -1.0f, true, 9950000, 9950000},
        // A jump of more than a second.
        {"jump", 100.0f, false, 15000000, 14990000},
        {"jump, clamped", 100.0f, true, 15000000, 14000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTimeManager time;
        CLevelTimer timer;
        timer.Set(time, 10.0f);
        EXPECT_EQ(timer.GetPrevious(), 10000000);
        timer.SetSpeed(c.speed);
        timer.SetClamp(c.clamp);
        Step(time, timer, 50);
        EXPECT_EQ(timer.GetCurrent(), c.current);
        EXPECT_EQ(timer.GetPrevious(), c.previous);
    }
}

TEST(LevelTimer, SetClearsTheCorrectionAndMarksThePause)
{
    CManualClock clock;
    CTimeManager time;
    time.Advance(40, false);
    time.SetPendingCorrection(2.0f);
    CLevelTimer timer;
    timer.SetPauseCount(2);
    timer.Set(time, 3.0f);
    EXPECT_EQ(time.GetPendingCorrection(), 0.0f);
    EXPECT_EQ(timer.GetPauseStart(), 40000);
    EXPECT_EQ(timer.GetReference(), 40000);
    EXPECT_FLOAT_EQ(timer.GetPreviousSeconds(), 3.0f);

    timer.SetSmoothingSize(0);
    EXPECT_EQ(timer.GetSmoothingSize(), 1u);
    timer.SetSmoothingSize(6);
    EXPECT_EQ(timer.GetSmoothingSize(), 6u);
}
