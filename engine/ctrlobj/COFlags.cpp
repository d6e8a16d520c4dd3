// Text forms of the control flags.
#include "enginecore/ctrlobj/COFlags.h"

#include <cstring>
#include <strings.h>

namespace COFlags {
namespace {
struct SName {
    TYPE value;
    const char* name;
};

constexpr SName NAMES[] = {
    {OCCLUDER, "OCCLUDER"},
    {MODEL_OBJECT, "MODEL_OBJECT"},
    {NO_ANIMATION, "NO_ANIMATION"},
    {RAYTRACE_COLLISION, "RAYTRACE_COLLISION"},
    {CREATE_DEFAULT_ANIM_SLOT, "CREATE_DEFAULT_ANIM_SLOT"},
    {PHYSICS_COLLISION, "PHYSICS_COLLISION"},
    {GRID_RENDERABLE, "GRID_RENDERABLE"},
    {IGNORE_OCCLUDERS, "IGNORE_OCCLUDERS"},
    {RENDERABLE, "RENDERABLE"},
    {TERRAIN_OBJECT, "TERRAIN_OBJECT"},
    {SEEDABLE, "SEEDABLE"},
    {SOUND_OCCLUDER, "SOUND_OCCLUDER"},
    {NO_SEED, "NO_SEED"},
    {FXPARTICLE_COLLISION, "FXPARTICLE_COLLISION"},
    {NAVMESH_IMPASSABLE, "NAVMESH_IMPASSABLE"},
    {CAST_SHADOWS0, "CAST_SHADOWS0"},
    {CAST_SHADOWS1, "CAST_SHADOWS1"},
    {CAST_SHADOWS2, "CAST_SHADOWS2"},
    {CAST_SHADOWS_SPOT, "CAST_SHADOWS_SPOT"},
    {CAST_SHADOWS3, "CAST_SHADOWS3"},
    {NOT_STATIC, "NOT_STATIC"},
    {HORIZON, "HORIZON"},
    {NO_CULL_BY_SIZE, "NO_CULL_BY_SIZE"},
    {NAVMESH_TRANSPARENT, "NAVMESH_TRANSPARENT"},
    {NAVMESH_ROAD, "NAVMESH_ROAD"},
    {NAVMESH_CONNECT, "NAVMESH_CONNECT"},
    {IS_REFERENCED, "IS_REFERENCED"},
    {NAVMESH_HARD_TO_PASS, "NAVMESH_HARD_TO_PASS"},
    {MOVIE_OBJECT, "MOVIE_OBJECT"},
    {FXTRACE_LINKED, "FXTRACE_LINKED"},
    {GETS_FXTRACE, "GETS_FXTRACE"},
    {WATER_CURRENT, "WATER_CURRENT"},
};

TYPE FromRange(const char* text, size_t length)
{
    for (const SName& entry : NAMES)
        if (std::strlen(entry.name) == length && strncasecmp(entry.name, text, length) == 0)
            return entry.value;
    return NO_FLAGS;
}
} // namespace

const char* to_string(TYPE value)
{
    if (value == NO_FLAGS)
        return "NO_FLAGS";
    for (const SName& entry : NAMES)
        if (entry.value == value)
            return entry.name;
    return "ERROR";
}

TYPE from_string(const char* text) { return text != nullptr ? FromRange(text, std::strlen(text)) : NO_FLAGS; }

uint32_t ParseFlagSet(const char* text)
{
    if (text == nullptr)
        return 0;
    uint32_t result = 0;
    for (const char* piece = text;;) {
        const char* bar = std::strchr(piece, '|');
        const size_t length = bar != nullptr ? static_cast<size_t>(bar - piece) : std::strlen(piece);
        result |= FromRange(piece, length);
        if (bar == nullptr)
            return result;
        piece = bar + 1;
    }
}
} // namespace COFlags
