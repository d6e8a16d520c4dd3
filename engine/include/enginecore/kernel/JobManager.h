#pragma once
// The job manager: the engine's parallel work runs as tasks on a fixed set of
// workers. The thread that creates the manager is worker 0 and works whenever
// it waits for a group; up to seven dedicated threads are workers 1..n-1;
// other threads may join for a while (AttachThread). Tasks go into one of six
// queues and belong to one of 128 job groups; SyncGroup waits until a group's
// tasks have all finished, running queued tasks meanwhile. Each group has
// scratch memory that is valid until its next SyncGroup.
//
// A task that no worker may run (exclusion masks, "/nothreads", one
// processor, workers disabled by the affinity mask) is run by the thread that
// waits for its group, so no wait hangs for want of a worker.
//
// The engine makes the only instance when it starts and publishes it through
// g_CQJobManager (crashdump/CrashDumpGlobals.h). Every member may be called
// from any thread unless its comment says otherwise.
#include "enginecore/Export.h"

#include "ksl/vector.h"
#include "vfsys/threads/Thread.h"
#include "vfsys/threads/ThreadLocal.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CJobManager;
struct SThreadContextBlock;
struct SJobTask;

/// A task's body; the task record it gets is a copy owned by the running worker.
typedef void (*JobFunction)(SJobTask* task);

/// One task as its function sees it.
struct SJobTask {
    uint32_t m_Sequence = 0; ///< shared by all tasks of one submission
    void* m_Item = nullptr;  ///< the caller's argument for this task
    JobFunction m_Function = nullptr;
    uint32_t m_Group = 0;
    uint32_t m_ExclusionMask = 0; ///< bit w: worker w (0 to 8) must not run it
    CJobManager* m_Manager = nullptr;
};

/// How SubmitTasks hands over its tasks.
namespace EJobMode {
enum TYPE : uint32_t {
    QUEUED = 1,    ///< queued for the workers (any value but IMMEDIATE does this)
    IMMEDIATE = 2, ///< run at once on the caller, in order; the group is untouched
};
} // namespace EJobMode

/// Which ways a record type may run (SJobRecordType::m_RunFlags and the
/// allowed modes of DispatchRecords).
namespace EJobRunFlags {
enum FLAGS : uint16_t {
    RUN_AT_ONCE = 1,
    QUEUE = 2,
};
} // namespace EJobRunFlags

/// The header every record handed to DispatchRecords begins with. Records
/// are RECORD_SIZE bytes each, back to back; the payload follows the header.
struct SJobRecord {
    CJobManager* m_Manager;
    SThreadContextBlock* m_ContextBlock; ///< the dispatching thread's context block
    uint32_t m_User[3];                  ///< the caller's; the manager does not touch them
    uint32_t m_TypeValue;
    uint16_t m_Group;
    uint16_t m_TypeIndex; ///< set for queued records only
    uint16_t m_RunMode;   ///< 1: run at once on the caller, 2: queued
};

typedef void (*JobRecordFunction)(SJobRecord* record);

/// A kind of record the engine registers at start-up.
struct SJobRecordType {
    uint16_t m_RunFlags = 0; ///< EJobRunFlags
    JobRecordFunction m_Function = nullptr;
    uint32_t m_Value = 0;  ///< copied into every record's header
    uint32_t m_Value2 = 0; ///< the engine's; not read by the manager
};

class ENGINE_API CJobManager {
public:
    static constexpr uint32_t MAX_WORKERS = 16;       ///< worker indices, attached threads included
    static constexpr uint32_t MAX_ACTIVE_WORKERS = 8; ///< main thread and dedicated threads
    static constexpr uint32_t GROUP_COUNT = 128;
    static constexpr uint32_t QUEUE_COUNT = 6;
    static constexpr uint32_t RECORD_SIZE = 1024;
    static constexpr uint32_t WORKER_STACK_SIZE = 512u * 1024u;
    /// Largest single scratch allocation and largest scratch buffer.
    static constexpr uint32_t MAX_SCRATCH_SIZE = 1u << 30;

