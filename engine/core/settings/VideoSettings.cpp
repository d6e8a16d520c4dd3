#include "enginecore/settings/VideoSettings.h"

#include "SettingsScript.h"

#include "enginecore/game/Game.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/time/FrameTiming.h"
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"

#include "vfsys/CommandLine.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <strings.h>

namespace {

constexpr const char* HEADER =
    "!Resolution(i,i)\r\n!WindowOffset(i,i)\r\n!Monitor(i)                    // -1 primary monitor\r\n"
    "!TextureQuality(s)             // Low, Medium, High\r\n!GammaFloat(f)\r\n"
    "!Shadows(s)                    // Low, High\r\n!ShadowMapSize(i)\r\n!SpotShadowMapSize(i)\r\n!Fullscreen()\r\n"
    "!VSync()                       // enable vertical sync\r\n"
    "!GrassQuality(i)               // lower is better\r\n"
    "!NvidiaEffects(i,i,i)          // enable extra nvidia effects(hbao+,dof,pcss)\r\n"
    "!ExtraGameFov(f)               // extra fov\r\n!VisRange(f,f)\r\n"
    "!OculusEnabled()               // enable support for Oculus\r\n"
    "!AmbientOcclusion(i)           // 1 - enable; 0 - disable\r\n"
    "!MotionBlur(i)                 // 1 - enable; 0 - disable\r\n"
    "!AntiAliasing(i)               // 1 - enable; 0 - disable\r\n"
    "!DisableDWM(i)                 // disables DWM when fullscreen\r\n"
    "!3dtvSettings(f,f,f)           // /3dtv scene ipd/depth, ui depth, scene separation/offset (-0.15, 0.041, "
    "-0.00722)\r\n!Version(i)\r\n\r\n";

constexpr uint32_t FLAG_FULLSCREEN = 1u << 0;
constexpr uint32_t FLAG_SAFE_MODE = 1u << 3;
constexpr uint32_t FLAG_VSYNC = 1u << 5;
constexpr uint32_t FLAG_EDITOR = 1u << 6;
constexpr uint32_t FLAG_NO_DWM = 1u << 7;
constexpr uint32_t INTEL_VENDOR = 0x8086;

bool Is(const CTCPARSE_KEYWORD* statement, const char* name) { return strcasecmp(statement->m_Name, name) == 0; }

template <class T>
T Clamp(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

bool IsRealRenderer() { return g_Renderer != nullptr && !g_Renderer->IsNullRenderer(); }

void DesktopSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (g_Renderer != nullptr)
        g_Renderer->GetDesktopSize(&width, &height);
}

const SDeviceCaps* DeviceCaps()
{
    if (!IsRealRenderer() || g_RendererAPI == nullptr || g_RendererAPI->m_Ops == nullptr ||
        g_RendererAPI->m_Ops->RGetDeviceCaps == nullptr)
        return nullptr;
    return g_RendererAPI->m_Ops->RGetDeviceCaps();
}

/// The values of one file, before they are taken over.
struct SFileValues {
    int32_t m_Width = 0, m_Height = 0;
    int32_t m_X = 0, m_Y = 0;
    int32_t m_Monitor = 0;
    int32_t m_TextureQuality = 5;
    bool m_Fullscreen = false;
    bool m_VSync = false;
    int32_t m_ShadowMapSize = 1024, m_SpotShadowMapSize = 1024;
    float m_Gamma = 1.0f;
    int32_t m_FXQuality = 3, m_FXFadeLevel = 0;
    int32_t m_Grass = 0;
    uint8_t m_DeviceType = 0;
    float m_Output[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_Nvidia[3] = {false, false, false};
    float m_ExtraFov = 0.0f;
    float m_VisRange[2] = {1.0f, 1.0f};
    bool m_Oculus = false;
    bool m_AmbientOcclusion = true, m_MotionBlur = true, m_AntiAliasing = true;
    bool m_DisableDWM = true;
    int32_t m_Version = 0;
    ksl::string m_Curves;
};

bool ReadFile(const char* path, SFileValues& v, bool editor)
{
    CTCPARSE_KEYWORD* tree = path != nullptr ? Parser_GetTreeFromTextFile(path, 1) : nullptr;
    if (tree == nullptr)
        return false;
    using settings::FloatArg;
    using settings::IntArg;
    using settings::TextArg;
    for (const CTCPARSE_KEYWORD* s = tree; s != nullptr; s = s->m_Next) {
        if (Is(s, "Resolution")) {
            v.m_Width = IntArg(s, 0);
            v.m_Height = IntArg(s, 1);
        }
        else if (Is(s, "WindowOffset")) {
            v.m_X = IntArg(s, 0);
            v.m_Y = IntArg(s, 1);
        }
        else if (Is(s, "Monitor"))
            v.m_Monitor = IntArg(s, 0);
        else if (Is(s, "TextureQuality")) {
            const char* q = TextArg(s, 0);
            if (q != nullptr && (strcasecmp(q, "VeryLow") == 0 || strcasecmp(q, "Low") == 0))
                v.m_TextureQuality = 2;
            else if (q != nullptr && strcasecmp(q, "Medium") == 0)
                v.m_TextureQuality = 3;
            else if (q != nullptr && strcasecmp(q, "High") == 0)
                v.m_TextureQuality = 5;
        }
        else if (Is(s, "VisRange")) {
            v.m_VisRange[0] = Clamp(FloatArg(s, 0), 1.0f, 10.0f);
            v.m_VisRange[1] = Clamp(FloatArg(s, 1), 1.0f, 10.0f);
        }
        else if (Is(s, "Fullscreen"))
            v.m_Fullscreen = true;
        else if (Is(s, "ShadowMapSize"))
            v.m_ShadowMapSize = IntArg(s, 0);
        else if (Is(s, "SpotShadowMapSize"))
            v.m_SpotShadowMapSize = IntArg(s, 0);
        else if (Is(s, "Gamma"))
            v.m_Gamma = float(IntArg(s, 0)) * 0.25f + 0.5f;
        else if (Is(s, "GammaFloat"))
            v.m_Gamma = FloatArg(s, 0);
        else if (Is(s, "FXQuality"))
            v.m_FXQuality = Clamp(IntArg(s, 0), 0, 3);
        else if (Is(s, "FXFadeLevel"))
            v.m_FXFadeLevel = Clamp(IntArg(s, 0), 0, 4);
        else if (Is(s, "GrassQuality"))
            v.m_Grass = IntArg(s, 0);
        else if (Is(s, "DisplayDeviceType")) {
            v.m_DeviceType = uint8_t(IntArg(s, 0));
            for (int i = 0; i < 4; ++i)
                v.m_Output[i] = FloatArg(s, i + 1);
        }
        else if (Is(s, "Curves")) {
            const char* name = TextArg(s, 0);
            v.m_Curves = name != nullptr ? name : "";
        }
        else if (Is(s, "VSync"))
            v.m_VSync = true;
        else if (Is(s, "NvidiaEffects")) {
            for (int i = 0; i < 3; ++i)
                v.m_Nvidia[i] = IntArg(s, i) == 1;
        }
        else if (Is(s, "ExtraGameFov"))
            v.m_ExtraFov = FloatArg(s, 0);
        else if (Is(s, "OculusEnabled"))
            v.m_Oculus = true;
        else if (Is(s, "AntiAliasing"))
            v.m_AntiAliasing = IntArg(s, 0) == 1;
        else if (Is(s, "MotionBlur"))
            v.m_MotionBlur = IntArg(s, 0) == 1;
        else if (Is(s, "AmbientOcclusion"))
            v.m_AmbientOcclusion = IntArg(s, 0) == 1;
        else if (Is(s, "DisableDWM"))
            v.m_DisableDWM = IntArg(s, 0) == 1;
        else if (Is(s, "Version"))
            v.m_Version = IntArg(s, 0);
        // "3dtvSettings" belongs to the head-mounted display object, which
        // does not exist in this build.
    }
    delete tree;
    if (editor)
        v.m_Nvidia[2] = false;
    if (v.m_Fullscreen) {
        v.m_X = 0;
        v.m_Y = 0;
    }
    if (v.m_Width <= 15 || v.m_Height <= 15)
        DesktopSize(v.m_Width, v.m_Height);
    return true;
}

void TierDefaults(SFileValues& v)
{
    // Without a real renderer there is no adapter to judge: the lowest tier.
    uint32_t tier = 0;
    if (IsRealRenderer())
        tier = g_Renderer->GetVideoMemoryClass();
    tier = tier > 2 ? 2 : tier;
    v.m_Fullscreen = true;
    v.m_X = v.m_Y = 0;
    v.m_VisRange[0] = v.m_VisRange[1] = 2.0f;
    v.m_TextureQuality = 3;
    v.m_ShadowMapSize = v.m_SpotShadowMapSize = 2048;
    v.m_Grass = 0;
    v.m_Nvidia[0] = v.m_Nvidia[1] = v.m_Nvidia[2] = false;
    v.m_AmbientOcclusion = v.m_MotionBlur = v.m_AntiAliasing = true;
    v.m_DisableDWM = v.m_Fullscreen;
    v.m_Version = 1;
    DesktopSize(v.m_Width, v.m_Height);
    if (tier == 0) {
        v.m_ShadowMapSize = v.m_SpotShadowMapSize = 1024;
        v.m_Grass = 2;
        v.m_MotionBlur = v.m_AntiAliasing = v.m_AmbientOcclusion = false;
        v.m_VisRange[0] = v.m_VisRange[1] = 1.4f;
    }
    else if (tier == 1)
        v.m_Nvidia[0] = true;
    else {
        v.m_VSync = true;
        v.m_TextureQuality = 5;
        v.m_Nvidia[0] = v.m_Nvidia[1] = true;
    }
    if (const SDeviceCaps* caps = DeviceCaps(); caps != nullptr && caps->m_VendorId == INTEL_VENDOR) {
        const bool wide = caps->m_DeviceId == 354 || caps->m_DeviceId == 358 || caps->m_DeviceId == 362;
        v.m_Width = wide ? 1366 : 1280;
        v.m_Height = wide ? 768 : 720;
    }
}

class CRendererLock {
public:
    explicit CRendererLock(const char* label) : m_Renderer(g_Renderer)
    {
        if (m_Renderer != nullptr)
            m_Renderer->AcquireRenderer(label);
    }
    ~CRendererLock()
    {
        if (m_Renderer != nullptr)
            m_Renderer->ReleaseRenderer();
    }
    CRendererLock(const CRendererLock&) = delete;
    CRendererLock& operator=(const CRendererLock&) = delete;

private:
    IHLRenderer* m_Renderer;
};

double MsSince(int64_t start)
{
    const uint64_t frequency = SFrameTiming::QueryFrequency();
    return frequency != 0 ? double(SFrameTiming::QueryCounter() - start) * 1000.0 / double(frequency) : 0.0;
}

} // namespace

CVideoSettings::CVideoSettings() : m_CommandLineMonitor(MonitorFromCommandLine(CommandLine::Get()))
{
    m_Monitor = m_CommandLineMonitor;
}

int32_t CVideoSettings::MonitorFromCommandLine(const char* commandLine)
{
    if (commandLine == nullptr)
        return 0;
    if (std::strstr(commandLine, "-multimon") != nullptr || std::strstr(commandLine, "/multimon") != nullptr)
        return 1;
    const char* at = std::strstr(commandLine, "-monitor=");
    if (at != nullptr && at[9] >= '0' && at[9] <= '9')
        return at[9] - '0';
    return 0;
}

void CVideoSettings::LoadSettings(const char* path)
{
    const CGame* game = CGame::GetGame();
    const bool editor = game != nullptr && game->m_EditorMode != 0;
    SFileValues v;
    m_LoadedFromFile = ReadFile(path, v, editor);
    if (!m_LoadedFromFile)
        TierDefaults(v);
    if (v.m_Version == 0) {
        v.m_VisRange[0] = Clamp(v.m_VisRange[0], 1.0f, 2.6f);
        v.m_VisRange[1] = Clamp(v.m_VisRange[1], 1.0f, 2.6f);
    }
    m_Width.Set(v.m_Width);
    m_Height.Set(v.m_Height);
    m_WindowX = v.m_X;
    m_WindowY = v.m_Y;
    LOG_LINE(Log::ELevel::INFO, "Renderer", "WindowOffset %d %d\n", int(m_WindowX), int(m_WindowY));
    m_BitsPerPixel.Set(32);
    m_Gamma = v.m_Gamma;
    m_Monitor = m_CommandLineMonitor != 0 ? m_CommandLineMonitor : v.m_Monitor;
    m_Fullscreen.Set(v.m_Fullscreen);
    m_ShadowMapSize.Set(v.m_ShadowMapSize);
    m_TextureQuality.Set(v.m_TextureQuality);
    m_SpotShadowMapSize.Set(v.m_SpotShadowMapSize);
    m_FXQuality.Set(Clamp(v.m_FXQuality, 0, 3));
    m_FXFadeLevel.Set(Clamp(v.m_FXFadeLevel, 0, 4));
    m_DisplayDeviceType = v.m_DeviceType;
    std::memcpy(m_DisplayOutput, v.m_Output, sizeof(m_DisplayOutput));
    m_Curves = v.m_Curves;
    m_GrassQuality.Set(v.m_Grass);
    m_ExtraGameFov = v.m_ExtraFov;
    m_VisRange[0] = v.m_VisRange[0];
    m_VisRange[1] = v.m_VisRange[1];
    m_VSync.Set(v.m_VSync);
    m_OculusEnabled = v.m_Oculus;
    m_AntiAliasing = v.m_AntiAliasing;
    m_MotionBlur = v.m_MotionBlur;
    m_AmbientOcclusion = v.m_AmbientOcclusion;
    m_DisableDWM = v.m_DisableDWM;
    for (int i = 0; i < 3; ++i)
        m_NvidiaEffects[i] = v.m_Nvidia[i];
    if (editor)
        m_NvidiaEffects[2] = false;
    m_ForceFullApply = true;
}

ksl::string CVideoSettings::FormatSettings(bool withPrototypes) const
{
    using settings::AppendF;
    ksl::string out;
    if (withPrototypes)
        out += HEADER;
    AppendF(out, "Resolution(%i,%i)\r\n", int(m_Width.m_Current), int(m_Height.m_Current));
    if (m_WindowX != 0 || m_WindowY != 0)
        AppendF(out, "WindowOffset(%i,%i)\r\n", int(m_WindowX), int(m_WindowY));
    if (m_Fullscreen.m_Current)
        out += "Fullscreen()\r\n";
    if (m_Monitor >= 0)
        AppendF(out, "Monitor(%i)\r\n", int(m_Monitor));
    const int32_t q = m_TextureQuality.m_Current;
    AppendF(out, "TextureQuality(\"%s\")\r\n", q == 2 ? "Low" : (q == 5 ? "High" : "Medium"));
    AppendF(out, "VisRange(%.2f, %.2f)\r\n", double(m_VisRange[0]), double(m_VisRange[1]));
    AppendF(out, "ShadowMapSize(%i)\r\n", int(m_ShadowMapSize.m_Current));
    AppendF(out, "SpotShadowMapSize(%i)\r\n", int(m_SpotShadowMapSize.m_Current));
    AppendF(out, "GammaFloat(%.2f)\r\n", double(m_Gamma));
    AppendF(out, "GrassQuality(%i)\r\n", int(m_GrassQuality.m_Current));
    if (m_VSync.m_Current)
        out += "VSync()\r\n";
    if (m_NvidiaEffects[0] || m_NvidiaEffects[1] || m_NvidiaEffects[2])
        AppendF(out, "NvidiaEffects(%d, %d, %d)\r\n", int(m_NvidiaEffects[0]), int(m_NvidiaEffects[1]),
                int(m_NvidiaEffects[2]));
    if (m_ExtraGameFov != 0.0f)
        AppendF(out, "ExtraGameFov(%.2f)\r\n", double(m_ExtraGameFov));
    if (m_OculusEnabled)
        out += "OculusEnabled()\r\n";
    AppendF(out, "AmbientOcclusion(%d)\r\n", int(m_AmbientOcclusion));
    AppendF(out, "MotionBlur(%d)\r\n", int(m_MotionBlur));
    AppendF(out, "AntiAliasing(%d)\r\n", int(m_AntiAliasing));
    AppendF(out, "DisableDWM(%i)\r\n", int(m_DisableDWM));
    AppendF(out, "Version(%d)\r\n", 1);
    return out;
}

void CVideoSettings::WriteSettings(fs::ifile& file, bool withPrototypes) const
{
    const ksl::string text = FormatSettings(withPrototypes);
    file.write(text.c_str(), text.size());
}

bool CVideoSettings::SaveSettings(const char* path) const
{
    return settings::WriteTextFile(path, FormatSettings(true), "CVideoSettings::SaveSettings");
}

uint32_t CVideoSettings::GetAdapterMemoryMB()
{
    const SDeviceCaps* caps = DeviceCaps();
    return caps != nullptr ? caps->m_VideoMemoryMB : 0;
}

uint32_t CVideoSettings::GetTextureBudget(int32_t quality) const
{
    if (quality != 5)
        return 400;
    int64_t mb = int64_t(GetAdapterMemoryMB());
    if (m_ShadowMapSize.m_Current > 2100)
        mb -= 330;
    if (m_NvidiaEffects[1])
        mb -= 430;
    if (m_NvidiaEffects[0])
        mb -= 70;
    mb /= 2;
    return uint32_t(Clamp<int64_t>(mb, 1050, 2000));
}

bool CVideoSettings::InitRenderer(bool chooseResolution, bool editorDefault)
{
    if (m_RendererInitialized)
        return true;
    LOG_LINE(Log::ELevel::DEBG, "Renderer", "Video init\n");
    const int64_t start = SFrameTiming::QueryCounter();
    bool ok = false;
    {
        CRendererLock lock("VideoSettings InitRenderer");
        if (chooseResolution) {
            DesktopSize(m_Width.m_Requested, m_Height.m_Requested);
            m_BitsPerPixel.m_Requested = 32;
            m_Fullscreen.m_Requested = false;
        }
        else if (editorDefault) {
            if (!m_LoadedFromFile) {
                m_Width.m_Requested = 1280;
                m_Height.m_Requested = 720;
            }
            m_BitsPerPixel.m_Requested = 32;
            m_Fullscreen.m_Requested = false;
        }
        m_ForceFullApply = true;
        m_RendererInitialized = true;
        ok = ApplyChanges();
        if (!ok)
            m_RendererInitialized = false;
        else if (g_Renderer != nullptr) {
            m_Width.Set(int32_t(g_Renderer->GetWidth()));
            m_Height.Set(int32_t(g_Renderer->GetHeight()));
            m_BitsPerPixel.Set(int32_t(g_Renderer->GetColorBits() + g_Renderer->GetAlphaBits()));
            if (CGame* game = CGame::GetGame())
                game->SetViewport(0, 0, m_Width.m_Current, m_Height.m_Current);
        }
    }
    LOG_LINE(Log::ELevel::DEBG, "Renderer", "%fms\n", MsSince(start));
    return ok;
}

bool CVideoSettings::ApplyChanges()
{
    if (m_Applying)
        return true;
    if (!m_RendererInitialized && !m_ForceFullApply)
        return false;
    if (g_Renderer == nullptr)
        return false;
    CRendererLock lock("VideoSettings ApplyChanges");
    m_Applying = true;
    CThreadContextScope context(CThreadContextManager::CONTEXT_NEUTRAL);
    CGame* game = CGame::GetGame();
    bool reapplied = false;

    if (m_Width.m_Requested < 16 || m_Height.m_Requested < 16)
        DesktopSize(m_Width.m_Requested, m_Height.m_Requested);

    if (m_ForceFullApply || m_Width.Differs() || m_Height.Differs() || m_BitsPerPixel.Differs() ||
        m_Fullscreen.Differs() || m_VSync.Differs()) {
        reapplied = true;
        uint32_t flags = 0;
        if (m_Fullscreen.m_Requested)
            flags |= FLAG_FULLSCREEN;
        if (game != nullptr && game->m_SafeMode)
            flags |= FLAG_SAFE_MODE;
        if (m_VSync.m_Requested)
            flags |= FLAG_VSYNC;
        if (game != nullptr && game->m_EditorMode != 0)
            flags |= FLAG_EDITOR;
        if (m_DisableDWM)
            flags |= FLAG_NO_DWM;
        void* window = game != nullptr ? game->GetWindowHandle() : nullptr;
        void* focus = game != nullptr ? game->GetFocusWindowHandle() : nullptr;
        bool applied =
            g_Renderer->ApplyVideoSettings(window, focus, uint32_t(m_Width.m_Requested), uint32_t(m_Height.m_Requested),
                                           uint32_t(m_BitsPerPixel.m_Requested), flags, m_RendererOption != 0);
        if (!applied) {
            m_Width.m_Requested = m_Width.m_Current;
            m_Height.m_Requested = m_Height.m_Current;
            m_BitsPerPixel.m_Requested = m_BitsPerPixel.m_Current;
            m_Fullscreen.m_Requested = m_Fullscreen.m_Current;
            m_VSync.m_Requested = m_VSync.m_Current;
            applied = g_Renderer->ApplyVideoSettings(window, focus, uint32_t(m_Width.m_Current),
                                                     uint32_t(m_Height.m_Current), uint32_t(m_BitsPerPixel.m_Current),
                                                     flags & ~FLAG_FULLSCREEN, m_RendererOption != 0);
            if (!applied) {
                LOG_LINE(Log::ELevel::ERRR, "Renderer", "Renderer reinitialization failed!\n");
                if (game != nullptr)
                    game->DestroyGameWindow();
                ::_exit(1);
            }
        }
        m_Width.m_Current = m_Width.m_Requested;
        m_Height.m_Current = m_Height.m_Requested;
        m_BitsPerPixel.m_Current = m_BitsPerPixel.m_Requested;
        m_Fullscreen.m_Current = m_Fullscreen.m_Requested;
        m_VSync.m_Current = m_VSync.m_Requested;
        if (IsRealRenderer()) {
            m_Width.Set(int32_t(g_Renderer->GetBackBufferWidth()));
            m_Height.Set(int32_t(g_Renderer->GetBackBufferHeight()));
            m_BitsPerPixel.Set(int32_t(g_Renderer->GetColorBits() + g_Renderer->GetAlphaBits()));
        }
        // Levels' renderer-reset hooks, the recorder's frame size and the
        // post-processing switches follow here with their owners.
        g_Renderer->SetGamma(m_Gamma);
    }

    const bool textureChanged = m_ForceFullApply || m_TextureQuality.Differs();
    if (textureChanged) {
        reapplied = true;
        g_Renderer->SetTextureQuality(uint32_t(m_TextureQuality.m_Requested));
        m_TextureQuality.m_Current = m_TextureQuality.m_Requested;
        if (IsRealRenderer()) {
            const uint32_t configured = g_Renderer->GetTextureStreamingOverride();
            g_Renderer->SetTextureStreamingOverride(configured != 0 ? configured
                                                                    : GetTextureBudget(m_TextureQuality.m_Current));
        }
    }
    if (IsRealRenderer() && GetAdapterMemoryMB() <= 2048) {
        m_ShadowMapSize.m_Requested = std::min(m_ShadowMapSize.m_Requested, 2048);
        m_SpotShadowMapSize.m_Requested = std::min(m_SpotShadowMapSize.m_Requested, 2048);
    }
    // Shadow maps follow their requested sizes once a shadow map manager exists.
    m_FXQuality.m_Current = m_FXQuality.m_Requested;
    m_FXFadeLevel.m_Current = m_FXFadeLevel.m_Requested;
    if (m_ForceFullApply || m_GrassQuality.Differs()) {
        reapplied = true;
        m_GrassQuality.m_Current = m_GrassQuality.m_Requested;
    }
    m_ForceFullApply = false;
    if (reapplied) {
        ksl::string text = "//Video settings:\r\n";
        text += FormatSettings(false);
        settings::WriteDebugOutput("Video", text);
    }
    m_Applying = false;
    return true;
}

bool CVideoSettings::Update()
{
    {
        CRendererLock lock("VideoSettings Update");
        if (IsRealRenderer() && g_RendererAPI != nullptr && g_RendererAPI->m_Ops->RIsFullscreen != nullptr)
            m_Fullscreen.m_Current = g_RendererAPI->m_Ops->RIsFullscreen();
    }
    if (!m_ApplyRequested)
        return true;
    m_ApplyRequested = false;
    if (!ApplyChanges())
        return false;
    if (CGame* game = CGame::GetGame())
        SaveSettings(game->GetVideoSettingsPath().c_str());
    return true;
}

void CVideoSettings::AcceptChanges()
{
    CRendererLock lock("VideoSettings AcceptChanges");
    CThreadContextScope context(CThreadContextManager::CONTEXT_NEUTRAL);
    m_Width.m_Current = m_Width.m_Requested;
    m_Height.m_Current = m_Height.m_Requested;
    m_BitsPerPixel.m_Current = m_BitsPerPixel.m_Requested;
    m_Fullscreen.m_Current = m_Fullscreen.m_Requested;
    m_VSync.m_Current = m_VSync.m_Requested;
    m_ShadowMapSize.m_Current = m_ShadowMapSize.m_Requested;
    m_FXQuality.m_Current = m_FXQuality.m_Requested;
    m_FXFadeLevel.m_Current = m_FXFadeLevel.m_Requested;
    m_TextureQuality.m_Current = m_TextureQuality.m_Requested;
    m_GrassQuality.m_Current = m_GrassQuality.m_Requested;
}
