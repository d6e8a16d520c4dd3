// The stand-alone dynamic-geometry writer.
#include "enginecore/render/dynamic/GeometryBatch.h"

#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/dynamic/PrimitiveCounts.h"
#include "enginecore/render/surfaces/Surface.h"
#include "vfsys/Log.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t HEAP_ALIGNMENT = 128;

uint8_t* HeapBlock(uint32_t size) { return static_cast<uint8_t*>(std::aligned_alloc(HEAP_ALIGNMENT, size)); }

/// Grows a heap block by `step` bytes keeping its first `used` bytes.
bool Grow(uint8_t*& block, uint32_t& capacity, uint32_t used, uint32_t step)
{
    uint8_t* bigger = HeapBlock(capacity + step);
    if (bigger == nullptr)
        return false;
    std::memcpy(bigger, block, used);
    std::free(block);
    block = bigger;
    capacity += step;
    return true;
}

} // namespace

CGeometryBatch::~CGeometryBatch()
{
    if (!m_Open)
        return;
    if (m_Unbounded) {
        FreeBlocks();
        return;
    }
    if (g_Renderer != nullptr) {
        if (m_VertexMemory != nullptr)
            g_Renderer->UnlockDynamicVertices(m_VertexMemory);
        if (m_IndexMemory != nullptr)
            g_Renderer->UnlockDynamicIndices(m_IndexMemory);
    }
}

void CGeometryBatch::FreeBlocks()
{
    std::free(m_VertexMemory);
    std::free(m_IndexMemory);
    m_VertexMemory = m_IndexMemory = nullptr;
}

bool CGeometryBatch::Begin(CGeometryBatch& b, CSurface* surface, uint32_t type, int32_t count, uint32_t vertexCount)
{
    if (b.m_Open) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CGeometryBatch::Begin", "batch already begun\n");
        return false;
    }
    if (surface == nullptr || surface->m_Declaration == nullptr)
        return false;
    const uint32_t stride = surface->m_DrawStreamStride;
    if (stride == 0 || stride > MAX_STRIDE) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CGeometryBatch::Begin", "vertex stride %u outside 1-%u\n", stride,
                 MAX_STRIDE);
        return false;
    }
    std::memcpy(b.m_Layout, surface->m_Declaration->m_DrawStreamOffsets, sizeof b.m_Layout);
    b.m_Stride = stride;
    b.m_PrimitiveType = type;
    b.m_PrimitiveCount = 0;
    b.m_VertexWrite = b.m_VertexStaging;
    b.m_IndexWrite = b.m_IndexStaging;
    b.m_VertexFlushed = b.m_IndexFlushed = 0;
    b.m_VerticesWritten = b.m_IndicesWritten = b.m_Dropped = 0;
    b.m_IndexOffset = NO_INDICES;
    b.m_VertexOffset = 0;
    b.m_VertexMemory = b.m_IndexMemory = nullptr;
    b.m_VertexCapacity = b.m_IndexCapacity = 0;
    b.m_Unbounded = count < 0;
    if (b.m_Unbounded) {
        b.m_VertexMemory = HeapBlock(VERTEX_BLOCK);
        b.m_VertexCapacity = VERTEX_BLOCK;
        if (vertexCount != 0) {
            b.m_IndexMemory = HeapBlock(INDEX_BLOCK);
            b.m_IndexCapacity = INDEX_BLOCK;
        }
        if (b.m_VertexMemory == nullptr || (vertexCount != 0 && b.m_IndexMemory == nullptr)) {
            b.FreeBlocks();
            return false;
        }
        b.m_VertexLimit = b.m_IndexLimit = 0xFFFFFFFFu;
        b.m_Open = true;
        return true;
    }
    if (g_Renderer == nullptr)
        return false;
    const uint64_t v = PrimitiveCounts::VerticesOf(type, uint64_t(count));
    const uint64_t vertexBytes = (vertexCount != 0 ? uint64_t(vertexCount) : v) * stride;
    const uint64_t indexBytes = vertexCount != 0 ? 2 * v : 0;
    if (vertexBytes == 0 || vertexBytes > 0xFFFFFFFFull || indexBytes > 0xFFFFFFFFull ||
        (vertexCount != 0 && indexBytes == 0))
        return false;
    b.m_VertexMemory = static_cast<uint8_t*>(g_Renderer->AllocDynamicVertices(&b.m_VertexOffset, vertexBytes, 16));
    if (b.m_VertexMemory == nullptr)
        return false;
    b.m_VertexCapacity = uint32_t(vertexBytes);
    b.m_VertexLimit = vertexCount != 0 ? vertexCount : uint32_t(v);
    b.m_IndexLimit = uint32_t(v);
    if (vertexCount != 0) {
        b.m_IndexMemory = static_cast<uint8_t*>(g_Renderer->AllocDynamicIndices(&b.m_IndexOffset, indexBytes, 16));
        if (b.m_IndexMemory == nullptr) {
            g_Renderer->UnlockDynamicVertices(b.m_VertexMemory);
            b.m_VertexMemory = nullptr;
            b.m_IndexOffset = NO_INDICES;
            return false;
        }
        b.m_IndexCapacity = uint32_t(indexBytes);
    }
    b.m_Open = true;
    return true;
}

