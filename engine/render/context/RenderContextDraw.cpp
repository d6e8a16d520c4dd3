// Stream binding and the draws of the render context.
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/materials/Material.h"

#include "vfsys/Log.h"

#include <cmath>

namespace {

const SRendererAPIOps* Ops() { return g_RendererAPI != nullptr ? g_RendererAPI->m_Ops : nullptr; }

RGeometryBuffer* RendererDynamicVertices()
{
    return g_Renderer != nullptr ? static_cast<RGeometryBuffer*>(g_Renderer->GetDynamicVertexBuffer()) : nullptr;
}

RGeometryBuffer* RendererDynamicIndices()
{
    return g_Renderer != nullptr ? static_cast<RGeometryBuffer*>(g_Renderer->GetDynamicIndexBuffer()) : nullptr;
}

/// Primitives per instance of an indexed instanced draw with `k` indices per instance.
uint32_t PrimitivesPerInstance(uint32_t type, uint32_t k)
{
    switch (type) {
    case 0: return k;
    case 1: return k / 2;
    case 2: return k >= 1 ? k - 1 : 0;
    case 3: return k / 3;
    case 4:
    case 5: return k >= 2 ? k - 2 : 0;
    case 6: return k / 4;
    default: return 0;
    }
}

/// The streaming level and distance word sent before drawing a surface at `distance`.
void SendDistanceBand(SRenderContext* backEnd, const CSurface* surface, float distance)
{
    const SRendererAPIOps* ops = Ops();
    if (ops == nullptr)
        return;
    const SDistanceBands* bands = surface != nullptr ? surface->m_Bands : nullptr;
    if (bands == nullptr) {
        ops->RSetStreamingRequest(backEnd, 15, 0.0f);
        return;
    }
    const double root = distance > 0.0f ? std::sqrt(double(distance)) * 100.0 : 0.0;
    const uint32_t h = root >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(root);
    uint32_t level = 150;
    if (bands->m_Thresholds[0] != 0) {
        if (bands->m_Thresholds[0] < h)
            level = bands->m_Levels[0];
        else if (bands->m_Thresholds[1] < h)
            level = bands->m_Levels[1];
        else if (bands->m_Thresholds[2] < h)
            level = bands->m_Levels[2];
    }
    ops->RSetStreamingRequest(backEnd, level / 10, static_cast<float>(h));
}

} // namespace

bool CRenderContext::PrimitiveCountRule(uint32_t type, uint32_t* divisor, uint32_t* subtrahend)
{
    // Type 6 takes the four vertices per primitive the begin operations use.
    static constexpr uint32_t kRule[7][2] = {{1, 0}, {2, 0}, {1, 1}, {3, 0}, {1, 2}, {4, 0}, {4, 0}};
    if (type > 6)
        return false;
    *divisor = kRule[type][0];
    *subtrahend = kRule[type][1];
    return true;
}

uint64_t CRenderContext::VerticesOfPrimitives(uint32_t type, uint64_t count)
{
    switch (type) {
    case 0: return count;
    case 1: return 2 * count;
    case 2: return count + 1;
    case 3: return 3 * count;
    case 4:
    case 5: return count + 2;
    case 6: return 4 * count;
    default: return 0;
    }
}

void CRenderContext::BindSurfaceStreams(CSurface* surface, bool instancing)
{
    if (surface == nullptr)
        return;
    const bool base = (surface->m_Flags & FSurface::BASE_DECLARATION) != 0;
    const bool instanced = instancing && base;
    SVertexDeclaration* declaration = instanced ? surface->m_Declaration : surface->m_BaseDeclaration;
    if (m_Pass != nullptr && declaration != m_Declaration) {
        m_Declaration = declaration;
        m_Dirty |= FRenderDirty::DECLARATION;
    }
    const SRendererAPIOps* ops = Ops();
    int32_t last = -1;
    for (uint32_t i = 0; i < surface->m_ElementCount;) {
        const SSurfaceElement& e = surface->m_Elements[i];
        if (e.m_Desc & FVertexElement::SYSTEM_ONLY)
            break;
        const int32_t stream = VertexDesc::Stream(e.m_Desc);
        if (stream < 0 || stream >= int32_t(STREAMS)) {
            LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CRenderContext::BindSurfaceStreams",
                     "Element %u names stream %i (0-15 exist); not bound.\n", i, stream);
        }
        else {
            SStreamBinding binding;
            if (e.m_Desc & FVertexElement::DRAW_STREAM) {
                if (base && !instanced)
                    binding = SStreamBinding{nullptr, 0, 0};
                else
                    binding = SStreamBinding{m_Immediate.m_VertexBuffer, m_Immediate.m_VertexOffset,
                                             surface->m_DrawStreamStride};
            }
            else if (i < CSurface::MAX_ELEMENTS && (m_OverrideMask & (1 << i))) {
                binding = SStreamBinding{m_ElementOverrides[i].m_Buffer, m_ElementOverrides[i].m_Offset, e.m_Stride};
            }
            else {
                binding = SStreamBinding{e.m_Buffer, e.m_BufferOffset, e.m_Stride};
            }
            if (!(binding == m_StreamCache[stream])) {
                m_StreamCache[stream] = binding;
                if (ops != nullptr)
                    ops->RSetVertexBuffer(m_BackEnd, static_cast<uint32_t>(stream), binding.m_Buffer, binding.m_Offset,
                                          binding.m_Stride);
            }
            last = stream;
        }
        if (e.m_NextStream <= i)
            break;
        i = e.m_NextStream;
    }
    for (uint32_t s = static_cast<uint32_t>(last + 1); s < m_StreamCount && s < STREAMS; ++s) {
        if (m_StreamCache[s] == SStreamBinding{nullptr, 0, 0})
            continue;
        m_StreamCache[s] = SStreamBinding{nullptr, 0, 0};
        if (ops != nullptr)
            ops->RClearVertexBuffer(m_BackEnd, s);
    }
    m_StreamCount = static_cast<uint8_t>(last + 1);
}

