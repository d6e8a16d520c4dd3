// Each engine area that owns a registry adds its register/unregister pair
// here, in dependency order, as the area is built.
#include "enginecore/EngineRegistration.h"

void EngineRegisterAll()
{
}

void EngineUnregisterAll()
{
}
