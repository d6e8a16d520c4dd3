// The two exports, the renderer object with its operation table, and RShutdown.
#include "device/DeviceInfo.h"
#include "device/ProfilerMarkers.h"
#include "device/Slots.h"
#include "context/Pipelines.h"
#include "device/VkDevice.h"
#include "export/DdsExport.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "streaming/TextureStreaming.h"
#include "vendor/Vendor.h"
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
struct SNothing<R (*)(A...)> {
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

    ops.RCreateRasterizerState = &RCreateRasterizerState;
    ops.RReleaseRasterizerState = &RReleaseState;
    ops.RCreateDepthStencilState = &RCreateDepthStencilState;
    ops.RReleaseDepthStencilState = &RReleaseState;
    ops.RCreateBlendState = &RCreateBlendState;
    ops.RReleaseBlendState = &RReleaseState;
    ops.RCreateSamplerState = &RCreateSamplerState;
    ops.RReleaseSamplerState = &RReleaseSamplerState;
    ops.RSetSamplerMipBias = &RSetSamplerMipBias;
    ops.RSetSamplerMipRange = &RSetSamplerMipRange;

    ops.RCreateVertexBuffer = &RCreateVertexBuffer;
    ops.RReleaseVertexBuffer = &RReleaseGeometryBuffer;
    ops.RCreateStaticVertexBuffer = &RCreateStaticVertexBuffer;
    ops.RReleaseStaticVertexBuffer = &RReleaseGeometryBuffer;
    ops.RLockVertexBuffer = &RLockGeometryBuffer;
    ops.RUnlockVertexBuffer = &RUnlockGeometryBuffer;
    ops.RCreateIndexBuffer = &RCreateIndexBuffer;
    ops.RReleaseIndexBuffer = &RReleaseGeometryBuffer;
    ops.RCreateStaticIndexBuffer = &RCreateStaticIndexBuffer;
    ops.RReleaseStaticIndexBuffer = &RReleaseGeometryBuffer;
    ops.RLockIndexBuffer = &RLockGeometryBuffer;
    ops.RUnlockIndexBuffer = &RUnlockGeometryBuffer;
    ops.RCreateInstanceBuffer = &RCreateInstanceBuffer;
    ops.RReleaseInstanceBuffer = &RReleaseGeometryBuffer;
    ops.RLockInstanceBuffer = &RLockInstanceBuffer;
    ops.RUnlockInstanceBuffer = &RUnlockGeometryBuffer;
    ops.RCreateShaderBuffer = &RCreateShaderBuffer;
    ops.RReleaseShaderBuffer = &RReleaseShaderBuffer;

    ops.RCreateVertexLayout = &RCreateVertexLayout;
    ops.RReleaseVertexLayout = &RReleaseVertexLayout;
    ops.RCreateShader = &RCreateShader;
    ops.RReleaseShader = &RReleaseShader;

    ops.RCreateTexture2D = &RCreateTexture2D;
    ops.RReleaseTexture2D = &RReleaseTexture;
    ops.RUpdateTexture2D = &RUpdateTexture2D;
    ops.RCreateTextureCube = &RCreateTextureCube;
    ops.RReleaseTextureCube = &RReleaseTexture;
    ops.RUpdateTextureCube = &RUpdateTextureCube;
    ops.RCreateTexture3D = &RCreateTexture3D;
    ops.RReleaseTexture3D = &RReleaseTexture;
    ops.RUpdateTexture3D = &RUpdateTexture3D;
    ops.RGetTexture2DLevelDesc = &RGetTexture2DLevelDesc;
    ops.RGetTextureCubeLevelDesc = &RGetTextureCubeLevelDesc;
    ops.RGetTexture3DLevelDesc = &RGetTexture3DLevelDesc;
    ops.RReadTexture2D = &RReadTexture2D;
    ops.RGetSurfaceSize = &RGetSurfaceSize;
    ops.RGetSurfaceLevelSize = &RGetSurfaceLevelSize;
    ops.RGetFormatSupport = &RGetFormatSupport;

