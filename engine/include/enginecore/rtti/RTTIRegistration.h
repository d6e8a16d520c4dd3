#pragma once
// Start-up of the reflection layer, called from EngineRegisterAll before any
// area registers classes: builds the registry and the root description
// "CRTTIObject" (engine id 2) that every reflected class derives from.
#include "enginecore/Export.h"

ENGINE_API void RTTIRegisterRootClass();
/// Destroys the root description (it unregisters itself).
ENGINE_API void RTTIUnregisterRootClass();