void CGeometryBatch::NextVertex()
{
    if (m_VerticesWritten >= m_VertexLimit) {
        ++m_Dropped; // the slot is written over by the next vertex
        return;
    }
    ++m_VerticesWritten;
    m_VertexWrite += m_Stride;
    if (m_VertexWrite >= m_VertexStaging + VERTEX_STAGING)
        FlushVertices(*this);
}

void CGeometryBatch::AddIndex(uint16_t index)
{
    if (m_IndexMemory == nullptr || m_IndicesWritten >= m_IndexLimit) {
        ++m_Dropped;
        return;
    }
    std::memcpy(m_IndexWrite, &index, 2);
    ++m_IndicesWritten;
    m_IndexWrite += 2;
    if (m_IndexWrite >= m_IndexStaging + INDEX_STAGING)
        FlushIndices(*this);
}

void CGeometryBatch::FlushVertices(CGeometryBatch& b)
{
    if (!b.m_Open || b.m_VertexMemory == nullptr)
        return;
    if (b.m_Unbounded && b.m_VertexCapacity - b.m_VertexFlushed < VERTEX_STAGING &&
        !Grow(b.m_VertexMemory, b.m_VertexCapacity, b.m_VertexFlushed, VERTEX_BLOCK)) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CGeometryBatch::FlushVertices", "out of memory\n");
        return;
    }
    // The bounded range is never written past, whatever the writer did.
    const uint32_t room = b.m_VertexCapacity - b.m_VertexFlushed;
    const uint32_t n = room < VERTEX_STAGING ? room : VERTEX_STAGING;
    std::memcpy(b.m_VertexMemory + b.m_VertexFlushed, b.m_VertexStaging, n);
    b.m_VertexFlushed += n;
    const uintptr_t written = uintptr_t(b.m_VertexWrite - b.m_VertexStaging);
    const uint32_t spill = written > VERTEX_STAGING ? uint32_t(written - VERTEX_STAGING) : 0;
    std::memmove(b.m_VertexStaging, b.m_VertexStaging + VERTEX_STAGING, spill);
    b.m_VertexWrite = b.m_VertexStaging + spill;
}

void CGeometryBatch::FlushIndices(CGeometryBatch& b)
{
    if (!b.m_Open || b.m_IndexMemory == nullptr)
        return;
    if (b.m_Unbounded && b.m_IndexCapacity - b.m_IndexFlushed < INDEX_STAGING &&
        !Grow(b.m_IndexMemory, b.m_IndexCapacity, b.m_IndexFlushed, INDEX_BLOCK)) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CGeometryBatch::FlushIndices", "out of memory\n");
        return;
    }
    const uint32_t room = b.m_IndexCapacity - b.m_IndexFlushed;
    const uint32_t staged = uint32_t(b.m_IndexWrite - b.m_IndexStaging);
    const uint32_t n = room < staged ? room : staged;
    std::memcpy(b.m_IndexMemory + b.m_IndexFlushed, b.m_IndexStaging, n);
    b.m_IndexFlushed += n;
    b.m_IndexWrite = b.m_IndexStaging;
}

