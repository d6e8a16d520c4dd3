#pragma once
// The interface between the renderer front end (enginecore) and its back end
// (librenderdx, loaded by file name): the back end's renderer object with its
// table of 162 operations, and the records the two sides exchange. The order
// of the table is the contract between the two libraries: new operations take
// the place of a reserved one, never a new position.
#include <cstdint>

namespace ksl {
template <class C>
class string_base;
}

// Back-end records that the front end only holds and hands back.
struct RGeometryBuffer;
struct RShaderBuffer;
struct RTexture;
struct RTextureDesc;
struct RRenderTargetSet;
struct RVertexLayout;
struct RShader;
struct RShaderSet;
struct SRenderContext;

/// A window of the platform layer (an SDL_Window), or null for "none".
typedef void* RWindowHandle;

/// Run before and after a device-state change, with the value given when it
/// was registered.
typedef void (*RDeviceChangeCallback)(uint64_t userValue);

struct RRect {
    int32_t m_Left;
    int32_t m_Top;
    int32_t m_Right;
    int32_t m_Bottom;
};

struct RBox {
    uint32_t m_Left, m_Top, m_Front;
    uint32_t m_Right, m_Bottom, m_Back;
};

struct RViewport {
    int32_t m_X;
    int32_t m_Y;
    int32_t m_Width;
    int32_t m_Height;
    float m_MinDepth;
    float m_MaxDepth;
};

/// Description of one level of a texture.
struct RLevelDesc {
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_Depth;
    uint32_t m_Format;
    uint32_t m_LevelCount;
    uint32_t m_ByteSize;
};

/// One display mode of the chosen output.
struct SDisplayMode {
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_BitsPerPixel;
    uint32_t m_RefreshNumerator;
    uint32_t m_RefreshDenominator;
    uint32_t m_Format; ///< ETextureFormat id
};

/// Bits of SDeviceCaps::m_Flags.
namespace FDeviceCaps {
enum FLAGS : uint32_t {
    FILTER_16BIT = 1u << 0,
    REVERSED_DEPTH = 1u << 1,
    DEFERRED_CONTEXTS = 1u << 2, ///< command lists may be recorded on job threads
    RESERVED_3 = 1u << 3,
    RESERVED_4 = 1u << 4,
    RESERVED_5 = 1u << 5,
};
}

/// The device-capability record. The front end reads its fields by position:
/// order and widths are part of the interface.
struct SDeviceCaps {
    uint32_t m_FeatureClass; ///< 2 for level 10_0, 3 for 11_0
    uint32_t m_Flags;        ///< FDeviceCaps bits
    uint16_t m_MaxTextureWidth;
    uint16_t m_MaxTextureHeight;
    uint16_t m_MaxVolumeSize;
    uint16_t m_Limit0;
    uint16_t m_Limit1;
    uint16_t m_Value0;
    uint16_t m_Value1;
    int32_t m_OutputLeft;
    int32_t m_OutputTop;
    int32_t m_OutputRight;
    int32_t m_OutputBottom;
    uint16_t m_OutputWidth;
    uint16_t m_OutputHeight;
    float m_GammaMin;
    float m_GammaMax;
    uint16_t m_GpuCount;
    char* m_AdapterDescription;
    uint32_t m_MultiGpuVendor; ///< 2 NVIDIA path, 1 AMD path, 0 none
    uint32_t m_VendorId;
    uint32_t m_DeviceId;
    uint32_t m_VideoMemoryMB;
    uint16_t m_RevisionHigh;
    uint16_t m_RevisionLow;
    uint16_t m_SubSysIdHigh;
    uint16_t m_SubSysIdLow;
    SDisplayMode* m_Modes;
    uint32_t m_ModeCount;
    uint32_t m_ModeCapacity;
    uint32_t m_ValidMask; ///< one bit per group of filled fields
};

/// Submission statistics: a word, the submission rate (1 / seconds of the last
/// submission) and a float.
struct SFrameStats {
    uint32_t m_Count;
    float m_SubmitRate;
    float m_Extra;
};

