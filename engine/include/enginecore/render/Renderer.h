#pragma once
// The engine's renderer over the back end's renderer object: the renderer
// lock, the frame bracket (BeginFrame, EndFrame, Present), frame timing, the
// gamma value, the deferred render-context pool and the alternate-frame rules.
//
// Threads: the main thread runs the frame bracket; jobs call in through
// g_Renderer at the same time, taking the renderer lock (recursive) around
// device work. The deferred-context pool has its own lock, never held with
// the renderer lock.
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RendererApi.h"
#include "enginecore/render/device/DisplayModes.h"

#include "ksl/list.h"
#include "ksl/vector.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CJobManager;
class CDynamicBuffers;
class CRecordedRQs;

class ENGINE_API CRenderer : public IHLRenderer {
public:
    /// Bits of the renderer's flag word.
    enum FLAGS : uint32_t {
        FLAG_LOWEST_REFRESH = 1u << 0,
        FLAG_SUSPENDED = 1u << 1,
        FLAG_NEEDS_RESET = 1u << 3,
        FLAG_DEVICE_LOST = 1u << 4,
        FLAG_IN_FRAME = 1u << 5,
        FLAG_INTEROP = 1u << 6,
    };
    static constexpr uint32_t POOL_SIZE = 47;
    static constexpr uint32_t NEEDS_RESET_SLEEP_MS = 200;

    /// Over the back end in g_RendererAPI; `gpuCount` GPUs render alternate frames.
    explicit CRenderer(uint32_t gpuCount);
    ~CRenderer() override;

