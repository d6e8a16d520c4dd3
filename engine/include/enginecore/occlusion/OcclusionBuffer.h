#pragma once
// A small software depth buffer for occlusion culling, on the kernel's depth
// rasteriser. Each buffer is seen through one main camera, or through the up
// to four shadow-cascade cameras (one depth plane per camera). Depth is
// stored as -1/w (w the view distance), which is linear across the screen
// and grows with distance; a cleared pixel holds the largest float.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

#include <cstdint>
#include <vector>

class CCamera;
struct SOccluderRecord;

class ENGINE_API COcclusionBuffer {
public:
    static constexpr uint32_t MAX_CAMERAS = 4;

    COcclusionBuffer(int32_t width, int32_t height, bool shadow);
    ~COcclusionBuffer();
    COcclusionBuffer(const COcclusionBuffer&) = delete;
    COcclusionBuffer& operator=(const COcclusionBuffer&) = delete;

    /// 16-byte aligned creation and destruction.
    static COcclusionBuffer* Create(int32_t width, int32_t height, bool shadow);
    static void Destroy(COcclusionBuffer* buffer);

    /// The cameras of the coming frame (copied); more than MAX_CAMERAS are cut.
    void SetCameras(uint32_t count, const CCamera* const* cameras);
    uint32_t GetCameraCount() const { return m_CameraCount; }
    const CCamera* GetCamera(uint32_t index) const;
    /// Clears every plane and starts counting triangles against the budget.
    void BeginFrame(uint32_t budget, float scale, uint32_t tilePhase);
    /// Remembers the occluder being rasterised (for statistics and debugging).
    void AddOccluder(const SOccluderRecord& record);
    /// Draws one world-space triangle into every camera's plane; false once
    /// the budget is spent (the triangle is then not drawn).
    bool AddTriangle(const vec3& a, const vec3& b, const vec3& c);
    /// Advances the frame counter; the data becomes valid.
    void EndFrame();
    /// Submits the tile work once per frame when the buffer holds valid data.
    void SubmitTiles();
    /// Builds the coarse maximum-depth levels used by the tests.
    void Resolve(uint8_t option);

    /// True when the world box (min, max) may be visible from camera `index`;
    /// true as well when the buffer is not resolved or the box is near the eye.
    bool IsBoxVisible(const vec3& boxMin, const vec3& boxMax, uint32_t index = 0) const;

    bool IsShadow() const { return m_Shadow; }
    bool IsValid() const { return m_Valid; }
    bool IsResolved() const { return m_Resolved; }
    void ClearValid() { m_Valid = false; }
    void ClearResolved() { m_Resolved = false; }
    bool TilesSubmitted() const { return m_TilesSubmitted; }
    uint32_t GetBudget() const { return m_Budget; }
    uint32_t GetTriangleCount() const { return m_Triangles; }
    uint32_t GetOccluderCount() const { return m_Occluders; }
    uint32_t GetFrameCounter() const { return m_FrameCounter; }
    uint32_t GetTilePhase() const { return m_TilePhase; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    /// The depth plane of camera `index` (width x height floats).
    const float* GetDepth(uint32_t index) const;
    /// The order occluders arrived in this frame (their box centres).
    const std::vector<vec3>& GetOccluderOrder() const { return m_OccluderOrder; }

private:
    static constexpr uint32_t LEVELS = 4; ///< coarse levels kept for the tests

    int32_t m_Width;
    int32_t m_Height;
    bool m_Shadow;
    bool m_Valid = false;
    bool m_Resolved = false;
    bool m_TilesSubmitted = false;
    uint32_t m_CameraCount = 0;
    uint32_t m_Budget = 0;
    float m_Scale = 1.0f;
    uint32_t m_TilePhase = 0;
    uint32_t m_Triangles = 0;
    uint32_t m_Occluders = 0;
    uint32_t m_FrameCounter = 0;
    CCamera* m_Cameras[MAX_CAMERAS] = {};
    float* m_Planes[MAX_CAMERAS] = {};         ///< full-size depth per camera
    float* m_Coarse[MAX_CAMERAS][LEVELS] = {}; ///< maximum depth of 2^k blocks
    std::vector<vec3> m_OccluderOrder;
};