    /// Starts the dedicated workers. `configuredWorkerCount` caps the worker
    /// count (0: automatic; the engine passes 1 for "/nothreads"). The
    /// creating thread becomes worker 0.
    explicit CJobManager(uint32_t configuredWorkerCount);
    /// Stops and joins the workers; tasks still queued are dropped unrun.
    /// Call on the creating thread once no other thread submits or waits.
    ~CJobManager();

    CJobManager(const CJobManager&) = delete;
    CJobManager& operator=(const CJobManager&) = delete;

    /// Workers for `processors` processors: n - n/4 (n at least 1), capped by
    /// `configured` when non-zero and by MAX_ACTIVE_WORKERS.
    static uint32_t ComputeWorkerCount(uint32_t processors, uint32_t configured) noexcept;

    /// 1 when `commandLine` holds "/nothreads" (any case), else 0.
    static uint32_t ConfiguredCountFromCommandLine(const char* commandLine) noexcept;

    /// Submits `count` tasks, item i being items[i]. EJobMode::IMMEDIATE runs
    /// them at once on the caller, in order; any other mode queues them in
    /// `group` on `queue`. False (logged) for a group or queue out of range or
    /// a null function.
    bool SubmitTasks(JobFunction function, void* const* items, uint32_t count, uint32_t exclusionMask, uint32_t group,
                     uint32_t queue, uint32_t mode) noexcept;

    /// As SubmitTasks, item i being `firstItem` + i * `stride` bytes
    /// (stride 0: every task gets `firstItem`).
    bool SubmitTaskRange(JobFunction function, void* firstItem, size_t stride, uint32_t count, uint32_t exclusionMask,
                         uint32_t group, uint32_t queue, uint32_t mode) noexcept;

    /// Waits until every task of `group` has finished, running tasks from
    /// queues `firstQueue` to `lastQueue` meanwhile (and any task no other
    /// worker may run), then resets the group's scratch memory. Always true
    /// for a valid group; false (logged) for a group out of range.
    bool SyncGroup(uint32_t group, uint32_t lastQueue, uint32_t firstQueue) noexcept;

    /// Scratch memory of `group`, valid until its next SyncGroup. `alignment`
    /// is a power of two (0 counts as 1). Null (logged) for a bad group or
    /// alignment, a size above MAX_SCRATCH_SIZE, or when memory is short.
    void* AllocGroupMemory(uint32_t group, uint32_t size, uint32_t alignment) noexcept;

    /// How the scratch buffer grows at a synchronisation that found it too
    /// small: to used x (growthFactor + 1), at most `sizeLimit` (0: no limit).
    /// Call while the group is idle.
    void SetGroupMemoryPolicy(uint32_t group, uint32_t sizeLimit, float growthFactor) noexcept;

    /// Current capacity of a group's scratch buffer (0 for a bad group).
    uint32_t GetGroupMemoryCapacity(uint32_t group) const noexcept;

    /// Tasks of `group` queued and not yet finished (0 for a bad group). A
    /// running task that has queued tasks in its own group no longer counts.
    uint32_t GetPendingCount(uint32_t group) const noexcept;

    /// Appends a record type; returns its index. Start-up only (the table is
    /// read without a lock).
    uint32_t AddRecordType(const SJobRecordType& type) noexcept;

    /// Runs or queues `count` records of RECORD_SIZE bytes at `records`.
    /// 0 when they were run or queued; 2 when the type is unknown, has no
    /// function, allows none of `allowedModes`, or scratch memory is short.
    /// When both ways are allowed the records are queued.
    uint32_t DispatchRecords(uint32_t type, void* records, uint32_t count, uint32_t group, uint32_t queue,
                             uint32_t allowedModes) noexcept;

    /// The calling thread's worker index; -1 for a thread that is no worker.
    int GetWorkerIndex() const noexcept { return static_cast<int>(m_WorkerIndex.Get()) - 1; }

    /// Makes the calling thread a worker for a while; returns its index, or
    /// -1 when every index is taken. A thread that already is a worker gets
    /// its index back.
    int AttachThread() noexcept;
    /// Gives back the index AttachThread handed out; other threads: no effect.
    void DetachThread() noexcept;

    /// Re-reads the process affinity mask; when it changed, applies the
    /// worker count rule to it, disabling or re-enabling the highest workers.
    /// Called once per frame.
    void UpdateAffinity() noexcept;

