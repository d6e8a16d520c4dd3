#pragma once
// The per-thread-group block of the thread-context manager. Counters that
// different workers write sit on lines of their own; each worker's lists sit
// on lines of their own too.
#include "enginecore/kernel/ThreadContextData.h"

#include "ksl/vector.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace threadcontext {

/// Kinds 1 and 2 have tables; index 0 stays unused so kinds index directly.
constexpr uint32_t KINDS = 3;
constexpr uint32_t ORDERS = 2;

/// A table entry reserved by a registration whose node is not stored yet.
inline CThreadContextDataNodeBase* NotWritten() { return reinterpret_cast<CThreadContextDataNodeBase*>(~uintptr_t(0)); }

inline uint32_t TableSize(uint32_t kind)
{
    return kind == 1 ? CThreadContextManager::KIND1_SLOTS : CThreadContextManager::KIND2_SLOTS;
}

struct alignas(128) SCounter64 {
    std::atomic<uint64_t> m_Value{0};
};
struct alignas(128) SCounter32 {
    std::atomic<int32_t> m_Value{0};
};

typedef ksl::vector<CThreadContextDataNodeBase*> NodeList;

/// One worker's lists: written only by that worker (the shared list of
/// threads that are no worker only under the block's lock).
struct alignas(128) SWorkerLists {
    NodeList m_Overflow[KINDS][ORDERS] = {{NodeList(EMem::ENGINE), NodeList(EMem::ENGINE)},
                                          {NodeList(EMem::ENGINE), NodeList(EMem::ENGINE)},
                                          {NodeList(EMem::ENGINE), NodeList(EMem::ENGINE)}};
    ksl::vector<uint32_t> m_Releases[KINDS] = {ksl::vector<uint32_t>(EMem::ENGINE), ksl::vector<uint32_t>(EMem::ENGINE),
                                               ksl::vector<uint32_t>(EMem::ENGINE)};
};

} // namespace threadcontext

// Table entries are plain pointers reached through std::atomic_ref: an array
// of thousands of std::atomic members would be initialised element by element.
struct alignas(128) SThreadContextBlock {
    CThreadContextDataNodeBase* m_Kind1Slots[CThreadContextManager::KIND1_SLOTS];
    CThreadContextDataNodeBase* m_Kind2Slots[CThreadContextManager::KIND2_SLOTS];
    /// [kind][order]: low half entries handed out, high half entries claimed.
    threadcontext::SCounter64 m_Cursors[threadcontext::KINDS][threadcontext::ORDERS];
    threadcontext::SCounter32 m_FreeCount[threadcontext::KINDS];
    threadcontext::SWorkerLists m_Workers[CThreadContextManager::WORKER_LISTS];
    std::mutex m_SharedListLock; ///< guards m_Workers[SHARED_LIST]
    uint32_t m_UsedAtLastClear[threadcontext::KINDS] = {};
    std::atomic<uint32_t> m_SyncedCount[threadcontext::KINDS] = {};
    threadcontext::SCounter32 m_PassCounters[threadcontext::KINDS][threadcontext::ORDERS];
    uint32_t m_Kinds[2] = {};
    uint32_t m_KindCount = 0;
    int m_StartWorker = 0;
    CThreadContextManager* m_Manager = nullptr;
    std::atomic<bool> m_Parallel{false};
    std::atomic<bool> m_SyncInProgress{false};

    std::atomic_ref<CThreadContextDataNodeBase*> Slot(uint32_t kind, uint32_t entry)
    {
        return std::atomic_ref<CThreadContextDataNodeBase*>(kind == 1 ? m_Kind1Slots[entry] : m_Kind2Slots[entry]);
    }
};
