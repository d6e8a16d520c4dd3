// The frame loop: the fixed-step catch-up, the simulation job's hand-off with
// and without workers, frames while a job runs, and a run of frames over the
// game's services.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/GameServices.h"
#include "enginecore/kernel/JobManager.h"
#include "enginecore/kernel/ThreadContextData.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/ThreadGroupManager.h"
#include "vfsys/threads/ThreadGlobals.h"
#include "enginecore/time/TimeManager.h"

#include "ClockSeam.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

/// The log with every level let through (the catch-up warns at WARN).
class CVerboseLog : public testsupport::CLogCapture {
public:
    CVerboseLog()
        : CLogCapture(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                      testsupport::FLogCapture::STRIP_CR)
    {
    }
};

struct CCountingClient : IFrameLoopClient {
    void OnFrame() override
    {
        ++m_Frames;
        while (m_Hold.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void OnPostUpdate() override { ++m_PostUpdates; }
    std::atomic<int> m_Frames{0};
    std::atomic<int> m_PostUpdates{0};
    std::atomic<bool> m_Hold{false};
};

} // namespace

TEST(FrameLoop, FixedStepCatchUp)
{
    struct Case {
        const char* what;
        uint32_t fixedMs;
        int64_t elapsedMs; ///< clock since the last step
        bool benchmark;
        uint32_t steps;
        int64_t lastAdvanceMs; ///< how far the last-step time moved
    } cases[] = {
        {"two steps due", 33, 70, false, 2, 66},
        {"none due", 33, 20, false, 0, 0},
        // More than 100 due: 100 now, the rest stays due.
        {"backlog", 33, 5000, false, 100, 3300},
        // A variable step, or "-benchmark": one step, at the clock's time.
        {"variable", 0, 70, false, 1, 70},
        {"benchmark", 33, 70, true, 1, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CManualClock clock(10000);
        CFrameLoop loop(nullptr, nullptr, nullptr);
        loop.SetFixedStepMs(c.fixedMs);
        loop.SetBenchmark(c.benchmark);
        loop.SetLastStepTimeMs(10000);
        clock.AdvanceMs(c.elapsedMs);
        CVerboseLog log;
        EXPECT_EQ(loop.RunSimulationSteps(), c.steps);
        EXPECT_EQ(loop.GetUpdatedFrames(), c.steps);
        EXPECT_EQ(loop.GetLastStepTimeMs() - 10000, c.lastAdvanceMs);
        EXPECT_EQ(log.Contains("Too many simulations"), c.elapsedMs == 5000);
    }
}

TEST(FrameLoop, FixedStepFromARate)
{
    testsupport::CLogCapture log;
    const struct {
        float rate;
        uint32_t ms;
    } cases[] = {
        {30.0f, 33},
        {25.0f, 40},
        {5000.0f, 1},
        // Never a division by 0 or less: a variable step instead.
        {0.0f, 0},
        {-30.0f, 0},
        {std::nanf(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFrameLoop::FixedStepForRate(c.rate), c.ms) << c.rate;
    EXPECT_TRUE(log.Contains("Step rate 0.000000 refused"));
}

TEST(FrameLoop, BacklogIsWorkedOffInLaterFrames)
{
    CManualClock clock(10000);
    CFrameLoop loop(nullptr, nullptr, nullptr);
    loop.SetFixedStepMs(33);
    loop.SetLastStepTimeMs(10000);
    clock.AdvanceMs(5000);
    CVerboseLog log;
    EXPECT_EQ(loop.RunSimulationSteps(), 100u);
    EXPECT_TRUE(log.Contains("Too many simulations (151) nNow = 15000 s_LastSimTime = 10000\n")) << log.Text();
    EXPECT_EQ(loop.RunSimulationSteps(), 51u);
    EXPECT_EQ(loop.RunSimulationSteps(), 0u);
    // Not started yet: the first job starts the clock and runs nothing.
    CFrameLoop fresh(nullptr, nullptr, nullptr);
    fresh.SetFixedStepMs(33);
    EXPECT_EQ(fresh.RunSimulationSteps(), 0u);
    EXPECT_EQ(fresh.GetLastStepTimeMs(), 15000);
}

TEST(FrameLoop, PacedStepsRunOnePerFrame)
{
    CFrameLoop loop(nullptr, nullptr, nullptr);
    loop.SetFixedStepMs(20);
    loop.SetFrameCapture(true);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loop.RunSimulationSteps(), 1u);
    // Each paced step waits until a step's time has passed since the last.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

TEST(FrameLoop, StepAdvancesTheClockAndCallsTheGame)
{
    CManualClock clock;
    CTimeManager time;
    CFrameLoop loop(nullptr, &time, nullptr);
    CCountingClient client;
    loop.SetClient(&client);
    loop.SetFixedStepMs(25);
    loop.RunSimulationStep();
    EXPECT_EQ(time.GetGameTime(), 25000);
    EXPECT_EQ(client.m_Frames, 1);
    EXPECT_EQ(client.m_PostUpdates, 1);
    // A level-timer reset replaces one clock advance.
    loop.RequestLevelTimerReset();
    loop.RunSimulationStep();
    EXPECT_EQ(time.GetGameTime(), 25000);
}

TEST(FrameLoop, SimulateZeroSkipsTheGameHooks)
{
    EngineConsoleCreate();
    {
        CFrameLoop loop(nullptr, nullptr, nullptr);
        CCountingClient client;
        loop.SetClient(&client);
        CVariable* simulate = static_cast<CVariable*>(FindVariable("Simulate"));
        ASSERT_NE(simulate, nullptr);
        std::string line = "Simulate 0";
        ASSERT_TRUE(GetEngineConsole()->ExecuteLine(line.data()));
        loop.RunSimulationStep();
        EXPECT_EQ(client.m_Frames, 0);
        EXPECT_EQ(loop.GetUpdatedFrames(), 1u);

        // Each frame starts the per-frame counters again.
        CVariable counter;
        counter.Init("frame_counter", EVarType::INT, "5", false, true, false);
        loop.OnPaint();
        EXPECT_EQ(counter.GetInt(), 0);
    }
    EngineConsoleDestroy();
}

TEST(FrameLoop, WithoutWorkersTheJobRunsInline)
{
    // "/nothreads": one worker; a queued job would never start.
    CJobManager jobs(1);
    ASSERT_EQ(jobs.GetActiveWorkerCount(), 1u);
    CFrameLoop loop(&jobs, nullptr, nullptr);
    for (int i = 0; i < 10; ++i)
        loop.OnPaint();
    EXPECT_EQ(loop.GetUpdatedFrames(), 10u);
    EXPECT_FALSE(loop.IsSimulationRunning());
}

TEST(FrameLoop, FrameDuringARunningJobOnlyWaits)
{
    CJobManager jobs(0);
    if (jobs.GetActiveWorkerCount() < 2)
        GTEST_SKIP() << "needs a second worker";
    CFrameLoop loop(&jobs, nullptr, nullptr);
    CCountingClient client;
    loop.SetClient(&client);
    loop.OnPaint(); // pipelining switches on after the first frame
    EXPECT_EQ(client.m_Frames, 1);

    client.m_Hold = true;
    loop.OnPaint(); // queued to a worker, which now holds
    EXPECT_TRUE(loop.IsSimulationRunning());
    ILevel* level = reinterpret_cast<ILevel*>(uintptr_t(0x40));
    loop.GetLevels().AddPending(level);
    const auto start = std::chrono::steady_clock::now();
    loop.OnPaint(); // no pre-frame update, no hand-off: a 1 ms sleep
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1));
    EXPECT_EQ(loop.GetLevels().GetPendingLevels().size(), 1u);
    EXPECT_EQ(client.m_Frames, 2);

    client.m_Hold = false;
    loop.WaitForSimulation();
    loop.OnPaint();
    loop.WaitForSimulation();
    EXPECT_EQ(loop.GetLevels().GetLevels().size(), 1u);
    EXPECT_EQ(client.m_Frames, 3);
}

TEST(FrameLoop, DestroyedWindowPostsTheQuit)
{
    CFrameLoop loop(nullptr, nullptr, nullptr);
    loop.SetWindowDestroyed();
    EXPECT_EQ(loop.Main(), 1);
    EXPECT_TRUE(loop.IsQuitPosted());
    EXPECT_EQ(loop.GetUpdatedFrames(), 0u);
}

TEST(FrameLoop, HundredFramesOverTheGameServices)
{
    const struct {
        const char* commandLine;
        bool pipelining;
    } cases[] = {
        {"", true},
        {"", false},
        {"/nothreads", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        CGameServices services;
        services.Create(c.commandLine);
        CCountingClient client;
        {
            CFrameLoop loop(services.GetJobManager(), services.GetTimeManager(), nullptr);
            loop.SetClient(&client);
            loop.SetFramePipelining(c.pipelining);
            uint32_t frames = 0;
            while (loop.GetUpdatedFrames() < 100 && frames < 100000) {
                loop.OnPaint();
                ++frames;
            }
            loop.WaitForSimulation();
            EXPECT_EQ(loop.GetUpdatedFrames(), 100u);
            EXPECT_EQ(client.m_Frames, 100);
            EXPECT_EQ(services.GetTimeManager()->GetStepCount(), 100);
        }
        testsupport::CLogCapture log;
        services.Shutdown(100, 0);
        EXPECT_TRUE(log.Contains("Updated frames: 100 Rendered frames: 0"));
    }
}

namespace {

/// Writes its step count into frame data from the simulation step.
struct CFrameDataClient : IFrameLoopClient {
    void OnFrame() override { m_Data.Set(m_Data.GetSimulationCopy() + 1); }
    void OnPostUpdate() override {}
    CThreadContextData<int> m_Data;
};

} // namespace

TEST(FrameLoop, PreFrameCopiesSimulationDataToTheRenderSide)
{
    const int savedGroup = g_ThreadGroupIndex.Get();
    CThreadGroupManager groups;
    g_ThreadGroupManager = &groups;
    {
        CThreadContextManager contexts(&groups);
        g_ThreadContextManager = &contexts;
        ASSERT_EQ(EnterThreadGroup(&groups), 0);
        {
            CJobManager jobs(0);
            CFrameLoop loop(&jobs, nullptr, &contexts);
            CFrameDataClient client;
            loop.SetClient(&client);
            for (int frame = 1; frame <= 20; ++frame) {
                loop.OnPaint();
                loop.WaitForSimulation();
                // The render side sees what the previous frame's step wrote.
                EXPECT_EQ(client.m_Data.GetRenderCopy(), frame - 1);
                EXPECT_EQ(client.m_Data.GetSimulationCopy(), frame);
            }
            EXPECT_TRUE(contexts.IsMultithreadedFrame());
        }
        LeaveThreadGroup();
        g_ThreadContextManager = nullptr;
    }
    g_ThreadGroupManager = nullptr;
    CThreadContextManager::SetContextIndex(0);
    g_ThreadGroupIndex.Set(savedGroup);
}
