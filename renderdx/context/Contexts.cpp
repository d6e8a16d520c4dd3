// Render contexts: creation, cached pipeline state, resource tables, targets,
// viewports, clears and draws, all recorded into the context's command list.
#include "context/ConstantBuffers.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/CommandList.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "resources/Textures.h"
#include "shaders/Shaders.h"
#include "states/States.h"
#include "streaming/TextureStreaming.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace rdx {

namespace {

std::mutex s_InputLayoutLock;

constexpr uint32_t PATCH_TYPE = 7;
constexpr uint32_t TOPOLOGY_PATCH_3 = 35;

/// Opcode offset of a stage in the per-stage groups (vertex, pixel, compute, geometry, domain, hull).
const uint32_t s_StageOpcode[6] = {1, 0, 3, 5, 4, 2};

uint32_t TopologyOf(uint32_t type)
{
    static const uint32_t topologies[6] = {1, 2, 3, 4, 5, 5};
    return type < 6 ? topologies[type] : 4;
}

bool Valid(const SRenderContext* context) { return context != nullptr && context->m_List != nullptr; }

void WritePointer(RCommandList* list, uint32_t opcode, const void* pointer)
{
    if (uint8_t* c = CommandListAppend(list, 16, opcode))
        Put<const void*>(c, 8, pointer);
}

void WriteTopology(RCommandList* list, uint32_t topology)
{
    if (uint8_t* c = CommandListAppend(list, 16, ERCommand::SetTopology)) {
        Put<uint32_t>(c, 8, topology);
        Put<uint32_t>(c, 12, 0);
    }
}

void WriteIndexBuffer(SRenderContext& context, RGeometryBuffer* buffer)
{
    if (context.m_IndexBuffer == buffer)
        return;
    context.m_IndexBuffer = buffer;
    if (uint8_t* c = CommandListAppend(context.m_List, 24, ERCommand::SetIndexBuffer)) {
        Put<RGeometryBuffer*>(c, 8, buffer);
        Put<uint32_t>(c, 16, 57); // R16_UINT
        Put<uint32_t>(c, 20, 0);
    }
}

void WriteSamplers(RCommandList* list, uint32_t stage, uint32_t count, RSamplerState* const* samplers)
{
    if (uint8_t* c = CommandListAppend(list, 16 + 8 * count, ERCommand::SetSamplersVS + s_StageOpcode[stage], true)) {
        Put<uint32_t>(c, 8, count);
        Put<uint32_t>(c, 12, 0);
        for (uint32_t i = 0; i < count; ++i) {
            // The device sampler of the moment: a later mip-bias change
            // retires it through the frame queue, so the handle stays valid.
            const VkSampler sampler =
                samplers != nullptr && samplers[i] != nullptr ? samplers[i]->m_Sampler : VK_NULL_HANDLE;
            Put<VkSampler>(c, 16 + 8 * i, sampler);
        }
    }
}

void WriteResources(RCommandList* list, uint32_t stage, uint32_t count, RResourceView* const* views)
{
    if (uint8_t* c =
            CommandListAppend(list, 16 + 8 * count, ERCommand::SetShaderResourcesVS + s_StageOpcode[stage], true)) {
        Put<uint32_t>(c, 8, count);
        Put<uint32_t>(c, 12, 0);
        for (uint32_t i = 0; i < count; ++i)
            Put<RResourceView*>(c, 16 + 8 * i, views != nullptr ? views[i] : nullptr);
    }
}

uint8_t* WriteComputeTargets(RCommandList* list, uint32_t first, uint32_t count, RResourceView* const* views,
                             const uint32_t* counters)
{
    const uint32_t size = CommandSize(24ull + 12ull * count);
    uint8_t* c = CommandListAppend(list, size, ERCommand::SetComputeTargets, true);
    if (c == nullptr)
        return nullptr;
    std::memset(c + 8, 0, size - 8);
    Put<uint32_t>(c, 8, first);
    Put<uint32_t>(c, 16, count);
    for (uint32_t i = 0; i < count; ++i) {
        Put<RResourceView*>(c, 24 + 8 * i, views[i]);
        Put<uint32_t>(c, 24 + 8 * count + 4 * i, counters[i]);
    }
    return c + size;
}

void ReportTextures(SRenderContext& context) { ApplyStreamingRequest(context); }

void SelectInputLayout(SRenderContext& context)
{
    RShader* vertex = static_cast<RShader*>(context.m_Shaders[EStage::VERTEX]);
    const RVertexLayout* layout = static_cast<const RVertexLayout*>(context.m_InputLayoutDesc);
    RInputLayout* input = nullptr;
    if (vertex != nullptr && layout != nullptr) {
        // The map is always read under the record's lock: another context
        // may be inserting into it on a job thread.
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(vertex->m_Lock);
            auto it = vertex->m_InputLayouts.find(layout);
            found = it != vertex->m_InputLayouts.end();
            if (found)
                input = it->second;
        }
        if (!found) {
            std::lock_guard<std::mutex> global(s_InputLayoutLock);
            std::lock_guard<std::mutex> lock(vertex->m_Lock);
            auto it = vertex->m_InputLayouts.find(layout);
            if (it != vertex->m_InputLayouts.end()) {
                input = it->second;
            }
            else {
                input = CreateInputLayout(layout);
                vertex->m_InputLayouts.emplace(layout, input);
            }
        }
    }
    context.m_InputLayout = input;
    WritePointer(context.m_List, ERCommand::SetInputLayout, input);
}

