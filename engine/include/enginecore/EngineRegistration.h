#pragma once
// Explicit start-up order of the engine's registries (classes, keywords,
// factories): the host calls these once, in this order, after the log is up;
// nothing registers itself from a static initialiser.
#include "enginecore/Export.h"

/// Registers every engine area in a fixed order. Safe to call once per process.
ENGINE_API void EngineRegisterAll();
/// Undoes EngineRegisterAll in reverse order.
ENGINE_API void EngineUnregisterAll();
