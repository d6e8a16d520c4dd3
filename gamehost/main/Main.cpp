// Process entry point. The engine's start-up sequence (configuration, file
// system, game object) is not part of this build yet: the host brings up the
// registries it has, reports that, and exits cleanly.
#include "enginecore/EngineRegistration.h"
#include "gamelogic/GameRegistration.h"
#include "vfsys/Log.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    // The host's log lines go to standard output as well as to the log file.
    CrashInitOutToConsole();
    EngineRegisterAll();
    GameRegisterAll();
    LOG_LINE(Log::ELevel::INFO, "Game", "gamehost: built without an engine start-up; nothing to run yet\n");
    GameUnregisterAll();
    EngineUnregisterAll();
    return 0;
}
