// The two exports, the renderer object with its operation table, and RShutdown.
#include "device/DeviceInfo.h"
#include "device/ProfilerMarkers.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "window/ReadBack.h"
#include "window/Windows.h"

#include <SDL.h>

#include <new>
#include <type_traits>

namespace rdx {

namespace {

SRendererAPI* s_Renderer = nullptr;

/// The body of every operation with nothing to do: it answers null, false or 0.
template <class F>
struct SNothing;
template <class R, class... A>
struct SNothing<R (*)(A...)>
{
    static R Call(A...)
    {
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};
#define RDX_NOTHING(ops, slot) (ops).slot = &SNothing<decltype((ops).slot)>::Call

SRendererAPIOps MakeOps()
{
    SRendererAPIOps ops{};
    ops.RCreateRenderer = &RCreateRenderer;
    ops.RShutdown = &RShutdown;
    ops.RInitialize = &RInitialize;
    ops.RChangeDeviceState = &RChangeDeviceState;
    ops.RIsFullscreen = &RIsFullscreen;
    ops.RWinOnWmSize = &RWinOnWmSize;
    ops.RBeginFrame = &RBeginFrame;
    ops.REndFrame = &REndFrame;
    ops.RPresent = &RPresent;
    ops.RGetDeviceCaps = &RGetDeviceCaps;
    ops.RGetFrameStats = &RGetFrameStats;
    ops.RSetGamma = &RSetGamma;
    ops.RGetFeatureLevelLimits = &RGetFeatureLevelLimits;
    ops.RReadBackBuffer = &RReadBackBuffer;
    ops.RCheckFormatSupport = &RCheckFormatSupport;
    ops.RInitProfilerMarkers = &RInitProfilerMarkers;
    ops.RPushProfilerMarker = &RPushProfilerMarker;
    ops.RPopProfilerMarker = &RPopProfilerMarker;
    ops.RSetProfilerMarker = &RSetProfilerMarker;
    ops.RNameProfilerThread = &RNameProfilerThread;
    ops.RGetBackBufferSize = &RGetBackBufferSize;
    ops.RSetFrontBufferFormat = &RSetFrontBufferFormat;
    ops.RSetSyncInterval = &RSetSyncInterval;
    ops.RGetColorChannel = &RGetColorChannel;
    ops.RSetEngineCallback = &RSetEngineCallback;
    ops.RAddDeviceChangeStartCallback = &RAddDeviceChangeStartCallback;
    ops.RRemoveDeviceChangeStartCallback = &RRemoveDeviceChangeStartCallback;
    ops.RAddDeviceChangeEndCallback = &RAddDeviceChangeEndCallback;
    ops.RRemoveDeviceChangeEndCallback = &RRemoveDeviceChangeEndCallback;
    ops.RGetWindowSharedTexture = &RGetWindowSharedTexture;
    ops.RGetApiVersion = &RGetApiVersion;
    ops.RGetDevice = &RGetDevice;
    ops.RGetDeviceContext = &RGetDeviceContext;
    ops.RSetReversedDepth = &RSetReversedDepth;
    ops.RGetInfoText = &RGetInfoText;
    ops.RSubmit = &RSubmit;

    // Slots whose role is to do nothing, return null or return false.
    RDX_NOTHING(ops, RReserved3);
    RDX_NOTHING(ops, RLockDevice);
    RDX_NOTHING(ops, RUnlockDevice);
    RDX_NOTHING(ops, RSetDeviceLocking);
    RDX_NOTHING(ops, RReserved40);
    RDX_NOTHING(ops, RReserved42);
    RDX_NOTHING(ops, RReserved44);
    RDX_NOTHING(ops, RReserved45);
    RDX_NOTHING(ops, RReserved46);
    RDX_NOTHING(ops, RReserved50);
    RDX_NOTHING(ops, RReserved51);
    RDX_NOTHING(ops, RReserved55);
    RDX_NOTHING(ops, RReserved56);
    RDX_NOTHING(ops, RReserved66);
    RDX_NOTHING(ops, RReserved76);
    RDX_NOTHING(ops, RReserved77);
    RDX_NOTHING(ops, RReserved78);
    RDX_NOTHING(ops, RReserved79);
    RDX_NOTHING(ops, RReserved80);
    RDX_NOTHING(ops, RReserved83);
    RDX_NOTHING(ops, RReserved84);
    RDX_NOTHING(ops, RReserved86);
    RDX_NOTHING(ops, RReserved104);
    RDX_NOTHING(ops, RReserved105);
    RDX_NOTHING(ops, RReserved106);
    RDX_NOTHING(ops, RReserved118);
    RDX_NOTHING(ops, RReserved121);
    RDX_NOTHING(ops, RReserved122);
    RDX_NOTHING(ops, RReserved132);
    RDX_NOTHING(ops, RReserved139);
    RDX_NOTHING(ops, RReserved156);
    RDX_NOTHING(ops, RReserved157);
    RDX_NOTHING(ops, RReserved158);

    // Buffers, states, shaders, textures, render targets, render contexts,
    // streaming and vendor effects come with the drawing code; until then
    // creation answers null (failure) and the rest does nothing.
    RDX_NOTHING(ops, RCreateRasterizerState);
    RDX_NOTHING(ops, RReleaseRasterizerState);
    RDX_NOTHING(ops, RCreateDepthStencilState);
    RDX_NOTHING(ops, RReleaseDepthStencilState);
    RDX_NOTHING(ops, RCreateBlendState);
    RDX_NOTHING(ops, RReleaseBlendState);
    RDX_NOTHING(ops, RCreateSamplerState);
    RDX_NOTHING(ops, RReleaseSamplerState);
    RDX_NOTHING(ops, RCreateVertexBuffer);
    RDX_NOTHING(ops, RReleaseVertexBuffer);
    RDX_NOTHING(ops, RCreateStaticVertexBuffer);
    RDX_NOTHING(ops, RReleaseStaticVertexBuffer);
    RDX_NOTHING(ops, RLockVertexBuffer);
    RDX_NOTHING(ops, RUnlockVertexBuffer);
    RDX_NOTHING(ops, RCreateIndexBuffer);
    RDX_NOTHING(ops, RReleaseIndexBuffer);
    RDX_NOTHING(ops, RCreateStaticIndexBuffer);
    RDX_NOTHING(ops, RReleaseStaticIndexBuffer);
    RDX_NOTHING(ops, RLockIndexBuffer);
    RDX_NOTHING(ops, RUnlockIndexBuffer);
    RDX_NOTHING(ops, RCreateVertexLayout);
    RDX_NOTHING(ops, RReleaseVertexLayout);
    RDX_NOTHING(ops, RCreateInstanceBuffer);
    RDX_NOTHING(ops, RReleaseInstanceBuffer);
    RDX_NOTHING(ops, RLockInstanceBuffer);
    RDX_NOTHING(ops, RUnlockInstanceBuffer);
    RDX_NOTHING(ops, RCreateShaderBuffer);
    RDX_NOTHING(ops, RReleaseShaderBuffer);
    RDX_NOTHING(ops, RCreateShader);
    RDX_NOTHING(ops, RReleaseShader);
    RDX_NOTHING(ops, RCreateTexture2D);
    RDX_NOTHING(ops, RReleaseTexture2D);
    RDX_NOTHING(ops, RUpdateTexture2D);
    RDX_NOTHING(ops, RCreateTextureCube);
    RDX_NOTHING(ops, RReleaseTextureCube);
    RDX_NOTHING(ops, RUpdateTextureCube);
    RDX_NOTHING(ops, RCreateTexture3D);
    RDX_NOTHING(ops, RReleaseTexture3D);
    RDX_NOTHING(ops, RUpdateTexture3D);
    RDX_NOTHING(ops, RGetTexture2DLevelDesc);
    RDX_NOTHING(ops, RGetTextureCubeLevelDesc);
    RDX_NOTHING(ops, RGetTexture3DLevelDesc);
    RDX_NOTHING(ops, RCreateRenderTarget);
    RDX_NOTHING(ops, RSetRenderTarget);
    RDX_NOTHING(ops, RReleaseRenderTarget);
    RDX_NOTHING(ops, RGetSurfaceSize);
    RDX_NOTHING(ops, RGetSurfaceLevelSize);
    RDX_NOTHING(ops, RSaveTexture2D);
    RDX_NOTHING(ops, RSaveTexture3D);
    RDX_NOTHING(ops, RSaveTextureCube);
    RDX_NOTHING(ops, RCreateRenderContext);
    ops.RGetImmediateContext = []() -> SRenderContext* { return &ImmediateContext(); };
    RDX_NOTHING(ops, RDestroyRenderContext);
    RDX_NOTHING(ops, RResetRenderContext);
    RDX_NOTHING(ops, RCloseCommandList);
    RDX_NOTHING(ops, RSubmitRenderContext);
    RDX_NOTHING(ops, RSetRasterizerState);
    RDX_NOTHING(ops, RSetDepthStencilState);
    RDX_NOTHING(ops, RSetBlendState);
    RDX_NOTHING(ops, RSetVertexBuffer);
    RDX_NOTHING(ops, RClearVertexBuffer);
    RDX_NOTHING(ops, RRestoreRenderTargets);
    RDX_NOTHING(ops, RSetViewport);
    RDX_NOTHING(ops, RSetScissorRect);
    RDX_NOTHING(ops, RSetShaderConstants);
    RDX_NOTHING(ops, RSetSharedConstants);
    RDX_NOTHING(ops, RSetTextureAndSampler);
    RDX_NOTHING(ops, RSetShaderBuffer);
    RDX_NOTHING(ops, RClearShaderResource);
    RDX_NOTHING(ops, RClearSampler);
    RDX_NOTHING(ops, RCommitStageResources);
    RDX_NOTHING(ops, RUnbindAllResources);
    RDX_NOTHING(ops, RGenerateMips);
    RDX_NOTHING(ops, RSetShaders);
    RDX_NOTHING(ops, RSetRenderTargets);
    RDX_NOTHING(ops, RClear);
    RDX_NOTHING(ops, RDraw);
    RDX_NOTHING(ops, RDrawIndexed);
    RDX_NOTHING(ops, RDrawIndexedBatch);
    RDX_NOTHING(ops, RGetContextStats);
    RDX_NOTHING(ops, RResetContextStats);
    RDX_NOTHING(ops, RGetRenderTargetSize);
    RDX_NOTHING(ops, RSetComputeTarget);
    RDX_NOTHING(ops, RDispatch);
    RDX_NOTHING(ops, RResetTopology);
    RDX_NOTHING(ops, RGetFormatSupport);
    RDX_NOTHING(ops, RRegisterStreamedTexture);
    RDX_NOTHING(ops, RSetStreamingRequest);
    RDX_NOTHING(ops, RStreamingControl);
    RDX_NOTHING(ops, RRunVendorEffect);
    RDX_NOTHING(ops, RSetSamplerMipBias);
    RDX_NOTHING(ops, RSetSamplerMipRange);
    RDX_NOTHING(ops, RReadTexture2D);
    return ops;
}

const SRendererAPIOps& Ops()
{
    static const SRendererAPIOps s_Ops = MakeOps();
    return s_Ops;
}

} // namespace

SRendererAPI* RendererObject()
{
    return s_Renderer;
}

const SRendererAPIOps& OperationTable()
{
    return Ops();
}

void RShutdown()
{
    SVkDevice& vk = Vk();
    if (!HasDevice()) {
        if (vk.m_Instance != VK_NULL_HANDLE)
            DestroyDeviceObjects(); // a creation that failed half-way
        return;
    }
    RSetGamma(0.0f);
    {
        std::lock_guard<std::recursive_mutex> lock(DeviceLock());
        vkDeviceWaitIdle(vk.m_Device);
    }
    DestroyWindowObjects();
    DestroyReadBackObjects();
    DestroyQueueObjects();
    SRenderContext& context = ImmediateContext();
    ReturnCommandList(context.m_List);
    context = SRenderContext{};
    ResetProfilerMarkers();
    {
        std::lock_guard<std::recursive_mutex> lock(DeviceLock());
        DestroyDeviceObjects();
    }
    if (vk.m_SdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        vk.m_SdlVideo = false;
    }
}

} // namespace rdx

extern "C" SRendererAPI* CreateRenderer()
{
    SRendererAPI* renderer = new (std::nothrow) SRendererAPI;
    if (renderer != nullptr)
        renderer->m_Ops = &rdx::Ops();
    rdx::s_Renderer = renderer;
    return renderer;
}

extern "C" void DestroyRenderer(SRendererAPI* renderer)
{
    if (renderer == rdx::s_Renderer)
        rdx::s_Renderer = nullptr;
    delete renderer;
}
