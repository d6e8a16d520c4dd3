#pragma once
// Per-thread-group frame-data contexts. Each thread group has a context
// block that collects the frame-data nodes changed since the last
// synchronisation; BeginSync/RunSync/EndSync run each collected node's copy
// operation exactly once (twice when it changed again during its copy),
// spread over the job manager's workers, and leave the block clear.
//
// Registration is lock-free: a compare-and-swap claims the node, an atomic
// decrement checks for room in the block's shared table, an atomic increment
// hands out the entry. A full table, or a sync in progress, sends the node
// to the calling worker's private overflow list; non-worker threads share a
// single locked list.
//
// Slot word of a node: 0xFFFFFFFF clean, 0xFFFFFFFE being copied,
// 0xFFFFFFFD written during its copy, 0xFFFFFFFC registration under way;
// below the table size (4096 for kind 1, 256 for kind 2) an entry of the
// shared table; above it table size + position * 128 + list * 2 + order in an
// overflow list.
//
// One manager per process, created by the engine after the thread-group
// manager and published through g_ThreadContextManager.
#include "enginecore/Export.h"
#include "enginecore/kernel/ThreadGroupManager.h"

#include "vfsys/threads/ThreadLocal.h"

#include <atomic>
#include <cstdint>

class CThreadContextDataNodeBase;
struct SThreadContextBlock;
struct SJobTask;

class ENGINE_API CThreadContextManager : public IThreadGroupUser {
public:
    static constexpr uint32_t CONTEXT_NEUTRAL = 0;
    static constexpr uint32_t CONTEXT_SIMULATION = 1;
    static constexpr uint32_t CONTEXT_RENDER = 2;

    static constexpr uint32_t KIND1_SLOTS = 4096;
    static constexpr uint32_t KIND2_SLOTS = 256;
    /// Overflow lists: one per job-manager worker index, and one shared by
    /// threads that are no worker.
    static constexpr uint32_t WORKER_LISTS = 17;
    static constexpr uint32_t SHARED_LIST = 16;
    /// Highest position of an overflow list, so that slot words fit 32 bits.
    static constexpr uint32_t MAX_OVERFLOW_POSITION = 33550079;

    /// Registers with `groups` (which at once reports the groups in use).
    explicit CThreadContextManager(CThreadGroupManager* groups);
    /// Synchronises the calling thread's block without workers, then leaves
    /// the group manager (which frees every block).
    ~CThreadContextManager() override;

    bool OnGroupCreated(uint32_t group) override;
    void OnGroupDestroyed(uint32_t group) override;

    /// The calling thread's context index (0 without a manager).
    static uint32_t GetContextIndex() noexcept;
    static void SetContextIndex(uint32_t index) noexcept;
    /// The block of the calling thread's thread group; null without a
    /// manager, for a thread outside the groups 0 to 3, or while the group
    /// has no block.
    static SThreadContextBlock* GetGroupContext() noexcept;
    /// The block of `group`; null when there is none.
    SThreadContextBlock* GetBlock(uint32_t group) const noexcept;

    /// Marks `node` changed in `block` (nothing for a null block or node, or
    /// a kind other than 1 and 2).
    static void RegisterNode(SThreadContextBlock* block, CThreadContextDataNodeBase* node, uint32_t kind = 1,
                             uint32_t order = 0) noexcept;
    /// Removes the registration whose slot word is `slot` when its node
    /// dies. Must not be called while the block synchronises.
    static void ReleaseNode(SThreadContextBlock* block, uint32_t slot, uint32_t kind = 1, uint32_t order = 0) noexcept;

    /// Starts synchronising kinds `kindA` and `kindB` (0: none) of `block`;
    /// with `parallel` and a job manager, worker count - 1 sync tasks join in.
    void BeginSync(SThreadContextBlock* block, uint32_t kindA, uint32_t kindB, bool parallel) noexcept;
    /// Runs the caller's share of the synchronisation.
    void RunSync(SThreadContextBlock* block) noexcept;
    /// Waits for the sync tasks, copies the overflow lists and clears the block.
    void EndSync(SThreadContextBlock* block) noexcept;
    /// BeginSync with kinds 1 and 2, RunSync, EndSync.
    void Synchronize(SThreadContextBlock* block, bool parallel) noexcept;

    /// Nodes of `kind` copied by the block's last synchronisation.
    static uint32_t GetSyncedCount(const SThreadContextBlock* block, uint32_t kind) noexcept;

    /// The multithreaded-frame flag: written and read by the frame owner.
    bool IsMultithreadedFrame() const noexcept { return m_MultithreadedFrame.load(std::memory_order_relaxed); }
    void SetMultithreadedFrame(bool on) noexcept { m_MultithreadedFrame.store(on, std::memory_order_relaxed); }

private:
    static void SyncTask(SJobTask* task);
    void SyncWorker(SThreadContextBlock* block, int worker) noexcept;
    void FlushWorkerLists(SThreadContextBlock* block) noexcept;

    ThreadLocal<unsigned int> m_ContextIndex{0};
    std::atomic<bool> m_MultithreadedFrame{false};
    std::atomic<SThreadContextBlock*> m_Blocks[CThreadGroupManager::MAX_GROUPS];
    CThreadGroupManager* m_Groups = nullptr;
};

/// Puts the calling thread in another context for a scope and restores the
/// previous index when it ends.
class CThreadContextScope {
public:
    explicit CThreadContextScope(uint32_t index) noexcept : m_Previous(CThreadContextManager::GetContextIndex())
    {
        CThreadContextManager::SetContextIndex(index);
    }
    ~CThreadContextScope() { CThreadContextManager::SetContextIndex(m_Previous); }
    CThreadContextScope(const CThreadContextScope&) = delete;
    CThreadContextScope& operator=(const CThreadContextScope&) = delete;

private:
    uint32_t m_Previous;
};
