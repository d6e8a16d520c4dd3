#pragma once
// The control flags of a placeable object: one bit per switch that the
// renderer, the level grid, the physics and the navigation-mesh builder read.
#include "enginecore/Export.h"

#include <cstdint>

namespace COFlags {
enum TYPE : uint32_t {
    NO_FLAGS = 0,
    OCCLUDER = 0x1,
    MODEL_OBJECT = 0x2,
    NO_ANIMATION = 0x4,
    RAYTRACE_COLLISION = 0x8,
    CREATE_DEFAULT_ANIM_SLOT = 0x10,
    PHYSICS_COLLISION = 0x20,
    GRID_RENDERABLE = 0x40,
    IGNORE_OCCLUDERS = 0x80,
    RENDERABLE = 0x100,
    TERRAIN_OBJECT = 0x200,
    SEEDABLE = 0x400,
    SOUND_OCCLUDER = 0x800,
    NO_SEED = 0x1000,
    FXPARTICLE_COLLISION = 0x2000,
    NAVMESH_IMPASSABLE = 0x4000,
    CAST_SHADOWS0 = 0x8000,
    CAST_SHADOWS1 = 0x10000,
    CAST_SHADOWS2 = 0x20000,
    CAST_SHADOWS_SPOT = 0x40000,
    CAST_SHADOWS3 = 0x80000,
    NOT_STATIC = 0x100000,
    HORIZON = 0x200000,
    NO_CULL_BY_SIZE = 0x400000,
    NAVMESH_TRANSPARENT = 0x800000,
    NAVMESH_ROAD = 0x1000000,
    NAVMESH_CONNECT = 0x2000000,
    IS_REFERENCED = 0x4000000,
    NAVMESH_HARD_TO_PASS = 0x8000000,
    MOVIE_OBJECT = 0x10000000,
    FXTRACE_LINKED = 0x20000000,
    GETS_FXTRACE = 0x40000000,
    WATER_CURRENT = 0x80000000u,
};

/// The set a new object starts with.
constexpr uint32_t DEFAULT_SET =
    GETS_FXTRACE | FXPARTICLE_COLLISION | GRID_RENDERABLE | PHYSICS_COLLISION | RAYTRACE_COLLISION;

/// The name of exactly one flag; "NO_FLAGS" for 0, "ERROR" for anything else.
ENGINE_API const char* to_string(TYPE value);
/// The flag named `text` (case ignored); 0 for null or unknown text.
ENGINE_API TYPE from_string(const char* text);
/// A set written as names joined by '|': the OR of every name's flag, so an
/// unknown name adds nothing.
ENGINE_API uint32_t ParseFlagSet(const char* text);
} // namespace COFlags