    CRenderContext* GetImmediateContext(void* threadNode) override;
    CRenderContext* AcquireDeferredContext(void* threadNode) override;
    void ReleaseDeferredContext(CRenderContext* context) override;
    bool ApplyVideoSettings(void* window, void* secondWindow, uint32_t width, uint32_t height, uint32_t colourBits,
                            uint32_t fullscreen, bool lowestRefresh) override;
    void ShutdownFrontEnd() override;
    bool IsNullRenderer() override { return false; }
    int32_t GetDesktopSize(int32_t* width, int32_t* height) override;
    bool BeginFrame(void* window) override;
    void EndFrame() override;
    bool Present(void* window, const int32_t* source, const int32_t* destination) override;
    void DiscardDynamicBuffers() override;
    void SetGamma(float gamma) override;
    void GetGammaRange(float* minimum, float* maximum) override;
    void ResetGamma() override;
    void AddDeviceLostCallback(RDeviceCallback callback, uint64_t context) override;
    void RemoveDeviceLostCallback(RDeviceCallback callback, uint64_t context) override;
    void AddDeviceRestoredCallback(RDeviceCallback callback, uint64_t context) override;
    void RemoveDeviceRestoredCallback(RDeviceCallback callback, uint64_t context) override;
    void ApplyTextureQuality() override;
    void SetTextureStreamingOverride(uint32_t megabytes) override { m_StreamingOverride = megabytes; }
    uint32_t GetTextureStreamingOverride() override { return m_StreamingOverride; }
    void FlushImmediateContext() override;
    void BackEndOp76() override;
    bool BackEndOp77() override;
    bool BackEndOp78() override;
    void BackEndOp79() override;
    void BackEndOp80() override;
    bool SupportsOp28() override { return true; }
    bool LoadDeviceScript() override;
    void LoadResources() override {}
    void ReloadDebugFont(uint32_t, uint32_t) override {}
    void ReleaseResources() override {}
    bool ResetDevice() override;
    float GetFrameTime() override { return m_FrameTime; }
    uint32_t GetWidth() override { return m_ModeWidth; }
    uint32_t GetHeight() override { return m_ModeHeight; }
    uint32_t GetBackBufferWidth() override;
    uint32_t GetBackBufferHeight() override;
    uint32_t GetColorBits() override;
    uint32_t GetAlphaBits() override;
    void SetTextureQuality(uint32_t level) override;
    void EnableLock(bool on) override;
    void AcquireRenderer(const char* label) override;
    void ReleaseRenderer() override;
    bool TestFlagClear(uint32_t value) override { return (value & 0xFFu) == 0; }
    bool IsRendererInUse() override { return m_Users.load(std::memory_order_acquire) != 0; }
    SRenderOptions* GetRenderOptions() override { return &m_RenderOptions; }
    void GetDesktopRect(int32_t rect[4]) override;
    IHLRenderQueue* GetRenderQueue(const char* name, uint32_t id, uint32_t mode) override;
    void BeginQueueRecording() override;
    void* EndQueueRecording() override;
    void SetQueuePlayback(void* recording) override;
    void ClearQueuePlayback() override;
    bool HasQueuePlayback() override;
    void DeleteQueueRecording(void* recording) override;
    CSurface* GetCommonDynSurface1() override { return m_CommonSurfaces[0]; }
    CSurface* GetCommonDynSurface2() override { return m_CommonSurfaces[1]; }
    CSurface* GetCommonDynSurface3() override { return m_CommonSurfaces[2]; }
    CSurface* GetCommonDynSurface4() override { return m_CommonSurfaces[3]; }
    CSurface* GetCommonDynSurface5() override { return m_CommonSurfaces[4]; }
    CSurface* GetCommonDynSurface6() override { return m_CommonSurfaces[5]; }
    CSurface* GetCommonDynSurface7() override { return m_CommonSurfaces[6]; }
    CSurface* GetCommonDynSurface8() override { return m_CommonSurfaces[7]; }
    CSurface* GetCommonDynSurface9() override { return m_CommonSurfaces[8]; }
    CSurface* GetCommonDynSurface10() override { return m_CommonSurfaces[9]; }
    CSurface* GetCommonDynSurface11() override { return m_CommonSurfaces[10]; }
    int64_t GetFrameCounter() override { return m_FrameCounter; }
    uint32_t GetMaxTextureWidth() override;
    uint32_t GetMaxTextureHeight() override;
    uint32_t GetBackEndValue() override { return m_BackEndValue; }
    uint32_t GetVideoMemoryClass() override { return m_VideoMemoryClass; }
    const SDisplayMode* GetDisplayModes() override;
    int32_t GetDisplayModeCount() override;
    uint32_t GetFeatureLevelKind() override { return m_RenderPlatform; }
    SRenderFrameStats* GetFrameStatistics() override { return &m_FrameStats; }
    SRenderFrameStats* GetExtraStatistics() override { return &m_ExtraStats; }
    void Reserved77() override {}
    CDebugRenderer* GetDebugRenderer() override;
    void SetDebugVolume(const vec3&, const vec3&, uint32_t) override {}
    void AddLine(const vec3&, const vec3&, uint32_t) override {}
    void AddLineAA(const vec3&, const vec3&, uint32_t) override {}
    void AddArrow(const vec3&, const vec3&, uint32_t) override {}
    void AddPoint(const vec3&, float, uint32_t) override {}
    void AddExtentsCentred(const vec3&, const vec3&, uint32_t) override {}
    void AddExtents(const vec3&, const vec3&, uint32_t) override {}
    void AddExtentsCentredAA(const vec3&, const vec3&, uint32_t) override {}
    void AddExtentsAA(const vec3&, const vec3&, uint32_t) override {}
    void AddEllipse(const vec3&, const vec3&, const vec3&, uint32_t) override {}
    void AddTriangleEx(const vec3&, const vec3&, const vec3&, uint32_t, uint32_t) override {}
    void AddTriangle(const vec3&, const vec3&, const vec3&, uint32_t) override {}
    void AddConvexPoly(const vec3*, uint32_t, uint32_t) override {}
    void AddText3D(const vec3&, uint32_t, const char*) override {}
    void AddText2D(float, float, uint32_t, const char*) override {}
    void AddScreenRect(float, float, float, float, uint32_t) override {}
    void AddScreenQuad(const vec2*, uint32_t) override {}
    vec2* GetTextSize(vec2* out, const char*, float) override;
    vec2* GetTextSizeW(vec2* out, const char16_t*, float) override;
    float GetTextWidthW(const char16_t*, float) override { return 0.0f; }
    float GetTextHeightW(const char16_t*, float) override { return 0.0f; }
    void SwapDebugRenderers() override;
    void ClearFillDebugRenderer() override {}
    CFont* GetDebugFont() override { return nullptr; }
    CTexture* GetDebugFontTexture() override { return nullptr; }
    void SetScreenReferenceSize(int32_t width, int32_t height) override;
    vec2 GetScreenScale() override;
    void SetDebugDrawDistance(float distance) override { m_DebugDrawDistance = distance < 0.0f ? 0.0f : distance; }
    float GetDebugDrawDistance() override { return m_DebugDrawDistance; }
    void RenderDebug(CRenderContext*) override {}
    void SetDebugDepthTest(bool on) override { m_DebugDepthTest = on ? 0 : -1; }
    int32_t ReadBackBuffer(uint32_t width, uint32_t height, uint32_t bitsPerPixel, void* destination,
                           uint32_t pitch) override;
    bool IsInFrame() override { return (m_Flags.load() & FLAG_IN_FRAME) != 0; }
    void* AllocDynamicVertices(uint32_t* offset, uint64_t size, uint32_t alignment) override;
    void UnlockDynamicVertices(void* block) override;
    void* AllocDynamicIndices(uint32_t* offset, uint64_t size, uint32_t alignment) override;
    void UnlockDynamicIndices(void* block) override;
    void* GetDynamicVertexBuffer() override;
    void* GetDynamicIndexBuffer() override;
    void Reserved118() override {}
    void SetResetCallback(RResetCallback callback) override { m_ResetCallback = callback; }
    CTexture* GetBackBufferSnapshot() override { return m_Snapshot; }
    void RequestBackBufferSnapshot() override { m_SnapshotRequested = true; }
    void SaveBackBufferSnapshot(const char*) override {}
    void SetMainViewVectors(const vec3& first, const vec3& second) override;
    void SetMainViewMatrix(const mtx34& view) override;
    void SetMainViewProjection1(const float matrix[16]) override;
    void SetMainViewProjection2(const float matrix[16]) override;
    void SetFrameLightDirection(float x, float y, float z) override;
    void SetFrameLightValue(uint64_t value) override { m_FrameLightValue = value; }
    void SetMainLight(void* light) override { m_MainLight = light; }
    void SetFrameParameter(float value) override;
    uint32_t GetGpuCount() override { return m_GpuCount; }
    bool IsLeadFrame() override;
    const char* GetAdapterIdentifier() override { return m_AdapterIdentifier; }
    bool HasCapability0() override;
    void SuspendRendering(uint32_t on) override;
    void* BackEndOp148(void* renderTarget) override;
    uint32_t BackEndOp149() override;
    bool GetWPFInteropMode() override { return (m_Flags.load() & FLAG_INTEROP) != 0; }
    void SetWPFInteropMode(uint32_t on) override;
    void BackEndOp154(float bias) override;
    void BackEndOp155(float minimum, float maximum) override;
    IMaterial* GetExtentsStencilFill() override { return nullptr; }
    IMaterial* GetExtentsStencilClear() override { return nullptr; }
    CSurface* GetExtentsBoxSurface() override { return nullptr; }
    CSurface* GetBasicGeoms() override { return nullptr; }
    void OnLevelExit() override {}

