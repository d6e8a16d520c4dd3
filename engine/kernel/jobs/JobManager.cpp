// The job manager's workers, queues and groups.
//
// A queue holds one entry per submission, not one per task: queuing is one
// push without the lock whatever the count, and a worker takes a run of the
// entry's tasks at a time under the queue's lock (a share of what is left,
// so that the runs shrink towards the end and the workers finish together).
// A run's tasks are counted off their group with one atomic subtraction once
// all have finished.
//
// Going to sleep: raise the flag, reset the event, fence, look for work (or
// the group's end) one last time, then wait. Making work or ending a group:
// first a sequentially consistent update of the count concerned, then a look
// at the flags. One side always sees the other's write. The remaining
// atomics get by with acquire, release or relaxed order.
//
// No code path holds two of the manager's locks at once.
#include "enginecore/kernel/JobManager.h"

#include "enginecore/kernel/ProcessorTopology.h"
#include "enginecore/kernel/ThreadContextManager.h"

#include "vfsys/Log.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <immintrin.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

const char* const JOBS_SOURCE = "engine\\kernel\\Multithreading\\JobManager";
const char* const JOBS_CATEGORY = "JobManager";

// Idle passes of four pauses before a worker sleeps.
constexpr uint32_t IDLE_PASSES = 128;
// How many queue entries one look for a runnable task walks past.
constexpr uint32_t MAX_SCAN = 256;
// Item pointers a queue entry holds in itself; longer lists get a block.
constexpr uint32_t INLINE_ITEMS = 6;
// Longest run taken from a list of item pointers (they are copied out).
constexpr uint32_t MAX_LIST_RUN = 64;
// Spins on a busy queue lock before the thread yields its processor.
constexpr uint32_t LOCK_SPINS = 64;
// Exclusion bits exist for workers 0 to 8; higher indices ignore the mask.
constexpr uint32_t EXCLUSION_BITS = 0x1FFu;
constexpr int PRIORITY_RUNNING = 500;

inline void Pause4()
{
    _mm_pause();
    _mm_pause();
    _mm_pause();
    _mm_pause();
}

// After finding a queue's lock held: the holder is taking or adding work, and
// polling its line again at once would only slow it down.
inline void BackOff()
{
    for (int i = 0; i < 8; ++i)
        Pause4();
}

uint64_t MonotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

bool ReadProcessAffinity(uint64_t& mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return false;
    mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= 1ull << cpu;
    return mask != 0;
}

// Linux has no system affinity mask; every online processor counts.
bool ReadSystemAffinity(uint64_t& mask)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online <= 0)
        return false;
    mask = online >= 64 ? ~0ull : (1ull << online) - 1u;
    return true;
}

inline bool MayRun(int worker, uint32_t exclusionMask)
{
    return worker > 8 || worker < 0 || (exclusionMask & (1u << worker) & EXCLUSION_BITS) == 0;
}

void* AlignedAlloc(size_t alignment, size_t size)
{
    if (alignment < alignof(void*))
        alignment = alignof(void*);
    size = (size + alignment - 1) / alignment * alignment;
    if (size == 0)
        size = alignment;
    return std::aligned_alloc(alignment, size);
}

// A queue lock: held for a few dozen instructions, so waiting in the kernel
// (a mutex under contention) costs far more than spinning; a holder that
// lost its processor is waited for by yielding.
class CSpinLock {
public:
    void lock() noexcept
    {
        for (uint32_t spins = 0;; ++spins) {
            if (m_Locked.load(std::memory_order_relaxed) == 0 && m_Locked.exchange(1, std::memory_order_acquire) == 0)
                return;
            if (spins < LOCK_SPINS)
                _mm_pause();
            else
                sched_yield();
        }
    }
    bool try_lock() noexcept
    {
        return m_Locked.load(std::memory_order_relaxed) == 0 && m_Locked.exchange(1, std::memory_order_acquire) == 0;
    }
    void unlock() noexcept { m_Locked.store(0, std::memory_order_release); }

private:
    std::atomic<uint32_t> m_Locked{0};
};

} // namespace

struct CJobManager::SLocks {
    std::mutex m_Thread;     ///< attach and detach
    std::mutex m_Allocation; ///< the groups' overflow lists
    std::mutex m_Group;      ///< the reset of the groups' scratch memory
};

struct alignas(256) CJobManager::SJobGroup {
    std::atomic<uint32_t> m_Pending{0};
    uint32_t m_Number = 0;
    std::atomic<uint64_t> m_Used{0}; ///< 64-bit so that adding demands cannot wrap
    uint32_t m_Capacity = 0;
    uint32_t m_SizeLimit = 0;
    float m_GrowthFactor = 0.0f;
    uint8_t* m_Buffer = nullptr; ///< aligned to 256
    ksl::vector<void*> m_Overflow{EMem::ENGINE};
};

namespace {
// The tasks of one submission not yet taken: items m_Taken to m_Count - 1.
struct SJobBatch {
    SJobBatch* m_Next;
    SJobTask m_Task;  ///< what every task of the submission gets, but its item
    uint8_t* m_First; ///< range form: item i is m_First + i * m_Stride
    size_t m_Stride;
    void** m_Items; ///< list form: a copy of the caller's pointers (m_Inline or a block)
    uint32_t m_Taken;
    uint32_t m_Count;
    void* m_Inline[INLINE_ITEMS];
};
} // namespace

