#pragma once
// The renderer's camera: camera matrix and inverse, an off-centre projection
// and what drawing and culling derive from them (combined matrix, frustum
// corners, bounds, planes). Looks down -z; clip depth 0 near, 1 far unless reversed.
#include "enginecore/Export.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Mtx44.h"

#include <cstdint>

namespace fs {
class ifile;
}

class ENGINE_API CCamera {
public:
    enum EPlane {
        NEAR = 0,
        LEFT,
        RIGHT,
        BOTTOM,
        TOP,
        FAR,
        PLANE_COUNT
    };

    CCamera();
    virtual ~CCamera();
    CCamera(const CCamera&) = default;
    CCamera& operator=(const CCamera&) = default;

    /// False, with a logged error and the camera unchanged, on a short file.
    virtual bool Save(fs::ifile& file) const;
    virtual bool Load(fs::ifile& file);
    /// Older records: a row-vector 4x4 or 4x3 matrix in place of the 3x4.
    virtual bool LoadMatrix44(fs::ifile& file);
    virtual bool LoadMatrix43(fs::ifile& file);

    /// `isCameraMatrix`: the world-to-camera matrix, else camera-to-world.
    void SetMatrix(const mtx34& m, bool isCameraMatrix);
    void Move(const vec3& delta);
    void SetAxes(const vec3& x, const vec3& y, const vec3& z, const vec3& position);
    void SetProjection(float left, float right, float bottom, float top, float nearDist, float farDist);
    void UpdateProjection(bool reversedDepth);
    void UpdateFrustumCorners();
    void UpdateWorldBounds();
    void UpdateFrustumPlanes();

    mtx34 m_CameraMatrix;
    mtx34 m_InvCameraMatrix;
    mtx44 m_Projection;
    mtx44 m_Combined;
    float m_Planes[PLANE_COUNT][4] = {};
    float m_Left = -0.01f;
    float m_Right = 0.01f;
    float m_Bottom = -0.01f;
    float m_Top = 0.01f;
    float m_Near = 0.01f;
    float m_Far = 1.0f;
    float m_Reserved[3] = {};
    float m_Jitter[3] = {};
    vec3 m_Corners[8];
    vec3 m_WorldMin;
    vec3 m_WorldMax;
    vec3 m_WorldCentre;
    vec3 m_WorldHalfExtents;
    vec3 m_ViewMin;
    vec3 m_ViewMax;
    uint8_t m_InfiniteFar = 1;
    uint8_t m_Orthographic = 0;

private:
    enum class EMatrixLayout {
        COLUMNS34,
        ROWS44,
        ROWS43
    };
    bool LoadRecord(fs::ifile& file, EMatrixLayout layout, const char* func);
    void UpdateDerived();
};

class ENGINE_API CRendererCamera : public CCamera {};
