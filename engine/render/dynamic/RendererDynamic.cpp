// The renderer's side of the dynamic buffers: their life with the renderer's
// resources, the reservation slots and the per-frame rewind.
#include "enginecore/render/Renderer.h"
#include "enginecore/render/dynamic/DynamicBuffers.h"

void CRenderer::CreateDynamicBuffers()
{
    AcquireRenderer("AcqRnd CRenderer::CreateDynamicBuffers");
    if (m_Dynamic == nullptr)
        m_Dynamic = new CDynamicBuffers(static_cast<uint32_t>(m_BufferSetCount));
    m_Dynamic->Create();
    ReleaseRenderer();
}

void CRenderer::ReleaseDynamicBuffers()
{
    delete m_Dynamic; // releases the back-end buffers
    m_Dynamic = nullptr;
}

void* CRenderer::AllocDynamicVertices(uint32_t* offset, uint64_t size, uint32_t alignment)
{
    if (m_Dynamic == nullptr) {
        if (offset != nullptr)
            *offset = CDynamicBuffers::NO_OFFSET;
        return nullptr;
    }
    return m_Dynamic->AllocVertices(offset, size, alignment);
}

void CRenderer::UnlockDynamicVertices(void* block)
{
    if (m_Dynamic != nullptr)
        m_Dynamic->UnlockVertices(block);
}

void* CRenderer::AllocDynamicIndices(uint32_t* offset, uint64_t size, uint32_t alignment)
{
    if (m_Dynamic == nullptr) {
        if (offset != nullptr)
            *offset = CDynamicBuffers::NO_OFFSET;
        return nullptr;
    }
    return m_Dynamic->AllocIndices(offset, size, alignment);
}

void CRenderer::UnlockDynamicIndices(void* block)
{
    if (m_Dynamic != nullptr)
        m_Dynamic->UnlockIndices(block);
}

void* CRenderer::GetDynamicVertexBuffer() { return m_Dynamic != nullptr ? m_Dynamic->GetVertexBuffer() : nullptr; }

void* CRenderer::GetDynamicIndexBuffer() { return m_Dynamic != nullptr ? m_Dynamic->GetIndexBuffer() : nullptr; }

void CRenderer::DiscardDynamicBuffers()
{
    // What the frame asked for stays readable until the next rewind (extra
    // statistics 0 and 1; the frame counters are cleared by BeginFrame).
    if (m_Dynamic != nullptr)
        m_Dynamic->Discard(&m_ExtraStats.m_Counters[0], &m_ExtraStats.m_Counters[1]);
}
