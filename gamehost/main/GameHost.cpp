// The start-up steps in their fixed order, the message loop and the
// shut-down. Every step calls the engine, the file system, the game library
// or the platform; the executable does no game work of its own.
#include "main/GameHost.h"

#include "guards/ProcessGuards.h"
#include "loop/MessageLoop.h"
#include "startup/CommandLineWords.h"
#include "startup/StartupOptions.h"

#include "enginecore/EngineEntry.h"
#include "enginecore/EngineRegistration.h"
#include "enginecore/game/IGame.h"
#include "enginecore/gameini/GameIniParser.h"
#include "enginecore/kernel/Cpuid.h"
#include "enginecore/mount/MountHelper.h"
#include "enginecore/resources/LooseAssets.h"
#include "gamelogic/GameRegistration.h"
#include "gamelogic/GameScriptEntry.h"
#include "platformprocess/Process.h"
#include "platformwindow/Window.h"
#include "vfsys/Crash.h"
#include "vfsys/Log.h"
#include "enginecore/input/SdlDeviceManager.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/Open.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace gamehost {
namespace {
constexpr int32_t EXPECTED_ENGINE_DLL_VERSION = 0x60001;

typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string ModulePath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    return path;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string CurrentFolder()
{
    char folder[4096];
    if (::getcwd(folder, sizeof(folder) - 1) == nullptr)
        return "./";
    std::string text = folder;
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

/// A game library named by the configuration must be a bare name: it is
/// loaded from the executable's folder and nowhere else.
bool IsBareLibraryName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

/// What the configuration file gives the executable.
struct SConfiguration {
    std::string m_ClassName = "Game";
    std::string m_GameLibrary;
    bool m_GameLibraryRefused = false;
    std::string m_Locale;
    bool m_FastReflection = false;
    int32_t m_AppId = 0;
};

void ReadConfiguration(const std::string& file, SConfiguration& config)
{
    const CGameIniParser ini(file.c_str(), "");
    if (ini.m_GameClassName.m_Present)
        config.m_ClassName = ini.m_GameClassName.m_Value.c_str();
    if (ini.m_GameDLL.m_Present) {
        const std::string name = ini.m_GameDLL.m_Value.c_str();
        if (IsBareLibraryName(name))
            config.m_GameLibrary = name;
        else {
            config.m_GameLibraryRefused = true;
            LOG_LINE(Log::ELevel::ERRR, "Game", "GameDLL '%s' refused: only a bare library name is allowed\n",
                     name.c_str());
        }
    }
    if (ini.m_CrashCanShowMessageBox.m_Present)
        CrashShowMessageBox(ini.m_CrashCanShowMessageBox.m_Value);
    if (ini.m_Locale.m_Present)
        config.m_Locale = ini.m_Locale.m_Value.c_str();
    config.m_FastReflection = ini.m_FastInitializePDB.m_Present;
    if (ini.m_AppId.m_Present)
        config.m_AppId = ini.m_AppId.m_Value;
}

/// The text and speech locales (Steam, the configuration, the fallbacks).
void ChooseLocales(Mount::IMountHelper* helper, std::string& locale, std::string& speech)
{
    const Log::ELevel::TYPE level = Log::Settings::Instance().GetCategoryLevel("Game");
    if (IGame::SteamClientStarted())
        locale = IGame::GetDefaultLocaleID();
    if (level >= Log::ELevel::INFO)
        LOG_FUNC(Log::ELevel::INFO, "Game", "WinMain", "System locale is '%s'\n", locale.c_str());
    if (!helper->IsLocaleAvailable(locale.c_str())) {
        const char* fallback = IGame::GetFallbackLocaleID();
        if (level >= Log::ELevel::WARN)
            LOG_FUNC(Log::ELevel::WARN, "Game", "WinMain",
                     "Locale '%s' is unavailable switching to fallback locale: %s \n!", locale.c_str(), fallback);
        locale = fallback;
    }
    speech = IGame::GetDefaultSpeechID(locale.c_str());
    if (level >= Log::ELevel::INFO)
        LOG_FUNC(Log::ELevel::INFO, "Game", "WinMain", "Speech locale is '%s'\n", speech.c_str());
    if (!helper->IsSpeechAvailable(speech.c_str())) {
        const char* fallback = IGame::GetFallbackSpeechID();
        if (level >= Log::ELevel::WARN)
            LOG_FUNC(Log::ELevel::WARN, "Game", "WinMain",
                     "Speech '%s' is unavailable switching to fallback speech locale: %s \n!", speech.c_str(),
                     fallback);
        speech = fallback;
    }
}

} // namespace

int RunGameHost(const char* commandLineText)
{
    const Clock::time_point processStart = Clock::now();
    const char* commandLine = commandLineText != nullptr ? commandLineText : "";
    // 1-3: the engine entry, the processor detection and our dump function.
    if (!Main())
        return 0;
    cpuidInitialize(false, true, commandLine);
    const CrashDumpFunction previousDump = GetDumpFunction();
    SetDumpFunction(&CrashDumpCallback);
    // 4: the engine must fit this executable.
    if (GetEngineDllVersion() != EXPECTED_ENGINE_DLL_VERSION) {
        platformprocess::ShowMessageBox("Error...", "Invalid engine dll version!",
                                        platformprocess::EMessageBox::ICON_ERROR);
        return 0;
    }
    // 5: one instance unless "-ami".
    if (!CheckSingleInstance(commandLine))
        return 0;
    // 6-8, 12: folders and the executable's words.
    const std::string modulePath = ModulePath();
    SCommandLineWords words;
    SplitCommandLine(words, modulePath.c_str(), commandLine);
    SStartupOptions options;
    ParseStartupOptions(commandLine, words, FolderOf(modulePath), CurrentFolder(), options, DumpSettings());
    if (options.m_GameDir && (options.m_GameDirBad || !fs::does_dir_exist(options.m_WorkFolder.c_str())))
        LOG_FUNC(Log::ELevel::FATL, "EXIT", "WinFrame",
                 "You are running game with -game_dir=%s but this dir is not existing!\n",
                 options.m_WorkFolder.c_str());
    // 9-10: icons and the splash window exist only with a display.
    ShowSplashscreen(nullptr, "SPLASH", 160, nullptr);
    // 11, 13: the write folder.
    char writeName[260] = "Gloamfall";
    platformprocess::ReadRegistryText(REGISTRY_KEY, "WriteDir", writeName, sizeof(writeName));
    std::string documents;
    const bool haveDocuments = platformprocess::GetDocumentsFolder(documents);
    const SWriteFolder write = ChooseWriteFolder(writeName, haveDocuments ? documents.c_str() : nullptr,
                                                 options.m_WorkFolder, options.m_GameName);
    // 14-16: mount helper, file system, asset folders.
    const char* prefix = options.m_HasPrefix ? options.m_Prefix.c_str() : nullptr;
    Mount::IMountHelper* helper =
        Mount::CreateMountHelper(options.m_WorkFolder.c_str(), options.m_GameName.c_str(), prefix);
    static const char* const KEEP_LIST[] = {"check",
                                            "ConsoleHistory_Engine.txt",
                                            "PerformanceInfo.log",
                                            "ConsoleHistory_Engine.txt",
                                            "EngineRecordedCommands.txt",
                                            "EngineConsoleSettings.dat",
                                            "ConsoleHistory_GameScript.txt",
                                            "ConsoleWatch_GameScript.txt",
                                            "Audio.scr",
                                            "Video.scr",
                                            nullptr};
    platformprocess::CreateFolder(write.m_Folder.c_str());
    fs::init(write.m_Folder.c_str(), write.m_SourceFlags, "out/cache", false, true, KEEP_LIST);
    AssetManager* assets = AssetManager::Instance();
    assets->SetGame(options.m_GameName.c_str(), options.m_WorkFolder.c_str(), assets->GetHostPlatform(), false,
                    nullptr);
    // 17: enough room to write.
    if (!CheckFreeDiskSpace(write.m_Folder.c_str()))
        return 0;
    // 18: base mounts.
    helper->MountContent(15, 1, "", 2, true);
    helper->MountContent(6, 4, "", 0, false);
    helper->MountContent(4, 8, "", 0, false);
    helper->MountContent(15, 2, "", 2, true);
    // 19-20: configuration; "-noassert" wins over the key.
    SConfiguration config;
    ReadConfiguration(options.m_ConfigFile, config);
    if (std::strstr(commandLine, "-noassert") != nullptr)
        CrashShowMessageBox(false);
    // 21-25: Steam and the languages.
    IGame::SteamInitialize(options.m_GameName.c_str(), config.m_AppId);
    std::string locale = config.m_Locale;
    std::string speech;
    ChooseLocales(helper, locale, speech);
    helper->MountContent(6, 48, locale.c_str(), 0, false);
    helper->MountContent(6, 192, speech.c_str(), 0, false);
    // 26: bind the game library (the configured one, or the linked one).
    EngineRegisterAll();
    GameRegisterAll();
    if (!config.m_GameLibrary.empty())
        InitializeGameScript(config.m_GameLibrary.c_str(), config.m_FastReflection);
    else if (!config.m_GameLibraryRefused)
        InitializeGameScriptFn(&InitializeGameScriptDLL, &ShutdownGameScriptDLL, config.m_FastReflection);
    // 27: the reflection dump ends the run.
    if (options.m_DumpRtti) {
        DumpRTTI();
        return 0;
    }
    // 28: the game.
    IGame* game = CreateGame(config.m_ClassName.c_str(), nullptr, true, options.m_GameName.c_str());
    int exitCode = 0;
    if (game == nullptr) {
        // Nothing after this point can run without a game: tear down and fail.
        HideSplashscreen();
        LOG_LINE(Log::ELevel::ERRR, "Game", "No game object of class '%s' could be created\n",
                 config.m_ClassName.c_str());
        exitCode = 1;
    }
    else {
        game->SetGameDirectories(options.m_WorkFolder.c_str(), options.m_GameName.c_str(), prefix);
        HideSplashscreen();
        game->SetLocaleID(locale.c_str());
        game->SetSpeechID(speech.c_str(), false);
        game->SetRootDirectory(options.m_WorkFolder.c_str());
        game->SetProperty("MountHelper", helper);
        // A quit signal during initialisation is honoured by the loop.
        InstallQuitSignals();
        // 29: initialisation; a failure ends the process at once.
        if (game->Initialize(commandLine, 1, nullptr, nullptr, nullptr) != 0) {
            // Without teardown the engine's threads still run: the process
            // must end here, before static objects are destroyed under them.
            LOG_LINE(Log::ELevel::ERRR, "Game", "Game initialisation failed, exit code 1\n");
            std::fflush(nullptr);
            std::_Exit(1);
        }
        LOG_LINE(Log::ELevel::INFO, "Game", "Start-up took %.3f s\n", SecondsSince(processStart));
        exitCode = RunMessageLoop([game] { game->OnPaint(); }, ParseQuitAfter(commandLine));
    }
    // Shut-down.
    const Clock::time_point shutdownStart = Clock::now();
    if (game != nullptr)
        DestroyGame();
    Mount::DestroyMountHelper(helper);
    UninitializeGameScript();
    GameUnregisterAll();
    EngineUnregisterAll();
    CrashClose();
    fs::shutdown();
    IGame::SteamTerminate();
    SetDumpFunction(previousDump);
    SDL::Destroy();
    LOG_LINE(Log::ELevel::INFO, "Game", "Shut-down took %.3f s, exit code %d\n", SecondsSince(shutdownStart), exitCode);
    return exitCode;
}

} // namespace gamehost
