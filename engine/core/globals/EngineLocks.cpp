// The engine-wide locks and the import semaphore.
#include "enginecore/globals/EngineLocks.h"

#include "vfsys/Log.h"

#include <atomic>

namespace {

struct SEngineLocks {
    std::recursive_mutex m_Locks[EEngineLock::COUNT];
    std::binary_semaphore m_Import{1};
};

std::atomic<SEngineLocks*> g_Locks{nullptr};

std::recursive_mutex& SpareLock()
{
    static std::recursive_mutex spare;
    return spare;
}

} // namespace

void EngineLocksCreate()
{
    if (g_Locks.load(std::memory_order_acquire) == nullptr)
        g_Locks.store(new SEngineLocks(), std::memory_order_release);
}

void EngineLocksDestroy() { delete g_Locks.exchange(nullptr, std::memory_order_acq_rel); }

bool EngineLocksExist() { return g_Locks.load(std::memory_order_acquire) != nullptr; }

std::recursive_mutex& EngineLock(EEngineLock::TYPE lock)
{
    SEngineLocks* locks = g_Locks.load(std::memory_order_acquire);
    if (locks == nullptr || lock < 0 || lock >= EEngineLock::COUNT) {
        LOG_LINE(Log::ELevel::ERRR, "Engine", "Engine lock %d asked for outside the engine's life\n",
                 static_cast<int>(lock));
        return SpareLock();
    }
    return locks->m_Locks[lock];
}

std::binary_semaphore& EngineImportSemaphore()
{
    static std::binary_semaphore spare{1};
    SEngineLocks* locks = g_Locks.load(std::memory_order_acquire);
    if (locks == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, "Engine", "Import semaphore asked for outside the engine's life\n");
        return spare;
    }
    return locks->m_Import;
}
