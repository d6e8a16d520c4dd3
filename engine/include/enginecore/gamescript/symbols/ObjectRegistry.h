#pragma once
// The game-script console's objects registered by class name, so commands
// can address every live object of a class that is not a game object.
#include "enginecore/Export.h"

#include "ksl/map.h"
#include "ksl/string.h"
#include "ksl/vector.h"

using CObjectRegistry = ksl::map<ksl::string, ksl::vector<void*>>;

/// The objects registered under `className`; a new name gets an empty entry.
ENGINE_API ksl::vector<void*>& FindRegisteredObjects(CObjectRegistry& registry, const char* className);
/// Removes every occurrence of `object` from every entry, keeping the order.
ENGINE_API void UnregisterObject(CObjectRegistry& registry, const void* object);
/// Appends each registered class name in ascending order.
ENGINE_API void ListRegisteredClasses(const CObjectRegistry& registry, ksl::vector<ksl::string>& names);
