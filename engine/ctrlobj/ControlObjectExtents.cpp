// Boxes of control objects and their importance to the cameras.
#include "enginecore/ctrlobj/ControlObject.h"

#include "enginecore/math/Frustum.h"

#include <algorithm>
#include <cmath>

namespace {
/// Shared by every object without an editor mesh of its own.
extents s_DefaultLocalBox(vec3(0.0f, 0.0f, 0.0f), vec3(1e-6f, 1e-6f, 1e-6f));
} // namespace

const extents& CControlObject::GetExtentsLocal() const { return s_DefaultLocalBox; }

void CControlObject::SetExtentsLocal(const extents& box) { s_DefaultLocalBox = box; }

void CControlObject::RecalcExtents()
{
    EditFrameData().m_RenderWord &= ~FCORender::WORLD_EXTENTS_VALID;
    // Re-filing in the level grid follows once the grid exists.
}

const extents& CControlObject::GetExtentsInWorld()
{
    const SCOFrameData& current = GetFrameData();
    if ((current.m_RenderWord & FCORender::WORLD_EXTENTS_VALID) != 0)
        return current.m_WorldExtents;
    const extents& local = GetExtentsLocal();
    const mtx34& world = GetWorldXform();
    const vec3 centre = local.get_center();
    const vec3 half = local.maximum - centre;
    const vec3 newCentre = world.transform_point(centre);
    vec3 newHalf;
    float* out = &newHalf.x;
    const float h[3] = {half.x, half.y, half.z};
    for (int r = 0; r < 3; ++r)
        out[r] = std::fabs(world(r, 0)) * h[0] + std::fabs(world(r, 1)) * h[1] + std::fabs(world(r, 2)) * h[2];
    SCOFrameData& data = EditFrameData();
    data.m_WorldExtents = extents(newCentre - newHalf, newCentre + newHalf);
    data.m_RenderWord |= FCORender::WORLD_EXTENTS_VALID;
    return data.m_WorldExtents;
}

void CControlObject::BeginImportancePass()
{
    m_StateBits &= ~STATE_IN_FRUSTUM;
    m_CameraDistance = 1e30f;
    m_Unimportance = 1.0f;
}

void CControlObject::SetUnimportanceParams(float factorInside, float factorOutside, float thresholdInside,
                                           float thresholdOutside)
{
    m_UnimportanceFactor[0] = factorInside;
    m_UnimportanceFactor[1] = factorOutside;
    m_UnimportanceThreshold[0] = thresholdInside;
    m_UnimportanceThreshold[1] = thresholdOutside;
}

void CControlObject::ImportanceStep(const vec3& camera, float projection, const plane* planes, float weight, float size,
                                    bool outsideUnimportant)
{
    if (size < 0.0f)
        size = m_ObjectSize;
    const float distance = (GetWorldPosition() - camera).length();
    m_CameraDistance = std::min(m_CameraDistance, distance);
    const bool inside = planes != nullptr && frustum::test_extents(planes, GetExtentsInWorld()) != EPlaneTest::OUTSIDE;
    if (inside)
        m_StateBits |= STATE_IN_FRUSTUM;
    const int which = inside ? 0 : 1;
    const float factor = m_UnimportanceFactor[which];
    const float threshold = m_UnimportanceThreshold[which];
    float value = 0.0f;
    if (distance > threshold && factor * weight > 0.0f) {
        if (outsideUnimportant && !inside)
            value = 1.0f;
        else
            value = 1.0f - size * projection / (factor * weight * (distance - threshold) + size * projection);
    }
    m_Unimportance = std::min(m_Unimportance, value);
}