/// The operation table of the back end, in slot order (0 to 161).
struct SRendererAPIOps {
    int32_t (*RCreateRenderer)(int32_t outputIndex); // 0
    void (*RShutdown)();                             // 1
    int32_t (*RInitialize)(uint32_t value);          // 2
    void (*RReserved3)();                            // 3
    /// Flags: 1 full screen, 0x20 sync interval 1, 0x40 resize the buffers only.
    /// Width and height 0xFFFFFFFF keep the current size and restore lost targets.
    bool (*RChangeDeviceState)(RWindowHandle outputWindow, RWindowHandle associationWindow, uint32_t width,
                               uint32_t height, uint32_t flags, uint64_t refreshRate); // 4
    bool (*RIsFullscreen)();                                                           // 5
    bool (*RWinOnWmSize)(uint32_t width, uint32_t height);                             // 6
    void (*RLockDevice)();                                                             // 7
    void (*RUnlockDevice)();                                                           // 8
    void (*RSetDeviceLocking)(bool on);                                                // 9
    void* (*RCreateRasterizerState)(uint32_t stateWord, uint32_t flags);               // 10
    void (*RReleaseRasterizerState)(void** state);                                     // 11
    void* (*RCreateDepthStencilState)(const void* stateRecord, uint32_t kind);         // 12
    void (*RReleaseDepthStencilState)(void** state);                                   // 13
    void* (*RCreateBlendState)(const uint32_t targetWords[4]);                         // 14
    void (*RReleaseBlendState)(void** state);                                          // 15
    void* (*RCreateSamplerState)(uint32_t stateWord);                                  // 16
    void (*RReleaseSamplerState)(void** state);                                        // 17
    RGeometryBuffer* (*RCreateVertexBuffer)(uint32_t byteSize, uint32_t dynamic, uint32_t unused,
                                            uint32_t memoryCategory, const char* name); // 18
    void (*RReleaseVertexBuffer)(RGeometryBuffer** buffer);                             // 19
    RGeometryBuffer* (*RCreateStaticVertexBuffer)(uint32_t byteSize, const void* data, uint32_t memoryCategory,
                                                  const char* name);                                    // 20
    void (*RReleaseStaticVertexBuffer)(RGeometryBuffer** buffer);                                       // 21
    void* (*RLockVertexBuffer)(RGeometryBuffer* buffer, uint32_t offset, uint32_t size, uint32_t mode); // 22
    void (*RUnlockVertexBuffer)(RGeometryBuffer* buffer, void* block);                                  // 23
    RGeometryBuffer* (*RCreateIndexBuffer)(uint32_t byteSize, uint32_t dynamic, uint32_t memoryCategory,
                                           const char* name); // 24
    void (*RReleaseIndexBuffer)(RGeometryBuffer** buffer);    // 25
    RGeometryBuffer* (*RCreateStaticIndexBuffer)(uint32_t byteSize, const void* data, uint32_t memoryCategory,
                                                 const char* name);                                    // 26
    void (*RReleaseStaticIndexBuffer)(RGeometryBuffer** buffer);                                       // 27
    void* (*RLockIndexBuffer)(RGeometryBuffer* buffer, uint32_t offset, uint32_t size, uint32_t mode); // 28
    void (*RUnlockIndexBuffer)(RGeometryBuffer* buffer, void* block);                                  // 29
    RVertexLayout* (*RCreateVertexLayout)(const void* entries, uint32_t count);                        // 30
    void (*RReleaseVertexLayout)(RVertexLayout** layout);                                              // 31
    RGeometryBuffer* (*RCreateInstanceBuffer)(uint32_t registerCount, uint32_t memoryCategory,
                                              const char* name);         // 32
    void (*RReleaseInstanceBuffer)(RGeometryBuffer** buffer);            // 33
    void* (*RLockInstanceBuffer)(RGeometryBuffer* buffer);               // 34
    void (*RUnlockInstanceBuffer)(RGeometryBuffer* buffer, void* block); // 35
    RShaderBuffer* (*RCreateShaderBuffer)(uint32_t formatOrStride, uint32_t count, uint32_t usage, uint32_t flags,
                                          uint32_t unused, const void* data, uint32_t memoryCategory,
                                          const char* name);                                      // 36
    void (*RReleaseShaderBuffer)(RShaderBuffer** buffer);                                         // 37
    RShader* (*RCreateShader)(uint32_t stage, const void* code, uint32_t size, const char* name); // 38
    void (*RReleaseShader)(RShader** shader);                                                     // 39
    void (*RReserved40)();                                                                        // 40
    RTexture* (*RCreateTexture2D)(const RTextureDesc* desc);                                      // 41
    void* (*RReserved42)();                                                                       // 42
    int32_t (*RReleaseTexture2D)(RTexture** texture);                                             // 43
    void (*RReserved44)();                                                                        // 44
    void* (*RReserved45)();                                                                       // 45
    void (*RReserved46)();                                                                        // 46
    void (*RUpdateTexture2D)(RTexture* texture, uint32_t level, const RRect* destination, const void* data,
                             uint32_t rowPitch, const RRect* source, uint32_t format); // 47
    RTexture* (*RCreateTextureCube)(const RTextureDesc* desc);                         // 48
    int32_t (*RReleaseTextureCube)(RTexture** texture);                                // 49
    void* (*RReserved50)();                                                            // 50
    void (*RReserved51)();                                                             // 51
    void (*RUpdateTextureCube)(RTexture* texture, uint32_t face, uint32_t level, const RRect* destination,
                               const void* data, uint32_t rowPitch); // 52
    RTexture* (*RCreateTexture3D)(const RTextureDesc* desc);         // 53
    int32_t (*RReleaseTexture3D)(RTexture** texture);                // 54
    void* (*RReserved55)();                                          // 55
    void (*RReserved56)();                                           // 56
    void (*RUpdateTexture3D)(RTexture* texture, uint32_t level, const RBox* box, const void* data, uint32_t rowPitch,
                             uint32_t slicePitch);                                        // 57
    void (*RGetTexture2DLevelDesc)(RLevelDesc* out, RTexture* texture, uint32_t level);   // 58
    void (*RGetTextureCubeLevelDesc)(RLevelDesc* out, RTexture* texture, uint32_t level); // 59
    void (*RGetTexture3DLevelDesc)(RLevelDesc* out, RTexture* texture, uint32_t level);   // 60
    bool (*RBeginFrame)(RWindowHandle window);                                            // 61
    int32_t (*REndFrame)();                                                               // 62
    /// Queues the present of a window (null: the main one). False while an
    /// earlier present failed (surface or device lost, no image in time) until
    /// RChangeDeviceState with width and height 0xFFFFFFFF restores the targets.
    bool (*RPresent)(const RRect* source, const RRect* destination, RWindowHandle window, float dirtyRegion); // 63
    RRenderTargetSet* (*RCreateRenderTarget)(uint32_t width, uint32_t height, uint32_t colourCount,
                                             uint32_t options); // 64
    void (*RSetRenderTarget)(RRenderTargetSet* set, int32_t slot, uint32_t selector, RTexture* texture, uint32_t value0,
                             uint32_t value1);                                                          // 65
    void (*RReserved66)(RRenderTargetSet* set);                                                         // 66
    void (*RReleaseRenderTarget)(RRenderTargetSet** set);                                               // 67
    SDeviceCaps* (*RGetDeviceCaps)();                                                                   // 68
    SFrameStats* (*RGetFrameStats)();                                                                   // 69
    void (*RSetGamma)(float gamma);                                                                     // 70
    uint32_t (*RGetSurfaceSize)(uint32_t format, uint32_t width, uint32_t height);                      // 71
    uint32_t (*RGetSurfaceLevelSize)(uint32_t format, uint32_t width, uint32_t height, uint32_t level); // 72
    void (*RSaveTexture2D)(const char* path, RTexture* texture);                                        // 73
    void (*RSaveTexture3D)(const char* path, RTexture* texture);                                        // 74
    void (*RSaveTextureCube)(const char* path, RTexture* texture);                                      // 75
    void (*RReserved76)();                                                                              // 76
    bool (*RReserved77)();                                                                              // 77
    bool (*RReserved78)();                                                                              // 78
    void (*RReserved79)();                                                                              // 79
    void (*RReserved80)();                                                                              // 80
    bool (*RGetFeatureLevelLimits)(uint32_t out[4]);                                                    // 81
    int32_t (*RReadBackBuffer)(uint32_t width, uint32_t height, uint32_t bitsPerPixel, void* buffer,
                               uint32_t rowPitch);                                                   // 82
    void (*RReserved83)();                                                                           // 83
    void (*RReserved84)();                                                                           // 84
    bool (*RCheckFormatSupport)(uint32_t format, uint32_t ignored, uint32_t use);                    // 85
    void (*RReserved86)(void* object, const char* name);                                             // 86
    void (*RInitProfilerMarkers)();                                                                  // 87
    void (*RPushProfilerMarker)(SRenderContext* context, uint32_t ignored, const char* format, ...); // 88
    void (*RPopProfilerMarker)(SRenderContext* context);                                             // 89
    void (*RSetProfilerMarker)(SRenderContext* context, uint32_t ignored, const char* format, ...);  // 90
    void (*RNameProfilerThread)(uint32_t threadId, const char* name);                                // 91
    SRenderContext* (*RCreateRenderContext)();                                                       // 92
    SRenderContext* (*RGetImmediateContext)();                                                       // 93
    void (*RDestroyRenderContext)(SRenderContext** context);                                         // 94
    void (*RResetRenderContext)(SRenderContext* context);                                            // 95
    void* (*RCloseCommandList)(SRenderContext* context);                                             // 96
    void (*RSubmitRenderContext)(SRenderContext* owner, SRenderContext* context);                    // 97
    void (*RSetRasterizerState)(SRenderContext* context, void* state);                               // 98
    void (*RSetDepthStencilState)(SRenderContext* context, void* state, uint32_t ignored,
                                  uint32_t stencilReference);                                 // 99
    void (*RSetBlendState)(SRenderContext* context, void* state, const float blendFactor[4]); // 100
    void (*RSetVertexBuffer)(SRenderContext* context, uint32_t slot, RGeometryBuffer* buffer, uint32_t offset,
                             uint32_t stride);                                // 101
    int32_t (*RClearVertexBuffer)(SRenderContext* context, uint32_t slot);    // 102
    void (*RRestoreRenderTargets)(SRenderContext* context);                   // 103
    void (*RReserved104)();                                                   // 104
    void (*RReserved105)();                                                   // 105
    void (*RReserved106)();                                                   // 106
    void (*RSetViewport)(SRenderContext* context, const RViewport* viewport); // 107
    void (*RSetScissorRect)(SRenderContext* context, const RRect* rect);      // 108
    void (*RSetShaderConstants)(SRenderContext* context, uint32_t stage, uint32_t start, uint32_t length,
                                const void* data);                                                           // 109
    void (*RSetSharedConstants)(SRenderContext* context, uint32_t index, const void* data, uint32_t length); // 110
    uint64_t (*RSetTextureAndSampler)(SRenderContext* context, uint32_t stage, uint32_t samplerSlot,
                                      void* samplerHolder, uint32_t resourceSlot, void* viewPair,
                                      uint32_t flags);                                                       // 111
    void (*RSetShaderBuffer)(SRenderContext* context, uint32_t stage, uint32_t slot, RShaderBuffer* buffer); // 112
    void (*RClearShaderResource)(SRenderContext* context, uint32_t stage, uint32_t slot);                    // 113
    void (*RClearSampler)(SRenderContext* context, uint32_t stage, uint32_t slot);                           // 114
    void (*RCommitStageResources)(SRenderContext* context, uint32_t stage, uint32_t samplerCount,
                                  uint32_t resourceCount); // 115
    void (*RUnbindAllResources)(SRenderContext* context, const uint32_t samplerCounts[6],
                                const uint32_t resourceCounts[6]);                                                // 116
    void (*RGenerateMips)(SRenderContext* context, RTexture* texture);                                            // 117
    void (*RReserved118)();                                                                                       // 118
    void (*RSetShaders)(SRenderContext* context, RShaderSet* shaders, RVertexLayout* layout, uint32_t stageMask); // 119
    void (*RSetRenderTargets)(SRenderContext* context, RRenderTargetSet* set, uint32_t clearFlags, uint32_t clearColour,
                              float clearDepth, uint32_t clearStencil,
                              uint32_t viewFlags);                                                           // 120
    void (*RReserved121)(SRenderContext* context, uint32_t value0, uint32_t value1);                         // 121
    void (*RReserved122)(SRenderContext* context, RTexture* texture);                                        // 122
    void (*RClear)(SRenderContext* context, uint32_t flags, uint32_t colour, float depth, uint32_t stencil); // 123
    void (*RDraw)(SRenderContext* context, uint32_t primitiveType, uint32_t firstVertex, uint32_t primitiveCount,
                  uint32_t verticesPerInstance, uint32_t instanceCount, uint32_t firstInstance); // 124
    void (*RDrawIndexed)(SRenderContext* context, uint32_t primitiveType, RGeometryBuffer* indexBuffer,
                         int32_t baseVertex, uint32_t ignored, uint32_t firstIndex, uint32_t primitiveCount,
                         uint32_t instanceCount, uint32_t firstInstance); // 125
    void (*RDrawIndexedBatch)(SRenderContext* context, RGeometryBuffer* indexBuffer, uint32_t firstIndex,
                              uint32_t indexCount, uint32_t ignored, const void* constants, uint32_t blockSize,
                              uint32_t drawCount);                                            // 126
    bool (*RGetContextStats)(SRenderContext* context, uint32_t out[3]);                       // 127
    int32_t (*RResetContextStats)(SRenderContext* context);                                   // 128
    void (*RGetBackBufferSize)(uint32_t* width, uint32_t* height);                            // 129
    void (*RGetRenderTargetSize)(SRenderContext* context, uint32_t* width, uint32_t* height); // 130
    void (*RSetFrontBufferFormat)(uint32_t format);                                           // 131
    void (*RReserved132)(RTexture* first, RTexture* second);                                  // 132
    uint32_t (*RSetSyncInterval)(uint32_t interval);                                          // 133
    uint16_t (*RGetColorChannel)(uint32_t channel);                                           // 134
    void (*RSetEngineCallback)(void* callback);                                               // 135
    int64_t (*RSetComputeTarget)(SRenderContext* context, uint32_t slot, RTexture* texture, RShaderBuffer* buffer,
                                 uint32_t flags);                                   // 136
    void (*RDispatch)(SRenderContext* context, uint32_t x, uint32_t y, uint32_t z); // 137
    void (*RResetTopology)(SRenderContext* context);                                // 138
    void (*RReserved139)();                                                         // 139
    void (*RGetFormatSupport)(uint32_t compactIndex, uint32_t textureFlags, uint32_t* support, uint32_t* textureFormat,
                              uint32_t* renderTargetFormat); // 140
    void (*RRegisterStreamedTexture)(uint32_t result[3], RTexture* texture, void* pack, void* entryHeader,
                                     void* mipTable, uint32_t ignored);                           // 141
    void (*RSetStreamingRequest)(SRenderContext* context, uint32_t levelCount, float distance);   // 142
    int64_t (*RStreamingControl)(uint32_t command, void* argument);                               // 143
    void (*RAddDeviceChangeStartCallback)(RDeviceChangeCallback callback, uint64_t userValue);    // 144
    void (*RRemoveDeviceChangeStartCallback)(RDeviceChangeCallback callback, uint64_t userValue); // 145
    void (*RAddDeviceChangeEndCallback)(RDeviceChangeCallback callback, uint64_t userValue);      // 146
    void (*RRemoveDeviceChangeEndCallback)(RDeviceChangeCallback callback, uint64_t userValue);   // 147
    void* (*RGetWindowSharedTexture)(RWindowHandle window);                                       // 148
    uint32_t (*RGetApiVersion)();                                                                 // 149
    int64_t (*RRunVendorEffect)(uint32_t kind, void* object, void* unused);                       // 150
    void* (*RGetDevice)();                                                                        // 151
    void* (*RGetDeviceContext)();                                                                 // 152
    uint32_t (*RSetReversedDepth)(uint32_t flag);                                                 // 153
    void (*RSetSamplerMipBias)(float bias);                                                       // 154
    void (*RSetSamplerMipRange)(float minimum, float maximum);                                    // 155
    void (*RReserved156)(RTexture* texture, float value);                                         // 156
    void (*RReserved157)(RTexture* texture, float value);                                         // 157
    void (*RReserved158)(RTexture* texture, float value);                                         // 158
    ksl::string_base<char>* (*RGetInfoText)(ksl::string_base<char>* out);                         // 159
    bool (*RReadTexture2D)(RTexture* texture, void* destination, uint32_t texelsPerRow, uint32_t rowCount,
                           uint32_t bitsPerTexel, uint32_t rowPitch); // 160
    void (*RSubmit)(uint32_t type);                                   // 161
};

static_assert(sizeof(SRendererAPIOps) == 162 * sizeof(void*), "the operation table has 162 slots");

/// What CreateRenderer hands out: nothing but the address of the table.
struct SRendererAPI {
    const SRendererAPIOps* m_Ops;
};

/// The two exports of the back-end library, resolved by name.
extern "C" {
typedef SRendererAPI* (*PFN_CreateRenderer)();
typedef void (*PFN_DestroyRenderer)(SRendererAPI* renderer);
}
