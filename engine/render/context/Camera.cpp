#include "enginecore/render/Camera.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kTailBytes = 7 * 4 + 3;

void NormalizePlane(float* p)
{
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (len > 1e-6f)
        for (int i = 0; i < 4; ++i)
            p[i] /= len;
}

} // namespace

CCamera::CCamera() { UpdateProjection(false); }

CCamera::~CCamera() = default;

void CCamera::SetMatrix(const mtx34& m, bool isCameraMatrix)
{
    if (isCameraMatrix) {
        m_CameraMatrix = m;
        mtx34::inverse_of(m_InvCameraMatrix, m);
    }
    else {
        m_InvCameraMatrix = m;
        mtx34::inverse_of(m_CameraMatrix, m);
    }
    UpdateDerived();
}

void CCamera::Move(const vec3& delta)
{
    m_InvCameraMatrix.set_translation(m_InvCameraMatrix.get_translation() + delta);
    mtx34::inverse_of(m_CameraMatrix, m_InvCameraMatrix);
    UpdateDerived();
}

void CCamera::SetAxes(const vec3& x, const vec3& y, const vec3& z, const vec3& position)
{
    const vec3 axes[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        vec3 a = axes[i];
        const float len = std::sqrt(a.dot(a));
        if (len > 1e-6f)
            a = a * (1.0f / len);
        m_InvCameraMatrix.set_axis(i, a);
    }
    m_InvCameraMatrix.set_translation(position);
    mtx34::inverse_of(m_CameraMatrix, m_InvCameraMatrix);
    UpdateDerived();
}

void CCamera::SetProjection(float left, float right, float bottom, float top, float nearDist, float farDist)
{
    m_Left = left;
    m_Right = right;
    m_Bottom = bottom;
    m_Top = top;
    m_Near = nearDist;
    m_Far = farDist;
}