bool CGeometryBatch::ReserveUnbounded()
{
    const uint32_t vertexStaged = uint32_t(m_VertexWrite - m_VertexStaging);
    const uint32_t indexStaged = uint32_t(m_IndexWrite - m_IndexStaging);
    const uint32_t vertexTotal = m_VertexFlushed + vertexStaged;
    const uint32_t indexTotal = m_IndexMemory != nullptr ? m_IndexFlushed + indexStaged : 0;
    uint8_t* vertices = nullptr;
    uint8_t* indices = nullptr;
    if (vertexTotal > 0) {
        vertices = static_cast<uint8_t*>(g_Renderer->AllocDynamicVertices(&m_VertexOffset, vertexTotal, 16));
        if (vertices == nullptr) {
            FreeBlocks();
            return false;
        }
        std::memcpy(vertices, m_VertexMemory, m_VertexFlushed);
    }
    if (indexTotal > 0) {
        indices = static_cast<uint8_t*>(g_Renderer->AllocDynamicIndices(&m_IndexOffset, indexTotal, 16));
        if (indices == nullptr) {
            if (vertices != nullptr)
                g_Renderer->UnlockDynamicVertices(vertices);
            m_IndexOffset = NO_INDICES;
            FreeBlocks();
            return false;
        }
        std::memcpy(indices, m_IndexMemory, m_IndexFlushed);
    }
    FreeBlocks();
    m_VertexMemory = vertices;
    m_VertexCapacity = vertexTotal;
    m_IndexMemory = indices;
    m_IndexCapacity = indexTotal;
    if (indices == nullptr)
        m_IndexOffset = NO_INDICES;
    return true;
}

bool CGeometryBatch::End(CGeometryBatch& b)
{
    if (!b.m_Open)
        return false;
    b.m_Open = false;
    b.m_PrimitiveCount = 0;
    const bool indexed = b.m_IndexMemory != nullptr;
    if (b.m_Unbounded && (g_Renderer == nullptr || !b.ReserveUnbounded()))
        return false;
    if (b.m_VertexMemory != nullptr) {
        const uint32_t staged = uint32_t(b.m_VertexWrite - b.m_VertexStaging);
        const uint32_t room = b.m_VertexCapacity - b.m_VertexFlushed;
        std::memcpy(b.m_VertexMemory + b.m_VertexFlushed, b.m_VertexStaging, staged < room ? staged : room);
        g_Renderer->UnlockDynamicVertices(b.m_VertexMemory);
        b.m_VertexMemory = nullptr;
    }
    uint32_t count = b.m_VerticesWritten;
    if (indexed) {
        if (b.m_IndexMemory != nullptr) {
            const uint32_t staged = uint32_t(b.m_IndexWrite - b.m_IndexStaging);
            const uint32_t room = b.m_IndexCapacity - b.m_IndexFlushed;
            std::memcpy(b.m_IndexMemory + b.m_IndexFlushed, b.m_IndexStaging, staged < room ? staged : room);
            g_Renderer->UnlockDynamicIndices(b.m_IndexMemory);
            b.m_IndexMemory = nullptr;
        }
        count = b.m_IndicesWritten;
    }
    b.m_PrimitiveCount = PrimitiveCounts::PrimitivesOf(b.m_PrimitiveType, count);
    return b.m_PrimitiveCount != 0;
}

SDrawRange CGeometryBatch::GetRange() const
{
    SDrawRange range;
    range.m_VertexOffset = m_VertexOffset;
    range.m_IndexOffset = m_IndexOffset == NO_INDICES ? -1 : int32_t(m_IndexOffset);
    range.m_PrimitiveType = m_PrimitiveType;
    range.m_PrimitiveCount = m_PrimitiveCount;
    range.m_VertexCount = m_VerticesWritten;
    return range;
}
