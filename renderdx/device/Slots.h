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

// Pipeline states
void* RCreateRasterizerState(uint32_t stateWord, uint32_t flags);
void* RCreateDepthStencilState(const void* stateRecord, uint32_t kind);
void* RCreateBlendState(const uint32_t targetWords[4]);
/// One body for the rasterizer, depth-stencil and blend releases.
void RReleaseState(void** state);
void* RCreateSamplerState(uint32_t stateWord);
void RReleaseSamplerState(void** state);
void RSetSamplerMipBias(float bias);
void RSetSamplerMipRange(float minimum, float maximum);

// Geometry and shader buffers
RGeometryBuffer* RCreateVertexBuffer(uint32_t byteSize, uint32_t dynamic, uint32_t unused, uint32_t memoryCategory,
                                     const char* name);
RGeometryBuffer* RCreateStaticVertexBuffer(uint32_t byteSize, const void* data, uint32_t memoryCategory,
                                           const char* name);
RGeometryBuffer* RCreateIndexBuffer(uint32_t byteSize, uint32_t dynamic, uint32_t memoryCategory, const char* name);
RGeometryBuffer* RCreateStaticIndexBuffer(uint32_t byteSize, const void* data, uint32_t memoryCategory,
                                          const char* name);
RGeometryBuffer* RCreateInstanceBuffer(uint32_t registerCount, uint32_t memoryCategory, const char* name);
/// One body for every geometry-buffer release, lock and unlock.
void RReleaseGeometryBuffer(RGeometryBuffer** buffer);
void* RLockGeometryBuffer(RGeometryBuffer* buffer, uint32_t offset, uint32_t size, uint32_t mode);
void RUnlockGeometryBuffer(RGeometryBuffer* buffer, void* block);
void* RLockInstanceBuffer(RGeometryBuffer* buffer);
RShaderBuffer* RCreateShaderBuffer(uint32_t formatOrStride, uint32_t count, uint32_t usage, uint32_t flags,
                                   uint32_t unused, const void* data, uint32_t memoryCategory, const char* name);
void RReleaseShaderBuffer(RShaderBuffer** buffer);
/// Default-usage locks not yet unlocked.
uint32_t OpenBufferLockCount();
void DropBufferLocks();

// Vertex layouts and shaders
RVertexLayout* RCreateVertexLayout(const void* entries, uint32_t count);
void RReleaseVertexLayout(RVertexLayout** layout);
RShader* RCreateShader(uint32_t stage, const void* code, uint32_t size, const char* name);
void RReleaseShader(RShader** shader);

// Textures and formats
RTexture* RCreateTexture2D(const RTextureDesc* desc);
RTexture* RCreateTextureCube(const RTextureDesc* desc);
RTexture* RCreateTexture3D(const RTextureDesc* desc);
/// One body for the 2D, cube and volume releases.
int32_t RReleaseTexture(RTexture** texture);
void RUpdateTexture2D(RTexture* texture, uint32_t level, const RRect* destination, const void* data, uint32_t rowPitch,
                      const RRect* source, uint32_t format);
void RUpdateTextureCube(RTexture* texture, uint32_t face, uint32_t level, const RRect* destination, const void* data,
                        uint32_t rowPitch);
void RUpdateTexture3D(RTexture* texture, uint32_t level, const RBox* box, const void* data, uint32_t rowPitch,
                      uint32_t slicePitch);
void RGetTexture2DLevelDesc(RLevelDesc* out, RTexture* texture, uint32_t level);
void RGetTextureCubeLevelDesc(RLevelDesc* out, RTexture* texture, uint32_t level);
void RGetTexture3DLevelDesc(RLevelDesc* out, RTexture* texture, uint32_t level);
bool RReadTexture2D(RTexture* texture, void* destination, uint32_t texelsPerRow, uint32_t rowCount,
                    uint32_t bitsPerTexel, uint32_t rowPitch);
uint32_t RGetSurfaceSize(uint32_t format, uint32_t width, uint32_t height);
uint32_t RGetSurfaceLevelSize(uint32_t format, uint32_t width, uint32_t height, uint32_t level);
void RGetFormatSupport(uint32_t compactIndex, uint32_t textureFlags, uint32_t* support, uint32_t* textureFormat,
                       uint32_t* renderTargetFormat);

// Render-target sets
RRenderTargetSet* RCreateRenderTarget(uint32_t width, uint32_t height, uint32_t colourCount, uint32_t options);
void RSetRenderTarget(RRenderTargetSet* set, int32_t slot, uint32_t selector, RTexture* texture, uint32_t value0,
                      uint32_t value1);
