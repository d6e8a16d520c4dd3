#pragma once
// SCollision: the result of a ray trace as the game library sees it. The
// engine fills it from its own hit record (FromHit).
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

#include <cstdint>

class IGSObject;

/// The engine's own hit record, as far as a ray-trace result copies it.
struct SCollisionHit {
    vec3 m_Point;
    IGSObject* m_Object = nullptr; ///< exported facade of the hit object
    bool m_HasElement = false;
    uint32_t m_ElementId = 0;
    void* m_Surface = nullptr;
    void* m_SecondSurface = nullptr;
    uint64_t m_Value = 0;
    uint16_t m_A = 0;
    uint16_t m_B = 0;
};

struct ENGINE_API SCollision {
    vec3 m_Point{0.0f, 0.0f, 1.0f};
    vec3 m_Normal{0.0f, 0.0f, 1.0f};
    IGSObject* m_Object = nullptr;
    int32_t m_Element = -1;
    void* m_Surface = nullptr;
    uint64_t m_Value = 0;
    uint16_t m_A = 0;
    uint16_t m_B = 0;

    /// Defaults first, then what the hit holds; the second vector keeps its default.
    static SCollision FromHit(const SCollisionHit& hit);
};
