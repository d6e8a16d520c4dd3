#pragma once
// The front end's render context over one back-end context (the immediate
// one or a deferred one from the renderer's pool). It keeps a shadow copy of
// the pipeline state, marks changed groups in a dirty word and sends only
// those when a draw commits; stream bindings are compared per stream.
//
// Threads: one thread at a time uses a context; nothing here is locked.
// Immediate-mode geometry and batched queues add their operations with their
// own modules; their fields below are what the draws here read.
#include "enginecore/Export.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Mtx44.h"
#include "enginecore/math/Vec4.h"
#include "enginecore/render/Camera.h"
#include "enginecore/render/surfaces/Surface.h"

#include <cstdint>

struct SRenderContext;
struct RRenderTargetSet;
struct RGeometryBuffer;
struct RShaderBuffer;
struct RShader;
struct RTexture;
class CTexture;
class CVarSet;
class CRenderScript;
struct SCapturedState;
class IHLRenderQueue;
class IMaterial;
class IMaterialPass;

/// Bits of the dirty word (groups the commit must send again).
namespace FRenderDirty {
enum FLAGS : uint32_t {
    MODEL_VIEW = 0x01,
    INV_MODEL_VIEW = 0x02,
    INV_MODEL = 0x04,
    MODEL_VIEW_PROJECTION = 0x10,
    MODEL_CONSTANTS = 0x0100,
    VIEW_PROJECTION = 0x2000,
    VIEW = 0x4000,
    PASS = 0x10000,
    TEXTURES = 0x20000,
    FLOAT_CONSTANTS = 0x40000,
    ONE_SHOT_STATE_SET = 0x80000,
    ONE_SHOT_SHADER = 0x100000,
    TARGETS = 0x400000,
    CONSTANT_DATA = 0x800000,
    SCREEN_RECT = 0x1000000,
    INT_CONSTANTS = 0x2000000,
    ONE_SHOT_DEPTH_STENCIL = 0x4000000,
    ONE_SHOT_BLEND = 0x8000000,
    PROGRAM = 0x10000000,
    DECLARATION = 0x20000000,
    MODEL_MATRIX = 0x8F17,
    CAMERA = 0xE613,
    ALL = 0xFFFFFFFFu,
};
}

/// A surface with the pass it is drawn with and its index range.
struct SDrawable {
    CSurface* m_Surface = nullptr;
    IMaterialPass* m_Pass = nullptr;
    SIndexRange m_Range;
};

/// A range of the renderer's dynamic buffers.
struct SDrawRange {
    uint32_t m_VertexOffset = 0; ///< bytes
    int32_t m_IndexOffset = -1;  ///< bytes, -1: not indexed
    uint32_t m_PrimitiveType = 3;
    uint32_t m_PrimitiveCount = 0;
    uint32_t m_VertexCount = 0;
};

