// The frame sequence: preparing a frame on the main thread, passing the
// simulation to a worker (or running it here), catching up on fixed steps and
// the order in which one step updates the game.
#include "enginecore/game/FrameLoop.h"

#include "enginecore/console/VariableGroup.h"
#include "enginecore/kernel/JobManager.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/time/FrameTiming.h"
#include "enginecore/time/EngineClock.h"
#include "enginecore/time/TimeManager.h"

#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <chrono>
#include <cinttypes>
#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#define FRAME_LOOP_PAUSE() _mm_pause()
#else
#define FRAME_LOOP_PAUSE() std::this_thread::yield()
#endif

namespace {

// The frame's series in the frame-timing record.
enum ERing : uint32_t {
    RING_PRESENT = 0,
    RING_SIMULATION = 1,
    RING_PREFRAME_AT_SIMULATION = 2,
    RING_RENDER = 3,
    RING_PREFRAME_AT_RENDER = 4,
    RING_GPU_TIME = 5,
    RING_GPU_FIGURE = 6,
};
static_assert(RING_GPU_FIGURE < SFrameTiming::RING_COUNT, "the frame's series fit the record");

} // namespace

CFrameLoop::CFrameLoop(CJobManager* jobs, CTimeManager* time, CThreadContextManager* contexts)
    : m_Jobs(jobs), m_Time(time), m_Contexts(contexts)
{
    m_Simulate.Init("Simulate", EVarType::INT, "1", false, false, false);
    m_Render.Init("r_render", EVarType::INT, "1", false, false, false);
    m_Wireframe.Init("r_wireframe", EVarType::INT, "0", false, false, false);
}

CFrameLoop::~CFrameLoop() { WaitForSimulation(); }

void CFrameLoop::BeginPhase(uint32_t phase)
{
    // Beginning a phase settles what the phase still holds.
    if (m_Jobs != nullptr)
        m_Jobs->SyncGroup(phase, CJobManager::QUEUE_COUNT - 1, 0);
}

void CFrameLoop::WaitForSimulation()
{
    while (m_SimulationJobRunning.load(std::memory_order_acquire)) {
        if (m_Jobs != nullptr) {
            // The start-up job is waited for like a simulation job.
            m_Jobs->SyncGroup(PHASE_FRAME, CJobManager::QUEUE_COUNT - 1, 0);
            m_Jobs->SyncGroup(PHASE_STARTUP, CJobManager::QUEUE_COUNT - 1, 0);
        }
        else
            std::this_thread::yield();
    }
}

void CFrameLoop::StartupJob(SJobTask* task)
{
    CFrameLoop* loop = static_cast<CFrameLoop*>(task->m_Item);
    if (loop->m_StartupFunction != nullptr)
        loop->m_StartupFunction(loop->m_StartupItem);
    loop->m_SimulationJobRunning.store(false, std::memory_order_release);
}

void CFrameLoop::SubmitStartupJob(void (*function)(void*), void* item, bool atOnce)
{
    WaitForSimulation();
    m_StartupFunction = function;
    m_StartupItem = item;
    m_SimulationJobRunning.store(true, std::memory_order_release);
    void* self = this;
    constexpr uint32_t STARTUP_QUEUE = 3;
    const bool queued = !atOnce && m_Jobs != nullptr && m_Jobs->GetActiveWorkerCount() > 0;
    bool submitted = false;
    if (m_Jobs != nullptr)
        submitted = m_Jobs->SubmitTasks(&StartupJob, &self, 1, 0, PHASE_STARTUP, STARTUP_QUEUE,
                                        queued ? EJobMode::QUEUED : EJobMode::IMMEDIATE);
    if (!submitted) {
        SJobTask task;
        task.m_Item = this;
        StartupJob(&task);
    }
}

uint32_t CFrameLoop::FixedStepForRate(float rate)
{
    if (!(rate > 0.0f)) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "CFrameLoop::FixedStepForRate", "Step rate %f refused\n", double(rate));
        return 0;
    }
    const float ms = 1000.0f / rate;
    return ms >= 1.0f ? uint32_t(ms < 3600000.0f ? ms : 3600000.0f) : 1u;
}

int32_t CFrameLoop::Main()
{
    OnPaint();
    return m_KeepRunning;
}