    ops.RCreateRenderTarget = &RCreateRenderTarget;
    ops.RSetRenderTarget = &RSetRenderTarget;
    ops.RReleaseRenderTarget = &RReleaseRenderTarget;

    ops.RCreateRenderContext = &RCreateRenderContext;
    ops.RGetImmediateContext = &RGetImmediateContext;
    ops.RDestroyRenderContext = &RDestroyRenderContext;
    ops.RResetRenderContext = &RResetRenderContext;
    ops.RCloseCommandList = &RCloseCommandList;
    ops.RSubmitRenderContext = &RSubmitRenderContext;
    ops.RSetRasterizerState = &RSetRasterizerState;
    ops.RSetDepthStencilState = &RSetDepthStencilState;
    ops.RSetBlendState = &RSetBlendState;
    ops.RSetVertexBuffer = &RSetVertexBuffer;
    ops.RClearVertexBuffer = &RClearVertexBuffer;
    ops.RRestoreRenderTargets = &RRestoreRenderTargets;
    ops.RSetViewport = &RSetViewport;
    ops.RSetScissorRect = &RSetScissorRect;
    ops.RSetShaderConstants = &RSetShaderConstants;
    ops.RSetSharedConstants = &RSetSharedConstants;
    ops.RSetTextureAndSampler = &RSetTextureAndSampler;
    ops.RSetShaderBuffer = &RSetShaderBuffer;
    ops.RClearShaderResource = &RClearShaderResource;
    ops.RClearSampler = &RClearSampler;
    ops.RCommitStageResources = &RCommitStageResources;
    ops.RUnbindAllResources = &RUnbindAllResources;
    ops.RGenerateMips = &RGenerateMips;
    ops.RSetShaders = &RSetShaders;
    ops.RSetRenderTargets = &RSetRenderTargets;
    ops.RClear = &RClear;
    ops.RDraw = &RDraw;
    ops.RDrawIndexed = &RDrawIndexed;
    ops.RDrawIndexedBatch = &RDrawIndexedBatch;
    ops.RGetContextStats = &RGetContextStats;
    ops.RResetContextStats = &RResetContextStats;
    ops.RGetRenderTargetSize = &RGetRenderTargetSize;
    ops.RSetComputeTarget = &RSetComputeTarget;
    ops.RDispatch = &RDispatch;
    ops.RResetTopology = &RResetTopology;

    ops.RSaveTexture2D = &RSaveTexture2D;
    ops.RSaveTexture3D = &RSaveTexture3D;
    ops.RSaveTextureCube = &RSaveTextureCube;
    ops.RRegisterStreamedTexture = &RRegisterStreamedTexture;
    ops.RSetStreamingRequest = &RSetStreamingRequest;
    ops.RStreamingControl = &RStreamingControl;
    ops.RRunVendorEffect = &RRunVendorEffect;
    return ops;
}

const SRendererAPIOps& Ops()
{
    static const SRendererAPIOps s_Ops = MakeOps();
    return s_Ops;
}

} // namespace

SRendererAPI* RendererObject() { return s_Renderer; }

const SRendererAPIOps& OperationTable() { return Ops(); }

void RShutdown()
{
    SVkDevice& vk = Vk();
    if (!HasDevice()) {
        if (vk.m_Instance != VK_NULL_HANDLE)
            DestroyDeviceObjects(); // a creation that failed half-way
        return;
    }
    RSetGamma(0.0f);
    ShutdownTextureStreaming();
    ReleaseVendorExtensions();
    {
        std::lock_guard<std::recursive_mutex> lock(DeviceLock());
        vkDeviceWaitIdle(vk.m_Device);
    }
    DestroyWindowObjects();
    DestroyReadBackObjects();
    DestroyDrawingObjects();
    DestroyQueueObjects();
    DestroyPipelineObjects();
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