class ENGINE_API IHLRenderContext {
public:
    virtual ~IHLRenderContext() = default;                         // 0
    virtual SRenderContext* GetDeviceContext() = 0;                // 1
    virtual void BeginRecording() = 0;                             // 2
    virtual void EndRecording() = 0;                               // 3
    virtual void SubmitContext(IHLRenderContext* other) = 0;       // 4
    virtual void SubmitContextLocked(IHLRenderContext* other) = 0; // 5
    virtual void SetJobPriority(uint32_t priority) = 0;            // 6
    virtual uint32_t* GetCounters() = 0;                           // 7
    virtual void SetRenderTargets(RRenderTargetSet* set, uint32_t clearFlags, uint32_t clearColour, float clearDepth,
                                  uint32_t clearStencil, uint32_t viewFlags, uint32_t extra) = 0;                 // 8
    virtual int64_t SetWritableView(uint32_t slot, RTexture* texture, RShaderBuffer* buffer, uint32_t flags) = 0; // 9
    virtual void SetDefaultRenderTarget() = 0;                                                                    // 10
    virtual void BackendHook(uint32_t value0, uint32_t value1) = 0;                                               // 11
    virtual void SetScreenRectTransform(float a, float b, float c, float d) = 0;                                  // 12
    virtual void SetTexture(uint32_t index, CTexture* texture) = 0;                                               // 13
    virtual void SetResourceView(uint32_t index, void* view) = 0;                                                 // 14
    virtual void SetConstantData(const void* data, uint32_t count) = 0;                                           // 15
    virtual vec4* GetScratchConstantData(uint32_t count) = 0;                                                     // 16
    virtual void SetFloatMatrix44(uint32_t index, const vec4* rows) = 0;                                          // 17
    virtual void SetFloatMatrix34(uint32_t index, const vec4* rows) = 0;                                          // 18
    virtual void SetIntVector(uint32_t index, const int32_t* values) = 0;                                         // 19
    virtual void SetFloatVectors(uint32_t index, const vec4* source, uint32_t count) = 0;                         // 20
    virtual void SetFloatVector(uint32_t index, const vec4& value) = 0;                                           // 21
    virtual void SetFloat4(uint32_t index, float x, float y, float z, float w) = 0;                               // 22
    virtual void SetInt4(uint32_t index, int32_t x, int32_t y, int32_t z, int32_t w) = 0;                         // 23
    virtual vec4* GetFloatVector(uint32_t index) = 0;                                                             // 24
    virtual void SetClearColor(float r, float g, float b, float a) = 0;                                           // 25
    virtual void SetClearDepth(float depth) = 0;                                                                  // 26
    virtual void SetClearStencil(uint32_t stencil) = 0;                                                           // 27
    virtual void SetModelMatrix(const mtx34& m) = 0;                                                              // 28
    virtual void SetPreviousModelMatrix(const mtx34& m) = 0;                                                      // 29
    virtual void SetCamera(const CCamera* camera) = 0;                                                            // 30
    virtual void SetPassIndex(uint8_t index) = 0;                                                                 // 31
    virtual bool SetStateVariantB(bool on) = 0;                                                                   // 32
    virtual uint32_t SetShaderOverrideMode(uint32_t mode) = 0;                                                    // 33
    virtual bool SetStateVariantA(bool on) = 0;                                                                   // 34
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;                            // 35
    virtual const CCamera* GetCamera() = 0;                                                                       // 36
    virtual void SetJitter(uint8_t on) = 0;                                                                       // 37
    virtual uint8_t GetJitter() = 0;                                                                              // 38
    virtual mtx34& GetModelMatrix() = 0;                                                                          // 39
    virtual bool GetStateVariantB() = 0;                                                                          // 40
    virtual void GetClearColor(uint8_t out[4]) = 0;                                                               // 41
    virtual float GetClearDepth() = 0;                                                                            // 42
    virtual uint32_t GetClearStencil() = 0;                                                                       // 43
    virtual void Clear(uint32_t flags) = 0;                                                                       // 44
    /// Runs `script`, then draws queue `queue` (the recorded one of `id` while
    /// a playback is set); options bit 0 allows splitting it over render jobs.
    virtual void ExecuteQueue(uint32_t id, IHLRenderQueue* queue, CRenderScript* script, uint32_t options) = 0;    // 45
    virtual int32_t DrawSurfaceWithMaterial(CSurface* surface, IMaterial* material, const SIndexRange* range) = 0; // 46
    virtual int32_t SetScreenPass(IMaterial* material, uint32_t technique, uint32_t argument) = 0;                 // 47
    virtual int32_t DrawSurface(CSurface* surface, const SIndexRange* range, uint32_t instances) = 0;              // 48
    virtual void BindSurface(const SDrawable& drawable, uint32_t instances) = 0;                                   // 49
    virtual void BindSurfaceStreams(CSurface* surface, bool instancing) = 0;                                       // 50
    virtual void BindAndDrawSurface(const SDrawable& drawable, uint32_t instances) = 0;                            // 51
    // Immediate-mode geometry: vertices staged in groups of 8 and indices in
    // groups of 64, copied into ranges of the renderer's dynamic buffers; a
    // range that fills up is drawn and a new one begun.
    virtual bool BeginVertices(const SDrawable* holder, uint32_t type, uint32_t count) = 0; // 52
    virtual bool BeginVerticesWithMaterial(CSurface* surface, IMaterial* material, uint32_t type,
                                           uint32_t count) = 0;                            // 53
    virtual void EndVertices() = 0;                                                        // 54
    virtual bool BeginIndices(const SDrawable* holder, uint32_t type, uint32_t count) = 0; // 55
    virtual bool BeginIndicesWithMaterial(CSurface* surface, IMaterial* material, uint32_t type,
                                          uint32_t count) = 0;                                                     // 56
    virtual void EndIndices() = 0;                                                                                 // 57
    virtual void FlushIndices() = 0;                                                                               // 58
    virtual void RestartIndices() = 0;                                                                             // 59
    virtual uint8_t* NextVertex() = 0;                                                                             // 60
    virtual void AddIndex(uint16_t index) = 0;                                                                     // 61
    virtual uint8_t* GetWritePointer() = 0;                                                                        // 62
    virtual const uint8_t* GetVertexLayout() = 0;                                                                  // 63
    virtual void DrawRange(const SDrawable& drawable, const SDrawRange& range) = 0;                                // 71
    virtual void DrawRangeInstanced(const SDrawable& drawable, const SDrawRange& range, uint32_t perInstance) = 0; // 72
    virtual void DrawRepeatedWithConstants(const SDrawable& drawable, const void* data, uint32_t vectorsPerDraw,
                                           uint32_t drawCount) = 0; // 73
    virtual void DrawSubRanges(const SDrawable& drawable, const int32_t (*entries)[6], uint32_t count,
                               RGeometryBuffer* buffer, uint32_t firstInstanceBase, float distance) = 0; // 75
    /// Per-use reset (slots 76 and 77).
    virtual void ResetState() = 0;
    virtual void ClearStreamOverrides() = 0; // 78
    virtual void OverrideStreamBySemantic(CSurface* surface, int32_t usage, uint32_t usageIndex,
                                          RGeometryBuffer* buffer, uint32_t offset) = 0; // 79
    virtual void OverrideStreamBySemanticAt(CSurface* surface, int32_t usage, uint32_t usageIndex,
                                            RGeometryBuffer* buffer, uint32_t offsetDelta) = 0; // 80
    virtual void OverrideIndexRange(const SIndexRange& range) = 0;                              // 81
    virtual void OverrideStateSet(void* const* stateSet, uint16_t stencilReference) = 0;        // 82
    virtual void OverrideBlendState(void* blendState) = 0;                                      // 83
    virtual void OverrideDepthStencil(uint32_t variant, uint16_t stencilReference) = 0;         // 84
    virtual void OverrideStencilReference(uint16_t reference) = 0;                              // 85
    virtual void OverrideShader(uint32_t stage, RShader* shader) = 0;                           // 86
    virtual uint32_t GetQueueItemCount(uint32_t list) = 0;                                      // 87
    virtual CVarSet* GetVariableSet() = 0;                                                      // 88
    virtual IHLRenderQueue* GetExecutingQueue() = 0;                                            // 89
    virtual void SetPass(IMaterialPass* pass) = 0;                                              // 90
};