void CFrameLoop::OnPaint()
{
    ++m_FrameCount;
    bool simulate = false;
    if (!m_SimulationJobRunning.load(std::memory_order_acquire)) {
        BeginPhase(PHASE_FRAME);
        if (m_WindowDestroyed.load(std::memory_order_acquire)) {
            // Stopping the renderer and the recording join here with them.
            m_QuitPosted = true;
            platformwindow::PostQuitMessage(0);
            return;
        }
        simulate = !m_BackgroundRender;
        PreFrameUpdate(simulate);
        HandOffSimulation();
    }
    if (m_Jobs != nullptr)
        m_Jobs->UpdateAffinity();
    if (!m_BackgroundRender && !simulate) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    RenderFrame();
}

void CFrameLoop::RenderFrame()
{
    // Per-frame counters start again with each rendered frame.
    ResetFrameStatistics();
    SFrameTiming& timing = GetFrameTiming();
    timing.AdvancePosition(SFrameTiming::EPosition::RENDER);
    const uint32_t clearRings[] = {RING_RENDER, RING_PREFRAME_AT_RENDER, RING_GPU_TIME, RING_GPU_FIGURE};
    for (uint32_t ring : clearRings)
        timing.ClearSlot(ring, SFrameTiming::EPosition::RENDER);
    timing.BeginStretch(SFrameTiming::EStretch::RENDER);
    // The frame's drawing (normal or background) and its present come with the
    // renderer; without one nothing is drawn and no frame counts as rendered.
    BeginPhase(PHASE_FRAME_END);
    timing.EndStretch(SFrameTiming::EStretch::RENDER, RING_RENDER, SFrameTiming::EPosition::RENDER, false);
}

void CFrameLoop::PreFrameUpdate(bool simulate)
{
    CThreadContextScope context(CThreadContextManager::CONTEXT_NEUTRAL);
    SFrameTiming& timing = GetFrameTiming();
    timing.BeginStretch(SFrameTiming::EStretch::THIRD);
    timing.ClearSlot(RING_PREFRAME_AT_SIMULATION, SFrameTiming::EPosition::SIMULATION);
    timing.ClearSlot(RING_PREFRAME_AT_RENDER, SFrameTiming::EPosition::RENDER);

    // Levels' begin-frame hooks, the factory's deletion point and the
    // console's queued keys run here once they exist.
    m_Levels.ActivatePending();
    if (simulate && m_Contexts != nullptr) {
        // The simulation copies of the changed frame data go to the render
        // copies while no simulation job runs.
        if (SThreadContextBlock* block = CThreadContextManager::GetGroupContext(); block != nullptr)
            m_Contexts->Synchronize(block, true);
    }

    timing.EndStretch(SFrameTiming::EStretch::THIRD, RING_PREFRAME_AT_SIMULATION, SFrameTiming::EPosition::SIMULATION,
                      false);
    timing.m_Rings[RING_PREFRAME_AT_RENDER][timing.m_Position[SFrameTiming::EPosition::RENDER].m_Current] =
        timing.m_Rings[RING_PREFRAME_AT_SIMULATION][timing.m_Position[SFrameTiming::EPosition::SIMULATION].m_Current];
}

void CFrameLoop::HandOffSimulation()
{
    const bool contextPipelining = m_Contexts != nullptr ? m_Contexts->IsMultithreadedFrame() : m_ContextPipelining;
    bool queued = contextPipelining && m_FramePipelining;
    // Without a second worker nobody would ever start a queued job: run it here.
    if (m_Jobs == nullptr || m_Jobs->GetActiveWorkerCount() < 2)
        queued = false;

    m_SimulationJobRunning.store(true, std::memory_order_release);
    m_SimulationJobStarted.store(false, std::memory_order_release);
    void* item = this;
    bool submitted = false;
    if (m_Jobs != nullptr)
        submitted = m_Jobs->SubmitTasks(&SimulationJob, &item, 1, 0, PHASE_FRAME, 0,
                                        queued ? EJobMode::QUEUED : EJobMode::IMMEDIATE);
    if (!submitted) {
        queued = false;
        RunSimulationJob();
    }

    if (queued) {
        for (uint32_t turn = 1; !m_SimulationJobStarted.load(std::memory_order_acquire); ++turn) {
            for (int i = 0; i < 8; ++i)
                FRAME_LOOP_PAUSE();
            if ((turn & 255) == 0) {
                // The workers may have gone (affinity): then take the job here.
                if (m_Jobs->GetActiveWorkerCount() < 2) {
                    WaitForSimulation();
                    break;
                }
                std::this_thread::yield();
            }
        }
    }

    if (contextPipelining != m_FramePipelining) {
        CThreadContextScope context(CThreadContextManager::CONTEXT_NEUTRAL);
        if (m_Contexts != nullptr)
            m_Contexts->SetMultithreadedFrame(m_FramePipelining);
        else
            m_ContextPipelining = m_FramePipelining;
    }
}