// Submitters push their entries on m_Incoming without the lock; whoever
// takes tasks under the lock moves them, oldest first, to the list's tail.
// The entries of one submitter thus keep their order, and so do two
// submissions that do not overlap in time.
struct alignas(128) CJobManager::SJobQueue {
    CSpinLock m_Lock;
    SJobBatch* m_Head = nullptr; ///< under m_Lock
    SJobBatch* m_Tail = nullptr; ///< under m_Lock
    /// Newest first. Beside the count on a line of its own, so that
    /// submitters and idle workers do not slow the lock's holder.
    alignas(64) std::atomic<SJobBatch*> m_Incoming{nullptr};
    /// Tasks queued and not yet taken; lets idle workers skip an empty queue
    /// without the lock. May wrap for a moment when tasks are taken before
    /// their submitter has counted them.
    std::atomic<uint32_t> m_Count{0};
};

namespace {
// The task this thread is running. A submission from inside it to its own
// group takes over the runner's unit of the group's pending count: the count
// cannot reach 0 meanwhile, and a chain of tasks updates the shared count
// once per link instead of twice.
struct SRunningTask {
    const CJobManager* m_Manager;
    uint32_t m_Group;
    bool m_UnitHeld;
};
thread_local SRunningTask* t_Running = nullptr;
} // namespace

// A run of tasks taken from one queue entry.
struct CJobManager::STakenTasks {
    SJobTask m_Task;
    uint8_t* m_First;
    size_t m_Stride;
    uint32_t m_Count;
    bool m_List;
    void* m_Items[MAX_LIST_RUN];
};

struct CJobManager::SJobWorker {
    std::atomic<uint32_t> m_Running{0};
    CJobManager* m_Manager = nullptr;
    sp_thread m_Thread;
    uint32_t m_Index = 0;
    int m_IdlePriority = 0;
    SJobQueue* m_Queues = nullptr;
};

// A manual-reset event on a process-private futex: only the Set that finds
// it reset makes a system call, however many wakers saw the sleeping flag.
// Set and Reset are sequentially consistent, so that a Reset followed by the
// sleeper's fence cannot overtake the Set of a waker that saw the flag.
struct alignas(64) CJobManager::SWorkerEvent {
    std::atomic<uint32_t> m_Set{1};

    void Set()
    {
        if (m_Set.exchange(1, std::memory_order_seq_cst) == 0)
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_Set), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
    }
    void Reset() { m_Set.store(0, std::memory_order_seq_cst); }
    void Wait()
    {
        // The kernel compares the word before it sleeps, so a Set between
        // the load and the call is not lost.
        while (m_Set.load(std::memory_order_acquire) == 0)
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_Set), FUTEX_WAIT_PRIVATE, 0u, nullptr, nullptr, 0);
    }
};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic itself");

// ---- construction --------------------------------------------------------------

uint32_t CJobManager::ComputeWorkerCount(uint32_t processors, uint32_t configured) noexcept
{
    uint32_t count = processors > 1 ? processors : 1;
    count -= count >> 2;
    if (configured != 0 && configured < count)
        count = configured;
    if (count > MAX_ACTIVE_WORKERS)
        count = MAX_ACTIVE_WORKERS;
    return count;
}

uint32_t CJobManager::ConfiguredCountFromCommandLine(const char* commandLine) noexcept
{
    if (commandLine == nullptr)
        return 0;
    static const char word[] = "/nothreads";
    const size_t length = sizeof(word) - 1;
    for (const char* at = commandLine; *at != '\0'; ++at)
        if (strncasecmp(at, word, length) == 0)
            return 1;
    return 0;
}

CJobManager::CJobManager(uint32_t configuredWorkerCount) : m_ConfiguredCount(configuredWorkerCount)
{
    m_Locks = new (std::nothrow) SLocks;
    m_Groups = new (std::nothrow) SJobGroup[GROUP_COUNT];
    m_Queues = new (std::nothrow) SJobQueue[QUEUE_COUNT];
    m_Events = new (std::nothrow) SWorkerEvent[MAX_WORKERS];
    if (m_Locks == nullptr || m_Groups == nullptr || m_Queues == nullptr || m_Events == nullptr) {
        LOG_LINE(Log::ELevel::FATL, "EXIT", "Failed to create JobManager.\n");
        return;
    }
    for (uint32_t i = 0; i < MAX_WORKERS; ++i) {
        m_Enabled[i].store(1, std::memory_order_relaxed);
        m_Sleeping[i].store(0, std::memory_order_relaxed);
        m_ThreadIds[i].store(0, std::memory_order_relaxed);
    }
    m_WorkerIndex.Set(0);
    CreateTaskManager();
    for (uint32_t i = 0; i < GROUP_COUNT; ++i)
        m_Groups[i].m_Number = i;
}