/// Topology of an indexed draw: a patch list while hull and domain shaders are bound.
void IndexedTopology(SRenderContext& context, uint32_t type)
{
    if (context.m_Shaders[EStage::HULL] != nullptr && context.m_Shaders[EStage::DOMAIN] != nullptr) {
        if (context.m_Topology != PATCH_TYPE) {
            WriteTopology(context.m_List, TOPOLOGY_PATCH_3);
            context.m_Topology = PATCH_TYPE;
        }
        return;
    }
    if (context.m_Topology != type) {
        WriteTopology(context.m_List, TopologyOf(type));
        context.m_Topology = type;
    }
}

RVkImage* ColourView(const SRenderContext& context, const RRenderTargetEntry& entry, bool alternative)
{
    if (entry.m_Kind == 1)
        return ImmediateContext().m_BackBuffer;
    if (entry.m_Kind != 0 || entry.m_Target == nullptr)
        return nullptr;
    (void)context;
    if (alternative && entry.m_Target->m_SrgbTargetView != nullptr)
        return entry.m_Target->m_SrgbTargetView;
    return entry.m_Target->m_TargetView;
}

RVkImage* DepthView(const RRenderTargetEntry& entry, bool alternative)
{
    if (entry.m_Kind == 1)
        return ImmediateContext().m_DepthView;
    if (entry.m_Kind != 0 || entry.m_Target == nullptr)
        return nullptr;
    if (alternative && entry.m_Target->m_ReadOnlyDepthView != nullptr)
        return entry.m_Target->m_ReadOnlyDepthView;
    return entry.m_Target->m_DepthView;
}

} // namespace

uint32_t VertexCount(uint32_t type, uint32_t primitives)
{
    switch (type) {
    case 0: return primitives;
    case 1: return 2 * primitives;
    case 2: return primitives + 1;
    case 3: return 3 * primitives;
    case 4:
    case 5: return primitives + 2;
    default: return 0;
    }
}

SRenderContext* RCreateRenderContext()
{
    SRenderContext* context = new (std::nothrow) SRenderContext;
    if (context == nullptr)
        return nullptr;
    RCommandList* list = TakeCommandList();
    context->m_Constants = CreateConstantBufferSet(list);
    if (list == nullptr || context->m_Constants == nullptr) {
        ReturnCommandList(list);
        DestroyConstantBufferSet(context->m_Constants);
        delete context;
        return nullptr;
    }
    context->m_List = list;
    return context;
}

SRenderContext* RGetImmediateContext() { return &ImmediateContext(); }

