#pragma once
// Class descriptions of the engine's game-object chain ("CGameObject",
// "CSerializableObject", "CGSObject", "CGame"), registered after the root
// description and before any game library binds.
#include "enginecore/Export.h"

ENGINE_API void GameObjectRegisterClasses();
ENGINE_API void GameObjectUnregisterClasses();