void RReleaseRenderTarget(RRenderTargetSet** set);

// Render contexts and draw recording
SRenderContext* RCreateRenderContext();
SRenderContext* RGetImmediateContext();
void RDestroyRenderContext(SRenderContext** context);
void RResetRenderContext(SRenderContext* context);
void* RCloseCommandList(SRenderContext* context);
void RSubmitRenderContext(SRenderContext* owner, SRenderContext* context);
void RSetRasterizerState(SRenderContext* context, void* state);
void RSetDepthStencilState(SRenderContext* context, void* state, uint32_t ignored, uint32_t stencilReference);
void RSetBlendState(SRenderContext* context, void* state, const float blendFactor[4]);
void RSetVertexBuffer(SRenderContext* context, uint32_t slot, RGeometryBuffer* buffer, uint32_t offset,
                      uint32_t stride);
int32_t RClearVertexBuffer(SRenderContext* context, uint32_t slot);
void RRestoreRenderTargets(SRenderContext* context);
void RSetViewport(SRenderContext* context, const RViewport* viewport);
void RSetScissorRect(SRenderContext* context, const RRect* rect);
void RSetShaderConstants(SRenderContext* context, uint32_t stage, uint32_t start, uint32_t length, const void* data);
void RSetSharedConstants(SRenderContext* context, uint32_t index, const void* data, uint32_t length);
uint64_t RSetTextureAndSampler(SRenderContext* context, uint32_t stage, uint32_t samplerSlot, void* samplerHolder,
                               uint32_t resourceSlot, void* viewPair, uint32_t flags);
void RSetShaderBuffer(SRenderContext* context, uint32_t stage, uint32_t slot, RShaderBuffer* buffer);
void RClearShaderResource(SRenderContext* context, uint32_t stage, uint32_t slot);
void RClearSampler(SRenderContext* context, uint32_t stage, uint32_t slot);
void RCommitStageResources(SRenderContext* context, uint32_t stage, uint32_t samplerCount, uint32_t resourceCount);
void RUnbindAllResources(SRenderContext* context, const uint32_t samplerCounts[6], const uint32_t resourceCounts[6]);
void RGenerateMips(SRenderContext* context, RTexture* texture);
void RSetShaders(SRenderContext* context, RShaderSet* shaders, RVertexLayout* layout, uint32_t stageMask);
void RSetRenderTargets(SRenderContext* context, RRenderTargetSet* set, uint32_t clearFlags, uint32_t clearColour,
                       float clearDepth, uint32_t clearStencil, uint32_t viewFlags);
void RClear(SRenderContext* context, uint32_t flags, uint32_t colour, float depth, uint32_t stencil);
void RDraw(SRenderContext* context, uint32_t primitiveType, uint32_t firstVertex, uint32_t primitiveCount,
           uint32_t verticesPerInstance, uint32_t instanceCount, uint32_t firstInstance);
void RDrawIndexed(SRenderContext* context, uint32_t primitiveType, RGeometryBuffer* indexBuffer, int32_t baseVertex,
                  uint32_t ignored, uint32_t firstIndex, uint32_t primitiveCount, uint32_t instanceCount,
                  uint32_t firstInstance);
void RDrawIndexedBatch(SRenderContext* context, RGeometryBuffer* indexBuffer, uint32_t firstIndex, uint32_t indexCount,
                       uint32_t ignored, const void* constants, uint32_t blockSize, uint32_t drawCount);
bool RGetContextStats(SRenderContext* context, uint32_t out[3]);
int32_t RResetContextStats(SRenderContext* context);
void RGetRenderTargetSize(SRenderContext* context, uint32_t* width, uint32_t* height);
int64_t RSetComputeTarget(SRenderContext* context, uint32_t slot, RTexture* texture, RShaderBuffer* buffer,
                          uint32_t flags);
void RDispatch(SRenderContext* context, uint32_t x, uint32_t y, uint32_t z);
void RResetTopology(SRenderContext* context);
/// Vertices or indices of a draw of `primitives` primitives of an engine primitive type.
uint32_t VertexCount(uint32_t type, uint32_t primitives);

/// The drawing code's module state: set up with the device, released before it.
void CreateDrawingObjects();
void DestroyDrawingObjects();

/// The table every renderer object points at.
const SRendererAPIOps& OperationTable();

/// The object CreateRenderer made, or null.
SRendererAPI* RendererObject();

} // namespace rdx

extern "C" {
__attribute__((visibility("default"))) SRendererAPI* CreateRenderer();
__attribute__((visibility("default"))) void DestroyRenderer(SRendererAPI* renderer);
}