int32_t CRenderContext::DrawSurface(CSurface* surface, const SIndexRange* range, uint32_t instances)
{
    CommitState();
    const SRendererAPIOps* ops = Ops();
    const int32_t baseVertex = surface != nullptr ? static_cast<int32_t>(surface->m_BaseVertex) : 0;
    const uint32_t vertexCount = surface != nullptr ? surface->m_VertexCount : 0;
    if (range != nullptr) {
        if (ops != nullptr)
            ops->RDrawIndexed(m_BackEnd, 3, range->m_Buffer, baseVertex, vertexCount, range->m_First,
                              range->m_Count / 3, instances, 0);
        return 1;
    }
    if (m_Immediate.m_IndexCount > 0) {
        if (ops != nullptr)
            ops->RDrawIndexed(m_BackEnd, 3, RendererDynamicIndices(), baseVertex, vertexCount,
                              m_Immediate.m_IndexOffset / 2, m_Immediate.m_IndexCount / 3, instances, 0);
        m_Immediate.m_IndexCount = 0;
        return 1;
    }
    if (m_Immediate.m_VertexCount > 0) {
        uint32_t divisor = 1, subtrahend = 0;
        if (!PrimitiveCountRule(m_Immediate.m_PrimitiveType, &divisor, &subtrahend))
            return 0;
        const uint32_t whole = m_Immediate.m_VertexCount / divisor;
        // Too few vertices for one primitive draws nothing (no wrapped count).
        if (whole <= subtrahend)
            return 0;
        if (ops != nullptr)
            ops->RDraw(m_BackEnd, m_Immediate.m_PrimitiveType, 0, whole - subtrahend, 1, instances, 0);
        return 1;
    }
    return 0;
}

int32_t CRenderContext::DrawSurfaceWithMaterial(CSurface* surface, IMaterial* material, const SIndexRange* range)
{
    IMaterialPass* pass = material != nullptr ? material->GetPass(m_PassIndex) : nullptr;
    if (pass == nullptr)
        return 0;
    SetPassOnly(pass);
    BindSurfaceStreams(surface, false);
    DrawSurface(surface, range, 0);
    return 1;
}

void CRenderContext::BindSurface(const SDrawable& drawable, uint32_t instances)
{
    SetPassOnly(drawable.m_Pass);
    BindSurfaceStreams(drawable.m_Surface, instances > 0);
}

void CRenderContext::BindAndDrawSurface(const SDrawable& drawable, uint32_t instances)
{
    SetPassOnly(drawable.m_Pass);
    BindSurfaceStreams(drawable.m_Surface, instances > 0);
    const SIndexRange* range = (m_OverrideMask & int32_t(0x80000000u)) ? &m_IndexOverride : &drawable.m_Range;
    DrawSurface(drawable.m_Surface, range, instances);
}

CRenderContext::SImmediateState CRenderContext::PrepareRangeDraw(const SDrawable& drawable, const SDrawRange& range,
                                                                 bool instanced)
{
    const SImmediateState saved = m_Immediate;
    m_Immediate.m_VertexBuffer = RendererDynamicVertices();
    m_Immediate.m_VertexOffset = range.m_VertexOffset;
    m_Immediate.m_PrimitiveType = range.m_PrimitiveType;
    m_Immediate.m_VertexCount = range.m_VertexCount;
    SetPassOnly(drawable.m_Pass);
    BindSurfaceStreams(drawable.m_Surface, instanced);
    CommitState();
    return saved;
}