void RDestroyRenderContext(SRenderContext** context)
{
    if (context == nullptr || *context == nullptr || *context == &ImmediateContext())
        return;
    DestroyConstantBufferSet((*context)->m_Constants);
    ReturnCommandList((*context)->m_List);
    delete *context;
    *context = nullptr;
}

void RResetRenderContext(SRenderContext* context)
{
    if (context == nullptr)
        return;
    ForgetState(*context);
    ReturnCommandList(context->m_List);
    AttachCommandList(*context, TakeCommandList());
}

void* RCloseCommandList(SRenderContext* context)
{
    if (!Valid(context))
        return nullptr;
    CommandWriteEnd(context->m_List);
    return context->m_List->m_Write;
}

void RSubmitRenderContext(SRenderContext* owner, SRenderContext* context)
{
    if (context == nullptr || context->m_List == nullptr)
        return;
    QueueCommandList(context->m_List);
    context->m_List = nullptr;
    if (context->m_Constants != nullptr)
        context->m_Constants->m_List = owner != nullptr ? owner->m_List : nullptr;
}

void RSetRasterizerState(SRenderContext* context, void* state)
{
    if (!Valid(context) || context->m_RasterizerState == state)
        return;
    context->m_RasterizerState = state;
    WritePointer(context->m_List, ERCommand::SetRasterizerState, state);
}

void RSetDepthStencilState(SRenderContext* context, void* state, uint32_t, uint32_t stencilReference)
{
    if (!Valid(context) || (context->m_DepthStencilState == state && context->m_StencilReference == stencilReference))
        return;
    context->m_DepthStencilState = state;
    context->m_StencilReference = stencilReference;
    if (uint8_t* c = CommandListAppend(context->m_List, 24, ERCommand::SetDepthStencilState)) {
        Put<void*>(c, 8, state);
        Put<uint32_t>(c, 16, stencilReference);
        Put<uint32_t>(c, 20, 0);
    }
}

void RSetBlendState(SRenderContext* context, void* state, const float blendFactor[4])
{
    if (!Valid(context))
        return;
    static const float s_NoFactor[4] = {};
    const float* factor = blendFactor != nullptr ? blendFactor : s_NoFactor;
    bool same = context->m_BlendState == state;
    for (uint32_t i = 0; i < 4 && same; ++i)
        same = !(factor[i] != context->m_BlendFactor[i]);
    if (same)
        return;
    context->m_BlendState = state;
    std::memcpy(context->m_BlendFactor, factor, 16);
    if (uint8_t* c = CommandListAppend(context->m_List, 40, ERCommand::SetBlendState)) {
        Put<void*>(c, 8, state);
        std::memcpy(c + 16, factor, 16);
        Put<uint64_t>(c, 32, 0);
    }
}

void RSetVertexBuffer(SRenderContext* context, uint32_t slot, RGeometryBuffer* buffer, uint32_t offset, uint32_t stride)
{
    if (!Valid(context) || buffer == nullptr)
        return;
    if (uint8_t* c = CommandListAppend(context->m_List, 32, ERCommand::SetVertexBuffer)) {
        Put<RGeometryBuffer*>(c, 8, buffer);
        Put<uint32_t>(c, 16, slot);
        Put<uint32_t>(c, 20, stride);
        Put<uint32_t>(c, 24, offset);
        Put<uint32_t>(c, 28, 0);
    }
}

int32_t RClearVertexBuffer(SRenderContext* context, uint32_t slot)
{
    if (!Valid(context))
        return 0;
    if (uint8_t* c = CommandListAppend(context->m_List, 32, ERCommand::SetVertexBuffer)) {
        Put<RGeometryBuffer*>(c, 8, nullptr);
        Put<uint32_t>(c, 16, slot);
        Put<uint32_t>(c, 20, 0);
        Put<uint32_t>(c, 24, 0);
        Put<uint32_t>(c, 28, 0);
    }
    return 0;
}

