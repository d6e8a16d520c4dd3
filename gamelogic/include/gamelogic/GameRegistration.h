#pragma once
// Explicit start-up order of the game library's registries; called by the
// host after the engine's own registration.
#include "gamelogic/Export.h"

/// Registers every game area in a fixed order.
GAMELOGIC_API void GameRegisterAll();
/// Undoes GameRegisterAll in reverse order.
GAMELOGIC_API void GameUnregisterAll();