    // ---- not in the interface
    /// Applies a mode (in/out): the closest display mode in full screen, the
    /// device change, and the front-end modules on the first call.
    bool ApplyVideoMode(SVideoMode& mode, void* window, void* secondWindow, uint32_t flags, uint8_t lowRefresh);
    /// The adapter values and identifier text; false when the back end has none.
    bool QueryAdapterIdentifier();
    const CDisplayModes& GetDisplayModeList() const { return m_DisplayModes; }
    uint32_t GetBackBufferFormat() const { return m_BackBufferFormat; }
    /// The dynamic buffers' life follows the renderer's resources.
    void CreateDynamicBuffers();
    void ReleaseDynamicBuffers();
    CDynamicBuffers* GetDynamicBuffers() const { return m_Dynamic; }
    /// The recording in progress and the playback (null: none).
    CRecordedRQs* GetQueueRecording() const { return m_Recording; }
    CRecordedRQs* GetQueuePlayback() const { return m_Playback; }
    /// Deletes the pooled queues (renderer shut-down).
    void DeleteQueuePool();

    // ---- front-end module state (started by the first mode applied)
    static constexpr size_t FRAME_MEMORY_SIZE = 0x6000000;
    void* m_DefaultStates[4] = {}; ///< rasterizer, blend, depth-stencil, sampler
    bool m_ModulesStarted = false;
    CTexture* m_Snapshot = nullptr;
    uint8_t m_SnapshotData = 0;
    void* m_FrameMemory = nullptr;
    size_t m_FrameMemoryUsed = 0;
    std::vector<void*> m_FrameQueues;

