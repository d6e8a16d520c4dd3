// Each game area that owns a registry adds its register/unregister pair here,
// in dependency order, as the area is built.
#include "gamelogic/GameRegistration.h"

#include "enginecore/EngineRegistration.h"

void GameRegisterAll() {}

void GameUnregisterAll() {}
