// Registration, release and synchronisation of frame-data nodes.
//
// The synchronisation takes no lock: workers claim table entries by bumping
// the high half of a cursor, copy each node under the state protocol
// (SYNCING during the copy, a compare-and-swap back to CLEAN afterwards, a
// second copy when a writer turned the state into CHANGED), and agree on the
// end of the pass through shared counters. Overflow lists are copied after
// the parallel pass, by the thread that ends the synchronisation.
#include "enginecore/kernel/ThreadContextManager.h"

#include "ThreadContextBlock.h"

#include "enginecore/kernel/JobManager.h"

#include "crashdump/CrashDumpGlobals.h"
#include "ksl/assert.h"
#include "vfsys/Log.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <immintrin.h>
#include <sched.h>

#include <new>

using namespace threadcontext;

namespace {

const char* const CONTEXT_CATEGORY = "Threading";
constexpr uint32_t SYNC_GROUP = 0;
constexpr uint32_t SYNC_QUEUE = 3;

// The overflow list of the calling thread: its job-manager worker index, or
// the shared list for threads that are no worker.
uint32_t CallerList()
{
    CJobManager* jobs = g_CQJobManager;
    if (jobs == nullptr)
        return CThreadContextManager::SHARED_LIST;
    const int worker = jobs->GetWorkerIndex();
    if (worker < 0 || worker >= static_cast<int>(CThreadContextManager::SHARED_LIST))
        return CThreadContextManager::SHARED_LIST;
    return static_cast<uint32_t>(worker);
}

uint32_t OwnerOf(uint32_t kind, uint32_t slot) { return ((slot - TableSize(kind)) >> 1) & 31; }

// Copies one node, again as long as writers change it during the copy.
void SyncNode(CThreadContextDataNodeBase* node, uint32_t kind)
{
    using Node = CThreadContextDataNodeBase;
    for (;;) {
        node->m_Slot.store(Node::STATE_SYNCING, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        node->SyncContextData(kind);
        uint32_t expected = Node::STATE_SYNCING;
        if (node->m_Slot.compare_exchange_strong(expected, Node::STATE_CLEAN, std::memory_order_acq_rel))
            return;
    }
}

// Drains one end of one kind's table; returns the entries claimed.
uint32_t Drain(SThreadContextBlock* block, uint32_t kind, uint32_t order)
{
    std::atomic<uint64_t>& cursor = block->m_Cursors[kind][order].m_Value;
    const uint32_t size = TableSize(kind);
    uint32_t copied = 0;
    for (;;) {
        const uint64_t previous = cursor.fetch_add(1ull << 32, std::memory_order_acq_rel);
        const uint32_t index = static_cast<uint32_t>(previous >> 32);
        const uint32_t taken = static_cast<uint32_t>(previous);
        if (index >= taken || index >= size)
            break;
        const uint32_t entry = order == 0 ? index : size - 1 - index;
        CThreadContextDataNodeBase* node = block->Slot(kind, entry).load(std::memory_order_acquire);
        // The registration that took this entry has not stored its node yet.
        for (uint32_t rounds = 0; node == NotWritten();
             node = block->Slot(kind, entry).load(std::memory_order_acquire)) {
            if (++rounds < 255) {
                for (int i = 0; i < 8; ++i)
                    _mm_pause();
            }
            else {
                sched_yield();
                rounds = 0;
            }
        }
        if (node != nullptr)
            SyncNode(node, kind);
        block->Slot(kind, entry).store(NotWritten(), std::memory_order_relaxed);
        ++copied;
    }
    return copied;
}

// Copies every node of a list taken out of the block and frees its storage.
uint32_t SyncList(NodeList& list, uint32_t kind)
{
    NodeList taken(EMem::ENGINE);
    taken.swap(list);
    for (CThreadContextDataNodeBase* node : taken)
        if (node != nullptr)
            SyncNode(node, kind);
    return taken.size();
}

// Takes a worker's list out of the block; the shared list under its lock.
void TakeList(SThreadContextBlock* block, uint32_t worker, uint32_t kind, uint32_t order, NodeList& out)
{
    if (worker == CThreadContextManager::SHARED_LIST) {
        std::lock_guard<std::mutex> lock(block->m_SharedListLock);
        out.swap(block->m_Workers[worker].m_Overflow[kind][order]);
    }
    else {
        out.swap(block->m_Workers[worker].m_Overflow[kind][order]);
    }
}

// Nulls the overflow entry a slot word names, when it exists.
void ClearOverflowEntry(SThreadContextBlock* block, uint32_t kind, uint32_t slot)
{
    const uint32_t offset = slot - TableSize(kind);
    const uint32_t owner = (offset >> 1) & 31;
    const uint32_t order = offset & 1;
    const uint32_t position = offset >> 7;
    if (owner >= CThreadContextManager::WORKER_LISTS)
        return;
    NodeList& list = block->m_Workers[owner].m_Overflow[kind][order];
    if (position < list.size())
        list[position] = nullptr;
}

} // namespace

// ---- manager ---------------------------------------------------------------------------

CThreadContextManager::CThreadContextManager(CThreadGroupManager* groups) : m_Groups(groups)
{
    m_ContextIndex.Set(0);
    for (auto& block : m_Blocks)
        block.store(nullptr, std::memory_order_relaxed);
    if (m_Groups != nullptr)
        m_Groups->AddUser(this);
}

CThreadContextManager::~CThreadContextManager()
{
    const int group = g_ThreadGroupIndex.Get();
    if (group >= 0 && group < static_cast<int>(CThreadGroupManager::MAX_GROUPS)) {
        if (SThreadContextBlock* block = m_Blocks[group].load(std::memory_order_acquire)) {
            BeginSync(block, 1, 2, false);
            RunSync(block);
            EndSync(block);
        }
    }
    if (m_Groups != nullptr)
        m_Groups->RemoveUser(this);
    for (uint32_t i = 0; i < CThreadGroupManager::MAX_GROUPS; ++i)
        OnGroupDestroyed(i);
}

bool CThreadContextManager::OnGroupCreated(uint32_t group)
{
    if (group >= CThreadGroupManager::MAX_GROUPS)
        return false;
    if (m_Blocks[group].load(std::memory_order_acquire) != nullptr)
        return true;
    SThreadContextBlock* block = new (std::nothrow) SThreadContextBlock;
    if (block == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, CONTEXT_CATEGORY, "No memory for the context block of thread group %u\n", group);
        return false;
    }
    for (auto& slot : block->m_Kind1Slots)
        slot = NotWritten();
    for (auto& slot : block->m_Kind2Slots)
        slot = NotWritten();
    block->m_FreeCount[1].m_Value.store(static_cast<int32_t>(KIND1_SLOTS), std::memory_order_relaxed);
    block->m_FreeCount[2].m_Value.store(static_cast<int32_t>(KIND2_SLOTS), std::memory_order_relaxed);
    block->m_Manager = this;
    m_Blocks[group].store(block, std::memory_order_release);
    return true;
}

