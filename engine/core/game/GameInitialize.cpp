// The game object's initialisation: from the command line to the first frame.
#include "enginecore/game/Game.h"
#include "enginecore/game/GameLocales.h"

#include "enginecore/audio/SoundSystem.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/GameCommandLine.h"
#include "enginecore/game/GameGlobals.h"
#include "enginecore/game/IGame.h"
#include "enginecore/game/ProgressIndicator.h"
#include "enginecore/gameini/GameIniParser.h"
#include "enginecore/kernel/Cpuid.h"
#include "enginecore/render/queue/BatchedRenderQueue.h"
#include "enginecore/kernel/JobManager.h"
#include "enginecore/kernel/LocText.h"
#include "enginecore/kernel/time/FrameTiming.h"
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"
#include "enginecore/settings/AudioSettings.h"
#include "enginecore/settings/VideoSettings.h"

#include "platformwindow/Window.h"
#include "vfsys/CommandLine.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr uint32_t ROOT_DIRECTORY_MAX = 255;
constexpr uint32_t SKU_NAME_MAX = 30;
constexpr uint32_t TITLE_ID_BYTES = 16;
constexpr int32_t BUDGET_VIRTUAL_MIN_MB = 1;
constexpr int32_t BUDGET_VIRTUAL_MAX_MB = 256;

/// A timed section of initialisation in the log (category "Game", DEBG).
class CInitScope {
public:
    explicit CInitScope(const char* label) : m_Label(label)
    {
        if (!LOG_ENABLED(Log::ELevel::DEBG, "Game"))
            return;
        m_Start = SFrameTiming::QueryCounter();
        LOG_LINE(Log::ELevel::DEBG, "Game", "[%s] %sStart\n", "CGame::Initialize", m_Label);
    }
    ~CInitScope()
    {
        if (m_Start < 0)
            return;
        const uint64_t frequency = SFrameTiming::QueryFrequency();
        const double ms =
            frequency != 0 ? double(SFrameTiming::QueryCounter() - m_Start) * 1000.0 / double(frequency) : 0.0;
        LOG_LINE(Log::ELevel::DEBG, "Game", "[%s] %s%fms\n", "CGame::Initialize", m_Label, ms);
    }
    CInitScope(const CInitScope&) = delete;
    CInitScope& operator=(const CInitScope&) = delete;

private:
    const char* m_Label;
    int64_t m_Start = -1;
};

/// Copies `text` into a fixed field; an over-long text is refused (WARN).
template <size_t N>
bool CopyField(char (&field)[N], const char* text, const char* what)
{
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n >= N) {
        LOG_LINE(Log::ELevel::WARN, "CLOG", "WARNING: %s '%s' is longer than %u characters, ignored\n", what, text,
                 unsigned(N - 1));
        return false;
    }
    std::memcpy(field, text != nullptr ? text : "", n);
    field[n] = '\0';
    return true;
}

bool ExecutableFolder(ksl::string& out)
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return false;
    slash[1] = '\0';
    out = path;
    return true;
}

ksl::wstring Widen(const char* text)
{
    ksl::wstring out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p != nullptr && *p != 0; ++p)
        out += char16_t(*p);
    return out;
}

bool IsBlank(const ksl::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != u' ' && text[i] != u'\t')
            return false;
    return true;
}

} // namespace

void IGame::OnPreInitialize(const char* const*, int32_t) {}
void IGame::OnCreateOVQ() {}
void IGame::OnInitializeOVQ() {}
void IGame::OnValidateSettings() {}
void IGame::OnRendererInitialized() {}
void IGame::OnInitialize() {}

int32_t IGame::Initialize(const char* commandLine, int32_t showCommand, void* icon, void* iconSmall,
                          IProgressIndicator* progress)
{
    CGame* game = GetGame();
    if (game == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Game", "IGame::Initialize", "No engine game object\n");
        return 1;
    }
    return game->Initialize(commandLine, showCommand, icon, iconSmall, progress);
}

uint32_t CGame::BudgetBytes(int64_t megabytes)
{
    if (megabytes <= 0)
        return 0;
    const uint64_t bytes = uint64_t(megabytes) * 1048576u;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}

bool CGame::SetRootDirectory(const char* path)
{
    const size_t n = path != nullptr ? std::strlen(path) : 0;
    if (n > ROOT_DIRECTORY_MAX) {
        LOG_LINE(Log::ELevel::WARN, "CLOG", "WARNING: root folder is longer than %u characters, ignored\n",
                 unsigned(ROOT_DIRECTORY_MAX));
        return false;
    }
    m_RootDirectory = path != nullptr ? path : "";
    return true;
}