void CJobManager::CreateTaskManager() noexcept
{
    const uint64_t now = MonotonicNs();
    m_ManagerId = static_cast<uint32_t>(now) ^ static_cast<uint32_t>(now >> 32);
    m_Sequence.store(0, std::memory_order_relaxed);

    uint64_t systemMask = 0;
    uint32_t processors = 1;
    if (ReadSystemAffinity(systemMask)) {
        processors = CountMaskBits(systemMask);
        m_AffinityMask.store(0, std::memory_order_relaxed);
    }
    else {
        m_AffinityMask.store(1, std::memory_order_relaxed);
    }
    m_ProcessorCount = processors;

    const uint32_t count = ComputeWorkerCount(processors, m_ConfiguredCount);
    m_ActiveCount.store(count, std::memory_order_relaxed);
    m_PriorityFlag = count >= 3;
    m_DedicatedCount = count - 1;

    uint32_t wake = 0;
    for (uint32_t i = 0; i < count; ++i)
        wake |= 1u << i;
    m_WakeMask.store(wake, std::memory_order_relaxed);
    // Popped from the back: the lowest free index is handed out first.
    for (uint32_t i = MAX_WORKERS; i > count; --i)
        m_FreeIndices.push_back(i - 1);
    m_WorkerIndex.Set(1);

    if (LOG_ENABLED(Log::ELevel::INFO, JOBS_CATEGORY))
        Log::WriteFn(Log::ELevel::INFO, JOBS_CATEGORY, JOBS_SOURCE, __LINE__, "CJobManager::CreateTaskManager",
                     "TM%x, dedicated worker threads: 1 + %d, num cpus: %d\n", m_ManagerId,
                     static_cast<int>(m_DedicatedCount), static_cast<int>(processors));

    for (uint32_t i = 0; i < MAX_WORKERS; ++i) {
        m_Sleeping[i].store(0, std::memory_order_relaxed);
        m_Priorities[i] = 0;
    }

    if (m_DedicatedCount > 0) {
        m_Workers = new (std::nothrow) SJobWorker[m_DedicatedCount];
        if (m_Workers == nullptr) {
            LOG_LINE(Log::ELevel::ERRR, JOBS_CATEGORY, "No memory for %u worker records; running without them\n",
                     m_DedicatedCount);
            m_DedicatedCount = 0;
        }
    }
    uint32_t started = 0;
    for (uint32_t i = 0; i < m_DedicatedCount; ++i) {
        SJobWorker& worker = m_Workers[i];
        worker.m_Manager = this;
        worker.m_Index = i + 1;
        worker.m_IdlePriority = 0;
        worker.m_Queues = m_Queues;
        worker.m_Running.store(1, std::memory_order_relaxed); // the thread's start publishes it
        if (!worker.m_Thread.run_thread(&CJobManager::TaskThread, WORKER_STACK_SIZE, &worker)) {
            worker.m_Running.store(0, std::memory_order_relaxed);
            LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::CreateTaskManager",
                     "Failed to start worker thread %u\n", i + 1);
            break;
        }
        ++started;
    }
    if (started != m_DedicatedCount) {
        // Workers that did not start must not be counted on: disable them
        // for good, so that their tasks fall to the waiting thread.
        for (uint32_t i = started + 1; i < count; ++i) {
            m_Enabled[i].store(0, std::memory_order_relaxed);
            m_WakeMask.fetch_and(~(1u << i));
        }
        m_DedicatedCount = started;
    }

    UpdateAffinity();
}

CJobManager::~CJobManager()
{
    if (m_Locks == nullptr || m_Groups == nullptr || m_Queues == nullptr || m_Events == nullptr) {
        delete m_Locks;
        delete[] m_Groups;
        delete[] m_Queues;
        delete[] m_Events;
        return;
    }
    StopWorkers();
    m_WorkerIndex.Set(0);

    for (uint32_t q = 0; q < QUEUE_COUNT; ++q) {
        SJobQueue& queue = m_Queues[q];
        std::lock_guard<CSpinLock> lock(queue.m_Lock);
        for (SJobBatch* list : {queue.m_Head, queue.m_Incoming.exchange(nullptr, std::memory_order_acquire)}) {
            for (SJobBatch* batch = list; batch != nullptr;) {
                SJobBatch* next = batch->m_Next;
                if (batch->m_Items != batch->m_Inline)
                    std::free(batch->m_Items);
                std::free(batch);
                batch = next;
            }
        }
        queue.m_Head = queue.m_Tail = nullptr;
        queue.m_Count.store(0, std::memory_order_relaxed);
    }
    for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
        SJobGroup& group = m_Groups[g];
        for (void* block : group.m_Overflow)
            std::free(block);
        group.m_Overflow = ksl::vector<void*>(EMem::ENGINE);
        std::free(group.m_Buffer);
        group.m_Buffer = nullptr;
    }
    delete[] m_Groups;
    delete[] m_Queues;
    delete[] m_Events;
    delete m_Locks;
}

void CJobManager::StopWorkers() noexcept
{
    for (uint32_t i = 0; i < m_DedicatedCount; ++i)
        m_Workers[i].m_Running.store(0, std::memory_order_release);
    // Disabled workers sleep too: wake every one, whatever its flags.
    for (uint32_t i = 0; i < MAX_WORKERS; ++i)
        m_Events[i].Set();
    for (uint32_t i = 0; i < m_DedicatedCount; ++i) {
        m_Workers[i].m_Thread.join();
        m_Workers[i].m_Thread.close();
    }
    delete[] m_Workers;
    m_Workers = nullptr;
    m_DedicatedCount = 0;
}

// ---- submission ------------------------------------------------------------------

uint32_t CJobManager::NextSequenceNumber() noexcept { return m_Sequence.fetch_add(1, std::memory_order_relaxed) + 1; }

inline void CJobManager::PushBatch(SJobQueue& queue, void* entry) noexcept
{
    SJobBatch* batch = static_cast<SJobBatch*>(entry);
    // Once pushed, the entry may be taken and freed at any moment.
    const uint32_t count = batch->m_Count;
    SJobBatch* head = queue.m_Incoming.load(std::memory_order_relaxed);
    do
        batch->m_Next = head;
    while (!queue.m_Incoming.compare_exchange_weak(head, batch, std::memory_order_release, std::memory_order_relaxed));
    // Sequentially consistent: the wake that follows reads the sleeping flags.
    queue.m_Count.fetch_add(count, std::memory_order_seq_cst);
}

bool CJobManager::SubmitTasks(JobFunction function, void* const* items, uint32_t count, uint32_t exclusionMask,
                              uint32_t group, uint32_t queue, uint32_t mode) noexcept
{
    if (items == nullptr && count != 0) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::SubmitTasks", "No items for %u tasks\n", count);
        return false;
    }
    return SubmitInternal(function, items, nullptr, 0, count, exclusionMask, group, queue, mode);
}

