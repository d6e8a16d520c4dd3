#pragma once
// The class description of "CLevel" with its reflected fields, registered
// after the engine's game-object chain (it derives from CGSObject).
#include "enginecore/Export.h"

ENGINE_API void LevelRegisterClasses();
ENGINE_API void LevelUnregisterClasses();
