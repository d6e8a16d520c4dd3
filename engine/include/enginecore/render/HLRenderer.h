#pragma once
// The engine's renderer interface: every module draws through the one object
// behind g_Renderer, the real front end (CRenderer) or the null renderer
// (CNullRenderer). The operations are declared in their fixed slot order.
//
// Device work is bracketed by AcquireRenderer/ReleaseRenderer with a label
// "AcqRnd <operation>" that only documents the call site; modules ask
// IsNullRenderer before device-only work.
#include "enginecore/Export.h"

#include <cstdint>

struct mtx34;
struct vec2;
struct vec3;
struct vec4;
struct mtx44;
struct SDisplayMode;
class CRenderContext;
class IHLRenderQueue;
class CDebugRenderer;
class CSurface;
class CTexture;
class CFont;
class IMaterial;

/// Options the engine's frame fills from console variables.
struct SRenderOptions {
    void* m_Pointers[2] = {nullptr, nullptr};
    uint32_t m_Value = 1024;
    uint8_t m_Flags = 0; ///< bits 0-2
    uint64_t m_Words[2] = {0, 0};
};

/// Per-frame counters and rates.
struct SRenderFrameStats {
    uint32_t m_Counters[8] = {};  ///< cleared by each BeginFrame; [0] feeds the per-second rate
    float m_PerSecondRate = 0.0f; ///< counter 0 in millions per second
    float m_AverageRate = 0.0f;   ///< presents per second over about half a second
    float m_InstantRate = 0.0f;   ///< 1000 / ms since the previous present
};

/// Called after a successful device reset.
typedef void (*RResetCallback)();
/// Called by the back end around device-state changes.
typedef void (*RDeviceCallback)(uint64_t context);

