// Process entry point. The engine's start-up sequence (configuration, file
// system, game object) is not part of this build yet: the host brings up the
// registries it has, reports that, and exits cleanly.
#include "enginecore/EngineRegistration.h"
#include "gamelogic/GameRegistration.h"

#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    EngineRegisterAll();
    GameRegisterAll();
    std::fprintf(stderr, "gamehost: built without an engine start-up; nothing to run yet\n");
    GameUnregisterAll();
    EngineUnregisterAll();
    return 0;
}
