#pragma once
// One engine frame and the simulation job it hands to the job manager.
//
// A frame (OnPaint) does its main-thread preparation only while no
// simulation job is out: job phase 98, newly loaded levels made active,
// frame data copied from the simulation side to the render side. It then
// passes the simulation on as one job (queued to a worker when frames are pipelined,
// run at once otherwise or when no worker could take it), re-checks the
// workers and renders the previous state, ending in job phase 100. The job
// runs zero or more fixed steps (catching up at most 100 per frame) or one
// variable step. Timings go into the engine's frame-timing rings.
//
// Services are held through pointers that may be null: without a job
// manager the job runs inline, without a thread-context manager nothing is
// copied, without a time manager no clock advances, and without a renderer
// nothing is drawn. The game object owns one loop and gives it its services.
//
// Threads: OnPaint and the setters run on the main thread; the simulation
// job runs on a worker or inline. The job-running, job-started and
// window-destroyed flags are atomics.
#include "enginecore/Export.h"
#include "enginecore/console/Variable.h"
#include "enginecore/game/FrameEndCallbacks.h"
#include "enginecore/game/LevelActivation.h"

#include <atomic>
#include <cstdint>

class CJobManager;
class CThreadContextManager;
class CTimeManager;
struct SJobTask;

/// The game library's hooks of one simulation step.
class IFrameLoopClient {
public:
    virtual void OnFrame() = 0;
    virtual void OnPostUpdate() = 0;

protected:
    ~IFrameLoopClient() = default;
};

class ENGINE_API CFrameLoop {
public:
    static constexpr uint32_t PHASE_FRAME = 98;   ///< frame start and the simulation job
    static constexpr uint32_t PHASE_STARTUP = 99; ///< the game library's start-up job
    static constexpr uint32_t PHASE_FRAME_END = 100;
    static constexpr uint32_t MAX_CATCH_UP_STEPS = 100;

    /// Initialises the console variables "Simulate", "r_render" and "r_wireframe".
    CFrameLoop(CJobManager* jobs, CTimeManager* time, CThreadContextManager* contexts);
    /// Waits for a simulation job in flight.
    ~CFrameLoop();
    CFrameLoop(const CFrameLoop&) = delete;
    CFrameLoop& operator=(const CFrameLoop&) = delete;

    /// One frame.
    void OnPaint();
    /// One frame; returns the keep-running value.
    int32_t Main();

    /// Waits until no simulation job is in flight (running it here when it
    /// has not started).
    void WaitForSimulation();

    /// Queues the game library's own start-up work as a job (phase 99,
    /// queue 3): queued to a worker, or run at once with `atOnce`, without a
    /// job manager or when it refuses. Frames only render until `function`
    /// has run and the job ended.
    void SubmitStartupJob(void (*function)(void*), void* item, bool atOnce);

    void SetClient(IFrameLoopClient* client) { m_Client = client; }
    /// Fixed step in ms; 0: one variable step per frame.
    void SetFixedStepMs(uint32_t ms) { m_FixedStepMs = ms; }
    uint32_t GetFixedStepMs() const { return m_FixedStepMs; }
    /// The fixed step for `rate` steps per second (1000 / rate, at least
    /// 1 ms). A rate of 0 or less, or not a number, is refused (logged) and
    /// gives 0: one variable step per frame.
    static uint32_t FixedStepForRate(float rate);
    /// "-benchmark": one variable step per frame whatever the fixed step.
    void SetBenchmark(bool on) { m_Benchmark = on; }
    /// Frame capture (AVI) stops the clock and paces one step per frame;
    /// continuous screenshots pace one step per frame.
    void SetFrameCapture(bool on) { m_FrameCapture = on; }
    void SetContinuousScreenshots(bool on) { m_ContinuousScreenshots = on; }
    void SetFramePipelining(bool on) { m_FramePipelining = on; }
    void SetKeepRunning(int32_t value) { m_KeepRunning = value; }
    /// The next step resets the level timers instead of advancing the clock.
    void RequestLevelTimerReset() { m_ResetLevelTimers = true; }
    /// Set by the window when it is destroyed; the next frame posts the quit.
    void SetWindowDestroyed() { m_WindowDestroyed.store(true, std::memory_order_release); }
    bool IsQuitPosted() const { return m_QuitPosted; }
    /// "r_render" is not 0.
    bool IsRenderEnabled() const { return m_Render.GetInt() != 0; }
    bool IsSimulationRunning() const { return m_SimulationJobRunning.load(std::memory_order_acquire); }

    /// When the steps last ran, in clock ms; 0 until the first job.
    int64_t GetLastStepTimeMs() const { return m_LastStepTimeMs; }
    void SetLastStepTimeMs(int64_t ms) { m_LastStepTimeMs = ms; }
    /// Simulation steps run; may be read while a job runs.
    uint32_t GetUpdatedFrames() const { return m_UpdatedFrames.load(std::memory_order_relaxed); }
    uint32_t GetRenderedFrames() const { return m_RenderedFrames; }
    uint32_t GetFrameCount() const { return m_FrameCount; }

    CLevelActivation& GetLevels() { return m_Levels; }
    CFrameEndCallbacks& GetFrameEndCallbacks() { return m_FrameEndCallbacks; }

    /// The steps of one simulation job (the fixed-step catch-up); returns how
    /// many ran. Runs on the calling thread.
    uint32_t RunSimulationSteps();
    /// One simulation step.
    void RunSimulationStep();

private:
    static void SimulationJob(SJobTask* task);
    static void StartupJob(SJobTask* task);
    void RunSimulationJob();
    void PreFrameUpdate(bool simulate);
    void HandOffSimulation();
    void RenderFrame();
    void BeginPhase(uint32_t phase);

    CJobManager* m_Jobs;
    CTimeManager* m_Time;
    CThreadContextManager* m_Contexts;
    IFrameLoopClient* m_Client = nullptr;

    CLevelActivation m_Levels;
    CFrameEndCallbacks m_FrameEndCallbacks;

    CVariable m_Simulate;
    CVariable m_Render;
    CVariable m_Wireframe;

    uint32_t m_FixedStepMs = 0;
    bool m_Benchmark = false;
    bool m_FrameCapture = false;
    bool m_ContinuousScreenshots = false;
    bool m_FramePipelining = true;
    /// Stands in for the thread-context manager's pipelining flag without one.
    bool m_ContextPipelining = false;
    bool m_BackgroundRender = false;
    bool m_ResetLevelTimers = false;
    bool m_QuitPosted = false;
    int32_t m_KeepRunning = 1;
    int64_t m_LastStepTimeMs = 0;
    std::atomic<uint32_t> m_UpdatedFrames{0};
    uint32_t m_RenderedFrames = 0;
    uint32_t m_FrameCount = 0;

    std::atomic<bool> m_SimulationJobRunning{false};
    std::atomic<bool> m_SimulationJobStarted{false};
    std::atomic<bool> m_WindowDestroyed{false};
    void (*m_StartupFunction)(void*) = nullptr;
    void* m_StartupItem = nullptr;
};