bool CJobManager::SubmitTaskRange(JobFunction function, void* firstItem, size_t stride, uint32_t count,
                                  uint32_t exclusionMask, uint32_t group, uint32_t queue, uint32_t mode) noexcept
{
    return SubmitInternal(function, nullptr, firstItem, stride, count, exclusionMask, group, queue, mode);
}

bool CJobManager::SubmitInternal(JobFunction function, void* const* items, void* firstItem, size_t stride,
                                 uint32_t count, uint32_t exclusionMask, uint32_t group, uint32_t queue,
                                 uint32_t mode) noexcept
{
    if (function == nullptr || group >= GROUP_COUNT || queue >= QUEUE_COUNT || m_Queues == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::SubmitTasks",
                 "Refused: function %p, group %u, queue %u\n", reinterpret_cast<void*>(function), group, queue);
        return false;
    }
    auto itemAt = [&](uint32_t i) -> void* {
        if (items != nullptr)
            return items[i];
        return static_cast<uint8_t*>(firstItem) + stride * i;
    };

    SJobTask task;
    task.m_Sequence = NextSequenceNumber();
    task.m_Function = function;
    task.m_Group = group;
    task.m_ExclusionMask = exclusionMask;
    task.m_Manager = this;

    if (mode == EJobMode::IMMEDIATE) {
        for (uint32_t i = 0; i < count; ++i) {
            task.m_Item = itemAt(i);
            function(&task);
        }
        return true;
    }
    if (count == 0)
        return true;

    // Copy a long list of item pointers before taking the lock: the caller's
    // array need not outlive the call.
    void** ownItems = nullptr;
    bool outOfMemory = false;
    if (items != nullptr && count > INLINE_ITEMS) {
        ownItems = static_cast<void**>(std::malloc(sizeof(void*) * count));
        if (ownItems != nullptr)
            std::memcpy(ownItems, items, sizeof(void*) * count);
        else
            outOfMemory = true;
    }
    auto fill = [&](SJobBatch& batch) {
        batch.m_Next = nullptr;
        batch.m_Task = task;
        batch.m_First = static_cast<uint8_t*>(firstItem);
        batch.m_Stride = stride;
        batch.m_Taken = 0;
        batch.m_Count = count;
        batch.m_Items = nullptr;
        if (ownItems != nullptr) {
            batch.m_Items = ownItems;
        }
        else if (items != nullptr) {
            std::memcpy(batch.m_Inline, items, sizeof(void*) * count);
            batch.m_Items = batch.m_Inline;
        }
    };

    // The group counts the tasks before any worker can see them.
    SRunningTask* running = t_Running;
    const bool handOver =
        running != nullptr && running->m_Manager == this && running->m_Group == group && running->m_UnitHeld;
    const uint32_t added = handOver ? count - 1 : count;
    if (handOver)
        running->m_UnitHeld = false;
    if (added != 0)
        m_Groups[group].m_Pending.fetch_add(added, std::memory_order_relaxed);
    bool queued = false;
    if (!outOfMemory) {
        SJobBatch* batch = static_cast<SJobBatch*>(std::malloc(sizeof(SJobBatch)));
        if (batch != nullptr) {
            fill(*batch);
            PushBatch(m_Queues[queue], batch);
            queued = true;
        }
    }
    if (!queued) {
        // Out of memory: the tasks run here, so the group still completes
        // and nothing is lost.
        std::free(ownItems);
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::SubmitTasks",
                 "No memory to queue %u tasks; running them on the caller\n", count);
        if (handOver)
            running->m_UnitHeld = true;
        for (uint32_t i = 0; i < count; ++i) {
            SJobTask local = task;
            local.m_Item = itemAt(i);
            function(&local);
        }
        if (added != 0 && m_Groups[group].m_Pending.fetch_sub(added, std::memory_order_seq_cst) == added)
            WakeGroupWaiters();
        return true;
    }
    WakeForTasks(count, exclusionMask);
    return true;
}

void CJobManager::WakeWorkers() noexcept { WakeWorkersAllowed(~0u); }

void CJobManager::WakeForTasks(uint32_t count, uint32_t exclusionMask) noexcept
{
    // One sleeper per task at most: a worker woken for nothing spins and
    // sleeps again, and the waker pays for the wake on its own time.
    uint32_t candidates = m_WakeMask.load(std::memory_order_seq_cst);
    while (candidates != 0 && count != 0) {
        const int index = __builtin_ctz(candidates);
        candidates &= candidates - 1;
        const uint8_t sleeping = m_Sleeping[index].load(std::memory_order_seq_cst);
        if (sleeping == 0 || !MayRun(index, exclusionMask))
            continue;
        if (sleeping == 1 && m_Enabled[index].load(std::memory_order_relaxed) == 0)
            continue;
        m_Events[index].Set();
        --count;
    }
    // Tasks no enabled dedicated worker may run fall to the threads that
    // wait for a group.
    if ((exclusionMask & EXCLUSION_BITS) != 0 && (~exclusionMask & RunnableDedicatedMask() & EXCLUSION_BITS) == 0)
        WakeGroupWaiters();
}

void CJobManager::WakeGroupWaiters() noexcept
{
    uint32_t candidates = m_WakeMask.load(std::memory_order_seq_cst);
    while (candidates != 0) {
        const int index = __builtin_ctz(candidates);
        candidates &= candidates - 1;
        if (m_Sleeping[index].load(std::memory_order_seq_cst) == 2)
            m_Events[index].Set();
    }
}

void CJobManager::WakeWorkersAllowed(uint32_t allowed) noexcept
{
    uint32_t wake = m_WakeMask.load(std::memory_order_seq_cst) & allowed;
    while (wake != 0) {
        const int index = __builtin_ctz(wake);
        wake &= wake - 1;
        const uint8_t sleeping = m_Sleeping[index].load(std::memory_order_seq_cst);
        if (sleeping == 2 || (sleeping == 1 && m_Enabled[index].load(std::memory_order_seq_cst) != 0))
            m_Events[index].Set();
    }
}

