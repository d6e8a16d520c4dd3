// Each engine area that owns a registry adds its register/unregister pair
// here, in dependency order, as the area is built.
#include "enginecore/EngineRegistration.h"

#include "enginecore/console/EngineConsole.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/kernel/Validator.h"
#include "enginecore/rtti/RTTIRegistration.h"

void EngineRegisterAll()
{
    // Readers report data issues from the first script on.
    ValidatorCreateStartup();
    // The class registry and the root class before any area registers classes.
    RTTIRegisterRootClass();
    // The engine's game-object chain, which game classes pair with.
    GameObjectRegisterClasses();
    // Statistics variables join the console's groups from here on.
    EngineConsoleCreate();
}

void EngineUnregisterAll()
{
    EngineConsoleDestroy();
    GameObjectUnregisterClasses();
    RTTIUnregisterRootClass();
    ValidatorDestroyStartup();
}