void CFrameLoop::SimulationJob(SJobTask* task) { static_cast<CFrameLoop*>(task->m_Item)->RunSimulationJob(); }

void CFrameLoop::RunSimulationJob()
{
    SFrameTiming& timing = GetFrameTiming();
    timing.AdvancePosition(SFrameTiming::EPosition::SIMULATION);
    timing.ClearSlot(RING_SIMULATION, SFrameTiming::EPosition::SIMULATION);
    timing.BeginStretch(SFrameTiming::EStretch::SIMULATION);
    m_SimulationJobStarted.store(true, std::memory_order_release);
    {
        // The engine's control thread and the head-mounted display's tracking
        // are set here once they exist.
        CThreadContextScope context(CThreadContextManager::CONTEXT_SIMULATION);
        RunSimulationSteps();
    }
    timing.EndStretch(SFrameTiming::EStretch::SIMULATION, RING_SIMULATION, SFrameTiming::EPosition::SIMULATION, false);
    m_SimulationJobRunning.store(false, std::memory_order_release);
}

uint32_t CFrameLoop::RunSimulationSteps()
{
    if (m_FixedStepMs == 0 || m_Benchmark) {
        RunSimulationStep();
        m_LastStepTimeMs = engineclock::NowMs();
        return 1;
    }
    const int64_t now = engineclock::NowMs();
    if (m_LastStepTimeMs <= 0)
        m_LastStepTimeMs = now;
    const int64_t due = now > m_LastStepTimeMs ? (now - m_LastStepTimeMs) / int64_t(m_FixedStepMs) : 0;
    const bool paced = m_FrameCapture || m_ContinuousScreenshots;
    int64_t count = due;
    if (paced) {
        count = 1;
    }
    else if (count < 1) {
        return 0;
    }
    else if (count > MAX_CATCH_UP_STEPS) {
        LOG_LINE(Log::ELevel::WARN, "WARN",
                 "Too many simulations (%" PRId64 ") nNow = %" PRId64 " s_LastSimTime = %" PRId64 "\n", due, now,
                 m_LastStepTimeMs);
        count = MAX_CATCH_UP_STEPS;
    }
    for (int64_t i = 0; i < count; ++i)
        RunSimulationStep();
    if (m_LastStepTimeMs > 0) {
        if (paced) {
            const int64_t wait = m_LastStepTimeMs + int64_t(m_FixedStepMs) - engineclock::NowMs();
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            m_LastStepTimeMs = engineclock::NowMs();
        }
        else {
            // Steps beyond the 100 stay due for the next frames.
            m_LastStepTimeMs += count * int64_t(m_FixedStepMs);
        }
    }
    return uint32_t(count);
}

void CFrameLoop::RunSimulationStep()
{
    m_UpdatedFrames.fetch_add(1, std::memory_order_relaxed);
    // The gameplay video recorder updates here once it exists.
    if (m_ResetLevelTimers)
        m_ResetLevelTimers = false; // the levels' timers are reset here once levels exist
    else if (m_Time != nullptr)
        m_Time->Advance(m_FixedStepMs, m_FrameCapture);
    // The tree system, the levels' timers, input, audio, the streamer,
    // replication, the message transport and the lobby session update here
    // once they exist.
    const bool simulate = m_Simulate.GetInt() != 0;
    if (simulate && m_Client != nullptr)
        m_Client->OnFrame();
    // The user-interface input, the animation monitor, the world's per-step
    // services and each level's updates run here once they exist.
    m_Levels.SetActiveLevel(nullptr);
    if (simulate && m_Client != nullptr)
        m_Client->OnPostUpdate();
    m_FrameEndCallbacks.Run();
    // Each level's late update, audio and the animation monitor follow.
}