class ENGINE_API CRenderContext : public IHLRenderContext {
public:
    static constexpr uint32_t STAGES = 6;
    static constexpr uint32_t STAGE_SLOTS = 16;
    static constexpr uint32_t STREAMS = 16;
    static constexpr uint32_t TABLE_SIZE = 256;
    static constexpr uint32_t SCRATCH_ENTRIES = 1536;
    static constexpr uint16_t NO_STENCIL = 0xFFFF;
    /// "No shader yet": matches no real shader, so the first commit sends them.
    static RShader* const UNSET_SHADER;

    /// `deferred`: the context owns its back-end context and destroys it.
    CRenderContext(SRenderContext* backEnd, bool deferred);
    ~CRenderContext() override;
    CRenderContext(const CRenderContext&) = delete;
    CRenderContext& operator=(const CRenderContext&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* p);

    SRenderContext* GetDeviceContext() override { return m_BackEnd; }
    void BeginRecording() override;
    void EndRecording() override;
    void SubmitContext(IHLRenderContext* other) override;
    void SubmitContextLocked(IHLRenderContext* other) override;
    void SetJobPriority(uint32_t priority) override { m_JobPriority = priority; }
    uint32_t* GetCounters() override { return m_Counters; }
    void SetRenderTargets(RRenderTargetSet* set, uint32_t clearFlags, uint32_t clearColour, float clearDepth,
                          uint32_t clearStencil, uint32_t viewFlags, uint32_t extra) override;
    int64_t SetWritableView(uint32_t slot, RTexture* texture, RShaderBuffer* buffer, uint32_t flags) override;
    void SetDefaultRenderTarget() override;
    void BackendHook(uint32_t value0, uint32_t value1) override;
    void SetScreenRectTransform(float a, float b, float c, float d) override;
    void SetTexture(uint32_t index, CTexture* texture) override;
    void SetResourceView(uint32_t index, void* view) override;
    void SetConstantData(const void* data, uint32_t count) override;
    vec4* GetScratchConstantData(uint32_t count) override;
    void SetFloatMatrix44(uint32_t index, const vec4* rows) override;
    void SetFloatMatrix34(uint32_t index, const vec4* rows) override;
    void SetIntVector(uint32_t index, const int32_t* values) override;
    void SetFloatVectors(uint32_t index, const vec4* source, uint32_t count) override;
    void SetFloatVector(uint32_t index, const vec4& value) override;
    void SetFloat4(uint32_t index, float x, float y, float z, float w) override;
    void SetInt4(uint32_t index, int32_t x, int32_t y, int32_t z, int32_t w) override;
    vec4* GetFloatVector(uint32_t index) override;
    void SetClearColor(float r, float g, float b, float a) override;
    void SetClearDepth(float depth) override { m_ClearDepth = depth; }
    void SetClearStencil(uint32_t stencil) override { m_ClearStencil = stencil; }
    void SetModelMatrix(const mtx34& m) override;
    void SetPreviousModelMatrix(const mtx34& m) override { m_PrevModel = m; }
    void SetCamera(const CCamera* camera) override;
    void SetPassIndex(uint8_t index) override { m_PassIndex = index; }
    bool SetStateVariantB(bool on) override;
    uint32_t SetShaderOverrideMode(uint32_t mode) override;
    bool SetStateVariantA(bool on) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    const CCamera* GetCamera() override { return m_Camera; }
    void SetJitter(uint8_t on) override;
    uint8_t GetJitter() override { return m_Jitter; }
    mtx34& GetModelMatrix() override;
    bool GetStateVariantB() override { return (m_Variants & 2) != 0; }
    void GetClearColor(uint8_t out[4]) override;
    float GetClearDepth() override { return m_ClearDepth; }
    uint32_t GetClearStencil() override { return m_ClearStencil; }
    void Clear(uint32_t flags) override;
    void ExecuteQueue(uint32_t id, IHLRenderQueue* queue, CRenderScript* script, uint32_t options) override;
    int32_t DrawSurfaceWithMaterial(CSurface* surface, IMaterial* material, const SIndexRange* range) override;
    int32_t SetScreenPass(IMaterial* material, uint32_t technique, uint32_t argument) override;
    int32_t DrawSurface(CSurface* surface, const SIndexRange* range, uint32_t instances) override;
    void BindSurface(const SDrawable& drawable, uint32_t instances) override;
    void BindSurfaceStreams(CSurface* surface, bool instancing) override;
    void BindAndDrawSurface(const SDrawable& drawable, uint32_t instances) override;
    bool BeginVertices(const SDrawable* holder, uint32_t type, uint32_t count) override;
    bool BeginVerticesWithMaterial(CSurface* surface, IMaterial* material, uint32_t type, uint32_t count) override;
    void EndVertices() override;
    bool BeginIndices(const SDrawable* holder, uint32_t type, uint32_t count) override;
    bool BeginIndicesWithMaterial(CSurface* surface, IMaterial* material, uint32_t type, uint32_t count) override;
    void EndIndices() override;
    void FlushIndices() override;
    void RestartIndices() override;
    uint8_t* NextVertex() override;
    void AddIndex(uint16_t index) override;
    uint8_t* GetWritePointer() override { return m_Writer.m_Write; }
    const uint8_t* GetVertexLayout() override { return m_Writer.m_Layout; }
    void DrawRange(const SDrawable& drawable, const SDrawRange& range) override;
    void DrawRangeInstanced(const SDrawable& drawable, const SDrawRange& range, uint32_t perInstance) override;
    void DrawRepeatedWithConstants(const SDrawable& drawable, const void* data, uint32_t vectorsPerDraw,
                                   uint32_t drawCount) override;
    void DrawSubRanges(const SDrawable& drawable, const int32_t (*entries)[6], uint32_t count, RGeometryBuffer* buffer,
                       uint32_t firstInstanceBase, float distance) override;
    void ResetState() override;
    void ClearStreamOverrides() override { m_OverrideMask = 0; }
    void OverrideStreamBySemantic(CSurface* surface, int32_t usage, uint32_t usageIndex, RGeometryBuffer* buffer,
                                  uint32_t offset) override;
    void OverrideStreamBySemanticAt(CSurface* surface, int32_t usage, uint32_t usageIndex, RGeometryBuffer* buffer,
                                    uint32_t offsetDelta) override;
    void OverrideIndexRange(const SIndexRange& range) override;
    void OverrideStateSet(void* const* stateSet, uint16_t stencilReference) override;
    void OverrideBlendState(void* blendState) override;
    void OverrideDepthStencil(uint32_t variant, uint16_t stencilReference) override;
    void OverrideStencilReference(uint16_t reference) override;
    void OverrideShader(uint32_t stage, RShader* shader) override;
    uint32_t GetQueueItemCount(uint32_t) override { return 0; }
    CVarSet* GetVariableSet() override;
    IHLRenderQueue* GetExecutingQueue() override { return m_ExecutingQueue; }
    void SetPass(IMaterialPass* pass) override;

