#pragma once
// The game library's two entry points, which the engine binds by name or
// which the executable hands over directly.
#include "gamelogic/Export.h"

class IScriptManager;

extern "C" {
/// The library's one script manager (made on the first call).
GAMELOGIC_API IScriptManager* InitializeGameScriptDLL();
/// Runs the manager's shut-down.
GAMELOGIC_API void ShutdownGameScriptDLL();
}