void CThreadContextManager::OnGroupDestroyed(uint32_t group)
{
    if (group >= CThreadGroupManager::MAX_GROUPS)
        return;
    delete m_Blocks[group].exchange(nullptr, std::memory_order_acq_rel);
}

uint32_t CThreadContextManager::GetContextIndex() noexcept
{
    const CThreadContextManager* manager = g_ThreadContextManager;
    return manager != nullptr ? manager->m_ContextIndex.Get() : CONTEXT_NEUTRAL;
}

void CThreadContextManager::SetContextIndex(uint32_t index) noexcept
{
    if (CThreadContextManager* manager = g_ThreadContextManager)
        manager->m_ContextIndex.Set(index);
}

SThreadContextBlock* CThreadContextManager::GetGroupContext() noexcept
{
    const CThreadContextManager* manager = g_ThreadContextManager;
    if (manager == nullptr)
        return nullptr;
    const int group = g_ThreadGroupIndex.Get();
    if (group < 0 || group >= static_cast<int>(CThreadGroupManager::MAX_GROUPS))
        return nullptr;
    return manager->m_Blocks[group].load(std::memory_order_acquire);
}

SThreadContextBlock* CThreadContextManager::GetBlock(uint32_t group) const noexcept
{
    if (group >= CThreadGroupManager::MAX_GROUPS)
        return nullptr;
    return m_Blocks[group].load(std::memory_order_acquire);
}

