// The recording back end (see RecordingBackEnd.h).
#include "RecordingBackEnd.h"

#include <new>
#include <type_traits>

namespace {

SRecordingControl s_Control;
SRendererAPIOps s_Ops{};
SRenderContext* const IMMEDIATE = reinterpret_cast<SRenderContext*>(uintptr_t(0x1000));

template <uint32_t Slot, class F>
struct Recorder;

template <uint32_t Slot, class R, class... A>
struct Recorder<Slot, R (*)(A...)> {
    static R Call(A...)
    {
        s_Control.Record(Slot);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

template <uint32_t Slot, class R, class... A>
struct Recorder<Slot, R (*)(A..., ...)> {
    static R Call(A..., ...)
    {
        s_Control.Record(Slot);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

#define RECORDING_SLOTS(X)                                                                                             \
    X(0, RCreateRenderer)                                                                                              \
    X(1, RShutdown)                                                                                                    \
    X(2, RInitialize)                                                                                                  \
    X(3, RReserved3)                                                                                                   \
    X(4, RChangeDeviceState)                                                                                           \
    X(5, RIsFullscreen)                                                                                                \
    X(6, RWinOnWmSize)                                                                                                 \
    X(7, RLockDevice)                                                                                                  \
    X(8, RUnlockDevice)                                                                                                \
    X(9, RSetDeviceLocking)                                                                                            \
    X(10, RCreateRasterizerState)                                                                                      \
    X(11, RReleaseRasterizerState)                                                                                     \
    X(12, RCreateDepthStencilState)                                                                                    \
    X(13, RReleaseDepthStencilState)                                                                                   \
    X(14, RCreateBlendState)                                                                                           \
    X(15, RReleaseBlendState)                                                                                          \
    X(16, RCreateSamplerState)                                                                                         \
    X(17, RReleaseSamplerState)                                                                                        \
    X(18, RCreateVertexBuffer)                                                                                         \
    X(19, RReleaseVertexBuffer)                                                                                        \
    X(20, RCreateStaticVertexBuffer)                                                                                   \
    X(21, RReleaseStaticVertexBuffer)                                                                                  \
    X(22, RLockVertexBuffer)                                                                                           \
    X(23, RUnlockVertexBuffer)                                                                                         \
    X(24, RCreateIndexBuffer)                                                                                          \
    X(25, RReleaseIndexBuffer)                                                                                         \
    X(26, RCreateStaticIndexBuffer)                                                                                    \
    X(27, RReleaseStaticIndexBuffer)                                                                                   \
    X(28, RLockIndexBuffer)                                                                                            \
    X(29, RUnlockIndexBuffer)                                                                                          \
    X(30, RCreateVertexLayout)                                                                                         \
    X(31, RReleaseVertexLayout)                                                                                        \
    X(32, RCreateInstanceBuffer)                                                                                       \
    X(33, RReleaseInstanceBuffer)                                                                                      \
    X(34, RLockInstanceBuffer)                                                                                         \
    X(35, RUnlockInstanceBuffer)                                                                                       \
    X(36, RCreateShaderBuffer)                                                                                         \
    X(37, RReleaseShaderBuffer)                                                                                        \
    X(38, RCreateShader)                                                                                               \
    X(39, RReleaseShader)                                                                                              \
    X(40, RReserved40)                                                                                                 \
    X(41, RCreateTexture2D)                                                                                            \
    X(42, RReserved42)                                                                                                 \
    X(43, RReleaseTexture2D)                                                                                           \
    X(44, RReserved44)                                                                                                 \
    X(45, RReserved45)                                                                                                 \
    X(46, RReserved46)                                                                                                 \
    X(47, RUpdateTexture2D)                                                                                            \
    X(48, RCreateTextureCube)                                                                                          \
    X(49, RReleaseTextureCube)                                                                                         \
    X(50, RReserved50)                                                                                                 \
    X(51, RReserved51)                                                                                                 \
    X(52, RUpdateTextureCube)                                                                                          \
    X(53, RCreateTexture3D)                                                                                            \
    X(54, RReleaseTexture3D)                                                                                           \
    X(55, RReserved55)                                                                                                 \
    X(56, RReserved56)                                                                                                 \
    X(57, RUpdateTexture3D)                                                                                            \
    X(58, RGetTexture2DLevelDesc)                                                                                      \
    X(59, RGetTextureCubeLevelDesc)                                                                                    \
    X(60, RGetTexture3DLevelDesc)                                                                                      \
    X(61, RBeginFrame)                                                                                                 \
    X(62, REndFrame)                                                                                                   \
    X(63, RPresent)                                                                                                    \
    X(64, RCreateRenderTarget)                                                                                         \
    X(65, RSetRenderTarget)                                                                                            \
    X(66, RReserved66)                                                                                                 \
    X(67, RReleaseRenderTarget)                                                                                        \
    X(68, RGetDeviceCaps)                                                                                              \
    X(69, RGetFrameStats)                                                                                              \
    X(70, RSetGamma)                                                                                                   \
    X(71, RGetSurfaceSize)                                                                                             \
    X(72, RGetSurfaceLevelSize)                                                                                        \
    X(73, RSaveTexture2D)                                                                                              \
    X(74, RSaveTexture3D)                                                                                              \
    X(75, RSaveTextureCube)                                                                                            \
    X(76, RReserved76)                                                                                                 \
    X(77, RReserved77)                                                                                                 \
    X(78, RReserved78)                                                                                                 \
    X(79, RReserved79)                                                                                                 \
    X(80, RReserved80)                                                                                                 \
    X(81, RGetFeatureLevelLimits)                                                                                      \
    X(82, RReadBackBuffer)                                                                                             \
    X(83, RReserved83)                                                                                                 \
    X(84, RReserved84)                                                                                                 \
    X(85, RCheckFormatSupport)                                                                                         \
    X(86, RReserved86)                                                                                                 \
    X(87, RInitProfilerMarkers)                                                                                        \
    X(88, RPushProfilerMarker)                                                                                         \
    X(89, RPopProfilerMarker)                                                                                          \
    X(90, RSetProfilerMarker)                                                                                          \
    X(91, RNameProfilerThread)                                                                                         \
    X(92, RCreateRenderContext)                                                                                        \
    X(93, RGetImmediateContext)                                                                                        \
    X(94, RDestroyRenderContext)                                                                                       \
    X(95, RResetRenderContext)                                                                                         \
    X(96, RCloseCommandList)                                                                                           \
    X(97, RSubmitRenderContext)                                                                                        \
    X(98, RSetRasterizerState)                                                                                         \
    X(99, RSetDepthStencilState)                                                                                       \
    X(100, RSetBlendState)                                                                                             \
    X(101, RSetVertexBuffer)                                                                                           \
    X(102, RClearVertexBuffer)                                                                                         \
    X(103, RRestoreRenderTargets)                                                                                      \
    X(104, RReserved104)                                                                                               \
    X(105, RReserved105)                                                                                               \
    X(106, RReserved106)                                                                                               \
    X(107, RSetViewport)                                                                                               \
    X(108, RSetScissorRect)                                                                                            \
    X(109, RSetShaderConstants)                                                                                        \
    X(110, RSetSharedConstants)                                                                                        \
    X(111, RSetTextureAndSampler)                                                                                      \
    X(112, RSetShaderBuffer)                                                                                           \
    X(113, RClearShaderResource)                                                                                       \
    X(114, RClearSampler)                                                                                              \
    X(115, RCommitStageResources)                                                                                      \
    X(116, RUnbindAllResources)                                                                                        \
    X(117, RGenerateMips)                                                                                              \
    X(118, RReserved118)                                                                                               \
    X(119, RSetShaders)                                                                                                \
    X(120, RSetRenderTargets)                                                                                          \
    X(121, RReserved121)                                                                                               \
    X(122, RReserved122)                                                                                               \
    X(123, RClear)                                                                                                     \
    X(124, RDraw)                                                                                                      \
    X(125, RDrawIndexed)                                                                                               \
    X(126, RDrawIndexedBatch)                                                                                          \
    X(127, RGetContextStats)                                                                                           \
    X(128, RResetContextStats)                                                                                         \
    X(129, RGetBackBufferSize)                                                                                         \
    X(130, RGetRenderTargetSize)                                                                                       \
    X(131, RSetFrontBufferFormat)                                                                                      \
    X(132, RReserved132)                                                                                               \
    X(133, RSetSyncInterval)                                                                                           \
    X(134, RGetColorChannel)                                                                                           \
    X(135, RSetEngineCallback)                                                                                         \
    X(136, RSetComputeTarget)                                                                                          \
    X(137, RDispatch)                                                                                                  \
    X(138, RResetTopology)                                                                                             \
    X(139, RReserved139)                                                                                               \
    X(140, RGetFormatSupport)                                                                                          \
    X(141, RRegisterStreamedTexture)                                                                                   \
    X(142, RSetStreamingRequest)                                                                                       \
    X(143, RStreamingControl)                                                                                          \
    X(144, RAddDeviceChangeStartCallback)                                                                              \
    X(145, RRemoveDeviceChangeStartCallback)                                                                           \
    X(146, RAddDeviceChangeEndCallback)                                                                                \
    X(147, RRemoveDeviceChangeEndCallback)                                                                             \
    X(148, RGetWindowSharedTexture)                                                                                    \
    X(149, RGetApiVersion)                                                                                             \
    X(150, RRunVendorEffect)                                                                                           \
    X(151, RGetDevice)                                                                                                 \
    X(152, RGetDeviceContext)                                                                                          \
    X(153, RSetReversedDepth)                                                                                          \
    X(154, RSetSamplerMipBias)                                                                                         \
    X(155, RSetSamplerMipRange)                                                                                        \
    X(156, RReserved156)                                                                                               \
    X(157, RReserved157)                                                                                               \
    X(158, RReserved158)                                                                                               \
    X(159, RGetInfoText)                                                                                               \
    X(160, RReadTexture2D)                                                                                             \
    X(161, RSubmit)

void Remove(std::vector<SRecordingControl::SCallback>& list, RDeviceChangeCallback f, uint64_t value)
{
    for (size_t i = list.size(); i > 0; --i) {
        if (list[i - 1].m_Function == f && list[i - 1].m_Value == value)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
}

void FillOps()
{
#define RECORDING_FILL(index, name) s_Ops.name = &Recorder<index, decltype(s_Ops.name)>::Call;
    RECORDING_SLOTS(RECORDING_FILL)
#undef RECORDING_FILL
    s_Ops.RCreateRenderer = [](int32_t output) -> int32_t {
        s_Control.Record(0);
        s_Control.m_LastDisplayIndex = static_cast<uint32_t>(output);
        return s_Control.m_CreateResult;
    };
    s_Ops.RInitialize = [](uint32_t) -> int32_t {
        s_Control.Record(2);
        return s_Control.m_InitializeResult;
    };
    s_Ops.RChangeDeviceState = [](RWindowHandle, RWindowHandle, uint32_t, uint32_t, uint32_t, uint64_t) -> bool {
        s_Control.Record(4);
        if (!s_Control.m_ChangeStateResult)
            return false;
        ++s_Control.m_StateChanges;
        for (const SRecordingControl::SCallback& c : std::vector<SRecordingControl::SCallback>(s_Control.m_Lost))
            c.m_Function(c.m_Value);
        for (const SRecordingControl::SCallback& c : std::vector<SRecordingControl::SCallback>(s_Control.m_Restored))
            c.m_Function(c.m_Value);
        return true;
    };
    // The adapter values the real back end answers on a level 11_0 device.
    s_Ops.RGetFeatureLevelLimits = [](uint32_t out[4]) -> bool {
        s_Control.Record(81);
        out[0] = out[1] = 1280;
        out[2] = out[3] = 16;
        return true;
    };
    s_Ops.RAddDeviceChangeStartCallback = [](RDeviceChangeCallback f, uint64_t value) {
        s_Control.Record(144);
        s_Control.m_Lost.push_back({f, value});
    };
    s_Ops.RRemoveDeviceChangeStartCallback = [](RDeviceChangeCallback f, uint64_t value) {
        s_Control.Record(145);
        Remove(s_Control.m_Lost, f, value);
    };
    s_Ops.RAddDeviceChangeEndCallback = [](RDeviceChangeCallback f, uint64_t value) {
        s_Control.Record(146);
        s_Control.m_Restored.push_back({f, value});
    };
    s_Ops.RRemoveDeviceChangeEndCallback = [](RDeviceChangeCallback f, uint64_t value) {
        s_Control.Record(147);
        Remove(s_Control.m_Restored, f, value);
    };
    s_Ops.RBeginFrame = [](RWindowHandle) -> bool {
        s_Control.Record(61);
        return true;
    };
    s_Ops.RPresent = [](const RRect*, const RRect*, RWindowHandle, float) -> bool {
        s_Control.Record(63);
        return s_Control.m_PresentResult;
    };
    s_Ops.RGetDeviceCaps = []() -> SDeviceCaps* {
        s_Control.Record(68);
        return &s_Control.m_Caps;
    };
    s_Ops.RSetGamma = [](float gamma) {
        s_Control.Record(70);
        s_Control.m_LastGamma = gamma;
    };
    s_Ops.RGetBackBufferSize = [](uint32_t* width, uint32_t* height) {
        s_Control.Record(129);
        *width = 640;
        *height = 480;
    };
    s_Ops.RCreateRenderContext = []() -> SRenderContext* {
        s_Control.Record(92);
        ++s_Control.m_ContextsCreated;
        return reinterpret_cast<SRenderContext*>(uintptr_t(0x2000) + s_Control.m_ContextsCreated * 16);
    };
    s_Ops.RGetImmediateContext = []() -> SRenderContext* {
        s_Control.Record(93);
        return IMMEDIATE;
    };
    s_Ops.RSetEngineCallback = [](void* callback) {
        s_Control.Record(135);
        s_Control.m_EngineCallback = callback;
    };
    s_Ops.RGetApiVersion = []() -> uint32_t {
        s_Control.Record(149);
        return 11;
    };
}

} // namespace

extern "C" __attribute__((visibility("default"))) SRecordingControl* RecordingControl() { return &s_Control; }

extern "C" __attribute__((visibility("default"))) SRendererAPI* CreateRenderer()
{
    if (!s_Control.m_CreateObject)
        return nullptr;
    if (s_Ops.RCreateRenderer == nullptr)
        FillOps();
    ++s_Control.m_Created;
    SRendererAPI* api = new (std::nothrow) SRendererAPI;
    if (api != nullptr)
        api->m_Ops = &s_Ops;
    return api;
}

#ifndef RECORDING_WITHOUT_DESTROY
extern "C" __attribute__((visibility("default"))) void DestroyRenderer(SRendererAPI* api)
{
    ++s_Control.m_Destroyed;
    delete api;
}
#endif