void RSetShaders(SRenderContext* context, RShaderSet* shaders, RVertexLayout* layout, uint32_t stageMask)
{
    if (!Valid(context))
        return;
    for (uint32_t stage = 0; stage < EStage::COUNT; ++stage)
        context->m_Shaders[stage] = shaders != nullptr ? shaders->m_Shaders[stage] : nullptr;
    context->m_InputLayoutDesc = layout;
    struct SBit {
        uint32_t m_Mask;
        uint32_t m_Stage;
        uint32_t m_Opcode;
    };
    static const SBit bits[6] = {
        {0x02, EStage::VERTEX, ERCommand::SetVertexShader},     {0x01, EStage::PIXEL, ERCommand::SetPixelShader},
        {0x08, EStage::HULL, ERCommand::SetHullShader},         {0x10, EStage::DOMAIN, ERCommand::SetDomainShader},
        {0x04, EStage::GEOMETRY, ERCommand::SetGeometryShader}, {0x20, EStage::COMPUTE, ERCommand::SetComputeShader},
    };
    for (const SBit& bit : bits) {
        if ((stageMask & bit.m_Mask) == 0)
            continue;
        const RShader* shader = static_cast<const RShader*>(context->m_Shaders[bit.m_Stage]);
        WritePointer(context->m_List, bit.m_Opcode, shader != nullptr ? shader->m_Module : nullptr);
    }
    if (stageMask & (0x02 | 0x10000))
        SelectInputLayout(*context);
}

void RGenerateMips(SRenderContext* context, RTexture* texture)
{
    if (!Valid(context) || texture == nullptr)
        return;
    // The image owner is what mip generation works on; the view names it.
    RResourceView* view = texture->m_SrgbShaderView != nullptr ? texture->m_SrgbShaderView : texture->m_ShaderView;
    WritePointer(context->m_List, ERCommand::GenerateMips, view);
}

uint64_t RSetTextureAndSampler(SRenderContext* context, uint32_t stage, uint32_t samplerSlot, void* samplerHolder,
                               uint32_t resourceSlot, void* viewPair, uint32_t flags)
{
    if (context == nullptr || stage >= 6 || samplerSlot >= 16 || resourceSlot >= 16)
        return 0;
    if (samplerHolder != nullptr && viewPair != nullptr) {
        if (flags & 0x40000000)
            context->m_Samplers[stage][samplerSlot] = static_cast<RSamplerState*>(samplerHolder);
        RTexture* texture = static_cast<RTexture*>(viewPair);
        if (flags & 0x80000000) {
            context->m_Resources[stage][resourceSlot] =
                (flags & 0x20000000) ? texture->m_CurrentColourView : texture->m_CurrentShaderView;
            context->m_Sources[stage][resourceSlot] = texture;
        }
        else {
            context->m_Sources[stage][resourceSlot] = nullptr;
        }
    }
    else {
        context->m_Samplers[stage][samplerSlot] = nullptr;
        context->m_Resources[stage][resourceSlot] = nullptr;
        context->m_Sources[stage][resourceSlot] = nullptr;
    }
    return 0;
}

void RSetShaderBuffer(SRenderContext* context, uint32_t stage, uint32_t slot, RShaderBuffer* buffer)
{
    if (context == nullptr || stage >= 6 || slot >= 16)
        return;
    context->m_Resources[stage][slot] = buffer != nullptr ? buffer->m_ShaderView : nullptr;
    context->m_Sources[stage][slot] = nullptr;
}

void RClearShaderResource(SRenderContext* context, uint32_t stage, uint32_t slot)
{
    if (context == nullptr || stage >= 6 || slot >= 16)
        return;
    context->m_Resources[stage][slot] = nullptr;
    context->m_Sources[stage][slot] = nullptr;
}

void RClearSampler(SRenderContext* context, uint32_t stage, uint32_t slot)
{
    if (context == nullptr || stage >= 6 || slot >= 16)
        return;
    context->m_Samplers[stage][slot] = nullptr;
}