    // ---- not in the interface
    /// Full reset (construction, and the immediate context after each present).
    void Reset();
    /// Applies the dirty groups: the context's own part here, the material
    /// half through the bound pass.
    void CommitState();
    /// Model-view matrix for the shader-constant evaluators (clears its stale bit).
    const mtx34& GetModelViewMatrix();
    void ClearCounters();
    /// The state a split queue hands to its chunks, and putting it back.
    void CaptureState(SCapturedState& state);
    void RestoreState(const SCapturedState& state);
    void SetThreadNode(void* node) { m_ThreadNode = node; }
    void* GetThreadNode() const { return m_ThreadNode; }
    SRenderContext* GetBackEnd() const { return m_BackEnd; }
    bool IsDeferred() const { return m_Deferred; }
    uint32_t GetResetCount() const { return m_ResetCount; }
    /// The shader override mode every reset starts from (the renderer's setting).
    static void SetDefaultShaderOverrideMode(uint32_t mode);
    /// Divisor and subtrahend of the non-indexed immediate draw: primitives =
    /// vertices / divisor - subtrahend; false for types that draw nothing.
    static bool PrimitiveCountRule(uint32_t type, uint32_t* divisor, uint32_t* subtrahend);
    /// Vertices of `count` primitives of `type` (0 for types above 6).
    static uint64_t VerticesOfPrimitives(uint32_t type, uint64_t count);