// ---- running tasks ------------------------------------------------------------------

uint32_t CJobManager::RunnableDedicatedMask() const noexcept
{
    uint32_t mask = 0;
    for (uint32_t i = 0; i < m_DedicatedCount; ++i) {
        const uint32_t index = m_Workers[i].m_Index;
        if (m_Enabled[index].load(std::memory_order_seq_cst) != 0)
            mask |= 1u << index;
    }
    return mask;
}

bool CJobManager::PopTasks(SJobQueue& queue, int worker, bool waiting, bool orphansOnly, STakenTasks& taken,
                           bool* busy) noexcept
{
    // Acquire: a count seen here comes with the entries pushed before it.
    if (queue.m_Count.load(std::memory_order_acquire) == 0)
        return false;
    // A thread that only looks in passing leaves a busy queue to whoever
    // holds it, instead of queuing up behind the lock.
    std::unique_lock<CSpinLock> lock(queue.m_Lock, std::defer_lock);
    if (busy == nullptr) {
        lock.lock();
    }
    else if (!lock.try_lock()) {
        *busy = true;
        return false;
    }
    uint32_t skippedAllowed = 0; // workers that may run a task this one skipped
    bool found = false;
    uint32_t dedicated = 0;
    bool dedicatedRead = false;
    SJobBatch* spent = nullptr; // freed once the lock is released
    const uint32_t active = m_ActiveCount.load(std::memory_order_relaxed);
    if (queue.m_Incoming.load(std::memory_order_relaxed) != nullptr) {
        SJobBatch* newest = queue.m_Incoming.exchange(nullptr, std::memory_order_acquire);
        SJobBatch* oldest = nullptr;
        for (SJobBatch* batch = newest; batch != nullptr;) {
            SJobBatch* next = batch->m_Next;
            batch->m_Next = oldest;
            oldest = batch;
            batch = next;
        }
        if (oldest != nullptr) {
            if (queue.m_Tail != nullptr)
                queue.m_Tail->m_Next = oldest;
            else
                queue.m_Head = oldest;
            queue.m_Tail = newest;
        }
    }
    {
        SJobBatch* previous = nullptr;
        SJobBatch* batch = queue.m_Head;
        for (uint32_t scanned = 0; batch != nullptr && scanned < MAX_SCAN; ++scanned) {
            const uint32_t mask = batch->m_Task.m_ExclusionMask;
            bool take = !orphansOnly && MayRun(worker, mask);
            if (!take && waiting) {
                // A task that no enabled dedicated worker may run would wait
                // for ever: the waiting thread takes it whatever its own bit.
                if (!dedicatedRead) {
                    dedicated = RunnableDedicatedMask();
                    dedicatedRead = true;
                }
                take = (~mask & dedicated & EXCLUSION_BITS) == 0;
            }
            if (take) {
                const uint32_t left = batch->m_Count - batch->m_Taken;
                uint32_t run = left / (2 * (active != 0 ? active : 1));
                if (run == 0)
                    run = 1;
                taken.m_Task = batch->m_Task;
                taken.m_List = batch->m_Items != nullptr;
                if (taken.m_List) {
                    if (run > MAX_LIST_RUN)
                        run = MAX_LIST_RUN;
                    std::memcpy(taken.m_Items, batch->m_Items + batch->m_Taken, sizeof(void*) * run);
                }
                else {
                    taken.m_First = batch->m_First + batch->m_Stride * batch->m_Taken;
                    taken.m_Stride = batch->m_Stride;
                }
                taken.m_Count = run;
                batch->m_Taken += run;
                queue.m_Count.fetch_sub(run, std::memory_order_relaxed);
                if (batch->m_Taken == batch->m_Count) {
                    if (previous != nullptr)
                        previous->m_Next = batch->m_Next;
                    else
                        queue.m_Head = batch->m_Next;
                    if (queue.m_Tail == batch)
                        queue.m_Tail = previous;
                    spent = batch;
                }
                found = true;
                break;
            }
            skippedAllowed |= ~(mask & EXCLUSION_BITS);
            previous = batch;
            batch = batch->m_Next;
        }
    }
    lock.unlock();
    if (spent != nullptr) {
        if (spent->m_Items != spent->m_Inline)
            std::free(spent->m_Items);
        std::free(spent);
    }
    // Someone else may run what this worker may not. Workers that may not run
    // it either are left asleep, so excluded workers do not wake each other.
    skippedAllowed &= ~(worker >= 0 && worker < static_cast<int>(MAX_WORKERS) ? 1u << worker : 0u);
    if (!found && skippedAllowed != 0 && !orphansOnly)
        WakeWorkersAllowed(skippedAllowed);
    return found;
}

void CJobManager::RunTasks(int worker, STakenTasks& taken) noexcept
{
    SetWorkerPriority(worker, PRIORITY_RUNNING);
    SRunningTask running{this, taken.m_Task.m_Group, true};
    SRunningTask* outer = t_Running;
    t_Running = &running;
    uint32_t finished = 0; // tasks that kept their unit of the pending count
    for (uint32_t i = 0; i < taken.m_Count; ++i) {
        // Each task gets a fresh record: a function may have changed the last.
        SJobTask task = taken.m_Task;
        task.m_Item = taken.m_List ? taken.m_Items[i] : taken.m_First + taken.m_Stride * i;
        running.m_UnitHeld = true;
        task.m_Function(&task);
        if (running.m_UnitHeld)
            ++finished;
    }
    t_Running = outer;
    // Sequentially consistent: publishes the tasks' work to the waiter and
    // orders the sleeping-flag reads of the wake after it.
    if (finished != 0 &&
        m_Groups[taken.m_Task.m_Group].m_Pending.fetch_sub(finished, std::memory_order_seq_cst) == finished)
        WakeGroupWaiters();
}