void RCommitStageResources(SRenderContext* context, uint32_t stage, uint32_t samplerCount, uint32_t resourceCount)
{
    if (!Valid(context) || stage >= 6)
        return;
    samplerCount = std::min<uint32_t>(samplerCount, 16);
    resourceCount = std::min<uint32_t>(resourceCount, 16);
    context->m_ResourceCounts[stage] = resourceCount;
    if ((stage == EStage::HULL || stage == EStage::DOMAIN || stage == EStage::COMPUTE) &&
        Vk().m_FeatureLevel < FEATURE_LEVEL_11_0)
        return;
    if (samplerCount != 0)
        WriteSamplers(context->m_List, stage, samplerCount, context->m_Samplers[stage]);
    if (resourceCount != 0)
        WriteResources(context->m_List, stage, resourceCount, context->m_Resources[stage]);
}

void RUnbindAllResources(SRenderContext* context, const uint32_t samplerCounts[6], const uint32_t resourceCounts[6])
{
    if (!Valid(context))
        return;
    std::memset(context->m_Resources, 0, sizeof(context->m_Resources));
    std::memset(context->m_Sources, 0, sizeof(context->m_Sources));
    std::memset(context->m_Samplers, 0, sizeof(context->m_Samplers));
    static const uint32_t order[6] = {EStage::PIXEL,   EStage::VERTEX, EStage::GEOMETRY,
                                      EStage::COMPUTE, EStage::DOMAIN, EStage::HULL};
    const bool level11 = Vk().m_FeatureLevel >= FEATURE_LEVEL_11_0;
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t stage = order[i];
        if (i >= 3 && !level11)
            break;
        const uint32_t resources = resourceCounts != nullptr ? std::min<uint32_t>(resourceCounts[stage], 16) : 0;
        const uint32_t samplers = samplerCounts != nullptr ? std::min<uint32_t>(samplerCounts[stage], 16) : 0;
        if (resources != 0)
            WriteResources(context->m_List, stage, resources, nullptr);
        if (samplers != 0)
            WriteSamplers(context->m_List, stage, samplers, nullptr);
    }
    for (uint32_t& count : context->m_ResourceCounts)
        count = 0;
}

int64_t RSetComputeTarget(SRenderContext* context, uint32_t slot, RTexture* texture, RShaderBuffer* buffer,
                          uint32_t flags)
{
    if (!Valid(context))
        return -1;
    RResourceView* view = texture != nullptr ? texture->m_AccessView : nullptr;
    if (view == nullptr && buffer != nullptr)
        view = buffer->m_UnorderedView;
    if (view != nullptr && slot < 8) {
        const uint32_t counter = (flags & 0x40000) ? 0u : 0xFFFFFFFFu;
        uint8_t* end = WriteComputeTargets(context->m_List, slot, 1, &view, &counter);
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(end));
    }
    RResourceView* none[8] = {};
    const uint32_t keep[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    WriteComputeTargets(context->m_List, 0, 8, none, keep);
    return -1;
}

void RDispatch(SRenderContext* context, uint32_t x, uint32_t y, uint32_t z)
{
    if (!Valid(context))
        return;
    if (uint8_t* c = CommandListAppend(context->m_List, 24, ERCommand::Dispatch)) {
        Put<uint32_t>(c, 8, x);
        Put<uint32_t>(c, 12, y);
        Put<uint32_t>(c, 16, z);
        Put<uint32_t>(c, 20, 0);
    }
}

void RResetTopology(SRenderContext* context)
{
    if (!Valid(context) || context->m_InputLayout == nullptr || context->m_Topology == 3)
        return;
    WriteTopology(context->m_List, 4);
    context->m_Topology = 3;
}

void RSetViewport(SRenderContext* context, const RViewport* viewport)
{
    if (!Valid(context) || viewport == nullptr || viewport->m_Width == 0 || viewport->m_Height == 0)
        return;
    const float values[6] = {static_cast<float>(viewport->m_X),
                             static_cast<float>(viewport->m_Y),
                             static_cast<float>(viewport->m_Width),
                             static_cast<float>(viewport->m_Height),
                             viewport->m_MinDepth,
                             viewport->m_MaxDepth};
    CommandWriteViewport(context->m_List, values);
    CommandWriteScissor(context->m_List, viewport->m_X, viewport->m_Y, viewport->m_X + viewport->m_Width,
                        viewport->m_Y + viewport->m_Height);
}

