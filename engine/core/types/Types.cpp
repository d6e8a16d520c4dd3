// Out-of-line parts of the exported small types.
#include "enginecore/types/Collision.h"
#include "enginecore/types/DynamicRTTIObjectBase.h"
#include "enginecore/types/UniversalID.h"

UniversalID::~UniversalID() = default;

SCollision SCollision::FromHit(const SCollisionHit& hit)
{
    SCollision result;
    result.m_Point = hit.m_Point;
    result.m_Object = hit.m_Object;
    result.m_Element = hit.m_HasElement ? static_cast<int32_t>(hit.m_ElementId & 0xFFFu) : -1;
    result.m_Surface = hit.m_Surface != nullptr ? hit.m_Surface : hit.m_SecondSurface;
    result.m_Value = hit.m_Value;
    result.m_A = hit.m_A;
    result.m_B = hit.m_B;
    return result;
}

const vec4& CDynamicRTTIObject::GetVec4(const char* name) const
{
    (void)name;
    static const vec4 s_Zero(0.0f, 0.0f, 0.0f, 0.0f);
    return s_Zero;
}