void CCamera::UpdateProjection(bool reversedDepth)
{
    const float l = m_Left, r = m_Right, b = m_Bottom, t = m_Top, n = m_Near, f = m_Far;
    mtx44& m = m_Projection;
    for (float& e : m.m)
        e = 0.0f;
    if (m_Orthographic != 0) {
        const float F = m_InfiniteFar != 0 ? n + 1000000.0f : f;
        m(0, 0) = 2.0f / (r - l);
        m(1, 1) = 2.0f / (t - b);
        m(0, 3) = (l + r) / (l - r);
        m(1, 3) = (b + t) / (b - t);
        m(3, 3) = 1.0f;
        if (reversedDepth) {
            m(2, 2) = 1.0f / (F - n);
            m(2, 3) = F / (F - n);
        }
        else {
            m(2, 2) = 1.0f / (n - F);
            m(2, 3) = n / (n - F);
        }
    }
    else {
        m(0, 0) = 2.0f * n / (r - l);
        m(0, 2) = (l + r) / (r - l);
        m(1, 1) = 2.0f * n / (t - b);
        m(1, 2) = (b + t) / (t - b);
        m(3, 2) = -1.0f;
        if (m_InfiniteFar != 0) {
            m(2, 2) = reversedDepth ? 0.0f : -1.0f;
            m(2, 3) = reversedDepth ? n : -n;
        }
        else if (reversedDepth) {
            m(2, 2) = n / (f - n);
            m(2, 3) = f * n / (f - n);
        }
        else {
            m(2, 2) = f / (n - f);
            m(2, 3) = n * f / (n - f);
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            m(i, c) += m_Jitter[i] * m(3, c);
    UpdateDerived();
}

void CCamera::UpdateDerived()
{
    mtx44::multiply_mtx34(m_Combined, m_Projection, m_CameraMatrix);
    UpdateFrustumCorners();
    UpdateWorldBounds();
    UpdateFrustumPlanes();
}

void CCamera::UpdateFrustumCorners()
{
    const float l = m_Left, r = m_Right, b = m_Bottom, t = m_Top, n = m_Near, f = m_Far;
    const float h = m_Orthographic != 0 ? 1.0f : f / n;
    m_Corners[0] = vec3(l, t, -n);
    m_Corners[1] = vec3(r, t, -n);
    m_Corners[2] = vec3(r, b, -n);
    m_Corners[3] = vec3(l, b, -n);
    m_Corners[4] = vec3(l * h, t * h, -f);
    m_Corners[5] = vec3(r * h, t * h, -f);
    m_Corners[6] = vec3(r * h, b * h, -f);
    m_Corners[7] = vec3(l * h, b * h, -f);
}

void CCamera::UpdateWorldBounds()
{
    vec3 wmin = m_InvCameraMatrix.transform_point(m_Corners[0]);
    vec3 wmax = wmin;
    m_ViewMin = m_Corners[0];
    m_ViewMax = m_Corners[0];
    for (int i = 1; i < 8; ++i) {
        const vec3 w = m_InvCameraMatrix.transform_point(m_Corners[i]);
        wmin = vec3(std::fmin(wmin.x, w.x), std::fmin(wmin.y, w.y), std::fmin(wmin.z, w.z));
        wmax = vec3(std::fmax(wmax.x, w.x), std::fmax(wmax.y, w.y), std::fmax(wmax.z, w.z));
        const vec3& c = m_Corners[i];
        m_ViewMin = vec3(std::fmin(m_ViewMin.x, c.x), std::fmin(m_ViewMin.y, c.y), std::fmin(m_ViewMin.z, c.z));
        m_ViewMax = vec3(std::fmax(m_ViewMax.x, c.x), std::fmax(m_ViewMax.y, c.y), std::fmax(m_ViewMax.z, c.z));
    }
    m_WorldMin = wmin;
    m_WorldMax = wmax;
    m_WorldCentre = (wmin + wmax) * 0.5f;
    m_WorldHalfExtents = wmax - m_WorldCentre;
}

void CCamera::UpdateFrustumPlanes()
{
    const mtx44& c = m_Combined;
    for (int i = 0; i < 4; ++i) {
        const float r0 = c(0, i), r1 = c(1, i), r2 = c(2, i), r3 = c(3, i);
        m_Planes[NEAR][i] = r2;
        m_Planes[LEFT][i] = r3 + r0;
        m_Planes[RIGHT][i] = r3 - r0;
        m_Planes[BOTTOM][i] = r3 + r1;
        m_Planes[TOP][i] = r3 - r1;
        m_Planes[FAR][i] = r3 - r2;
    }
    if (m_Orthographic == 0 && m_InfiniteFar != 0) {
        // The infinite projection has no far plane: put one at the stored far distance.
        for (int i = 0; i < 3; ++i)
            m_Planes[FAR][i] = -c(2, i);
        m_Planes[FAR][3] = (m_Far - m_Near) - c(2, 3);
    }
    for (float* p : m_Planes)
        NormalizePlane(p);
}

bool CCamera::Save(fs::ifile& file) const
{
    uint8_t rec[48 + kTailBytes];
    std::memcpy(rec, m_CameraMatrix.m, 48);
    const float tail[7] = {m_Left, m_Right, m_Top, m_Bottom, m_Near, m_Far, 0.0f};
    std::memcpy(rec + 48, tail, 28);
    rec[76] = m_InfiniteFar;
    rec[77] = 0;
    rec[78] = m_Orthographic;
    if (file.write(rec, sizeof(rec)) != sizeof(rec)) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CCamera::Save", "Failed to write the camera record!\n");
        return false;
    }
    return true;
}

bool CCamera::LoadRecord(fs::ifile& file, EMatrixLayout layout, const char* func)
{
    const uint32_t matrixFloats = layout == EMatrixLayout::ROWS44 ? 16u : 12u;
    float mat[16];
    uint8_t tail[kTailBytes];
    if (file.read(mat, matrixFloats * 4u) != matrixFloats * 4u || file.read(tail, kTailBytes) != kTailBytes) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", func, "Camera record is truncated, camera left unchanged!\n");
        return false;
    }
    mtx34 cam;
    if (layout == EMatrixLayout::COLUMNS34)
        std::memcpy(cam.m, mat, 48);
    else if (layout == EMatrixLayout::ROWS44) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                cam(r, c) = mat[c * 4 + r];
    }
    else {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                cam(r, c) = mat[c * 3 + r];
    }
    float p[7];
    std::memcpy(p, tail, 28);
    m_CameraMatrix = cam;
    mtx34::inverse_of(m_InvCameraMatrix, cam);
    SetProjection(p[0], p[1], p[3], p[2], p[4], p[5]);
    m_InfiniteFar = tail[28];
    m_Orthographic = tail[30]; // the byte between the flags is not used
    UpdateProjection(false);
    return true;
}

bool CCamera::Load(fs::ifile& file) { return LoadRecord(file, EMatrixLayout::COLUMNS34, "CCamera::Load"); }

bool CCamera::LoadMatrix44(fs::ifile& file) { return LoadRecord(file, EMatrixLayout::ROWS44, "CCamera::LoadMatrix44"); }

bool CCamera::LoadMatrix43(fs::ifile& file) { return LoadRecord(file, EMatrixLayout::ROWS43, "CCamera::LoadMatrix43"); }