void RSetScissorRect(SRenderContext* context, const RRect* rect)
{
    if (!Valid(context))
        return;
    if (rect == nullptr)
        CommandWriteScissor(context->m_List, 0, 0, 16384, 16384);
    else
        CommandWriteScissor(context->m_List, rect->m_Left, rect->m_Top, rect->m_Right, rect->m_Bottom);
}

void RClear(SRenderContext* context, uint32_t flags, uint32_t colour, float depth, uint32_t stencil)
{
    if (!Valid(context))
        return;
    const RRenderTargetSet* set = context->m_TargetSet;
    if (flags & 0xF) {
        float rgba[4];
        for (uint32_t i = 0; i < 4; ++i)
            rgba[i] = static_cast<float>((colour >> (8 * i)) & 0xFF) * 0.003921569f;
        if (set != nullptr) {
            const uint32_t count = std::min<uint32_t>(set->m_ColourCount, 4);
            for (uint32_t i = 0; i < count; ++i)
                if (RVkImage* view = ColourView(*context, set->m_Entries[i], false))
                    CommandWriteClearRenderTarget(context->m_List, view, rgba);
        }
        else if (ImmediateContext().m_BackBuffer != nullptr) {
            CommandWriteClearRenderTarget(context->m_List, ImmediateContext().m_BackBuffer, rgba);
        }
    }
    if (flags & 0x30000) {
        RVkImage* view = set != nullptr ? DepthView(set->m_Entries[4], false) : ImmediateContext().m_DepthView;
        if (view != nullptr)
            CommandWriteClearDepthStencil(context->m_List, view, (flags >> 16) & 3, depth,
                                          static_cast<uint8_t>(stencil));
    }
}

void RSetRenderTargets(SRenderContext* context, RRenderTargetSet* set, uint32_t clearFlags, uint32_t clearColour,
                       float clearDepth, uint32_t clearStencil, uint32_t viewFlags)
{
    if (!Valid(context))
        return;
    context->m_TargetSet = set;
    RViewport viewport{0, 0, 0, 0, 0.0f, 1.0f};
    if (set != nullptr) {
        void* views[4] = {};
        const uint32_t count = std::min<uint32_t>(set->m_ColourCount, 4);
        for (uint32_t i = 0; i < count; ++i)
            views[i] = ColourView(*context, set->m_Entries[i], (viewFlags & 4) != 0);
        CommandWriteRenderTargets(context->m_List, count, views, DepthView(set->m_Entries[4], (viewFlags & 8) != 0));
        viewport.m_Width = static_cast<int32_t>(set->m_Width);
        viewport.m_Height = static_cast<int32_t>(set->m_Height);
    }
    else {
        void* view = ImmediateContext().m_BackBuffer;
        CommandWriteRenderTargets(context->m_List, 1, &view, nullptr);
        uint32_t width = 0, height = 0;
        RGetBackBufferSize(&width, &height);
        viewport.m_Width = static_cast<int32_t>(width);
        viewport.m_Height = static_cast<int32_t>(height);
    }
    RSetViewport(context, &viewport);
    RClear(context, clearFlags, clearColour, clearDepth, clearStencil);
}

void RRestoreRenderTargets(SRenderContext* context)
{
    if (context == nullptr)
        return;
    RSetRenderTargets(context, context->m_TargetSet, 0, 0, 1.0f, 0, 0);
}

void RGetRenderTargetSize(SRenderContext* context, uint32_t* width, uint32_t* height)
{
    if (context != nullptr && context->m_TargetSet != nullptr) {
        if (width != nullptr)
            *width = context->m_TargetSet->m_Width;
        if (height != nullptr)
            *height = context->m_TargetSet->m_Height;
        return;
    }
    RGetBackBufferSize(width, height);
}

