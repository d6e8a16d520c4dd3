#include "enginecore/game/GameServices.h"

#include "enginecore/kernel/JobManager.h"
#include "enginecore/kernel/time/FrameTiming.h"
#include "enginecore/time/TimeManager.h"

#include "crashdump/CrashDumpGlobals.h"
#include "vfsys/Log.h"

#include <new>

namespace {

constexpr SGameTaskKind TASK_KINDS[CGameServices::TASK_KIND_COUNT] = {
    {"animation", 156672, 1024, 1},       {"animation", 262144, 4096, 1},     {"roads", 174080, 8192, 1},
    {"control objects", 131072, 1024, 1}, {"lofted shapes", 262144, 1024, 2}, {"occlusion", 262144, 1024, 3},
};

constexpr const char* DASHES = "---------------------------------------------------------\n";
static_assert(sizeof("---------------------------------------------------------") - 1 == 57, "57 dashes");

} // namespace

void LogGameExitStatistics(double playingMs, uint32_t updatedFrames, uint32_t renderedFrames)
{
    LOG_LINE(Log::ELevel::INFO, "INFO", "%s", DASHES);
    LOG_LINE(Log::ELevel::INFO, "INFO", "Time of playing game: %fs\n", playingMs / 1000.0);
    LOG_LINE(Log::ELevel::INFO, "INFO", "Updated frames: %d Rendered frames: %d\n", int(updatedFrames),
             int(renderedFrames));
    // No playing time: no rate, rather than a division by zero.
    const double fps = playingMs > 0.0 ? double(renderedFrames) / playingMs * 1000.0 : 0.0;
    LOG_LINE(Log::ELevel::INFO, "INFO", "Average FPS: %f\n", fps);
    LOG_LINE(Log::ELevel::INFO, "INFO", "%s", DASHES);
}

CGameServices::CGameServices() : m_StartCounter(SFrameTiming::QueryCounter())
{
    for (uint32_t& index : m_TaskKindIndex)
        index = ~0u;
}

CGameServices::~CGameServices()
{
    delete m_TimeManager;
    m_TimeManager = nullptr;
    if (m_PublishedJobManager && g_CQJobManager == m_JobManager)
        g_CQJobManager = nullptr;
    delete m_JobManager;
    m_JobManager = nullptr;
}

const SGameTaskKind* CGameServices::GetTaskKinds() { return TASK_KINDS; }

double CGameServices::GetPlayingTimeMs() const
{
    const uint64_t frequency = SFrameTiming::QueryFrequency();
    if (frequency == 0)
        return 0.0;
    return double(SFrameTiming::QueryCounter() - m_StartCounter) * 1000.0 / double(frequency);
}

void CGameServices::Create(const char* commandLine)
{
    // The statistics profiler, the hierarchy synchronizer and the counters
    // system come first once they exist.
    if (m_JobManager == nullptr) {
        m_JobManager = new (std::nothrow)
            CJobManager(CJobManager::ConfiguredCountFromCommandLine(commandLine != nullptr ? commandLine : ""));
        if (m_JobManager == nullptr) {
            LOG_LINE(Log::ELevel::FATL, "EXIT", "Failed to create JobManager.\n");
            return;
        }
        if (g_CQJobManager == nullptr) {
            g_CQJobManager = m_JobManager;
            m_PublishedJobManager = true;
        }
        // The task functions belong to their subsystems; until one registers
        // its function, dispatching records of its kind answers "not run".
        for (uint32_t i = 0; i < TASK_KIND_COUNT; ++i) {
            SJobRecordType type;
            type.m_RunFlags = EJobRunFlags::RUN_AT_ONCE | EJobRunFlags::QUEUE;
            type.m_Value = TASK_KINDS[i].m_BufferSize;
            type.m_Value2 = TASK_KINDS[i].m_RecordCount;
            m_TaskKindIndex[i] = m_JobManager->AddRecordType(type);
        }
    }
    if (m_TimeManager == nullptr)
        m_TimeManager = new CTimeManager();
    // The effect definitions, the streamer, the replication dumper, the
    // deferred calls and the audio defaults follow here once they exist.
}

void CGameServices::Shutdown(uint32_t updatedFrames, uint32_t renderedFrames)
{
    LogGameExitStatistics(GetPlayingTimeMs(), updatedFrames, renderedFrames);
    // Objects, save manager, lobby, streamer, sockets, materials, audio,
    // input, statistics, renderer and packs are torn down before the time
    // manager once they exist; the time manager goes before the job manager,
    // which stops its workers last.
    delete m_TimeManager;
    m_TimeManager = nullptr;
    if (m_PublishedJobManager && g_CQJobManager == m_JobManager)
        g_CQJobManager = nullptr;
    m_PublishedJobManager = false;
    delete m_JobManager;
    m_JobManager = nullptr;
}
