// RSubmit, RPresent, REndFrame, RGetFrameStats and the immediate context.
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "streaming/TextureStreaming.h"
#include "window/Windows.h"

namespace rdx {

SRenderContext& ImmediateContext()
{
    static SRenderContext s_Context;
    return s_Context;
}

void ForgetState(SRenderContext& context)
{
    for (void*& shader : context.m_Shaders)
        shader = nullptr;
    context.m_InputLayoutDesc = nullptr;
    context.m_InputLayout = nullptr;
    context.m_IndexBuffer = nullptr;
    context.m_BlendState = nullptr;
    context.m_DepthStencilState = nullptr;
    context.m_RasterizerState = nullptr;
    for (float& f : context.m_BlendFactor)
        f = 0.0f;
    context.m_StencilReference = 0;
    for (uint32_t& count : context.m_ResourceCounts)
        count = 0;
    context.m_Topology = NO_TOPOLOGY;
    context.m_TargetSet = nullptr;
}

void RSubmit(uint32_t type)
{
    if (!HasDevice())
        return;
    Submit(type);
}

bool RPresent(const RRect*, const RRect*, RWindowHandle window, float)
{
    if (!HasDevice())
        return false;
    SRenderContext& context = ImmediateContext();
    if (context.m_List != nullptr) {
        CommandWritePresent(context.m_List, window);
        CommandWriteEnd(context.m_List);
        QueueCommandList(context.m_List);
        AttachCommandList(context, nullptr);
    }
    // A present that failed since the last one (lost surface or device, no
    // image in time) is reported here, so that the caller waits for a restore.
    return !Windows().m_PresentFailed.load() && !Vk().m_Lost;
}

int32_t REndFrame()
{
    if (!HasDevice())
        return 0;
    SRenderContext& context = ImmediateContext();
    context.m_Window = nullptr;
    RPushProfilerMarker(&context, 0, "Streaming Update");
    UpdateTextureStreaming();
    RPopProfilerMarker(&context);
    ForgetState(context);
    return 0;
}

SFrameStats* RGetFrameStats() { return &FrameStats(); }

} // namespace rdx