    /// Per-stage binding caches the state application keeps.
    struct SStageCache {
        void* m_Textures[STAGE_SLOTS];
        uint8_t m_SlotFlags[STAGE_SLOTS];
        void* m_Samplers[STAGE_SLOTS];
        void* m_Views[STAGE_SLOTS];
        uint32_t m_TextureSlots;
        uint32_t m_SamplerSlots;
        uint32_t m_BoundMask;
        uint32_t m_ChangedMask;
    };
    struct SStreamBinding {
        RGeometryBuffer* m_Buffer;
        uint32_t m_Offset;
        uint32_t m_Stride;
        bool operator==(const SStreamBinding&) const = default;
    };
    struct SElementOverride {
        RGeometryBuffer* m_Buffer;
        uint32_t m_Offset;
    };
    /// Dynamic geometry in progress (filled by the immediate-mode writers).
    struct SImmediateState {
        RGeometryBuffer* m_VertexBuffer = nullptr;
        uint32_t m_VertexOffset = 0; ///< bytes
        uint32_t m_VertexCount = 0;  ///< pending vertices
        RGeometryBuffer* m_IndexBuffer = nullptr;
        uint32_t m_IndexOffset = 0; ///< bytes
        uint32_t m_IndexCount = 0;  ///< pending indices
        uint32_t m_PrimitiveType = 3;
    };