uint32_t CThreadContextManager::GetSyncedCount(const SThreadContextBlock* block, uint32_t kind) noexcept
{
    if (block == nullptr || kind == 0 || kind >= KINDS)
        return 0;
    return block->m_SyncedCount[kind].load(std::memory_order_acquire);
}

// ---- registration ------------------------------------------------------------------------

void CThreadContextManager::RegisterNode(SThreadContextBlock* block, CThreadContextDataNodeBase* node, uint32_t kind,
                                         uint32_t order) noexcept
{
    using Node = CThreadContextDataNodeBase;
    if (block == nullptr || node == nullptr || kind == 0 || kind >= KINDS || order >= ORDERS)
        return;
    for (;;) {
        uint32_t state = Node::STATE_CLEAN;
        if (node->m_Slot.compare_exchange_strong(state, Node::STATE_REGISTERING, std::memory_order_acq_rel))
            break;
        if (state != Node::STATE_SYNCING)
            return; // already registered
        // Being copied: make the running copy repeat instead of registering.
        if (node->m_Slot.compare_exchange_strong(state, Node::STATE_CHANGED, std::memory_order_acq_rel))
            return;
    }

    const uint32_t size = TableSize(kind);
    if (!block->m_SyncInProgress.load(std::memory_order_acquire) &&
        block->m_FreeCount[kind].m_Value.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 0) {
        const uint32_t index =
            static_cast<uint32_t>(block->m_Cursors[kind][order].m_Value.fetch_add(1, std::memory_order_acq_rel));
        node->m_Slot.store(index, std::memory_order_release);
        block->Slot(kind, order == 0 ? index : size - 1 - index).store(node, std::memory_order_release);
        return;
    }

    const uint32_t worker = CallerList();
    std::unique_lock<std::mutex> lock;
    if (worker == SHARED_LIST)
        lock = std::unique_lock<std::mutex>(block->m_SharedListLock);
    NodeList& list = block->m_Workers[worker].m_Overflow[kind][order];
    const uint32_t position = list.size();
    if (position > MAX_OVERFLOW_POSITION) {
        // The slot word could not name the entry: leave the node clean so that
        // a later write registers it again, rather than corrupt the lists.
        KSL_ASSERT(position <= MAX_OVERFLOW_POSITION);
        node->m_Slot.store(Node::STATE_CLEAN, std::memory_order_release);
        LOG_LINE(Log::ELevel::ERRR, CONTEXT_CATEGORY, "Overflow list %u of kind %u is full\n", worker, kind);
        return;
    }
    node->m_Slot.store(size + position * 128u + worker * 2u + order, std::memory_order_release);
    list.push_back(node);
}

void CThreadContextManager::ReleaseNode(SThreadContextBlock* block, uint32_t slot, uint32_t kind,
                                        uint32_t order) noexcept
{
    if (block == nullptr || kind == 0 || kind >= KINDS || order >= ORDERS || slot > 0xFFFFFFFBu)
        return;
    if (block->m_SyncInProgress.load(std::memory_order_acquire)) {
        // Nodes must not die during a synchronisation; the entry is still
        // cleared so that the copy skips it if it has not reached it yet.
        KSL_ASSERT(!"frame-data node released during a synchronisation");
        LOG_LINE(Log::ELevel::ERRR, CONTEXT_CATEGORY, "Frame-data node released during a synchronisation\n");
    }
    const uint32_t size = TableSize(kind);
    if (slot < size) {
        block->Slot(kind, order == 0 ? slot : size - 1 - slot).store(nullptr, std::memory_order_release);
        return;
    }
    const uint32_t owner = OwnerOf(kind, slot);
    const uint32_t caller = CallerList();
    if (caller == SHARED_LIST) {
        std::lock_guard<std::mutex> lock(block->m_SharedListLock);
        if (owner == SHARED_LIST)
            ClearOverflowEntry(block, kind, slot);
        else
            block->m_Workers[SHARED_LIST].m_Releases[kind].push_back(slot);
        return;
    }
    if (owner == caller)
        ClearOverflowEntry(block, kind, slot);
    else
        block->m_Workers[caller].m_Releases[kind].push_back(slot);
}

