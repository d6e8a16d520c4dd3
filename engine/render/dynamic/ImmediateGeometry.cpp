// Immediate-mode geometry of a render context: vertices and indices staged
// inside the context and copied a whole group at a time into ranges of the
// renderer's dynamic buffers; a range that fills up is drawn and restarted.
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/dynamic/PrimitiveCounts.h"
#include "enginecore/render/materials/Material.h"
#include "vfsys/Log.h"

#include <cstring>

namespace {

using Writer = CRenderContext::SImmediateWriter;

constexpr uint32_t RoundUp(uint32_t v, uint32_t m) { return (v + m - 1) / m * m; }

/// Points and the list types carry only the pending vertex over a restart.
uint32_t CarriedVertices(uint32_t type)
{
    switch (type) {
    case 2: return 1;
    case 4: return 2;
    default: return 0;
    }
}

} // namespace

// ---- vertices

bool CRenderContext::BeginVertexRange(const SDrawable* holder, CSurface* surface, IMaterialPass* pass, uint32_t type,
                                      uint32_t count)
{
    Writer& w = m_Writer;
    if (w.m_VertexLock != nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CRenderContext::BeginVertices", "a vertex range is still open\n");
        return false;
    }
    if (count == 0 || surface == nullptr || surface->m_Declaration == nullptr || g_Renderer == nullptr)
        return false;
    const uint32_t stride = surface->m_DrawStreamStride;
    // Eight vertices must fit the staging; a wider vertex would overrun it.
    if (stride == 0 || stride > Writer::MAX_STRIDE) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CRenderContext::BeginVertices", "vertex stride %u outside 1-%u\n",
                 stride, Writer::MAX_STRIDE);
        return false;
    }
    const uint32_t n = count < Writer::MAX_PRIMITIVES ? count : Writer::MAX_PRIMITIVES;
    const uint32_t v = uint32_t(PrimitiveCounts::VerticesOf(type, n));
    if (v == 0)
        return false;
    const uint32_t rounded = type == 0 ? v : RoundUp(v, Writer::GROUP);
    w.m_Maximum = PrimitiveCounts::IsStrip(type) ? rounded : v;
    w.m_Surface = surface;
    w.m_Pass = pass;
    w.m_Holder = holder;
    w.m_Type = type;
    w.m_Stride = stride;
    w.m_RangeSize = rounded * stride;
    w.m_GroupSize = (rounded < Writer::GROUP ? rounded : Writer::GROUP) * stride;
    w.m_Layout = surface->m_Declaration->m_DrawStreamOffsets;
    if (!ReserveVertexRange())
        return false;
    w.m_Count = 0;
    w.m_Write = w.m_Staging;
    return true;
}

bool CRenderContext::ReserveVertexRange()
{
    Writer& w = m_Writer;
    uint32_t offset = 0;
    void* block = g_Renderer->AllocDynamicVertices(&offset, w.m_RangeSize, 16);
    if (block == nullptr) {
        w.m_VertexLock = w.m_VertexCursor = nullptr;
        return false;
    }
    w.m_VertexLock = w.m_VertexCursor = static_cast<uint8_t*>(block);
    m_Immediate.m_VertexBuffer = static_cast<RGeometryBuffer*>(g_Renderer->GetDynamicVertexBuffer());
    m_Immediate.m_VertexOffset = offset;
    return true;
}

void CRenderContext::DrawImmediate(uint32_t instances)
{
    Writer& w = m_Writer;
    if (w.m_Holder != nullptr) {
        BindAndDrawSurface(*w.m_Holder, instances);
        return;
    }
    SetPass(w.m_Pass);
    BindSurfaceStreams(w.m_Surface, false);
    DrawSurface(w.m_Surface, nullptr, 0);
}