    /// Wakes every sleeping worker that may take work.
    void WakeWorkers() noexcept;

    /// Takes the next task sequence number.
    uint32_t NextSequenceNumber() noexcept;

    /// Workers in use, the main thread included.
    uint32_t GetActiveWorkerCount() const noexcept { return m_ActiveCount.load(std::memory_order_relaxed); }
    uint32_t GetDedicatedThreadCount() const noexcept { return m_DedicatedCount; }
    uint32_t GetManagerId() const noexcept { return m_ManagerId; }
    /// Processors counted at creation.
    uint32_t GetProcessorCount() const noexcept { return m_ProcessorCount; }

private:
    struct SJobGroup;
    struct SJobQueue;
    struct SJobWorker;
    struct SWorkerEvent;
    struct SLocks;
    struct STakenTasks;

    void CreateTaskManager() noexcept;
    void StopWorkers() noexcept;
    void ApplyWorkerCount(uint32_t count) noexcept;
    bool SubmitInternal(JobFunction function, void* const* items, void* firstItem, size_t stride, uint32_t count,
                        uint32_t exclusionMask, uint32_t group, uint32_t queue, uint32_t mode) noexcept;
    bool ExecuteTask(int worker, uint32_t lastQueue, uint32_t firstQueue, bool waiting, bool* busy = nullptr) noexcept;
    bool PopTasks(SJobQueue& queue, int worker, bool waiting, bool orphansOnly, STakenTasks& taken,
                  bool* busy) noexcept;
    void RunTasks(int worker, STakenTasks& taken) noexcept;
    static void PushBatch(SJobQueue& queue, void* batch) noexcept;
    uint32_t RunnableDedicatedMask() const noexcept;
    bool WaitForGroup(uint32_t group, uint32_t lastQueue, uint32_t firstQueue) noexcept;
    void ResetGroupMemory(SJobGroup& group) noexcept;
    void SetWorkerPriority(int worker, int value) noexcept;
    void WakeWorkersAllowed(uint32_t allowed) noexcept;
    void WakeForTasks(uint32_t count, uint32_t exclusionMask) noexcept;
    void WakeGroupWaiters() noexcept;
    static uint32_t TaskThread(void* workerRecord, sp_thread* thread);
    static void DispatchJob(SJobTask* task);

    alignas(128) SLocks* m_Locks = nullptr;            // the manager starts a cache line of its own
    ksl::vector<uint32_t> m_FreeIndices{EMem::ENGINE}; ///< under the thread lock
    ksl::vector<SJobRecordType> m_RecordTypes{EMem::ENGINE};
    std::atomic<uint32_t> m_WakeMask{0};     ///< worker indices to wake when work arrives
    std::atomic<uint32_t> m_AttachedMask{0}; ///< indices lent to attached threads
    uint32_t m_ConfiguredCount = 0;

    SJobGroup* m_Groups = nullptr;    ///< GROUP_COUNT records, each on its own 256-byte line
    SJobQueue* m_Queues = nullptr;    ///< QUEUE_COUNT records, each on its own 128-byte line
    SJobWorker* m_Workers = nullptr;  ///< one per dedicated thread (index 1..dedicated count)
    SWorkerEvent* m_Events = nullptr; ///< MAX_WORKERS events

    std::atomic<uint32_t> m_Enabled[MAX_WORKERS];
    /// 0 awake, 1 idle sleep (woken only while enabled), 2 waiting for a group
    /// (always woken).
    std::atomic<uint8_t> m_Sleeping[MAX_WORKERS];
    std::atomic<uint32_t> m_ThreadIds[MAX_WORKERS]; ///< filled at a worker's first priority change
    int m_Priorities[MAX_WORKERS] = {};             ///< each written by its worker only

    std::atomic<uint64_t> m_AffinityMask{0};
    std::atomic<uint32_t> m_ActiveCount{0};
    uint32_t m_DedicatedCount = 0;
    uint32_t m_ManagerId = 0;
    uint32_t m_ProcessorCount = 0;
    std::atomic<uint32_t> m_Sequence{0};
    bool m_PriorityFlag = false;

    ThreadLocal<unsigned int> m_WorkerIndex{0}; ///< worker index + 1; 0 for other threads
};
