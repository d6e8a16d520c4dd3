#pragma once
// The renderer's frame memory as the batched queues use it: a block whose
// used size grows by atomic bumps from any thread and is rewound by
// BeginFrame. Item records live here until the next frame.
#include "enginecore/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class ENGINE_API CFrameMemory {
public:
    /// The process's frame memory (the renderer attaches its block).
    static CFrameMemory& Get();

    /// Hands over `capacity` bytes at `base` (null detaches); used size 0.
    void Attach(void* base, size_t capacity);
    /// `size` bytes rounded up to 8, or null when they do not fit (the used
    /// size is then put back, so a failed bump costs nothing).
    void* Alloc(size_t size);
    void Reset() { m_Used.store(0, std::memory_order_relaxed); }
    uint8_t* GetBase() const { return m_Base; }
    size_t GetUsed() const { return m_Used.load(std::memory_order_relaxed); }
    size_t GetCapacity() const { return m_Capacity; }

private:
    uint8_t* m_Base = nullptr;
    size_t m_Capacity = 0;
    std::atomic<size_t> m_Used{0};
};
