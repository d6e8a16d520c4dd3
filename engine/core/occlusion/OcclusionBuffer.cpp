// The occlusion depth buffer: per-camera planes filled by the kernel's depth
// rasteriser, and coarse maximum-depth levels for testing boxes.
#include "enginecore/occlusion/OcclusionBuffer.h"

#include "enginecore/kernel/occlusion/DepthRaster.h"
#include "enginecore/math/Mtx44.h"
#include "enginecore/render/Camera.h"
#include "enginecore/views/LevelView.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <new>

namespace {

constexpr float CLEARED = FLT_MAX;

float* alloc_plane(int32_t width, int32_t height)
{
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(float);
    bytes = (bytes + 15u) & ~static_cast<size_t>(15u);
    return static_cast<float*>(std::aligned_alloc(16, bytes < 16 ? 16 : bytes));
}

// Depth that grows with distance and is linear across the screen: -1/d for
// a perspective camera, d itself for an orthographic one.
float depth_of(const CCamera& camera, float distance) { return camera.m_Orthographic ? distance : -1.0f / distance; }

// Screen position and view distance of a world point.
struct projected {
    float x, y, distance;
};

projected project(const CCamera& camera, const vec3& p, int32_t width, int32_t height)
{
    const vec4 clip = camera.m_Combined.transform(vec4(p, 1.0f));
    const vec3 view = camera.m_CameraMatrix.transform_point(p);
    const float w = camera.m_Orthographic ? 1.0f : clip.w;
    projected r;
    r.distance = -view.z;
    const float inv = w != 0.0f ? 1.0f / w : 0.0f;
    r.x = (clip.x * inv * 0.5f + 0.5f) * static_cast<float>(width);
    r.y = (0.5f - clip.y * inv * 0.5f) * static_cast<float>(height);
    return r;
}

} // namespace

COcclusionBuffer::COcclusionBuffer(int32_t width, int32_t height, bool shadow)
    : m_Width(std::max(width & ~15, 16)), m_Height(std::max(height & ~15, 16)), m_Shadow(shadow)
{
    for (uint32_t c = 0; c < MAX_CAMERAS; ++c) {
        m_Cameras[c] = new CCamera();
        m_Planes[c] = alloc_plane(m_Width, m_Height);
        std::fill(m_Planes[c], m_Planes[c] + static_cast<size_t>(m_Width) * m_Height, CLEARED);
        int32_t w = m_Width, h = m_Height;
        for (uint32_t l = 0; l < LEVELS; ++l) {
            w /= 2;
            h /= 2;
            m_Coarse[c][l] = alloc_plane(w, h);
            std::fill(m_Coarse[c][l], m_Coarse[c][l] + static_cast<size_t>(w) * h, CLEARED);
        }
    }
}

COcclusionBuffer::~COcclusionBuffer()
{
    for (uint32_t c = 0; c < MAX_CAMERAS; ++c) {
        delete m_Cameras[c];
        std::free(m_Planes[c]);
        for (uint32_t l = 0; l < LEVELS; ++l)
            std::free(m_Coarse[c][l]);
    }
}

COcclusionBuffer* COcclusionBuffer::Create(int32_t width, int32_t height, bool shadow)
{
    void* memory = std::aligned_alloc(16, (sizeof(COcclusionBuffer) + 15u) & ~size_t(15u));
    if (!memory)
        return nullptr;
    return new (memory) COcclusionBuffer(width, height, shadow);
}

void COcclusionBuffer::Destroy(COcclusionBuffer* buffer)
{
    if (!buffer)
        return;
    buffer->~COcclusionBuffer();
    std::free(buffer);
}

void COcclusionBuffer::SetCameras(uint32_t count, const CCamera* const* cameras)
{
    m_CameraCount = 0;
    for (uint32_t i = 0; i < count && i < MAX_CAMERAS; ++i) {
        if (!cameras || !cameras[i])
            break;
        *m_Cameras[i] = *cameras[i];
        ++m_CameraCount;
    }
}

const CCamera* COcclusionBuffer::GetCamera(uint32_t index) const
{
    return index < m_CameraCount ? m_Cameras[index] : nullptr;
}

const float* COcclusionBuffer::GetDepth(uint32_t index) const
{
    return index < MAX_CAMERAS ? m_Planes[index] : nullptr;
}

void COcclusionBuffer::BeginFrame(uint32_t budget, float scale, uint32_t tilePhase)
{
    m_Budget = budget;
    m_Scale = scale;
    m_TilePhase = tilePhase;
    m_Triangles = 0;
    m_Occluders = 0;
    m_TilesSubmitted = false;
    m_Valid = false;
    m_OccluderOrder.clear();
    const size_t count = static_cast<size_t>(m_Width) * m_Height;
    for (uint32_t c = 0; c < m_CameraCount; ++c)
        std::fill(m_Planes[c], m_Planes[c] + count, CLEARED);
}