    /// Restores the device after a failed present (no windows, size 0xFFFFFFFF).
    bool ResetRenderer();
    /// Fills the deferred-context pool (only when the back end records on
    /// worker threads).
    void CreateContextPool();
    uint32_t GetPooledContextCount();
    uint32_t GetFlags() const { return m_Flags.load(); }
    int32_t GetLockDepth() const { return m_LockDepth; }
    int32_t GetUserCount() const { return m_Users.load(); }
    float GetGamma() const { return m_Gamma; }
    float GetFrameParameter() const { return m_FrameParameter; }
    /// The values stored by SetMainLight, SetMainViewMatrix and
    /// SetMainViewProjection1/2, as shader constants read them.
    const void* GetMainLight() const { return m_MainLight; }
    const float* GetMainViewMatrix() const { return m_ViewMatrix; }
    const float* GetMainViewProjection1() const { return m_ViewProjection1; }
    const float* GetMainViewProjection2() const { return m_ViewProjection2; }
    /// The back end renders with reversed depth.
    bool HasReversedDepth() const;

    /// The millisecond clock frame timing reads (CLOCK_MONOTONIC); tests set
    /// their own, null puts the system clock back.
    static void SetClockForTests(uint32_t (*clock)());
    /// The job manager whose render-job group EndFrame settles (may be null).
    static void SetJobManager(CJobManager* jobs);

private:
    SDeviceCaps* Caps() const;
    /// Registered with the back end around device-state changes.
    static void OnDeviceLost(uint64_t context);
    static void OnDeviceRestored(uint64_t context);
    void UpdateFrameTiming();

    float m_FrameLightDirection[3] = {0.0f, 1.0f, 0.0f};
    uint64_t m_FrameLightValue = 0;
    void* m_MainLight = nullptr;
    float m_ViewMatrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    float m_ViewProjection1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_ViewProjection2[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_ViewVectors[6] = {};
    float m_Gamma = 1.0f;
    float m_FrameParameter = 0.0f;
    float m_FrameTime = 0.0f;

    std::recursive_mutex m_Lock;
    std::atomic<int32_t> m_Users{0};
    int32_t m_LockDepth = 0;
    std::atomic<std::thread::id> m_Owner{};
    SRenderOptions m_RenderOptions;
    bool m_LockEnabled = true;
    std::atomic<uint32_t> m_Flags{0};
    uint32_t m_RenderPlatform = 0;
    uint32_t m_BackEndValue = 0;
    int32_t m_MultiGpuCount = 1;
    uint32_t m_StreamingOverride = 0;
    uint32_t m_VideoMemoryClass = 0;
    uint32_t m_BackBufferFormat = 255;
    uint32_t m_ModeWidth = 0;
    uint32_t m_ModeHeight = 0;
    bool m_Fullscreen = false;
    uint32_t m_ModeColourBits = 0;
    uint32_t m_ModeWord = 0;
    void* m_Window = nullptr;
    void* m_SecondWindow = nullptr;
    CDisplayModes m_DisplayModes;
    char m_AdapterIdentifier[256] = {};
    int32_t m_DebugDepthTest = 0;
    float m_DebugDrawDistance = 3.4028235e38f;
    CDebugRenderer* m_FillDebug = nullptr;
    CDebugRenderer* m_DrawDebug = nullptr;
    CSurface* m_CommonSurfaces[11] = {};
    int32_t m_BufferSetCount = 1;
    CDynamicBuffers* m_Dynamic = nullptr;
    ksl::vector<class CBatchedRenderQueue*> m_QueuePool;
    class CRecordedRQs* m_Recording = nullptr;
    class CRecordedRQs* m_Playback = nullptr;
    uint32_t m_GpuCount = 1;
    SRenderFrameStats m_FrameStats;
    SRenderFrameStats m_ExtraStats;
    CRenderContext* m_Immediate = nullptr;
    RResetCallback m_ResetCallback = nullptr;
    std::mutex m_PoolLock;
    ksl::list<CRenderContext*> m_Pool;
    bool m_PoolCreated = false;
    bool m_SnapshotRequested = false;
    int32_t m_ReferenceWidth = 0;
    int32_t m_ReferenceHeight = 0;
    int64_t m_FrameCounter = 0;
    int64_t m_ParameterFrame = -1;

    // frame timing
    bool m_HaveLastTime = false;
    uint32_t m_LastTime = 0;
    uint64_t m_ElapsedSum = 0;
    uint32_t m_PresentSum = 0;
};
