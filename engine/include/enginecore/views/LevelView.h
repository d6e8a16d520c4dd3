#pragma once
// One viewport of a level: a named screen rectangle seen through one camera,
// with its own render switches, audio-listener role and occlusion state.
// Views are made and owned by CLevelViewList; a frame's render list holds one
// extra reference: a view the simulation drops can still be drawn from the
// current render list, and dies only when that list is released.
#include "enginecore/Export.h"
#include "enginecore/kernel/ThreadContextData.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/render/Camera.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CLevelView;
class CLevelViewList;
class COcclusionBuffer;

/// What a view needs of the engine camera it shows. The camera keeps a back
/// pointer to the view (SetAttachedView).
class ENGINE_API IBaseCamera {
public:
    virtual ~IBaseCamera() = default;
    virtual void OnActivate() = 0;
    virtual void OnDeactivate() = 0;
    virtual void OnAttachedToView(CLevelView* view) = 0;
    virtual void SetAttachedView(CLevelView* view) = 0;
    /// The camera's state as a renderer camera (matrices, projection, frustum).
    virtual const CCamera& GetCamera() const = 0;
    /// Lets the camera bring itself up to date before the render copy is taken.
    virtual void UpdateCamera() = 0;
    virtual vec3 GetListenerOffset() const = 0;
    virtual float GetEffectiveZoom() const = 0;
    virtual bool IsFixedZoom() const = 0;
    virtual bool IsShakeable() const = 0;
    /// The current shake offset in camera space.
    virtual vec3 GetShakeOffset() const = 0;
};

/// A renderer camera with the zoom and shake values the views keep beside it.
struct ENGINE_API SRendererCameraRecord {
    CRendererCamera m_Camera;
    float m_Zoom = 1.0f;
    float m_Zoom2 = 1.0f;
    float m_InvZoom = 1.0f;
    float m_InvZoom2 = 1.0f;
    bool m_FixedZoom = false;
    bool m_ShakeApplied = false;
    vec3 m_ShakeOffset;
};

/// Switch bits of SViewFrameData::m_RenderSwitches.
namespace EViewRender {
enum FLAGS : uint32_t {
    OBJECTS = 1u << 0,
    TERRAIN = 1u << 1,
    TREES = 1u << 2,
    GRASS = 1u << 3,
    TINY_OBJECTS = 1u << 4,
    WATER = 1u << 5,
    ALL = 63u,
};
} // namespace EViewRender

/// A view's frame data (simulation and render copy).
struct SViewFrameData {
    vec3 m_ListenerPosition;
    int32_t m_OriginX = 0;
    int32_t m_OriginY = 0;
    int32_t m_SizeX = 0;
    int32_t m_SizeY = 0;
    uint32_t m_RenderSwitches = EViewRender::ALL;
    uint32_t m_Unused0 = 0; ///< only copied
    uint8_t m_Active = 0;
    uint8_t m_Unused1 = 0; ///< only copied
    uint8_t m_WasActive = 0;
    uint8_t m_AudioListener = 0;
};

/// Camera, clipping and the up to four shadow-cascade cameras of a view.
struct SHsmFrameData {
    static constexpr uint32_t CASCADE_COUNT = 4;
    CCamera m_Camera;
    uint32_t m_CameraCount = 0;
    float m_Clipping[8] = {};
    SRendererCameraRecord m_Cascades[CASCADE_COUNT];
};

/// Rasterises an occluder's triangles into a buffer (COcclusionBuffer::AddTriangle).
class ENGINE_API IOccluderRasterizer {
public:
    virtual ~IOccluderRasterizer() = default;
    /// Feeds the occluder's triangles to the buffer (COcclusionBuffer::AddTriangle);
    /// false as soon as the buffer answers false (its budget is spent).
    virtual bool RasterizeOccluder(COcclusionBuffer& buffer, const struct SOccluderRecord& record) = 0;
};

/// The owner of an occluder; finds the rasteriser of its current mesh.
class ENGINE_API IOccluderOwner {
public:
    virtual ~IOccluderOwner() = default;
    /// Null when the owner's mesh has none.
    virtual IOccluderRasterizer* GetOccluderRasterizer() = 0;
};

/// Flag bits of SOccluderRecord::m_Flags.
namespace EOccluder {
enum FLAGS : uint32_t {
    MAIN = 1u << 0,
    CASCADES = 0x1Eu, ///< bits 1..4: the shadow cascades covered
};
} // namespace EOccluder

/// One occluder box, written by the level each frame.
struct SOccluderRecord {
    mtx34 m_World;
    vec3 m_Axes[3];
    float m_HalfExtents[3] = {};
    vec3 m_Centre;
    uint32_t m_Flags = 0;
    IOccluderRasterizer* m_Rasterizer = nullptr;
    IOccluderOwner* m_Owner = nullptr;
};

class ENGINE_API CLevelView {
public:
    static constexpr uint32_t MAX_OCCLUDERS = 4096;
    static constexpr uint32_t NAME_LENGTH = 128;
    static constexpr int32_t OCCLUSION_EDGE = 256;
    static constexpr uint32_t MAIN_BUDGET = 3072;
    static constexpr uint32_t SHADOW_BUDGET = 2048;
    /// Job group of the occlusion stages; the tile work runs in 94 (main) and 95 (shadow).
    static constexpr uint32_t OCCLUSION_PHASE = 96;
    static constexpr uint32_t MAIN_TILE_PHASE = 94;
    static constexpr uint32_t SHADOW_TILE_PHASE = 95;

    /// Modes of RasterizeOccluders.
    static constexpr uint32_t MODE_MAIN = 1;
    static constexpr uint32_t MODE_SHADOW = 30;

