// Process entry point: binds the game library linked into the host, creates
// the game object, starts the file system on the current folder (the game
// data), initialises the game and runs frames until the window closes. With
// no window (no display, or "/norender") it runs until the game's start-up
// has ended and then "-frames=N" more frames (1 by default), and exits.
#include "enginecore/EngineEntry.h"
#include "enginecore/EngineRegistration.h"
#include "enginecore/game/IGame.h"
#include "gamelogic/GameRegistration.h"
#include "gamelogic/GameScriptEntry.h"
#include "platformwindow/Window.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
constexpr int32_t EXPECTED_ENGINE_DLL_VERSION = 0x60001;
constexpr long HEADLESS_FRAMES_MAX = 1000000;

/// The command-line words after the program name, joined with blanks.
std::string JoinArguments(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (!text.empty())
            text += ' ';
        text += argv[i];
    }
    return text;
}

long HeadlessFrames(int argc, char** argv)
{
    long frames = 1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "-frames=", 8) == 0) {
            char* end = nullptr;
            const long n = std::strtol(argv[i] + 8, &end, 10);
            if (end != argv[i] + 8 && *end == '\0' && n >= 0 && n <= HEADLESS_FRAMES_MAX)
                frames = n;
            else
                LOG_LINE(Log::ELevel::WARN, "Game", "gamehost: '%s' ignored\n", argv[i]);
        }
    return frames;
}

bool StartFileSystem()
{
    char folder[4096];
    if (::getcwd(folder, sizeof(folder) - 1) == nullptr)
        return false;
    std::string root = folder;
    if (root.empty() || root.back() != '/')
        root += '/';
    return fs::init(root.c_str(), FFSAddSourceFlags::RECURSIVE, "out/cache", false, true, nullptr);
}

int RunGame(IGame* game, int argc, char** argv)
{
    const std::string commandLine = JoinArguments(argc, argv);
    if (game->Initialize(commandLine.c_str(), 1, nullptr, nullptr, nullptr) != 0)
        return 1;
    const long headlessFrames = HeadlessFrames(argc, argv);
    long framesAfterStartup = 0;
    while (platformwindow::PumpMessages()) {
        const bool startupRunning = game->IsSimulationRunning();
        if (game->Main() == 0)
            break;
        if (game->GethWnd() == nullptr) {
            if (!startupRunning)
                ++framesAfterStartup;
            if (framesAfterStartup >= headlessFrames && !game->IsSimulationRunning())
                break;
        }
    }
    int32_t code = 0;
    platformwindow::GetQuitMessage(&code);
    LOG_LINE(Log::ELevel::INFO, "Game", "gamehost: frames ended (quit code %d)\n", int(code));
    return code;
}
} // namespace

int main(int argc, char** argv)
{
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
        if (!StartFileSystem())
            LOG_LINE(Log::ELevel::ERRR, "Game", "gamehost: cannot start the file system on the current folder\n");
        // Without a file system initialisation shows its failure and answers 1.
        result = RunGame(game, argc, argv);
    }
    DestroyGame();
    UninitializeGameScript();
    GameUnregisterAll();
    EngineUnregisterAll();
    fs::shutdown();
    return result;
}