void COcclusionBuffer::AddOccluder(const SOccluderRecord& record)
{
    ++m_Occluders;
    m_OccluderOrder.push_back(record.m_Centre);
}

bool COcclusionBuffer::AddTriangle(const vec3& a, const vec3& b, const vec3& c)
{
    if (m_Triangles >= m_Budget)
        return false;
    ++m_Triangles;
    const depth_raster::raster_size size{m_Width, m_Height};
    for (uint32_t i = 0; i < m_CameraCount; ++i) {
        const CCamera& camera = *m_Cameras[i];
        const projected p[3] = {project(camera, a, m_Width, m_Height), project(camera, b, m_Width, m_Height),
                                project(camera, c, m_Width, m_Height)};
        // A triangle reaching behind the near plane is left out: leaving an
        // occluder out only ever makes the test more conservative.
        const float nearDist = camera.m_Orthographic ? -FLT_MAX : camera.m_Near;
        if (!(p[0].distance > nearDist && p[1].distance > nearDist && p[2].distance > nearDist))
            continue;
        const vec4 v0(p[0].x, p[0].y, depth_of(camera, p[0].distance), 0.0f);
        const vec4 v1(p[1].x, p[1].y, depth_of(camera, p[1].distance), 0.0f);
        const vec4 v2(p[2].x, p[2].y, depth_of(camera, p[2].distance), 0.0f);
        const float area = (v2.y - v0.y) * (v1.x - v0.x) - (v1.y - v0.y) * (v2.x - v0.x);
        depth_raster::draw_triangle(v0, v1, v2, m_Planes[i], size, area >= 0.0f ? 1.0f : -1.0f);
    }
    return true;
}

void COcclusionBuffer::EndFrame()
{
    ++m_FrameCounter;
    m_Valid = true;
}

void COcclusionBuffer::SubmitTiles()
{
    // The triangles are drawn as they arrive; the tile stage only records
    // that this frame's work is complete.
    if (m_Valid && !m_TilesSubmitted)
        m_TilesSubmitted = true;
}

void COcclusionBuffer::Resolve(uint8_t)
{
    for (uint32_t c = 0; c < m_CameraCount; ++c) {
        const float* src = m_Planes[c];
        int32_t w = m_Width / 2, h = m_Height / 2;
        for (uint32_t l = 0; l < LEVELS; ++l) {
            depth_raster::reduce_max_2x2(m_Coarse[c][l], src, {w, h});
            src = m_Coarse[c][l];
            w /= 2;
            h /= 2;
        }
    }
    m_Resolved = true;
}

bool COcclusionBuffer::IsBoxVisible(const vec3& boxMin, const vec3& boxMax, uint32_t index) const
{
    if (!m_Resolved || index >= m_CameraCount)
        return true;
    const CCamera& camera = *m_Cameras[index];
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX, nearest = FLT_MAX;
    for (int k = 0; k < 8; ++k) {
        const vec3 p((k & 1) ? boxMax.x : boxMin.x, (k & 2) ? boxMax.y : boxMin.y, (k & 4) ? boxMax.z : boxMin.z);
        const projected q = project(camera, p, m_Width, m_Height);
        if (!camera.m_Orthographic && q.distance <= camera.m_Near)
            return true; // reaches the eye: never culled
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
        nearest = std::min(nearest, depth_of(camera, q.distance));
    }
    const float fw = static_cast<float>(m_Width), fh = static_cast<float>(m_Height);
    if (x1 < 0.0f || y1 < 0.0f || x0 >= fw || y0 >= fh)
        return true; // outside the buffer: the frustum test decides
    const int32_t ix0 = static_cast<int32_t>(std::max(x0, 0.0f));
    const int32_t iy0 = static_cast<int32_t>(std::max(y0, 0.0f));
    const int32_t ix1 = static_cast<int32_t>(std::min(x1, fw - 1.0f));
    const int32_t iy1 = static_cast<int32_t>(std::min(y1, fh - 1.0f));
    // The finest coarse level over which the rectangle spans at most 8 blocks.
    uint32_t level = 0;
    while (level + 1 < LEVELS && ((ix1 - ix0) >> (level + 1)) > 8)
        ++level;
    const int32_t shift = static_cast<int32_t>(level) + 1;
    const int32_t lw = m_Width >> shift;
    const float* coarse = m_Coarse[index][level];
    for (int32_t y = iy0 >> shift; y <= (iy1 >> shift); ++y)
        for (int32_t x = ix0 >> shift; x <= (ix1 >> shift); ++x)
            if (!(nearest > coarse[static_cast<size_t>(y) * lw + x]))
                return true;
    return false;
}