bool RGetContextStats(SRenderContext* context, uint32_t out[3])
{
    if (context != nullptr && out != nullptr)
        std::memcpy(out, context->m_Stats, sizeof(context->m_Stats));
    return true;
}

int32_t RResetContextStats(SRenderContext* context)
{
    if (context != nullptr)
        std::memset(context->m_Stats, 0, sizeof(context->m_Stats));
    return 0;
}

void RDraw(SRenderContext* context, uint32_t primitiveType, uint32_t firstVertex, uint32_t primitiveCount,
           uint32_t verticesPerInstance, uint32_t instanceCount, uint32_t firstInstance)
{
    if (!Valid(context) || context->m_InputLayout == nullptr)
        return;
    ReportTextures(*context);
    if (context->m_Topology != primitiveType) {
        WriteTopology(context->m_List, TopologyOf(primitiveType));
        context->m_Topology = primitiveType;
    }
    if (instanceCount != 0) {
        if (uint8_t* c = CommandListAppend(context->m_List, 24, ERCommand::DrawInstanced)) {
            Put<uint32_t>(c, 8, verticesPerInstance);
            Put<uint32_t>(c, 12, instanceCount);
            Put<uint32_t>(c, 16, firstVertex);
            Put<uint32_t>(c, 20, firstInstance);
        }
        return;
    }
    CommandWriteDraw(context->m_List, VertexCount(primitiveType, primitiveCount), firstVertex);
}

namespace {
void WriteDrawIndexed(RCommandList* list, uint32_t count, uint32_t first, int32_t baseVertex)
{
    if (uint8_t* c = CommandListAppend(list, 24, ERCommand::DrawIndexed)) {
        Put<uint32_t>(c, 8, count);
        Put<uint32_t>(c, 12, first);
        Put<int32_t>(c, 16, baseVertex);
        Put<uint32_t>(c, 20, 0);
    }
}
} // namespace

void RDrawIndexed(SRenderContext* context, uint32_t primitiveType, RGeometryBuffer* indexBuffer, int32_t baseVertex,
                  uint32_t, uint32_t firstIndex, uint32_t primitiveCount, uint32_t instanceCount,
                  uint32_t firstInstance)
{
    if (!Valid(context) || context->m_InputLayout == nullptr)
        return;
    ReportTextures(*context);
    IndexedTopology(*context, primitiveType);
    WriteIndexBuffer(*context, indexBuffer);
    const uint32_t count = VertexCount(primitiveType, primitiveCount);
    if (instanceCount != 0) {
        if (uint8_t* c = CommandListAppend(context->m_List, 32, ERCommand::DrawIndexedInstanced)) {
            Put<uint32_t>(c, 8, count);
            Put<uint32_t>(c, 12, instanceCount);
            Put<uint32_t>(c, 16, firstIndex);
            Put<int32_t>(c, 20, baseVertex);
            Put<uint32_t>(c, 24, firstInstance);
            Put<uint32_t>(c, 28, 0);
        }
        return;
    }
    WriteDrawIndexed(context->m_List, count, firstIndex, baseVertex);
}

void RDrawIndexedBatch(SRenderContext* context, RGeometryBuffer* indexBuffer, uint32_t firstIndex, uint32_t indexCount,
                       uint32_t, const void* constants, uint32_t blockSize, uint32_t drawCount)
{
    if (!Valid(context) || context->m_InputLayout == nullptr)
        return;
    ReportTextures(*context);
    IndexedTopology(*context, 3);
    WriteIndexBuffer(*context, indexBuffer);
    const uint8_t* block = static_cast<const uint8_t*>(constants);
    const uint32_t bytes = blockSize * 16;
    for (uint32_t i = 0; i < drawCount; ++i) {
        if (block != nullptr && context->m_Constants != nullptr && bytes != 0) {
            WriteStageConstants(*context->m_Constants, EStage::VERTEX, 0, bytes, block);
            FlushStage(*context->m_Constants, EStage::VERTEX);
            block += bytes;
        }
        WriteDrawIndexed(context->m_List, indexCount, firstIndex, 0);
    }
}

} // namespace rdx