bool CJobManager::ExecuteTask(int worker, uint32_t lastQueue, uint32_t firstQueue, bool waiting, bool* busy) noexcept
{
    const bool enabled =
        worker < 0 || worker >= static_cast<int>(MAX_WORKERS) || m_Enabled[worker].load(std::memory_order_seq_cst) != 0;
    if (!enabled && !waiting)
        return false;
    if (lastQueue >= QUEUE_COUNT)
        lastQueue = QUEUE_COUNT - 1;
    STakenTasks taken;
    // A disabled worker that waits for a group only rescues tasks nobody else may run.
    for (uint32_t q = firstQueue; q <= lastQueue; ++q) {
        if (PopTasks(m_Queues[q], worker, waiting, !enabled, taken, busy)) {
            RunTasks(worker, taken);
            return true;
        }
    }
    if (waiting) {
        // Tasks that no worker may run can sit outside the waited queues too.
        for (uint32_t q = 0; q < QUEUE_COUNT; ++q) {
            if (q >= firstQueue && q <= lastQueue)
                continue;
            if (PopTasks(m_Queues[q], worker, true, true, taken, busy)) {
                RunTasks(worker, taken);
                return true;
            }
        }
    }
    return false;
}

void CJobManager::SetWorkerPriority(int worker, int value) noexcept
{
    if (!m_PriorityFlag || worker < 0 || worker >= static_cast<int>(MAX_WORKERS) || m_Priorities[worker] == value)
        return;
    uint32_t id = m_ThreadIds[worker].load(std::memory_order_relaxed);
    if (id == 0) {
        id = sp_thread::current_id();
        m_ThreadIds[worker].store(id, std::memory_order_relaxed);
    }
    sp_thread::set_priority(id, value / PRIORITY_RUNNING);
    m_Priorities[worker] = value;
}

uint32_t CJobManager::TaskThread(void* workerRecord, sp_thread* thread)
{
    SJobWorker* worker = static_cast<SJobWorker*>(workerRecord);
    if (worker == nullptr || worker->m_Manager == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::TaskThread",
                 "Failed to start task_thread %i. Invalid params!\n",
                 static_cast<int>(thread != nullptr ? thread->get_id() : sp_thread::current_id()));
        return 0;
    }
    CJobManager& manager = *worker->m_Manager;
    const int index = static_cast<int>(worker->m_Index);
    manager.m_WorkerIndex.Set(worker->m_Index + 1);
    sp_thread::set_current_name("JobWorker");

    // The priority drops to idle only when the worker goes to sleep: a short
    // gap between tasks costs no system call.
    // A pass that found a queue lock held saw activity: it does not count
    // as idle, and only the look before sleeping waits for the lock.
    uint32_t idle = 0;
    while (worker->m_Running.load(std::memory_order_acquire) != 0) {
        bool ran = false;
        bool busy = false;
        while (manager.ExecuteTask(index, QUEUE_COUNT - 1, 0, false, &busy))
            ran = true;
        if (ran)
            idle = 0;
        if (idle < IDLE_PASSES || busy) {
            Pause4();
            if (busy)
                BackOff();
            else
                ++idle;
            continue;
        }
        manager.m_Sleeping[index].store(1, std::memory_order_seq_cst);
        manager.m_Events[index].Reset();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (worker->m_Running.load(std::memory_order_acquire) == 0) {
            manager.m_Sleeping[index].store(0, std::memory_order_seq_cst);
            break;
        }
        if (manager.ExecuteTask(index, QUEUE_COUNT - 1, 0, false)) {
            manager.m_Sleeping[index].store(0, std::memory_order_seq_cst);
            continue;
        }
        manager.SetWorkerPriority(index, worker->m_IdlePriority);
        manager.m_Events[index].Wait();
        manager.m_Sleeping[index].store(0, std::memory_order_seq_cst);
        manager.SetWorkerPriority(index, 0);
        idle = 0;
    }
    return 0;
}

// ---- waiting -------------------------------------------------------------------------

bool CJobManager::WaitForGroup(uint32_t groupNumber, uint32_t lastQueue, uint32_t firstQueue) noexcept
{
    SJobGroup& group = m_Groups[groupNumber];
    const int worker = GetWorkerIndex();
    const bool canSleep = worker >= 0 && worker < static_cast<int>(MAX_WORKERS);
    // As for dedicated workers, the priority drops only before a sleep.
    uint32_t idle = 0;
    bool ranLast = false;
    for (;;) {
        if (group.m_Pending.load(std::memory_order_acquire) == 0)
            break;
        bool busy = false;
        if (ExecuteTask(worker, lastQueue, firstQueue, true, &busy)) {
            ranLast = true;
            continue;
        }
        if (ranLast)
            idle = 0;
        ranLast = false;
        if (idle < IDLE_PASSES || busy) {
            Pause4();
            if (busy)
                BackOff();
            else
                ++idle;
            continue;
        }
        if (!canSleep) {
            // A thread that is no worker has no event to be woken by.
            sched_yield();
            continue;
        }
        m_Sleeping[worker].store(2, std::memory_order_seq_cst);
        m_Events[worker].Reset();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (group.m_Pending.load(std::memory_order_acquire) == 0) {
            m_Sleeping[worker].store(0, std::memory_order_seq_cst);
            break;
        }
        if (ExecuteTask(worker, lastQueue, firstQueue, true)) {
            m_Sleeping[worker].store(0, std::memory_order_seq_cst);
            ranLast = true;
            continue;
        }
        SetWorkerPriority(worker, 0);
        m_Events[worker].Wait();
        m_Sleeping[worker].store(0, std::memory_order_seq_cst);
        idle = 0;
    }
    SetWorkerPriority(worker, PRIORITY_RUNNING);
    return true;
}

