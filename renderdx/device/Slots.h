#pragma once
// The operations of the renderer object that this library implements, by
// area; RendererObject.cpp puts them into the table in slot order.
#include "enginecore/render/RendererApi.h"

#include <cstdarg>
#include <cstdint>

namespace rdx {

// Renderer object and device
int32_t RCreateRenderer(int32_t outputIndex);
void RShutdown();
int32_t RInitialize(uint32_t value);
SDeviceCaps* RGetDeviceCaps();
void RSetFrontBufferFormat(uint32_t format);
bool RCheckFormatSupport(uint32_t format, uint32_t ignored, uint32_t use);
uint32_t RGetApiVersion();
void* RGetDevice();
void* RGetDeviceContext();
uint32_t RSetReversedDepth(uint32_t flag);
void RSetEngineCallback(void* callback);
bool RGetFeatureLevelLimits(uint32_t out[4]);
ksl::string_base<char>* RGetInfoText(ksl::string_base<char>* out);

// Swap chains and windows
bool RChangeDeviceState(RWindowHandle outputWindow, RWindowHandle associationWindow, uint32_t width, uint32_t height,
                        uint32_t flags, uint64_t refreshRate);
bool RIsFullscreen();
bool RWinOnWmSize(uint32_t width, uint32_t height);
bool RBeginFrame(RWindowHandle window);
void RGetBackBufferSize(uint32_t* width, uint32_t* height);
uint32_t RSetSyncInterval(uint32_t interval);
uint16_t RGetColorChannel(uint32_t channel);
void RAddDeviceChangeStartCallback(RDeviceChangeCallback callback, uint64_t userValue);
void RRemoveDeviceChangeStartCallback(RDeviceChangeCallback callback, uint64_t userValue);
void RAddDeviceChangeEndCallback(RDeviceChangeCallback callback, uint64_t userValue);
void RRemoveDeviceChangeEndCallback(RDeviceChangeCallback callback, uint64_t userValue);
void* RGetWindowSharedTexture(RWindowHandle window);
int32_t RReadBackBuffer(uint32_t width, uint32_t height, uint32_t bitsPerPixel, void* buffer, uint32_t rowPitch);
void RSetGamma(float gamma);

// Frame submission
void RSubmit(uint32_t type);
bool RPresent(const RRect* source, const RRect* destination, RWindowHandle window, float dirtyRegion);
int32_t REndFrame();
SFrameStats* RGetFrameStats();

// Profiler markers
void RInitProfilerMarkers();
void RPushProfilerMarker(SRenderContext* context, uint32_t ignored, const char* format, ...);
void RPopProfilerMarker(SRenderContext* context);
void RSetProfilerMarker(SRenderContext* context, uint32_t ignored, const char* format, ...);
void RNameProfilerThread(uint32_t threadId, const char* name);

/// The table every renderer object points at.
const SRendererAPIOps& OperationTable();

/// The object CreateRenderer made, or null.
SRendererAPI* RendererObject();

} // namespace rdx

extern "C" {
__attribute__((visibility("default"))) SRendererAPI* CreateRenderer();
__attribute__((visibility("default"))) void DestroyRenderer(SRendererAPI* renderer);
}
