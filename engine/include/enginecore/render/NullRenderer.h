#pragma once
// Stand-in renderer for "/norender" and the conversion tools: no back end is
// ever opened. Data-only modules still start, the lock still works (recursive,
// counted), and all other calls do nothing or give 0, false, null or 1x1.
// Code that needs a real device checks IsNullRenderer first.
#include "enginecore/render/HLRenderer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class ENGINE_API CNullRenderer : public IHLRenderer {
public:
    CNullRenderer() = default;
    ~CNullRenderer() override;

    CRenderContext* GetImmediateContext(void*) override { return nullptr; }
    CRenderContext* AcquireDeferredContext(void*) override { return nullptr; }
    void ReleaseDeferredContext(CRenderContext*) override {}
    bool ApplyVideoSettings(void* window, void* secondWindow, uint32_t width, uint32_t height, uint32_t colourBits,
                            uint32_t fullscreen, bool lowestRefresh) override;
    void ShutdownFrontEnd() override;
    bool IsNullRenderer() override { return true; }
    int32_t GetDesktopSize(int32_t* width, int32_t* height) override;
    bool BeginFrame(void*) override { return false; }
    void EndFrame() override {}
    bool Present(void*, const int32_t*, const int32_t*) override { return false; }
    void DiscardDynamicBuffers() override {}
    void SetGamma(float) override {}
    void GetGammaRange(float* minimum, float* maximum) override;
    void ResetGamma() override {}
    void AddDeviceLostCallback(RDeviceCallback, uint64_t) override {}
    void RemoveDeviceLostCallback(RDeviceCallback, uint64_t) override {}
    void AddDeviceRestoredCallback(RDeviceCallback, uint64_t) override {}
    void RemoveDeviceRestoredCallback(RDeviceCallback, uint64_t) override {}
    void ApplyTextureQuality() override {}
    void SetTextureStreamingOverride(uint32_t) override {}
    uint32_t GetTextureStreamingOverride() override { return 0; }
    void FlushImmediateContext() override {}
    void BackEndOp76() override {}
    bool BackEndOp77() override { return false; }
    bool BackEndOp78() override { return false; }
    void BackEndOp79() override {}
    void BackEndOp80() override {}
    bool SupportsOp28() override { return false; }
    bool LoadDeviceScript() override { return false; }
    void LoadResources() override;
    void ReloadDebugFont(uint32_t, uint32_t) override {}
    void ReleaseResources() override;
    bool ResetDevice() override { return false; }
    float GetFrameTime() override { return 0.0f; }
    uint32_t GetWidth() override { return 1; }
    uint32_t GetHeight() override { return 1; }
    uint32_t GetBackBufferWidth() override { return 1; }
    uint32_t GetBackBufferHeight() override { return 1; }
    uint32_t GetColorBits() override { return 0; }
    uint32_t GetAlphaBits() override { return 0; }
    void SetTextureQuality(uint32_t) override {}
    void EnableLock(bool) override {}
    void AcquireRenderer(const char* label) override;
    void ReleaseRenderer() override;
    bool TestFlagClear(uint32_t) override { return false; }
    bool IsRendererInUse() override { return false; }
    SRenderOptions* GetRenderOptions() override { return &m_RenderOptions; }
    void GetDesktopRect(int32_t rect[4]) override;
    IHLRenderQueue* GetRenderQueue(const char*, uint32_t, uint32_t) override { return nullptr; }
    void BeginQueueRecording() override {}
    void* EndQueueRecording() override { return nullptr; }
    void SetQueuePlayback(void*) override {}
    void ClearQueuePlayback() override {}
    bool HasQueuePlayback() override { return false; }
    void DeleteQueueRecording(void*) override {}
    CSurface* GetCommonDynSurface1() override { return nullptr; }
    CSurface* GetCommonDynSurface2() override { return nullptr; }
    CSurface* GetCommonDynSurface3() override { return nullptr; }
    CSurface* GetCommonDynSurface4() override { return nullptr; }
    CSurface* GetCommonDynSurface5() override { return nullptr; }
    CSurface* GetCommonDynSurface6() override { return nullptr; }
    CSurface* GetCommonDynSurface7() override { return nullptr; }
    CSurface* GetCommonDynSurface8() override { return nullptr; }
    CSurface* GetCommonDynSurface9() override { return nullptr; }
    CSurface* GetCommonDynSurface10() override { return nullptr; }
    CSurface* GetCommonDynSurface11() override { return nullptr; }
    int64_t GetFrameCounter() override { return 0; }
    uint32_t GetMaxTextureWidth() override { return 0; }
    uint32_t GetMaxTextureHeight() override { return 0; }
    uint32_t GetBackEndValue() override { return 0; }
    uint32_t GetVideoMemoryClass() override { return 0; }
    const SDisplayMode* GetDisplayModes() override { return nullptr; }
    int32_t GetDisplayModeCount() override { return 0; }
    uint32_t GetFeatureLevelKind() override { return 0; }
    SRenderFrameStats* GetFrameStatistics() override { return &m_Statistics; }
    SRenderFrameStats* GetExtraStatistics() override { return &m_Statistics; }
    void Reserved77() override {}
    CDebugRenderer* GetDebugRenderer() override { return nullptr; }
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
    vec2* GetTextSize(vec2* out, const char* text, float scale) override;
    vec2* GetTextSizeW(vec2* out, const char16_t* text, float scale) override;
    float GetTextWidthW(const char16_t*, float) override { return 0.0f; }
    float GetTextHeightW(const char16_t*, float) override { return 0.0f; }
    void SwapDebugRenderers() override {}
    void ClearFillDebugRenderer() override {}
    CFont* GetDebugFont() override { return nullptr; }
    CTexture* GetDebugFontTexture() override { return nullptr; }
    void SetScreenReferenceSize(int32_t, int32_t) override {}
    vec2 GetScreenScale() override;
    void SetDebugDrawDistance(float) override {}
    float GetDebugDrawDistance() override { return 3.4028235e38f; }
    void RenderDebug(CRenderContext*) override {}
    void SetDebugDepthTest(bool) override {}
    int32_t ReadBackBuffer(uint32_t, uint32_t, uint32_t, void*, uint32_t) override { return 0; }
    bool IsInFrame() override { return false; }
    void* AllocDynamicVertices(uint32_t* offset, uint64_t, uint32_t) override { return NoDynamicRange(offset); }
    void UnlockDynamicVertices(void*) override {}
    void* AllocDynamicIndices(uint32_t* offset, uint64_t, uint32_t) override { return NoDynamicRange(offset); }
    void UnlockDynamicIndices(void*) override {}
    static void* NoDynamicRange(uint32_t* offset)
    {
        if (offset != nullptr)
            *offset = 0xFFFFFFFFu;
        return nullptr;
    }
    void* GetDynamicVertexBuffer() override { return nullptr; }
    void* GetDynamicIndexBuffer() override { return nullptr; }
    void Reserved118() override {}
    void SetResetCallback(RResetCallback) override {}
    CTexture* GetBackBufferSnapshot() override { return nullptr; }
    void RequestBackBufferSnapshot() override {}
    void SaveBackBufferSnapshot(const char*) override {}
    void SetMainViewVectors(const vec3&, const vec3&) override {}
    void SetMainViewMatrix(const mtx34&) override {}
    void SetMainViewProjection1(const float*) override {}
    void SetMainViewProjection2(const float*) override {}
    void SetFrameLightDirection(float, float, float) override {}
    void SetFrameLightValue(uint64_t) override {}
    void SetMainLight(void*) override {}
    void SetFrameParameter(float) override {}
    uint32_t GetGpuCount() override { return 0; }
    bool IsLeadFrame() override { return false; }
    const char* GetAdapterIdentifier() override { return "null"; }
    bool HasCapability0() override { return false; }
    void SuspendRendering(uint32_t) override {}
    void* BackEndOp148(void*) override { return nullptr; }
    uint32_t BackEndOp149() override { return 0; }
    bool GetWPFInteropMode() override { return false; }
    void SetWPFInteropMode(uint32_t) override {}
    void BackEndOp154(float) override {}
    void BackEndOp155(float, float) override {}
    IMaterial* GetExtentsStencilFill() override { return nullptr; }
    IMaterial* GetExtentsStencilClear() override { return nullptr; }
    CSurface* GetExtentsBoxSurface() override { return nullptr; }
    CSurface* GetBasicGeoms() override { return nullptr; }
    void OnLevelExit() override {}

    /// The one operation beyond the interface.
    virtual void* Reserved147() { return nullptr; }

    int32_t GetUserCount() const { return m_Users.load(); }

private:
    SRenderOptions m_RenderOptions;
    SRenderFrameStats m_Statistics;
    int32_t m_Word = 0;
    std::recursive_mutex m_Lock;
    std::atomic<int32_t> m_Users{0};
    int32_t m_Depth = 0;
    std::atomic<std::thread::id> m_Owner{};
};