    IHLRenderQueue* m_ExecutingQueue = nullptr;
    SRenderContext* m_BackEnd;
    uint32_t m_Dirty = FRenderDirty::ALL;
    uint32_t m_Sticky = 0;
    IMaterialPass* m_Pass = nullptr;
    const CCamera* m_Camera = nullptr;
    RRenderTargetSet* m_Targets = nullptr;
    SVertexDeclaration* m_Declaration = nullptr;
    uint32_t m_Variants = 0;
    void* const* m_StateSet = nullptr;
    void* const* m_OneShotStateSet = nullptr;
    RShader* m_Shaders[STAGES];
    RShader* m_OneShotShaders[STAGES] = {};
    void* m_BlendState = nullptr;
    void* m_OneShotBlendState = nullptr;
    uint16_t m_StencilReference = NO_STENCIL;
    uint16_t m_OneShotStencilReference = NO_STENCIL;
    uint32_t m_DepthStencilVariant = 0;
    uint32_t m_OneShotDepthStencilVariant = 0;
    uint64_t m_ItemKey = 0;
    uint8_t m_StreamCount = 0;
    uint8_t m_PassIndex = 0;
    CTexture* m_Textures[TABLE_SIZE] = {};
    void* m_ResourceViews[TABLE_SIZE] = {};
    int32_t m_InstancingMode = 0;
    void* m_InstanceDraw = nullptr;
    int32_t m_OverrideMask = 0;
    SElementOverride m_ElementOverrides[CSurface::MAX_ELEMENTS] = {};
    SIndexRange m_IndexOverride;
    uint32_t m_ShaderOverrideMode = 0;
    SStageCache m_StageCaches[STAGES] = {};
    SStreamBinding m_StreamCache[STREAMS] = {};
    vec4 m_InstanceScratch[SCRATCH_ENTRIES];
    const void* m_ConstantData = nullptr;
    uint32_t m_ConstantCount = 0;
    CCamera m_EmbeddedCamera;
    mtx34 m_ModelView;
    mtx34 m_InvModelView;
    mtx34 m_Model;
    mtx34 m_InvModel;
    mtx44 m_ModelViewProjection;
    mtx44 m_ScreenProjection;
    mtx34 m_PrevModel;
    float m_ScreenRect[4] = {};
    uint8_t m_Jitter = 0;
    float m_ClearColour[4] = {};
    uint32_t m_ClearColourPacked = 0;
    float m_ClearDepth = 1.0f;
    uint32_t m_ClearStencil = 0;
    uint32_t m_Viewport[4] = {};
    float m_ViewportDepth[2] = {0.0f, 1.0f};
    vec4 m_FloatConstants[TABLE_SIZE];
    int32_t m_IntConstants[TABLE_SIZE][4] = {};
    uint32_t m_Counters[8] = {};
    SImmediateState m_Immediate;
    uint32_t m_JobPriority = 3;
    IHLRenderQueue* m_OwnerQueue = nullptr;
    /// The immediate-mode writer's ranges and staging.
    struct SImmediateWriter {
        static constexpr uint32_t GROUP = 8;
        static constexpr uint32_t INDEX_GROUP = 64;
        static constexpr uint32_t MAX_STRIDE = 198;
        static constexpr uint32_t MAX_PRIMITIVES = 1024;
        uint8_t* m_VertexCursor = nullptr;
        uint8_t* m_VertexLock = nullptr;
        uint8_t* m_IndexCursor = nullptr;
        uint8_t* m_IndexLock = nullptr;
        CSurface* m_Surface = nullptr;
        IMaterialPass* m_Pass = nullptr;
        const SDrawable* m_Holder = nullptr;
        const uint8_t* m_Layout = nullptr;
        uint8_t* m_Write = nullptr;
        uint32_t m_Count = 0;
        uint32_t m_Stride = 0;
        uint32_t m_Maximum = 0;
        uint32_t m_RangeSize = 0;
        uint32_t m_Type = 3;
        uint32_t m_GroupSize = 0;
        uint32_t m_IndexOffset = 0;
        uint32_t m_IndexRangeSize = 0;
        uint32_t m_IndexCount = 0;
        uint32_t m_IndexMaximum = 0;
        alignas(16) uint8_t m_Staging[GROUP * MAX_STRIDE];
        alignas(16) uint16_t m_IndexStaging[INDEX_GROUP + 1];
    };
    SImmediateWriter m_Writer;

    CVarSet* m_VariableSet = nullptr;

private:
    void SetPassOnly(IMaterialPass* pass);
    /// Points the dynamic state at a range, sets the pass, binds and commits;
    /// answers the state to put back afterwards.
    SImmediateState PrepareRangeDraw(const SDrawable& drawable, const SDrawRange& range, bool instanced);
    bool SetVariantBit(uint32_t bit, bool on);
    /// Draw-stream binding: the dynamic vertex data with the surface's draw-stream stride.
    void ReadTargetSize(uint32_t* width, uint32_t* height);
    void ClearBindingCaches();
    bool BeginVertexRange(const SDrawable* holder, CSurface* surface, IMaterialPass* pass, uint32_t type,
                          uint32_t count);
    bool ReserveVertexRange();
    void EndVertexRange();
    void DrawImmediate(uint32_t instances);
    bool BeginIndexRange(const SDrawable* holder, CSurface* surface, IMaterialPass* pass, uint32_t type,
                         uint32_t count);
    bool ReserveIndexRange();
    void EndIndexRange();

    void* m_ThreadNode = nullptr;
    uint32_t m_ResetCount = 0;
    bool m_Deferred;
};
