#pragma once
// The light-type registry: the six built-in kinds of light at positions 0 to
// 5 (envprobe, lightmap, sun, dir, omni, spot), and the kinds a definitions
// file adds after them, up to 21. Looked up by position or by name (names
// compare byte for byte).
#include "enginecore/Export.h"

#include <cstdint>

namespace LightTypes {

inline constexpr uint32_t MAX_TYPES = 21;
/// The answer for a name that is not registered.
inline constexpr uint32_t UNKNOWN = 21;

/// Number of registered types (6 after a reset).
ENGINE_API uint32_t Count();
/// Name of a type, "" for a position that is not registered.
ENGINE_API const char* Name(uint32_t type);
/// Position of a name, UNKNOWN when it is not registered.
ENGINE_API uint32_t Find(const char* name);

} // namespace LightTypes