bool CJobManager::SyncGroup(uint32_t group, uint32_t lastQueue, uint32_t firstQueue) noexcept
{
    if (group >= GROUP_COUNT || m_Groups == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::SyncGroup", "No job group %u\n", group);
        return false;
    }
    if (lastQueue >= QUEUE_COUNT)
        lastQueue = QUEUE_COUNT - 1;
    if (firstQueue > lastQueue)
        firstQueue = lastQueue;
    WaitForGroup(group, lastQueue, firstQueue);
    std::lock_guard<std::mutex> lock(m_Locks->m_Group);
    ResetGroupMemory(m_Groups[group]);
    return true;
}

uint32_t CJobManager::GetPendingCount(uint32_t group) const noexcept
{
    if (group >= GROUP_COUNT || m_Groups == nullptr)
        return 0;
    return m_Groups[group].m_Pending.load(std::memory_order_acquire);
}

// ---- scratch memory --------------------------------------------------------------------

void CJobManager::ResetGroupMemory(SJobGroup& group) noexcept
{
    const uint64_t used = group.m_Used.load(std::memory_order_relaxed);
    if (used != 0 && used > group.m_Capacity) {
        std::free(group.m_Buffer);
        group.m_Buffer = nullptr;
        group.m_Capacity = 0;
        double wanted = static_cast<double>(used) * (static_cast<double>(group.m_GrowthFactor) + 1.0);
        if (group.m_SizeLimit != 0 && wanted > group.m_SizeLimit)
            wanted = group.m_SizeLimit;
        if (wanted > MAX_SCRATCH_SIZE)
            wanted = MAX_SCRATCH_SIZE;
        const uint32_t size = (static_cast<uint32_t>(wanted) + 255u) & ~255u;
        if (size != 0) {
            group.m_Buffer = static_cast<uint8_t*>(AlignedAlloc(256, size));
            if (group.m_Buffer != nullptr)
                group.m_Capacity = size;
            else
                LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::SyncGroup",
                         "No memory for %u bytes of scratch of group %u\n", size, group.m_Number);
        }
    }
    group.m_Used.store(0, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_Locks->m_Allocation);
    for (void* block : group.m_Overflow)
        std::free(block);
    group.m_Overflow = ksl::vector<void*>(EMem::ENGINE);
}

void* CJobManager::AllocGroupMemory(uint32_t groupNumber, uint32_t size, uint32_t alignment) noexcept
{
    if (alignment == 0)
        alignment = 1;
    if (groupNumber >= GROUP_COUNT || m_Groups == nullptr || (alignment & (alignment - 1)) != 0 ||
        size > MAX_SCRATCH_SIZE || alignment > MAX_SCRATCH_SIZE) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::AllocGroupMemory",
                 "Refused: group %u, %u bytes aligned to %u\n", groupNumber, size, alignment);
        return nullptr;
    }
    SJobGroup& group = m_Groups[groupNumber];
    // The offset is all that is shared: the buffer stays put until the
    // group's next synchronisation, so relaxed order suffices.
    uint64_t used = group.m_Used.load(std::memory_order_relaxed);
    for (;;) {
        if (group.m_Buffer == nullptr)
            break;
        // Align the address, not the offset: the buffer itself is only
        // aligned to 256 bytes.
        const uint64_t base = reinterpret_cast<uintptr_t>(group.m_Buffer);
        const uint64_t offset = ((base + used + alignment - 1) & ~static_cast<uint64_t>(alignment - 1)) - base;
        if (offset + size > group.m_Capacity)
            break;
        if (group.m_Used.compare_exchange_weak(used, offset + size, std::memory_order_relaxed))
            return group.m_Buffer + offset;
    }
    // Overflow still counts towards the usage: the group's next sync then
    // sizes its buffer for all of this round's requests.
    group.m_Used.fetch_add(static_cast<uint64_t>(size) + alignment - 1, std::memory_order_relaxed);
    void* block = AlignedAlloc(alignment, size);
    if (block == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::AllocGroupMemory",
                 "No memory for %u bytes of scratch of group %u\n", size, groupNumber);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_Locks->m_Allocation);
    group.m_Overflow.push_back(block);
    return block;
}

void CJobManager::SetGroupMemoryPolicy(uint32_t group, uint32_t sizeLimit, float growthFactor) noexcept
{
    if (group >= GROUP_COUNT || m_Groups == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Locks->m_Group);
    m_Groups[group].m_SizeLimit = sizeLimit;
    m_Groups[group].m_GrowthFactor = growthFactor >= 0.0f ? growthFactor : 0.0f;
}