class ENGINE_API IHLRenderer {
public:
    virtual ~IHLRenderer(); // 0
    /// The immediate context, bound to a thread-context node (may be null).
    virtual CRenderContext* GetImmediateContext(void* threadNode) = 0;    // 1
    virtual CRenderContext* AcquireDeferredContext(void* threadNode) = 0; // 2
    virtual void ReleaseDeferredContext(CRenderContext* context) = 0;     // 3
    virtual bool ApplyVideoSettings(void* window, void* secondWindow, uint32_t width, uint32_t height,
                                    uint32_t colourBits, uint32_t fullscreen, bool lowestRefresh) = 0;            // 4
    virtual void ShutdownFrontEnd() = 0;                                                                          // 5
    virtual bool IsNullRenderer() = 0;                                                                            // 6
    virtual int32_t GetDesktopSize(int32_t* width, int32_t* height) = 0;                                          // 7
    virtual bool BeginFrame(void* window) = 0;                                                                    // 8
    virtual void EndFrame() = 0;                                                                                  // 9
    virtual bool Present(void* window, const int32_t* source, const int32_t* destination) = 0;                    // 10
    virtual void DiscardDynamicBuffers() = 0;                                                                     // 11
    virtual void SetGamma(float gamma) = 0;                                                                       // 12
    virtual void GetGammaRange(float* minimum, float* maximum) = 0;                                               // 13
    virtual void ResetGamma() = 0;                                                                                // 14
    virtual void AddDeviceLostCallback(RDeviceCallback callback, uint64_t context) = 0;                           // 15
    virtual void RemoveDeviceLostCallback(RDeviceCallback callback, uint64_t context) = 0;                        // 16
    virtual void AddDeviceRestoredCallback(RDeviceCallback callback, uint64_t context) = 0;                       // 17
    virtual void RemoveDeviceRestoredCallback(RDeviceCallback callback, uint64_t context) = 0;                    // 18
    virtual void ApplyTextureQuality() = 0;                                                                       // 19
    virtual void SetTextureStreamingOverride(uint32_t megabytes) = 0;                                             // 20
    virtual uint32_t GetTextureStreamingOverride() = 0;                                                           // 21
    virtual void FlushImmediateContext() = 0;                                                                     // 22
    virtual void BackEndOp76() = 0;                                                                               // 23
    virtual bool BackEndOp77() = 0;                                                                               // 24
    virtual bool BackEndOp78() = 0;                                                                               // 25
    virtual void BackEndOp79() = 0;                                                                               // 26
    virtual void BackEndOp80() = 0;                                                                               // 27
    virtual bool SupportsOp28() = 0;                                                                              // 28
    virtual bool LoadDeviceScript() = 0;                                                                          // 29
    virtual void LoadResources() = 0;                                                                             // 30
    virtual void ReloadDebugFont(uint32_t value0, uint32_t value1) = 0;                                           // 31
    virtual void ReleaseResources() = 0;                                                                          // 32
    virtual bool ResetDevice() = 0;                                                                               // 33
    virtual float GetFrameTime() = 0;                                                                             // 34
    virtual uint32_t GetWidth() = 0;                                                                              // 35
    virtual uint32_t GetHeight() = 0;                                                                             // 36
    virtual uint32_t GetBackBufferWidth() = 0;                                                                    // 37
    virtual uint32_t GetBackBufferHeight() = 0;                                                                   // 38
    virtual uint32_t GetColorBits() = 0;                                                                          // 39
    virtual uint32_t GetAlphaBits() = 0;                                                                          // 40
    virtual void SetTextureQuality(uint32_t level) = 0;                                                           // 41
    virtual void EnableLock(bool on) = 0;                                                                         // 42
    virtual void AcquireRenderer(const char* label) = 0;                                                          // 43
    virtual void ReleaseRenderer() = 0;                                                                           // 44
    virtual bool TestFlagClear(uint32_t value) = 0;                                                               // 45
    virtual bool IsRendererInUse() = 0;                                                                           // 46
    virtual SRenderOptions* GetRenderOptions() = 0;                                                               // 47
    virtual void GetDesktopRect(int32_t rect[4]) = 0;                                                             // 48
    virtual IHLRenderQueue* GetRenderQueue(const char* name, uint32_t id, uint32_t mode) = 0;                     // 49
    virtual void BeginQueueRecording() = 0;                                                                       // 50
    virtual void* EndQueueRecording() = 0;                                                                        // 51
    virtual void SetQueuePlayback(void* recording) = 0;                                                           // 52
    virtual void ClearQueuePlayback() = 0;                                                                        // 53
    virtual bool HasQueuePlayback() = 0;                                                                          // 54
    virtual void DeleteQueueRecording(void* recording) = 0;                                                       // 55
    virtual CSurface* GetCommonDynSurface1() = 0;                                                                 // 56
    virtual CSurface* GetCommonDynSurface2() = 0;                                                                 // 57
    virtual CSurface* GetCommonDynSurface3() = 0;                                                                 // 58
    virtual CSurface* GetCommonDynSurface4() = 0;                                                                 // 59
    virtual CSurface* GetCommonDynSurface5() = 0;                                                                 // 60
    virtual CSurface* GetCommonDynSurface6() = 0;                                                                 // 61
    virtual CSurface* GetCommonDynSurface7() = 0;                                                                 // 62
    virtual CSurface* GetCommonDynSurface8() = 0;                                                                 // 63
    virtual CSurface* GetCommonDynSurface9() = 0;                                                                 // 64
    virtual CSurface* GetCommonDynSurface10() = 0;                                                                // 65
    virtual CSurface* GetCommonDynSurface11() = 0;                                                                // 66
    virtual int64_t GetFrameCounter() = 0;                                                                        // 67
    virtual uint32_t GetMaxTextureWidth() = 0;                                                                    // 68
    virtual uint32_t GetMaxTextureHeight() = 0;                                                                   // 69
    virtual uint32_t GetBackEndValue() = 0;                                                                       // 70
    virtual uint32_t GetVideoMemoryClass() = 0;                                                                   // 71
    virtual const SDisplayMode* GetDisplayModes() = 0;                                                            // 72
    virtual int32_t GetDisplayModeCount() = 0;                                                                    // 73
    virtual uint32_t GetFeatureLevelKind() = 0;                                                                   // 74
    virtual SRenderFrameStats* GetFrameStatistics() = 0;                                                          // 75
    virtual SRenderFrameStats* GetExtraStatistics() = 0;                                                          // 76
    virtual void Reserved77() = 0;                                                                                // 77
    virtual CDebugRenderer* GetDebugRenderer() = 0;                                                               // 78
    virtual void SetDebugVolume(const vec3& centre, const vec3& halfSize, uint32_t colour) = 0;                   // 79
    virtual void AddLine(const vec3& from, const vec3& to, uint32_t colour) = 0;                                  // 80
    virtual void AddLineAA(const vec3& from, const vec3& to, uint32_t colour) = 0;                                // 81
    virtual void AddArrow(const vec3& from, const vec3& to, uint32_t colour) = 0;                                 // 82
    virtual void AddPoint(const vec3& at, float size, uint32_t colour) = 0;                                       // 83
    virtual void AddExtentsCentred(const vec3& centre, const vec3& halfSize, uint32_t colour) = 0;                // 84
    virtual void AddExtents(const vec3& minimum, const vec3& maximum, uint32_t colour) = 0;                       // 85
    virtual void AddExtentsCentredAA(const vec3& centre, const vec3& halfSize, uint32_t colour) = 0;              // 86
    virtual void AddExtentsAA(const vec3& minimum, const vec3& maximum, uint32_t colour) = 0;                     // 87
    virtual void AddEllipse(const vec3& centre, const vec3& axis0, const vec3& axis1, uint32_t colour) = 0;       // 88
    virtual void AddTriangleEx(const vec3& a, const vec3& b, const vec3& c, uint32_t colour, uint32_t flags) = 0; // 89
    virtual void AddTriangle(const vec3& a, const vec3& b, const vec3& c, uint32_t colour) = 0;                   // 90
    virtual void AddConvexPoly(const vec3* points, uint32_t count, uint32_t colour) = 0;                          // 91
    virtual void AddText3D(const vec3& at, uint32_t colour, const char* text) = 0;                                // 92
    virtual void AddText2D(float x, float y, uint32_t colour, const char* text) = 0;                              // 93
    virtual void AddScreenRect(float x0, float y0, float x1, float y1, uint32_t colour) = 0;                      // 94
    virtual void AddScreenQuad(const vec2* corners, uint32_t colour) = 0;                                         // 95
    virtual vec2* GetTextSize(vec2* out, const char* text, float scale) = 0;                                      // 96
    virtual vec2* GetTextSizeW(vec2* out, const char16_t* text, float scale) = 0;                                 // 97
    virtual float GetTextWidthW(const char16_t* text, float scale) = 0;                                           // 98
    virtual float GetTextHeightW(const char16_t* text, float scale) = 0;                                          // 99
    virtual void SwapDebugRenderers() = 0;                                                                        // 100
    virtual void ClearFillDebugRenderer() = 0;                                                                    // 101
    virtual CFont* GetDebugFont() = 0;                                                                            // 102
    virtual CTexture* GetDebugFontTexture() = 0;                                                                  // 103
    virtual void SetScreenReferenceSize(int32_t width, int32_t height) = 0;                                       // 104
    virtual vec2 GetScreenScale() = 0;                                                                            // 105
    virtual void SetDebugDrawDistance(float distance) = 0;                                                        // 106
    virtual float GetDebugDrawDistance() = 0;                                                                     // 107
    virtual void RenderDebug(CRenderContext* context) = 0;                                                        // 108
    virtual void SetDebugDepthTest(bool on) = 0;                                                                  // 109
    virtual int32_t ReadBackBuffer(uint32_t width, uint32_t height, uint32_t bitsPerPixel, void* destination,
                                   uint32_t pitch) = 0; // 110
    virtual bool IsInFrame() = 0;                       // 111
    /// Reserves and locks `size` bytes of the frame's dynamic vertices at a
    /// multiple of `alignment`; null with *offset 0xFFFFFFFF when it cannot.
    virtual void* AllocDynamicVertices(uint32_t* offset, uint64_t size, uint32_t alignment) = 0; // 112
    virtual void UnlockDynamicVertices(void* block) = 0;                                         // 113
    virtual void* AllocDynamicIndices(uint32_t* offset, uint64_t size, uint32_t alignment) = 0;  // 114
    virtual void UnlockDynamicIndices(void* block) = 0;                                          // 115
    virtual void* GetDynamicVertexBuffer() = 0;                                                  // 116
    virtual void* GetDynamicIndexBuffer() = 0;                                                   // 117
    virtual void Reserved118() = 0;                                                              // 118
    virtual void SetResetCallback(RResetCallback callback) = 0;                                  // 119
    virtual CTexture* GetBackBufferSnapshot() = 0;                                               // 120
    virtual void RequestBackBufferSnapshot() = 0;                                                // 121
    virtual void SaveBackBufferSnapshot(const char* path) = 0;                                   // 122
    virtual void SetMainViewVectors(const vec3& first, const vec3& second) = 0;                  // 123
    virtual void SetMainViewMatrix(const mtx34& view) = 0;                                       // 124
    virtual void SetMainViewProjection1(const float matrix[16]) = 0;                             // 125
    virtual void SetMainViewProjection2(const float matrix[16]) = 0;                             // 126
    virtual void SetFrameLightDirection(float x, float y, float z) = 0;                          // 127
    virtual void SetFrameLightValue(uint64_t value) = 0;                                         // 128
    virtual void SetMainLight(void* light) = 0;                                                  // 129
    virtual void SetFrameParameter(float value) = 0;                                             // 130
    virtual uint32_t GetGpuCount() = 0;                                                          // 131
    virtual bool IsLeadFrame() = 0;                                                              // 132
    virtual const char* GetAdapterIdentifier() = 0;                                              // 133
    virtual bool HasCapability0() = 0;                                                           // 134
    virtual void SuspendRendering(uint32_t on) = 0;                                              // 135
    virtual void* BackEndOp148(void* renderTarget) = 0;                                          // 136
    virtual uint32_t BackEndOp149() = 0;                                                         // 137
    virtual bool GetWPFInteropMode() = 0;                                                        // 138
    virtual void SetWPFInteropMode(uint32_t on) = 0;                                             // 139
    virtual void BackEndOp154(float bias) = 0;                                                   // 140
    virtual void BackEndOp155(float minimum, float maximum) = 0;                                 // 141
    virtual IMaterial* GetExtentsStencilFill() = 0;                                              // 142
    virtual IMaterial* GetExtentsStencilClear() = 0;                                             // 143
    virtual CSurface* GetExtentsBoxSurface() = 0;                                                // 144
    virtual CSurface* GetBasicGeoms() = 0;                                                       // 145
    virtual void OnLevelExit() = 0;                                                              // 146
};
