// Per-frame dynamic vertex and index buffers.
#include "enginecore/render/dynamic/DynamicBuffers.h"

#include "enginecore/render/RBridge.h"
#include "vfsys/Log.h"

#include <algorithm>

namespace {

const SRendererAPIOps* Ops() { return g_RendererAPI != nullptr ? g_RendererAPI->m_Ops : nullptr; }

constexpr uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

} // namespace

CDynamicBuffers::CDynamicBuffers(uint32_t setCount, uint32_t vertexCapacity, uint32_t indexCapacity)
    : m_SetCount(setCount < 2 ? 1 : 2), m_VertexCapacity(vertexCapacity), m_IndexCapacity(indexCapacity)
{
}

CDynamicBuffers::~CDynamicBuffers() { Release(); }

void CDynamicBuffers::Create()
{
    const SRendererAPIOps* ops = Ops();
    // A back end without dynamic buffers leaves every reservation failing.
    if (ops == nullptr || ops->RCreateVertexBuffer == nullptr || ops->RCreateIndexBuffer == nullptr ||
        ops->RLockVertexBuffer == nullptr || ops->RLockIndexBuffer == nullptr)
        return;
    for (uint32_t s = 0; s < m_SetCount; ++s)
        if (m_Vertex[s] == nullptr)
            m_Vertex[s] = ops->RCreateVertexBuffer(m_VertexCapacity, 1, 0, MEMORY_CATEGORY, "DynVB");
    for (uint32_t s = 0; s < m_SetCount; ++s)
        if (m_Index[s] == nullptr)
            m_Index[s] = ops->RCreateIndexBuffer(m_IndexCapacity, 1, MEMORY_CATEGORY, "DynIB");
    m_VertexFill.store(0);
    m_IndexFill.store(0);
}

void CDynamicBuffers::Release()
{
    const SRendererAPIOps* ops = Ops();
    for (int s = 1; s >= 0; --s)
        if (m_Index[s] != nullptr && ops != nullptr && ops->RReleaseIndexBuffer != nullptr)
            ops->RReleaseIndexBuffer(&m_Index[s]);
    for (int s = 1; s >= 0; --s)
        if (m_Vertex[s] != nullptr && ops != nullptr && ops->RReleaseVertexBuffer != nullptr)
            ops->RReleaseVertexBuffer(&m_Vertex[s]);
    m_Index[0] = m_Index[1] = m_Vertex[0] = m_Vertex[1] = nullptr;
}

void* CDynamicBuffers::Reserve(bool index, uint32_t* offset, uint64_t size, uint32_t alignment)
{
    uint32_t ignored;
    uint32_t& out = offset != nullptr ? *offset : ignored;
    out = NO_OFFSET;
    if (size == 0)
        return nullptr;
    if (alignment == 0)
        alignment = 1;
    if ((alignment & (alignment - 1)) != 0) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CRenderer::AllocDynamic", "alignment %u is not a power of two\n",
                 alignment);
        return nullptr;
    }
    const uint32_t capacity = index ? m_IndexCapacity : m_VertexCapacity;
    // Sizes are 64-bit so a count times a stride cannot wrap into a small
    // range; one past 32 bits can never fit and is refused without counting.
    if (size > 0xFFFFFFFFull)
        return nullptr;
    const uint64_t t = RoundUp(size, alignment);
    std::atomic<uint64_t>& fill = index ? m_IndexFill : m_VertexFill;
    const uint64_t f = fill.fetch_add(t + alignment, std::memory_order_relaxed);
    const uint64_t start = RoundUp(f, alignment);
    if (start + t > capacity)
        return nullptr;
    RGeometryBuffer* buffer = index ? GetIndexBuffer() : GetVertexBuffer();
    const SRendererAPIOps* ops = Ops();
    if (buffer == nullptr || ops == nullptr)
        return nullptr;
    const uint32_t mode = start == 0 ? 2 : 1;
    void* block = index ? ops->RLockIndexBuffer(buffer, uint32_t(start), uint32_t(t), mode)
                        : ops->RLockVertexBuffer(buffer, uint32_t(start), uint32_t(t), mode);
    if (block != nullptr)
        out = uint32_t(start);
    return block;
}

void* CDynamicBuffers::AllocVertices(uint32_t* offset, uint64_t size, uint32_t alignment)
{
    return Reserve(false, offset, size, alignment);
}

void* CDynamicBuffers::AllocIndices(uint32_t* offset, uint64_t size, uint32_t alignment)
{
    return Reserve(true, offset, size, alignment);
}

void CDynamicBuffers::UnlockVertices(void* block)
{
    if (const SRendererAPIOps* ops = Ops(); ops != nullptr && GetVertexBuffer() != nullptr && block != nullptr)
        ops->RUnlockVertexBuffer(GetVertexBuffer(), block);
}

void CDynamicBuffers::UnlockIndices(void* block)
{
    if (const SRendererAPIOps* ops = Ops(); ops != nullptr && GetIndexBuffer() != nullptr && block != nullptr)
        ops->RUnlockIndexBuffer(GetIndexBuffer(), block);
}

void CDynamicBuffers::Discard(uint32_t* vertexFill, uint32_t* indexFill)
{
    const uint64_t v = m_VertexFill.load();
    const uint64_t i = m_IndexFill.load();
    if (vertexFill != nullptr)
        *vertexFill = uint32_t(std::min<uint64_t>(v, 0xFFFFFFFFu));
    if (indexFill != nullptr)
        *indexFill = uint32_t(std::min<uint64_t>(i, 0xFFFFFFFFu));
    if (v > m_VertexCapacity)
        LOG_LINE(Log::ELevel::ERRR, "CLOG", "ERROR [%s] out of space in dynamic vertex buffer, size: %i\n",
                 "CRenderer::DiscardDynamicBuffers", int32_t(std::min<uint64_t>(v, 0x7FFFFFFF)));
    if (i > m_IndexCapacity)
        LOG_LINE(Log::ELevel::ERRR, "CLOG", "ERROR [%s] out of space in dynamic index buffer, size: %i\n",
                 "CRenderer::DiscardDynamicBuffers", int32_t(std::min<uint64_t>(i, 0x7FFFFFFF)));
    m_VertexFill.store(0);
    m_IndexFill.store(0);
    if (m_SetCount == 2)
        m_Current ^= 1;
}
