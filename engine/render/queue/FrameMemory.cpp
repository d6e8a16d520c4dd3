// Frame memory by atomic bumps.
#include "enginecore/render/queue/FrameMemory.h"

CFrameMemory& CFrameMemory::Get()
{
    static CFrameMemory s_Memory;
    return s_Memory;
}

void CFrameMemory::Attach(void* base, size_t capacity)
{
    m_Base = static_cast<uint8_t*>(base);
    m_Capacity = base != nullptr ? capacity : 0;
    m_Used.store(0);
}

void* CFrameMemory::Alloc(size_t size)
{
    const size_t rounded = (size + 7) & ~size_t(7);
    const size_t start = m_Used.fetch_add(rounded, std::memory_order_relaxed);
    if (m_Base == nullptr || start + rounded > m_Capacity) {
        m_Used.fetch_sub(rounded, std::memory_order_relaxed);
        return nullptr;
    }
    return m_Base + start;
}
