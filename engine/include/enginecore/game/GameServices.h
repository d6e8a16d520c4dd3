#pragma once
// What the game object starts while it initialises and stops, step by step
// in a set order, at the end of the game: so far the job manager (with the
// engine's record types) and the time manager; also the exit statistics.
//
// Services of subsystems that are not part of the engine yet (profiler,
// counters, streamer, renderer, ...) are held as null and every step that
// names one is skipped; each joins its step here when it is built.
//
// Created, used and shut down on the main thread.
#include "enginecore/Export.h"

#include <cstdint>

class CJobManager;
class CTimeManager;

/// One of the job manager's record types that the engine registers.
struct SGameTaskKind {
    const char* m_Owner;   ///< the subsystem whose tasks use it
    uint32_t m_BufferSize; ///< bytes of its record buffer
    uint32_t m_RecordCount;
    uint32_t m_Kind; ///< 1 by default, 2 or 3
};

class ENGINE_API CGameServices {
public:
    static constexpr uint32_t TASK_KIND_COUNT = 6;
    /// Tasks of control objects go to the job manager in batches of this many.
    static constexpr uint32_t CONTROL_OBJECT_BATCH = 48;

    /// Takes the start of the playing time.
    CGameServices();
    /// Shuts down what is still running.
    ~CGameServices();
    CGameServices(const CGameServices&) = delete;
    CGameServices& operator=(const CGameServices&) = delete;

    /// Creates the job manager (without worker threads when the command line
    /// holds "/nothreads"), registers the task kinds and creates the time
    /// manager; what exists already is kept. A job manager that cannot be
    /// created ends the process (FATL "EXIT").
    void Create(const char* commandLine);

    /// Logs the exit statistics, then deletes the services in teardown order.
    void Shutdown(uint32_t updatedFrames, uint32_t renderedFrames);

    CJobManager* GetJobManager() const { return m_JobManager; }
    CTimeManager* GetTimeManager() const { return m_TimeManager; }
    /// The job manager's record-type index of task kind `i` (in the order of
    /// GetTaskKinds); ~0u before Create.
    uint32_t GetTaskKindIndex(uint32_t i) const { return i < TASK_KIND_COUNT ? m_TaskKindIndex[i] : ~0u; }
    static const SGameTaskKind* GetTaskKinds();
    /// Milliseconds since construction.
    double GetPlayingTimeMs() const;

private:
    int64_t m_StartCounter = 0;
    CJobManager* m_JobManager = nullptr;
    bool m_PublishedJobManager = false;
    CTimeManager* m_TimeManager = nullptr;
    uint32_t m_TaskKindIndex[TASK_KIND_COUNT];
};

/// The exit statistics lines in category "INFO": playing time, updated and
/// rendered frames, and the average frame rate (0 for no playing time).
ENGINE_API void LogGameExitStatistics(double playingMs, uint32_t updatedFrames, uint32_t renderedFrames);