uint32_t CJobManager::GetGroupMemoryCapacity(uint32_t group) const noexcept
{
    if (group >= GROUP_COUNT || m_Groups == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(m_Locks->m_Group);
    return m_Groups[group].m_Capacity;
}

// ---- records -----------------------------------------------------------------------

uint32_t CJobManager::AddRecordType(const SJobRecordType& type) noexcept
{
    m_RecordTypes.push_back(type);
    return m_RecordTypes.size() - 1;
}

void CJobManager::DispatchJob(SJobTask* task)
{
    SJobRecord* record = static_cast<SJobRecord*>(task->m_Item);
    CJobManager* manager = task->m_Manager;
    if (record == nullptr || manager == nullptr || record->m_TypeIndex >= manager->m_RecordTypes.size())
        return;
    const SJobRecordType& type = manager->m_RecordTypes[record->m_TypeIndex];
    if (type.m_Function != nullptr)
        type.m_Function(record);
}

uint32_t CJobManager::DispatchRecords(uint32_t typeIndex, void* records, uint32_t count, uint32_t group, uint32_t queue,
                                      uint32_t allowedModes) noexcept
{
    if (typeIndex >= m_RecordTypes.size() || typeIndex > 0xFFFFu || group >= GROUP_COUNT || queue >= QUEUE_COUNT ||
        (records == nullptr && count != 0)) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::DispatchRecords",
                 "Refused: record type %u, group %u, queue %u\n", typeIndex, group, queue);
        return 2;
    }
    const SJobRecordType& type = m_RecordTypes[typeIndex];
    const uint32_t modes = allowedModes & type.m_RunFlags & (EJobRunFlags::RUN_AT_ONCE | EJobRunFlags::QUEUE);
    if (type.m_Function == nullptr || modes == 0)
        return 2;

    SThreadContextBlock* block = g_ThreadContextManager != nullptr ? CThreadContextManager::GetGroupContext() : nullptr;
    if ((modes & EJobRunFlags::QUEUE) == 0) {
        for (uint32_t i = 0; i < count; ++i) {
            SJobRecord* record =
                reinterpret_cast<SJobRecord*>(static_cast<uint8_t*>(records) + size_t(i) * RECORD_SIZE);
            record->m_Manager = this;
            record->m_ContextBlock = block;
            record->m_TypeValue = type.m_Value;
            record->m_Group = static_cast<uint16_t>(group);
            record->m_RunMode = 1;
            type.m_Function(record);
        }
        return 0;
    }

    if (count == 0)
        return 0;
    if (count > MAX_SCRATCH_SIZE / RECORD_SIZE) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::DispatchRecords", "Too many records: %u\n", count);
        return 2;
    }
    // The header holds pointers: copies are aligned for them.
    uint8_t* copies = static_cast<uint8_t*>(AllocGroupMemory(group, count * RECORD_SIZE, 16));
    if (copies == nullptr)
        return 2;
    std::memcpy(copies, records, size_t(count) * RECORD_SIZE);
    for (uint32_t i = 0; i < count; ++i) {
        SJobRecord* record = reinterpret_cast<SJobRecord*>(copies + size_t(i) * RECORD_SIZE);
        record->m_Manager = this;
        record->m_ContextBlock = block;
        record->m_TypeValue = type.m_Value;
        record->m_Group = static_cast<uint16_t>(group);
        record->m_TypeIndex = static_cast<uint16_t>(typeIndex);
        record->m_RunMode = 2;
    }
    SubmitTaskRange(&CJobManager::DispatchJob, copies, RECORD_SIZE, count, 0, group, queue, EJobMode::QUEUED);
    return 0;
}

// ---- attached threads and affinity ------------------------------------------------------

int CJobManager::AttachThread() noexcept
{
    const int current = GetWorkerIndex();
    if (current >= 0)
        return current;
    std::lock_guard<std::mutex> lock(m_Locks->m_Thread);
    if (m_FreeIndices.empty()) {
        LOG_FUNC(Log::ELevel::ERRR, JOBS_CATEGORY, "CJobManager::AttachThread", "No free worker index for thread %u\n",
                 sp_thread::current_id());
        return -1;
    }
    const uint32_t index = m_FreeIndices.back();
    m_FreeIndices.pop_back();
    m_WorkerIndex.Set(index + 1);
    m_Sleeping[index].store(0, std::memory_order_seq_cst);
    m_ThreadIds[index].store(0, std::memory_order_relaxed);
    m_Priorities[index] = 0;
    m_AttachedMask.fetch_or(1u << index, std::memory_order_seq_cst);
    m_WakeMask.fetch_or(1u << index, std::memory_order_seq_cst);
    return static_cast<int>(index);
}

void CJobManager::DetachThread() noexcept
{
    const int index = GetWorkerIndex();
    if (index < 0 || (m_AttachedMask.load(std::memory_order_seq_cst) & (1u << index)) == 0)
        return;
    // The index may go to another thread next: leave no raised priority and
    // no thread id behind.
    SetWorkerPriority(index, 0);
    std::lock_guard<std::mutex> lock(m_Locks->m_Thread);
    m_WakeMask.fetch_and(~(1u << index), std::memory_order_seq_cst);
    m_AttachedMask.fetch_and(~(1u << index), std::memory_order_seq_cst);
    m_ThreadIds[index].store(0, std::memory_order_relaxed);
    m_Priorities[index] = 0;
    m_FreeIndices.push_back(static_cast<uint32_t>(index));
    m_WorkerIndex.Set(0);
}

void CJobManager::UpdateAffinity() noexcept
{
    uint64_t mask = 0;
    if (!ReadProcessAffinity(mask) || mask == m_AffinityMask.load(std::memory_order_relaxed))
        return;
    m_AffinityMask.store(mask, std::memory_order_relaxed);
    ApplyWorkerCount(ComputeWorkerCount(CountMaskBits(mask), m_ConfiguredCount));
}

void CJobManager::ApplyWorkerCount(uint32_t count) noexcept
{
    const uint32_t active = m_ActiveCount.load(std::memory_order_relaxed);
    if (count < active) {
        for (uint32_t i = count; i < active && i < MAX_WORKERS; ++i)
            m_Enabled[i].exchange(0, std::memory_order_seq_cst);
        // Tasks only the disabled workers could run now fall to the threads
        // that wait for their groups: let those look again.
        WakeWorkers();
    }
    else if (count > active) {
        bool woken = false;
        for (uint32_t i = active; i < count && i < MAX_WORKERS; ++i)
            if (m_Enabled[i].exchange(1, std::memory_order_seq_cst) != 1)
                woken = true;
        if (woken)
            WakeWorkers();
    }
    m_ActiveCount.store(count, std::memory_order_relaxed);
}