void CRenderContext::DrawRange(const SDrawable& drawable, const SDrawRange& range)
{
    const SImmediateState saved = PrepareRangeDraw(drawable, range, false);
    if (const SRendererAPIOps* ops = Ops()) {
        if (range.m_IndexOffset == -1)
            ops->RDraw(m_BackEnd, range.m_PrimitiveType, 0, range.m_PrimitiveCount, 1, 0, 0);
        else
            ops->RDrawIndexed(m_BackEnd, range.m_PrimitiveType, RendererDynamicIndices(), 0, range.m_VertexCount,
                              static_cast<uint32_t>(range.m_IndexOffset) / 2, range.m_PrimitiveCount, 0, 0);
    }
    m_Immediate.m_VertexOffset = saved.m_VertexOffset;
    m_Immediate.m_VertexCount = saved.m_VertexCount;
}

void CRenderContext::DrawRangeInstanced(const SDrawable& drawable, const SDrawRange& range, uint32_t perInstance)
{
    const uint64_t vertices = VerticesOfPrimitives(range.m_PrimitiveType, range.m_PrimitiveCount);
    const uint64_t many = perInstance != 0 ? vertices / perInstance : 0;
    const uint32_t instances = many > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(many);
    const SImmediateState saved = PrepareRangeDraw(drawable, range, instances != 0);
    if (const SRendererAPIOps* ops = Ops()) {
        if (range.m_IndexOffset == -1)
            ops->RDraw(m_BackEnd, range.m_PrimitiveType, 0, range.m_PrimitiveCount, perInstance, instances, 0);
        else
            ops->RDrawIndexed(m_BackEnd, range.m_PrimitiveType, RendererDynamicIndices(), 0, range.m_VertexCount,
                              static_cast<uint32_t>(range.m_IndexOffset) / 2,
                              PrimitivesPerInstance(range.m_PrimitiveType, perInstance), instances, 0);
    }
    m_Immediate.m_VertexOffset = saved.m_VertexOffset;
    m_Immediate.m_VertexCount = saved.m_VertexCount;
}

void CRenderContext::DrawRepeatedWithConstants(const SDrawable& drawable, const void* data, uint32_t vectorsPerDraw,
                                               uint32_t drawCount)
{
    if (drawCount == 0)
        return;
    CommitState();
    if (const SRendererAPIOps* ops = Ops())
        ops->RDrawIndexedBatch(m_BackEnd, drawable.m_Range.m_Buffer, drawable.m_Range.m_First, drawable.m_Range.m_Count,
                               drawable.m_Surface != nullptr ? drawable.m_Surface->m_VertexCount : 0, data,
                               vectorsPerDraw, drawCount);
}

void CRenderContext::DrawSubRanges(const SDrawable& drawable, const int32_t (*entries)[6], uint32_t count,
                                   RGeometryBuffer* buffer, uint32_t firstInstanceBase, float distance)
{
    RGeometryBuffer* const savedBuffer = m_Immediate.m_VertexBuffer;
    const uint32_t savedOffset = m_Immediate.m_VertexOffset;
    m_Immediate.m_VertexBuffer = buffer != nullptr ? buffer : RendererDynamicVertices();
    m_Immediate.m_VertexOffset = 0;
    if (distance != 0.0f)
        SendDistanceBand(m_BackEnd, drawable.m_Surface, distance);
    SetPassOnly(drawable.m_Pass);
    BindSurfaceStreams(drawable.m_Surface, true);
    CommitState();
    const SRendererAPIOps* ops = Ops();
    for (uint32_t k = 0; ops != nullptr && entries != nullptr && k < count; ++k) {
        const int32_t* e = entries[k];
        ops->RDrawIndexed(m_BackEnd, 3, drawable.m_Range.m_Buffer, e[5], static_cast<uint32_t>(e[4]),
                          static_cast<uint32_t>(e[0]), static_cast<uint32_t>(e[1]), static_cast<uint32_t>(e[3]),
                          firstInstanceBase + static_cast<uint32_t>(e[2]));
    }
    m_Immediate.m_VertexBuffer = savedBuffer;
    m_Immediate.m_VertexOffset = savedOffset;
}

// ---- stream overrides

void CRenderContext::OverrideStreamBySemantic(CSurface* surface, int32_t usage, uint32_t usageIndex,
                                              RGeometryBuffer* buffer, uint32_t offset)
{
    const int32_t i = surface != nullptr ? surface->FindElement(usage, usageIndex) : -1;
    if (i < 0)
        return;
    m_OverrideMask |= 1 << i;
    m_ElementOverrides[i] = SElementOverride{buffer, offset};
}

void CRenderContext::OverrideStreamBySemanticAt(CSurface* surface, int32_t usage, uint32_t usageIndex,
                                                RGeometryBuffer* buffer, uint32_t offsetDelta)
{
    const int32_t i = surface != nullptr ? surface->FindElement(usage, usageIndex) : -1;
    if (i < 0)
        return;
    m_OverrideMask |= 1 << i;
    m_ElementOverrides[i] = SElementOverride{buffer, offsetDelta + surface->m_Elements[i].m_BufferOffset};
}

void CRenderContext::OverrideIndexRange(const SIndexRange& range)
{
    m_IndexOverride = range;
    m_OverrideMask |= int32_t(0x80000000u);
}
