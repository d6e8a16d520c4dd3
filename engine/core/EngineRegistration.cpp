// Each engine area that owns a registry adds its register/unregister pair
// here, in dependency order, as the area is built.
#include "enginecore/EngineRegistration.h"

#include "enginecore/console/EngineConsole.h"
#include "enginecore/kernel/Validator.h"

void EngineRegisterAll()
{
    // Readers report data issues from the first script on.
    ValidatorCreateStartup();
    // Statistics variables join the console's groups from here on.
    EngineConsoleCreate();
}

void EngineUnregisterAll()
{
    EngineConsoleDestroy();
    ValidatorDestroyStartup();
}
