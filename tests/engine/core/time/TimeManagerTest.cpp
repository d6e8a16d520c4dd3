// The time manager: variable and fixed steps, the step limit, time scale,
// freezing and the gradual correction.
#include "enginecore/time/TimeManager.h"

#include "ClockSeam.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(EngineClock, MonotonicByDefault)
{
    const int64_t a = engineclock::NowUs();
    const int64_t b = engineclock::NowUs();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
    EXPECT_EQ(engineclock::NowMs() / 1000, engineclock::NowUs() / 1000000);
}

TEST(TimeManager, Steps)
{
    struct Case {
        const char* what;
        int64_t elapsedMs; ///< system clock between the steps
        uint32_t fixedMs;  ///< fixed step; 0: variable
        bool frameCapture;
        float scale;
        int64_t gameUs; ///< game time added by the step
        int64_t realUs; ///< real time added by the step
    } cases[] = {
        {"variable step", 20, 0, false, 1.0f, 20000, 20000},
        // A hitch is limited to 67 ms of game time; real time sees it all.
        {"hitch", 500, 0, false, 1.0f, 67000, 500000},
        {"time scale", 10, 0, false, 2.0f, 20000, 20000},
        {"paused by scale", 10, 0, false, 0.0f, 0, 0},
        // The fixed step ignores the clock and the time scale.
        {"fixed step", 500, 33, false, 2.0f, 33000, 33000},
        {"fixed step, no time", 0, 33, false, 1.0f, 33000, 33000},
        // Frame capture: time stands still.
        {"frame capture", 40, 0, true, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CManualClock clock;
        CTimeManager time;
        ASSERT_TRUE(time.SetTimeScale(c.scale));
        clock.AdvanceMs(c.elapsedMs);
        time.Advance(c.fixedMs, c.frameCapture);
        EXPECT_EQ(time.GetGameTime(), c.gameUs);
        EXPECT_EQ(time.GetCorrectedGameTime(), c.gameUs);
        EXPECT_EQ(time.GetRealTime(), c.realUs);
        EXPECT_FLOAT_EQ(time.GetLastStep(), float(c.gameUs) / 1.0e6f);
        EXPECT_EQ(time.GetStepCount(), 1);
    }
}

TEST(TimeManager, FixedStepAddsExactlyEachTime)
{
    CManualClock clock;
    CTimeManager time;
    for (int i = 0; i < 30; ++i) {
        clock.AdvanceMs(i % 3 == 0 ? 100 : 1);
        time.Advance(33, false);
    }
    EXPECT_EQ(time.GetGameTime(), 30 * 33000);
}

TEST(TimeManager, FrozenCountsStepsOnly)
{
    CManualClock clock;
    CTimeManager time;
    time.SetFrozen(true);
    clock.AdvanceMs(30);
    time.Advance(0, false);
    EXPECT_EQ(time.GetStepCount(), 1);
    EXPECT_EQ(time.GetGameTime(), 0);
    EXPECT_DOUBLE_EQ(time.GetGameTimeNow(), 0.0);
}

TEST(TimeManager, GameTimeNowCountsThePendingTime)
{
    CManualClock clock;
    CTimeManager time;
    clock.AdvanceMs(10);
    time.Advance(0, false);
    clock.AdvanceMs(25);
    EXPECT_NEAR(time.GetGameTimeNow(), 0.035, 1e-6);
    clock.AdvanceMs(1000);
    EXPECT_NEAR(time.GetGameTimeNow(), 0.010 + 0.067, 1e-6);
}

TEST(TimeManager, ClockGoingBackCountsAsNoTime)
{
    CManualClock clock(5000);
    CTimeManager time;
    clock.SetMs(4000);
    time.Advance(0, false);
    EXPECT_EQ(time.GetGameTime(), 0);
    EXPECT_EQ(time.GetRealTime(), 0);
    clock.SetMs(4010);
    time.Advance(0, false);
    EXPECT_EQ(time.GetGameTime(), 10000);
}

TEST(TimeManager, RefusesScalesThatAreNotNumbers)
{
    testsupport::CLogCapture log;
    CTimeManager time;
    ASSERT_TRUE(time.SetTimeScale(0.5f));
    EXPECT_FALSE(time.SetTimeScale(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(time.SetTimeScale(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(time.GetTimeScale(), 0.5f);
    EXPECT_TRUE(log.Contains("Time scale nan refused"));
}

TEST(TimeManager, CorrectionBendsTheCorrectedTime)
{
    CManualClock clock;
    CTimeManager time;
    // Within 20 ms nothing is corrected.
    time.SetPendingCorrection(0.02f);
    time.Advance(50, false);
    EXPECT_EQ(time.GetCorrectedGameTime(), time.GetGameTime());

    // A positive correction: e x delta / 3 per step.
    time.SetPendingCorrection(1.5f);
    time.Advance(50, false);
    const double g = 1.5 * 0.05 / 3.0;
    EXPECT_NEAR(double(time.GetCorrectedGameTime() - time.GetGameTime()), g * 1e6, 2.0);
    EXPECT_NEAR(time.GetPendingCorrection(), 1.5 - g, 1e-5);
    // Below one second left, the time constant becomes 5.
    time.SetPendingCorrection(0.5f);
    time.Advance(50, false);
    EXPECT_FLOAT_EQ(time.GetCorrectionTimeConstant(), 5.0f);

    // A negative correction never takes back more than half a step.
    CTimeManager back;
    back.SetPendingCorrection(-100.0f);
    back.Advance(50, false);
    EXPECT_EQ(back.GetCorrectedGameTime() - back.GetGameTime(), -25000);
}

TEST(TimeManager, MicrosecondConversionSaturates)
{
    EXPECT_EQ(SecondsToMicroseconds(1.5), 1500000);
    EXPECT_EQ(SecondsToMicroseconds(-0.0000015), -1);
    EXPECT_EQ(SecondsToMicroseconds(1e30), INT64_MAX);
    EXPECT_EQ(SecondsToMicroseconds(-1e30), INT64_MIN);
    EXPECT_EQ(SecondsToMicroseconds(std::nan("")), 0);
}
