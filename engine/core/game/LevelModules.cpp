// Level modules: the file a level comes from, the loading body and the loader
// thread. The loader thread's finished flag is atomic because the main thread
// polls it while frames go on.
#include "enginecore/game/LevelModules.h"

#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/game/LevelTimers.h"
#include "enginecore/game/LoadingProgress.h"
#include "enginecore/game/ProgressIndicator.h"
#include "enginecore/gamescript/GSObject.h"

#include "vfsys/Log.h"
#include "vfsys/fs/CachedFile.h"
#include "vfsys/fs/Open.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {
constexpr uint32_t LEVEL_READ_BUFFER = 8192;

void ResetLevelTimers(CGame& game)
{
    CFrameLoop* loop = game.GetFrameLoop();
    CTimeManager* time = game.GetServices().GetTimeManager();
    if (loop != nullptr && time != nullptr)
        CLevelTimers::Reset(loop->GetLevels().GetLevels(), *time);
}

/// Keeps the loading flags set for the length of one load.
struct SLoadingScope {
    explicit SLoadingScope(CGame& game) : m_Game(game)
    {
        m_Game.m_LoadingLevel = nullptr;
        m_Game.m_Loading = true;
        m_Game.m_LevelPath[0] = '\0';
    }
    ~SLoadingScope() { m_Game.m_Loading = false; }
    CGame& m_Game;
};

uint32_t LoaderThread(void* argument, sp_thread*)
{
    auto* data = static_cast<SLoadModuleData*>(argument);
    sp_thread::set_current_name("LevelLoader");
    data->m_Game->m_LoaderThreadId = sp_thread::current_id();
    data->m_Result =
        LevelModules::LoadLevelFile(*data->m_Game, data->m_Name.c_str(), data->m_Context, data->m_Indicator);
    data->m_Finished.store(true, std::memory_order_release);
    return 0;
}

void FinishThread(SLoadModuleData* data)
{
    // A record whose thread never started has nothing to wait for.
    if (data->m_Thread.is_running()) {
        data->m_Thread.join();
        data->m_Thread.close();
    }
    data->m_Game->m_LoaderThreadId = 0;
}
} // namespace

bool LevelModules::LevelFileName(const char* name, bool editor, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = '\0';
    if (name == nullptr)
        return false;
    size_t stem = std::strlen(name);
    const char* extension = "";
    if (!editor) {
        if (const char* dot = std::strrchr(name, '.'))
            stem = size_t(dot - name);
        extension = ".exp";
    }
    const size_t extensionLength = std::strlen(extension);
    if (stem + extensionLength >= capacity)
        return false;
    std::memcpy(out, name, stem);
    std::memcpy(out + stem, extension, extensionLength + 1);
    return true;
}

CLevel* LevelModules::LoadLevelFile(CGame& game, const char* name, CGSObject* context, IProgressIndicator* indicator)
{
    const auto start = std::chrono::steady_clock::now();
    struct STimedEnd {
        std::chrono::steady_clock::time_point m_Start;
        const char* m_Name;
        ~STimedEnd()
        {
            LOG_FUNC(Log::ELevel::DEBG, "Level", "CGame::LoadGameModuleInternal", "Level '%s'. %fms\n", m_Name,
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Start).count());
        }
    } timed{start, name != nullptr ? name : ""};
    LOG_FUNC(Log::ELevel::DEBG, "Level", "CGame::LoadGameModuleInternal", "Level '%s'. Start\n", timed.m_Name);

    SLoadingScope loading(game);
    char fileName[sizeof(game.m_LevelPath)];
    const bool fits = LevelFileName(name, game.m_EditorMode == 1, fileName, sizeof(fileName));
    ksl::string rootPath;
    if (fits)
        rootPath = fs::root_path(fileName);
    // A name whose file name does not fit the level path is refused as a
    // missing file, never cut short.
    if (!fits || rootPath.size() >= sizeof(game.m_LevelPath) || !fs::exists(fileName)) {
        LOG_FUNC(Log::ELevel::ERRR, "Level", "CGame::LoadGameModuleInternal", "%s does not exist. Level not loaded.\n",
                 fits ? fileName : timed.m_Name);
        ResetLevelTimers(game);
        return nullptr;
    }
    std::memcpy(game.m_LevelPath, rootPath.c_str(), rootPath.size() + 1);
    LOG_LINE(Log::ELevel::DEBG, "Level", "Loading '%s'.\n", game.m_LevelPath);

    fs::cachedrdfile file(LEVEL_READ_BUFFER);
    if (!file.open(game.m_LevelPath, EFSMode::READ, FFSOpenFlags::NONE)) {
        LOG_LINE(Log::ELevel::ERRR, "Level", "Cannot load level '%s'\n", game.m_LevelPath);
        return nullptr;
    }
    const uint64_t length = file.length();
    IGame* gameObject = context != nullptr ? dynamic_cast<IGame*>(context->GetGameObject()) : nullptr;
    CLoadingProgress progress(gameObject, &file, length > UINT32_MAX ? UINT32_MAX : uint32_t(length));
    progress.Update();
    if (indicator != nullptr)
        indicator->SetText("Loading map file...");
    // The reader of level files has not landed: the file cannot be read, and
    // a read failure loads no level.
    LOG_LINE(Log::ELevel::WARN, "Level", "Reading level files is not available; '%s' not loaded\n", game.m_LevelPath);
    file.close();
    progress.FinishFile();
    progress.Update();
    return nullptr;
}

SLoadModuleData* LevelModules::Begin(CGame& game, const char* name, CGSObject* context, IProgressIndicator* indicator)
{
    auto* data = new SLoadModuleData;
    data->m_Name = name != nullptr ? name : "";
    data->m_Context = context;
    data->m_Indicator = indicator;
    data->m_Game = &game;
    if (!data->m_Thread.run_thread(&LoaderThread, LOADER_STACK_SIZE, data)) {
        LOG_LINE(Log::ELevel::ERRR, "Level", "Cannot start the level loader thread for '%s'\n", data->m_Name.c_str());
        delete data;
        return nullptr;
    }
    return data;
}

bool LevelModules::IsFinished(const SLoadModuleData* data)
{
    return data != nullptr && data->m_Finished.load(std::memory_order_acquire);
}

CLevel* LevelModules::End(SLoadModuleData* data, bool wait)
{
    if (data == nullptr)
        return nullptr;
    while (wait && data->m_Thread.is_running() && !IsFinished(data))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FinishThread(data);
    CLevel* level = data->m_Result.load(std::memory_order_acquire);
    delete data;
    return level;
}

CLevel* LevelModules::Load(CGame& game, const char* name, CGSObject* context, IProgressIndicator* indicator)
{
    if (game.m_EditorMode == 1)
        return LoadLevelFile(game, name, context, indicator);
    SLoadModuleData* data = Begin(game, name, context, indicator);
    if (data == nullptr)
        return nullptr;
    while (!IsFinished(data))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return End(data, false);
}