    CLevelView(const CLevelView&) = delete;
    CLevelView& operator=(const CLevelView&) = delete;

    const char* GetName() const { return m_Name; }
    uint32_t GetID() const { return m_ID; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    /// Drops one reference; the view is destroyed at zero.
    void Release();

    IBaseCamera* GetAttachedCamera() const { return m_AttachedCamera; }
    const SRendererCameraRecord& GetRenderCamera() const { return m_RenderCamera; }
    const SViewFrameData& GetFrameData() const { return m_FrameData.Get(); }
    SViewFrameData& EditFrameData() { return m_FrameData.Edit(); }
    /// The current context's copy (the render copy in the render context).
    const SHsmFrameData& GetHsmFrameData() const { return m_HsmFrameData.Get(); }
    SHsmFrameData& EditHsmFrameData() { return m_HsmFrameData.Edit(); }
    const SHsmFrameData& GetHsmSimulationCopy() const { return m_HsmFrameData.GetSimulationCopy(); }
    bool IsActive() const { return GetFrameData().m_Active != 0; }
    bool GetForceNoRastOcclusion() const { return m_ForceNoRastOcclusion != 0; }
    void SetForceNoRastOcclusion(bool force) { m_ForceNoRastOcclusion = force ? 1 : 0; }
    CLevelView* GetNextSimulation() const { return m_Next; }
    CLevelView* GetNextRender() const { return m_RenderNext; }

    // ---- occlusion ---------------------------------------------------------
    /// The occluder list the level fills (at most MAX_OCCLUDERS records).
    SOccluderRecord* GetOccluders() { return m_Occluders; }
    uint32_t GetOccluderCount() const { return m_OccluderCount; }
    void SetOccluderCount(uint32_t count) { m_OccluderCount = count < MAX_OCCLUDERS ? count : MAX_OCCLUDERS; }

    void CreateOcclusion();
    void FreeOcclusion();
    void StartOcclusion();
    void FinishOcclusion();
    /// Finishes outstanding work, then resets the countdown, empties the
    /// occluder list and clears both buffers' valid flags.
    void ResetOcclusion();
    /// The render camera in the render context, otherwise the attached camera's.
    const CCamera* GetOcclusionCamera() const;
    void RasterizeOccluders(COcclusionBuffer& buffer, uint32_t mode);
    COcclusionBuffer* GetOcclusionBuffer(uint32_t index) const { return index < 2 ? m_Buffers[index] : nullptr; }
    void SetTriggerCountdown(int32_t value) { m_TriggerCountdown.store(value); }
    int32_t GetTriggerCountdown() const { return m_TriggerCountdown.load(); }
    bool IsOcclusionInFlight() const { return m_InFlight.load() != 0; }
    bool IsOcclusionSynchronous() const { return m_Synchronous != 0; }
    void SetOcclusionBudget(uint32_t index, uint32_t budget)
    {
        if (index < 2)
            m_Budgets[index] = budget;
    }

    /// Main priority of an occluder box seen from `from`.
    static float MainPriority(const SOccluderRecord& record, const vec3& from);
    /// Shadow priority for a camera at `from` looking along `dir` over [nearDist, farDist].
    static float ShadowPriority(const SOccluderRecord& record, const vec3& from, const vec3& dir, float nearDist,
                                float farDist);
    /// Number of set bits of a 4-bit cascade overlap.
    static uint32_t ShadowWeight(uint32_t overlap) { return s_ShadowWeights[overlap & 15u]; }

    /// One occlusion stage's work record.
    struct SOcclusionJob {
        COcclusionBuffer* m_Buffer = nullptr;
        CLevelView* m_View = nullptr;
        uint32_t m_Budget = 0;
        float m_Scale = 1.0f;
        uint8_t m_Option = 0;
        uint8_t m_Shadow = 0;
    };

private:
    friend class CLevelViewList;
    CLevelView();
    ~CLevelView();

    static void OcclusionStage1(struct SJobTask* task);
    static void OcclusionStage2(struct SJobTask* task);
    void FinishOcclusionLocked();
    void FreeOcclusionLocked();

    static const uint8_t s_ShadowWeights[16];

    uint32_t m_OccluderCount = 0;
    SOccluderRecord* m_Occluders = nullptr;
    std::atomic<int32_t> m_RefCount{1};
    char m_Name[NAME_LENGTH] = {};
    uint32_t m_ID = 0xFFFFFFFFu;

    // occlusion state
    std::recursive_mutex m_OcclusionLock;
    COcclusionBuffer* m_Buffers[2] = {nullptr, nullptr};
    std::atomic<int32_t> m_TriggerCountdown{2};
    std::atomic<uint32_t> m_InFlight{0};
    int32_t m_Edges[2] = {OCCLUSION_EDGE, OCCLUSION_EDGE};
    uint32_t m_Budgets[2] = {MAIN_BUDGET, SHADOW_BUDGET};
    float m_Scales[2] = {1.0f, 1.0f};
    uint8_t m_Options[2] = {0, 0};
    SOcclusionJob m_Jobs[2];
    uint8_t m_Synchronous = 1;

    SRendererCameraRecord m_RenderCamera;
    IBaseCamera* m_AttachedCamera = nullptr;
    SRendererCameraRecord* m_RenderCameraPtr = nullptr;
    CThreadContextData<SViewFrameData> m_FrameData;
    CThreadContextData<SHsmFrameData> m_HsmFrameData;
    CLevelView* m_Next = nullptr;
    CLevelView* m_Prev = nullptr;
    CLevelView* m_RenderNext = nullptr;
    CLevelView* m_RenderPrev = nullptr;
    uint8_t m_ForceNoRastOcclusion = 0;
};