bool CGame::ReadSkuName()
{
    m_SkuName[0] = '\0';
    SFsFile* file = fs::exists("sku_id") ? fs::open("sku_id", EFSMode::READ, FFSOpenFlags::NONE) : nullptr;
    if (file == nullptr)
        return false;
    const uint64_t n = fs::read(file, m_SkuName, SKU_NAME_MAX);
    fs::close(file);
    m_SkuName[n != fs::INVALID_SIZE && n <= SKU_NAME_MAX ? n : 0] = '\0';
    return true;
}

bool CGame::ReadTitleId(uint32_t* titleId)
{
    SFsFile* file = fs::exists("title_id") ? fs::open("title_id", EFSMode::READ, FFSOpenFlags::NONE) : nullptr;
    if (file == nullptr)
        return false;
    // Terminated after the bytes read, so atoi never runs past them.
    char text[TITLE_ID_BYTES + 1] = {};
    const uint64_t n = fs::read(file, text, TITLE_ID_BYTES);
    fs::close(file);
    text[n != fs::INVALID_SIZE && n <= TITLE_ID_BYTES ? n : 0] = '\0';
    // As atoi reads it, without its undefined overflow: the value is kept in
    // 64 bits and the low 32 bits become the number.
    if (titleId != nullptr)
        *titleId = uint32_t(uint64_t(std::strtoll(text, nullptr, 10)));
    return true;
}

void CGame::ShowFailureMessage(const char* captionKey, const char* textKey, bool errorIcon)
{
    LoadGameTexts();
    // A key without a text shows as the key itself.
    ksl::wstring caption = TranslateKey(captionKey);
    if (IsBlank(caption))
        caption = Widen(captionKey);
    ksl::wstring text = TranslateKey(textKey);
    if (IsBlank(text))
        text = Widen(textKey);
    char narrowCaption[256];
    char narrowText[1024];
    platformwindow::ToUtf8(caption.c_str(), narrowCaption, sizeof(narrowCaption));
    platformwindow::ToUtf8(text.c_str(), narrowText, sizeof(narrowText));
    // Without a display the log is the only place the message can go.
    LOG_LINE(Log::ELevel::ERRR, "Game", "%s: %s\n", narrowCaption, narrowText);
    platformwindow::ShowMessageBox(m_hWnd, caption.c_str(), text.c_str(), errorIcon);
}

int32_t CGame::FailInitialize(const char* captionKey, const char* textKey)
{
    ShowFailureMessage(captionKey, textKey, false);
    return 1;
}