void CRenderContext::EndVertexRange()
{
    Writer& w = m_Writer;
    if (w.m_VertexLock == nullptr)
        return;
    std::memcpy(w.m_VertexCursor, w.m_Staging, (w.m_Count % Writer::GROUP) * w.m_Stride);
    g_Renderer->UnlockDynamicVertices(w.m_VertexLock);
    w.m_VertexLock = w.m_VertexCursor = nullptr;
    if (w.m_Count != 0) {
        m_Immediate.m_VertexCount = w.m_Count;
        m_Immediate.m_PrimitiveType = w.m_Type;
        const bool records = w.m_Holder != nullptr && w.m_Holder->m_Surface != nullptr &&
                             (w.m_Holder->m_Surface->m_Flags & FSurface::BASE_DECLARATION) != 0;
        DrawImmediate(records ? w.m_Count : 0);
        m_Immediate.m_VertexCount = 0;
    }
    m_Immediate.m_VertexOffset += w.m_Count * w.m_Stride;
}

bool CRenderContext::BeginVertices(const SDrawable* holder, uint32_t type, uint32_t count)
{
    if (holder == nullptr)
        return false;
    return BeginVertexRange(holder, holder->m_Surface, holder->m_Pass, type, count);
}

bool CRenderContext::BeginVerticesWithMaterial(CSurface* surface, IMaterial* material, uint32_t type, uint32_t count)
{
    IMaterialPass* pass = material != nullptr ? material->GetPass(m_PassIndex) : nullptr;
    if (pass == nullptr)
        return false;
    return BeginVertexRange(nullptr, surface, pass, type, count);
}

void CRenderContext::EndVertices()
{
    EndVertexRange();
    m_Writer.m_Layout = nullptr;
    m_Writer.m_Write = nullptr;
}

uint8_t* CRenderContext::NextVertex()
{
    Writer& w = m_Writer;
    if (w.m_VertexLock == nullptr)
        return w.m_Write; // no range: the caller's writes stay in the staging
    const uint32_t before = w.m_Count++;
    if (before == w.m_Maximum) {
        // The vertex just written opens the next range.
        const uint32_t stride = w.m_Stride;
        uint8_t carried[3 * Writer::MAX_STRIDE];
        const uint32_t previous = CarriedVertices(w.m_Type) <= before ? CarriedVertices(w.m_Type) : 0;
        const uint32_t pendingSlot = before % Writer::GROUP;
        // The last vertices of the range still sit in the staging slots
        // before the pending one (a full group stays there after its copy).
        for (uint32_t i = 0; i < previous; ++i) {
            const uint32_t slot = (pendingSlot + Writer::GROUP - previous + i) % Writer::GROUP;
            std::memcpy(carried + i * stride, w.m_Staging + slot * stride, stride);
        }
        std::memcpy(carried + previous * stride, w.m_Staging + pendingSlot * stride, stride);
        w.m_Count = before;
        EndVertexRange();
        if (!ReserveVertexRange()) {
            w.m_Count = 0;
            w.m_Write = w.m_Staging;
            return w.m_Write;
        }
        std::memcpy(w.m_Staging, carried, (previous + 1) * stride);
        w.m_Count = previous + 1;
        w.m_Write = w.m_Staging + w.m_Count * stride;
        return w.m_Write;
    }
    if (w.m_Count % Writer::GROUP == 0) {
        std::memcpy(w.m_VertexCursor, w.m_Staging, w.m_GroupSize);
        w.m_VertexCursor += w.m_GroupSize;
        w.m_Write = w.m_Staging;
    }
    else {
        w.m_Write += w.m_Stride;
    }
    return w.m_Write;
}

// ---- indices

bool CRenderContext::BeginIndexRange(const SDrawable* holder, CSurface* surface, IMaterialPass* pass, uint32_t type,
                                     uint32_t count)
{
    Writer& w = m_Writer;
    if (w.m_IndexLock != nullptr || count == 0 || surface == nullptr || g_Renderer == nullptr)
        return false;
    const uint32_t n = count < Writer::MAX_PRIMITIVES ? count : Writer::MAX_PRIMITIVES;
    const uint32_t v = uint32_t(PrimitiveCounts::VerticesOf(type, n));
    if (v == 0)
        return false;
    const uint32_t rounded = RoundUp(v, Writer::INDEX_GROUP);
    w.m_IndexMaximum = PrimitiveCounts::IsStrip(type) ? rounded : v;
    w.m_IndexRangeSize = rounded * 2;
    w.m_Surface = surface;
    w.m_Pass = pass;
    w.m_Holder = holder;
    w.m_Type = type;
    if (!ReserveIndexRange())
        return false;
    w.m_IndexCount = 0;
    return true;
}

