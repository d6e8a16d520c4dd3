// Process entry point: binds the game library linked into the host, creates
// the game object and tears it down again. The game's own initialisation
// and frame loop join this sequence when they are built.
#include "enginecore/EngineEntry.h"
#include "enginecore/EngineRegistration.h"
#include "gamelogic/GameRegistration.h"
#include "gamelogic/GameScriptEntry.h"
#include "vfsys/Log.h"

namespace {
constexpr int32_t EXPECTED_ENGINE_DLL_VERSION = 0x60001;
}

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    // The host's log lines go to standard output as well as to the log file.
    CrashInitOutToConsole();
    Main();
    if (GetEngineDllVersion() != EXPECTED_ENGINE_DLL_VERSION) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "gamehost: engine library version %#x, expected %#x\n",
                 GetEngineDllVersion(), EXPECTED_ENGINE_DLL_VERSION);
        return 1;
    }
    EngineRegisterAll();
    GameRegisterAll();
    ShowSplashscreen(nullptr, "SPLASH", 0, nullptr);
    InitializeGameScriptFn(&InitializeGameScriptDLL, &ShutdownGameScriptDLL, false);
    IGame* game = CreateGame("Game", nullptr, true, nullptr);
    HideSplashscreen();
    int result = 0;
    if (game == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "gamehost: no game object\n");
        result = 1;
    }
    else {
        LOG_LINE(Log::ELevel::INFO, "Game", "gamehost: game object created; the game's start-up is not built yet\n");
    }
    DestroyGame();
    UninitializeGameScript();
    GameUnregisterAll();
    EngineUnregisterAll();
    return result;
}