// ---- synchronisation ------------------------------------------------------------------------

void CThreadContextManager::BeginSync(SThreadContextBlock* block, uint32_t kindA, uint32_t kindB,
                                      bool parallel) noexcept
{
    if (block == nullptr)
        return;
    block->m_SyncInProgress.store(true, std::memory_order_seq_cst);
    block->m_Parallel.store(parallel, std::memory_order_relaxed);
    block->m_KindCount = 0;
    const uint32_t kinds[2] = {kindA, kindB};
    for (uint32_t kind : kinds) {
        if (kind == 0 || kind >= KINDS)
            continue;
        if (block->m_KindCount == 1 && block->m_Kinds[0] == kind)
            continue;
        block->m_Kinds[block->m_KindCount++] = kind;
        block->m_SyncedCount[kind].store(0, std::memory_order_relaxed);
        for (uint32_t order = 0; order < ORDERS; ++order)
            block->m_PassCounters[kind][order].m_Value.store(0, std::memory_order_relaxed);
    }
    block->m_StartWorker = 0;

    CJobManager* jobs = g_CQJobManager;
    if (jobs != nullptr && parallel) {
        block->m_StartWorker = jobs->GetWorkerIndex();
        const uint32_t workers = jobs->GetActiveWorkerCount();
        if (workers > 1)
            jobs->SubmitTaskRange(&CThreadContextManager::SyncTask, block, 0, workers - 1, 0, SYNC_GROUP, SYNC_QUEUE,
                                  EJobMode::QUEUED);
    }
}

void CThreadContextManager::RunSync(SThreadContextBlock* block) noexcept
{
    if (block == nullptr)
        return;
    CJobManager* jobs = g_CQJobManager;
    if (jobs != nullptr && block->m_Parallel.load(std::memory_order_relaxed)) {
        jobs->NextSequenceNumber();
        SyncWorker(block, jobs->GetWorkerIndex());
    }
    else {
        block->m_StartWorker = 0;
        SyncWorker(block, 0);
    }
}

void CThreadContextManager::EndSync(SThreadContextBlock* block) noexcept
{
    if (block == nullptr)
        return;
    CJobManager* jobs = g_CQJobManager;
    if (jobs != nullptr && block->m_Parallel.load(std::memory_order_relaxed))
        jobs->SyncGroup(SYNC_GROUP, 4, 0);
    FlushWorkerLists(block);
    for (uint32_t i = 0; i < block->m_KindCount; ++i) {
        const uint32_t kind = block->m_Kinds[i];
        const uint32_t size = TableSize(kind);
        const int32_t freeCount = block->m_FreeCount[kind].m_Value.load(std::memory_order_acquire);
        block->m_UsedAtLastClear[kind] = size - static_cast<uint32_t>(freeCount > 0 ? freeCount : 0);
        for (uint32_t order = 0; order < ORDERS; ++order)
            block->m_Cursors[kind][order].m_Value.store(0, std::memory_order_release);
        block->m_FreeCount[kind].m_Value.store(static_cast<int32_t>(size), std::memory_order_release);
        // The flush emptied and freed the overflow lists; a node registered
        // since stays listed for the next synchronisation instead of being
        // dropped while its slot word still names the entry.
    }
    block->m_SyncInProgress.store(false, std::memory_order_seq_cst);
}

void CThreadContextManager::Synchronize(SThreadContextBlock* block, bool parallel) noexcept
{
    BeginSync(block, 1, 2, parallel);
    RunSync(block);
    EndSync(block);
}

void CThreadContextManager::SyncTask(SJobTask* task)
{
    SThreadContextBlock* block = static_cast<SThreadContextBlock*>(task->m_Item);
    if (block == nullptr || block->m_Manager == nullptr)
        return;
    block->m_Manager->SyncWorker(block, task->m_Manager != nullptr ? task->m_Manager->GetWorkerIndex() : -1);
}