bool CRenderContext::ReserveIndexRange()
{
    Writer& w = m_Writer;
    uint32_t offset = 0;
    void* block = g_Renderer->AllocDynamicIndices(&offset, w.m_IndexRangeSize, 2);
    if (block == nullptr) {
        w.m_IndexLock = w.m_IndexCursor = nullptr;
        return false;
    }
    w.m_IndexLock = w.m_IndexCursor = static_cast<uint8_t*>(block);
    w.m_IndexOffset = offset;
    return true;
}

void CRenderContext::EndIndexRange()
{
    Writer& w = m_Writer;
    if (w.m_IndexLock == nullptr)
        return;
    // The last partial group goes as a whole group: the range is a multiple of 64.
    if (w.m_IndexCount % Writer::INDEX_GROUP != 0)
        std::memcpy(w.m_IndexCursor, w.m_IndexStaging, Writer::INDEX_GROUP * 2);
    g_Renderer->UnlockDynamicIndices(w.m_IndexLock);
    w.m_IndexLock = w.m_IndexCursor = nullptr;
    if (w.m_IndexCount != 0) {
        m_Immediate.m_IndexBuffer = static_cast<RGeometryBuffer*>(g_Renderer->GetDynamicIndexBuffer());
        m_Immediate.m_IndexOffset = w.m_IndexOffset;
        m_Immediate.m_IndexCount = w.m_IndexCount;
        DrawImmediate(0);
        m_Immediate.m_IndexCount = 0;
    }
}

bool CRenderContext::BeginIndices(const SDrawable* holder, uint32_t type, uint32_t count)
{
    if (holder == nullptr)
        return false;
    return BeginIndexRange(holder, holder->m_Surface, holder->m_Pass, type, count);
}

bool CRenderContext::BeginIndicesWithMaterial(CSurface* surface, IMaterial* material, uint32_t type, uint32_t count)
{
    IMaterialPass* pass = material != nullptr ? material->GetPass(m_PassIndex) : nullptr;
    if (pass == nullptr)
        return false;
    return BeginIndexRange(nullptr, surface, pass, type, count);
}

void CRenderContext::EndIndices() { EndIndexRange(); }

void CRenderContext::FlushIndices()
{
    Writer& w = m_Writer;
    // Never past the range, whenever the caller flushes.
    if (w.m_IndexLock == nullptr || w.m_IndexCursor + Writer::INDEX_GROUP * 2 > w.m_IndexLock + w.m_IndexRangeSize)
        return;
    std::memcpy(w.m_IndexCursor, w.m_IndexStaging, Writer::INDEX_GROUP * 2);
    w.m_IndexCursor += Writer::INDEX_GROUP * 2;
}

void CRenderContext::RestartIndices()
{
    EndIndexRange();
    m_Writer.m_IndexCount = 0;
    ReserveIndexRange();
}

void CRenderContext::AddIndex(uint16_t index)
{
    Writer& w = m_Writer;
    if (w.m_IndexLock == nullptr)
        return;
    const uint32_t slot = w.m_IndexCount % Writer::INDEX_GROUP;
    const uint32_t before = w.m_IndexCount++;
    if (before == w.m_IndexMaximum) {
        // The pending index opens the next range.
        w.m_IndexCount = before;
        EndIndexRange();
        if (!ReserveIndexRange())
            return;
        w.m_IndexStaging[0] = index;
        w.m_IndexCount = 1;
        return;
    }
    w.m_IndexStaging[slot] = index;
    if (w.m_IndexCount % Writer::INDEX_GROUP == 0)
        FlushIndices();
}