int32_t CGame::Initialize(const char* commandLine, int32_t showCommand, void* icon, void* iconSmall,
                          IProgressIndicator* progress)
{
    // Thread priorities are best effort on this platform: the main thread
    // keeps its own.
    CInitScope whole("");
    const bool editor = m_EditorMode != 0;
    SGameGlobals& globals = GetGameGlobals();

    if (m_RootDirectory.empty()) {
        char folder[4096];
        if (::getcwd(folder, sizeof(folder)) != nullptr) {
            ksl::string root = folder;
            root += "/";
            SetRootDirectory(root.c_str());
        }
    }
    // The user-interface manager's class-hash ranges join here with it.

    m_Options = SGameOptions();
    if (!editor) {
        ksl::string executable;
        ExecutableFolder(executable);
        ksl::string exePath = executable;
        if (commandLine != nullptr)
            SplitGameCommandLine(exePath.c_str(), commandLine, m_CommandLineArgs, m_ConfigFileName);
    }
    ScanGameOptions(m_CommandLineArgs, CommandLine::Get(), editor, m_DedicatedServer, m_Options);
    if (!editor) {
        if (m_Options.m_SetWorkingFolder) {
            ksl::string folder;
            if (ExecutableFolder(folder) && ::chdir(folder.c_str()) != 0)
                LOG_FUNC(Log::ELevel::WARN, "Game", "CGame::Initialize", "Cannot enter %s\n", folder.c_str());
        }
        // No Steam client on this platform.
        globals.m_SteamAvailable = false;
        if (!m_Options.m_VideoPath.empty()) {
            if (fs::exists(m_Options.m_VideoPath.c_str()))
                SetVideoSettingsPath(m_Options.m_VideoPath.c_str());
            else
                LOG_LINE(Log::ELevel::WARN, "CLOG",
                         "WARNING: user specified /video= option, but file '%s' does not exist!\n",
                         m_Options.m_VideoPath.c_str());
        }
        m_LobbyProfile = m_Options.m_Profile;
        m_LobbyToJoin = m_Options.m_ConnectLobby;
        m_KeepResources = m_Options.m_KeepResources;
        m_LightFxDisabled = m_Options.m_LightFxDisabled;
    }

    std::srand(0);
    cpuidInitialize(true, false);
    CreateServices(commandLine);
    globals.FillSines();

    if (!fs::is_initialized())
        return FailInitialize("&FILESYSTEM_INIT_FAILED_CAPTION&", "&FILESYSTEM_INIT_FAILED_TEXT&");
    {
        // Through the file system, so the check lands where every write goes.
        SFsFile* check = fs::open("out/check", EFSMode::WRITE, FFSOpenFlags::NONE);
        if (check == nullptr)
            return FailInitialize("&CANNOT_WRITE_IN_DIR_CAPTION&", "&CANNOT_WRITE_IN_DIR_TEXT&");
        fs::close(check);
        fs::rem_file("out/check");
    }
    if (!editor && m_MountHelper != nullptr && !AuthenticateShippedData())
        return FailInitialize("&GAME_DATA_CORRUPTED_CAPTION&", "&GAME_DATA_CORRUPTED_TEXT&");

    m_Benchmark = m_Options.m_Benchmark;
    if (m_FrameLoop != nullptr)
        m_FrameLoop->SetBenchmark(m_Benchmark);
    if (m_Options.m_NoPopups)
        CrashShowMessageBox(false);
    const bool hasSku = ReadSkuName();

    {
        CGameIniParser ini(m_ConfigFileName.c_str(), hasSku ? m_SkuName : nullptr);
        if (ini.m_LowViolence.m_Present)
            m_LowViolence = ini.m_LowViolence.m_Value;
        if (ini.m_TextureStreamMem.m_Present)
            m_TextureStreamBudget = BudgetBytes(ini.m_TextureStreamMem.m_Value);
        if (ini.m_GeometryStreamMem.m_Present)
            m_GeometryStreamBudget = BudgetBytes(ini.m_GeometryStreamMem.m_Value);
        if (ini.m_GPUMem.m_Present)
            m_GpuMemoryBudget = BudgetBytes(ini.m_GPUMem.m_Value);
        if (ini.m_VirtualMem.m_Present) {
            int32_t mb = ini.m_VirtualMem.m_Value;
            mb = mb < BUDGET_VIRTUAL_MIN_MB ? BUDGET_VIRTUAL_MIN_MB
                                            : (mb > BUDGET_VIRTUAL_MAX_MB ? BUDGET_VIRTUAL_MAX_MB : mb);
            m_VirtualMemoryBudget = BudgetBytes(mb);
        }
        if (ini.m_GameName.m_Present)
            m_GameTitle = Widen(ini.m_GameName.m_Value.c_str());
        if (ini.m_GameExeCoreName.m_Present)
            m_GameExeCoreName = ini.m_GameExeCoreName.m_Value;
        if (ini.m_Locale.m_Present && m_LocaleId[0] == '\0')
            CopyField(m_LocaleId, ini.m_Locale.m_Value.c_str(), "Locale");
        if (ini.m_Region.m_Present)
            CopyField(m_Region, ini.m_Region.m_Value.c_str(), "Region");
        if (ini.m_LoadAllAnimFilesOnRequest.m_Present)
            globals.m_LoadAllAnimFilesOnRequest = true;
        if (ini.m_AppId.m_Present)
            globals.m_TitleId = uint32_t(ini.m_AppId.m_Value);
        m_FreeResourceLoading = ini.m_FreeResourceLoading.m_Present ? int32_t(ini.m_FreeResourceLoading.m_Value) : -1;
        CBatchedRenderQueue::ReadSettings(ini);
    }
    uint32_t titleId = 0;
    if (ReadTitleId(&titleId))
        globals.m_TitleId = titleId;
    // The text locale keeps what the executable set (Steam, which could
    // change it, does not run here); the speech locale follows it.
    if (m_FallbackLocaleId[0] == '\0') {
        char fallback[3];
        std::strcpy(m_FallbackLocaleId, GameLocales::ReadFallbackId("fallback_locale_id", fallback));
    }
    GameLocales::ChooseSpeechLocale(*this);
    // The game data check needs the mount helper the executable sets.

    if (m_ResourceRuntime == nullptr) {
        m_ResourceRuntime = CResourceLoadingRuntime::Get();
        if (m_ResourceRuntime == nullptr) {
            m_ResourceRuntime = CreateResourceLoadingRuntime(commandLine);
            m_OwnsResourceRuntime = m_ResourceRuntime != nullptr;
        }
    }
    if (m_ResourceRuntime != nullptr) {
        if (m_FreeResourceLoading >= 0)
            m_ResourceRuntime->SetFreeResourceLoading(m_FreeResourceLoading != 0);
        m_ResourceRuntime->Configure(m_VirtualMemoryBudget, m_GpuMemoryBudget, m_TextureStreamBudget,
                                     m_GeometryStreamBudget);
    }

    {
        ksl::vector<const char*> words;
        for (const ksl::string& word : m_CommandLineArgs)
            words.push_back(word.c_str());
        m_GameObject->OnPreInitialize(words.empty() ? nullptr : words.data(), int32_t(words.size()));
    }

    {
        SRendererInitParams params;
        params.m_DisplayIndex = uint32_t(m_VideoSettings->m_Monitor > 0 ? m_VideoSettings->m_Monitor : 0);
        params.m_NullMode = m_Options.m_NoRender || !platformwindow::HasDisplay();
        r_Initialize(params);
        if (params.m_Status == ERendererStatus::DEVICE_UNAVAILABLE) {
            ShowFailureMessage("&COMPUTER_CONFIGURATION_TOO_LOW_CAPTION&", "&COMPUTER_CONFIGURATION_TOO_LOW&", true);
            ::_exit(0);
        }
        if (params.m_Status != ERendererStatus::READY) {
            LOG_LINE(Log::ELevel::FATL, "EXIT", "FATAL ERROR Cannot initialize renderer\n");
            return 1;
        }
        m_RendererStarted = true;
    }
    if (g_Renderer != nullptr)
        g_Renderer->LoadDeviceScript();

    m_VideoSettings->LoadSettings(GetVideoSettingsPath().c_str());

    if (!editor) {
        m_GameObject->OnCreateOVQ();
        // The lobby and the classes' network descriptions join here with the
        // lobby subsystem.
        m_GameObject->OnInitializeOVQ();
    }

    m_AudioSettings->LoadSettings(GetAudioSettingsPath().c_str());
    m_GameObject->OnValidateSettings();

    m_hIcon = icon;
    m_hIconSmall = iconSmall;
    if (!editor)
        StartRendererAndWindow();
    // The editor's window and its renderer start come with the editor host.

    if (m_Options.m_TexStreamMemMB >= 0 && g_Renderer != nullptr && !g_Renderer->IsNullRenderer()) {
        uint32_t size = uint32_t(m_Options.m_TexStreamMemMB);
        if (size == 0)
            size = m_VideoSettings->GetTextureBudget(5);
        g_Renderer->SetTextureStreamingOverride(size);
    }

    if (m_Options.m_NoSound || m_DedicatedServer)
        m_AudioSettings->m_Api.m_Requested = ESoundApi::NO_SOUND;
    m_AudioSettings->ApplyChanges();

    LoadEnginePacks();

    if (progress != nullptr)
        progress->SetText("Loading resources...");
    {
        CInitScope scope("[LoadResources] ");
        if (g_Renderer != nullptr)
            g_Renderer->LoadResources();
    }
    {
        CInitScope scope("[LoadCommonTexturesRPACK] ");
        char name[64];
        auto load = [this](const char* pack) {
            CResourceDataPack* loaded = nullptr;
            if (m_ResourceRuntime != nullptr && PackLoader::Load(m_ResourceRuntime, pack, &loaded, false, true))
                m_ResourcePacks.push_back(loaded);
        };
        load("common_textures");
        for (int i = 0; i < 4; ++i) {
            std::snprintf(name, sizeof(name), "QN/Data/common_textures_%d", i);
            load(name);
        }
        load("common_cod_1");
        load("common_cod_2");
        load("common_meshes");
    }
    {
        CInitScope scope("[OnRendererInitialized] ");
        m_GameObject->OnRendererInitialized();
    }

    m_VideoSettings->SaveSettings(GetVideoSettingsPath().c_str());
    m_AudioSettings->SaveSettings(GetAudioSettingsPath().c_str());

    if (!editor && m_hWnd != nullptr) {
        platformwindow::ShowWindow(m_hWnd, m_DedicatedServer ? 0 : showCommand);
        if (!m_DedicatedServer)
            platformwindow::SetFocus(m_hWnd);
    }

    if (m_LowViolence)
        LOG_LINE(Log::ELevel::INFO, "INFO", "[Game::OnInitialize] running game in low violence mode.");

    if (progress != nullptr)
        progress->SetText("Initializing game logic...");
    if (m_FrameLoop != nullptr)
        m_FrameLoop->SubmitStartupJob([](void* object) { static_cast<IGame*>(object)->OnInitialize(); }, m_GameObject,
                                      editor);
    globals.m_EngineInitialized.store(true, std::memory_order_release);
    return 0;
}

void CGame::LoadEnginePacks()
{
    SGameGlobals& globals = GetGameGlobals();
    globals.m_EnginePackLoading = true;
    if (m_EditorMode != 0) {
        globals.m_EnginePackLoaded[0] = globals.m_EnginePackLoaded[1] = false;
    }
    else {
        CInitScope scope("[LoadEngineRPACK] ");
        CResourceDataPack* pack = nullptr;
        const bool loaded =
            m_ResourceRuntime != nullptr && PackLoader::Load(m_ResourceRuntime, "engine", &pack, true, true);
        if (loaded)
            m_ResourcePacks.push_back(pack);
        globals.m_EnginePackLoaded[0] = globals.m_EnginePackLoaded[1] = loaded;
    }
    globals.m_EnginePackLoading = false;
}