void CThreadContextManager::SyncWorker(SThreadContextBlock* block, int worker) noexcept
{
    const uint32_t saved = m_ContextIndex.Get();
    m_ContextIndex.Set(CONTEXT_NEUTRAL);
    const uint32_t kindCount = block->m_KindCount;
    for (;;) {
        int32_t local[2][ORDERS] = {};
        if (worker == block->m_StartWorker)
            for (uint32_t i = 0; i < kindCount; ++i)
                local[i][1] += static_cast<int32_t>(Drain(block, block->m_Kinds[i], 1));
        for (uint32_t i = 0; i < kindCount; ++i)
            local[i][0] += static_cast<int32_t>(Drain(block, block->m_Kinds[i], 0));

        int32_t totals[2][ORDERS] = {};
        for (uint32_t i = 0; i < kindCount; ++i) {
            const uint32_t kind = block->m_Kinds[i];
            block->m_SyncedCount[kind].fetch_add(static_cast<uint32_t>(local[i][0] + local[i][1]),
                                                 std::memory_order_acq_rel);
            for (uint32_t order = 0; order < ORDERS; ++order)
                totals[i][order] =
                    block->m_PassCounters[kind][order].m_Value.fetch_add(local[i][order], std::memory_order_acq_rel) +
                    local[i][order];
        }
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // The pass is complete once no other worker has added anything since.
        bool complete = true;
        for (uint32_t i = 0; i < kindCount && complete; ++i)
            for (uint32_t order = 0; order < ORDERS; ++order)
                if (block->m_PassCounters[block->m_Kinds[i]][order].m_Value.load(std::memory_order_acquire) !=
                    totals[i][order])
                    complete = false;
        if (complete)
            break;
        sched_yield();
    }
    m_ContextIndex.Set(saved);
}

void CThreadContextManager::FlushWorkerLists(SThreadContextBlock* block) noexcept
{
    const uint32_t own = CallerList();
    const uint32_t kindCount = block->m_KindCount;

    // Deferred releases first, so that no dead node is copied. Entries of the
    // shared list are only touched under its lock.
    for (uint32_t worker = 0; worker < WORKER_LISTS; ++worker) {
        for (uint32_t i = 0; i < kindCount; ++i) {
            const uint32_t kind = block->m_Kinds[i];
            ksl::vector<uint32_t> releases(EMem::ENGINE);
            if (worker == SHARED_LIST) {
                std::lock_guard<std::mutex> lock(block->m_SharedListLock);
                releases.swap(block->m_Workers[worker].m_Releases[kind]);
            }
            else {
                releases.swap(block->m_Workers[worker].m_Releases[kind]);
            }
            for (uint32_t slot : releases) {
                if (OwnerOf(kind, slot) == SHARED_LIST) {
                    std::lock_guard<std::mutex> lock(block->m_SharedListLock);
                    ClearOverflowEntry(block, kind, slot);
                }
                else {
                    ClearOverflowEntry(block, kind, slot);
                }
            }
        }
    }

    NodeList taken(EMem::ENGINE);
    for (uint32_t worker = 0; worker < WORKER_LISTS; ++worker) {
        if (worker == own)
            continue;
        for (uint32_t i = 0; i < kindCount; ++i) {
            const uint32_t kind = block->m_Kinds[i];
            for (uint32_t order = 0; order < ORDERS; ++order) {
                TakeList(block, worker, kind, order, taken);
                block->m_SyncedCount[kind].fetch_add(SyncList(taken, kind), std::memory_order_acq_rel);
            }
        }
    }
    // A copy may register further nodes on this thread's own lists: repeat
    // until they stay empty.
    for (bool any = true; any;) {
        any = false;
        for (uint32_t i = 0; i < kindCount; ++i) {
            const uint32_t kind = block->m_Kinds[i];
            for (uint32_t order = 0; order < ORDERS; ++order) {
                TakeList(block, own, kind, order, taken);
                const uint32_t copied = SyncList(taken, kind);
                if (copied != 0) {
                    any = true;
                    block->m_SyncedCount[kind].fetch_add(copied, std::memory_order_acq_rel);
                }
            }
        }
    }
}
