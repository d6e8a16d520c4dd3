// The renderer's video modes: applying a mode, the device script, the
// adapter identifier, colour bits and the device-loss callbacks.
#include "enginecore/render/Renderer.h"

#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/modules/FrontEnd.h"
#include "enginecore/render/surfaces/SurfaceManager.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/render/vars/Var.h"
#include "enginecore/render/vars/VarMgr.h"

#include "imagekit/ImageKit.h"
#include "vfsys/Log.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

class CVideoLock {
public:
    explicit CVideoLock(CRenderer* r) : m_Renderer(r)
    {
        m_Renderer->AcquireRenderer("AcqRnd (CRenderer::ApplyVideoSettings)");
    }
    ~CVideoLock() { m_Renderer->ReleaseRenderer(); }
    CVideoLock(const CVideoLock&) = delete;
    CVideoLock& operator=(const CVideoLock&) = delete;

private:
    CRenderer* m_Renderer;
};

} // namespace

bool CRenderer::ApplyVideoSettings(void* window, void* secondWindow, uint32_t width, uint32_t height,
                                   uint32_t colourBits, uint32_t flags, bool lowestRefresh)
{
    // The flag word: bit 0 full screen, bit 6 editor; 3, 5 and 7 go to the back end.
    SVideoMode mode;
    mode.m_Width = width;
    mode.m_Height = height;
    mode.m_ColourBits = colourBits;
    mode.m_Fullscreen = uint8_t(flags & 1);
    return ApplyVideoMode(mode, window, secondWindow, flags, lowestRefresh ? 1 : 0);
}

bool CRenderer::QueryAdapterIdentifier()
{
    uint32_t values[4] = {};
    if (g_RendererAPI == nullptr || RApi()->RGetFeatureLevelLimits == nullptr ||
        !RApi()->RGetFeatureLevelLimits(values))
        return false;
    m_BackEndValue = values[2];
    const SDeviceCaps* caps = Caps();
    std::snprintf(m_AdapterIdentifier, sizeof(m_AdapterIdentifier), "%x%x-%i.%i.%i.%i-%x%x",
                  caps != nullptr ? caps->m_VendorId : 0u, caps != nullptr ? caps->m_DeviceId : 0u,
                  caps != nullptr ? int(caps->m_RevisionHigh) : 0, caps != nullptr ? int(caps->m_RevisionLow) : 0,
                  caps != nullptr ? int(caps->m_SubSysIdHigh) : 0, caps != nullptr ? int(caps->m_SubSysIdLow) : 0,
                  values[0], values[1]);
    return true;
}

bool CRenderer::ApplyVideoMode(SVideoMode& m, void* window, void* secondWindow, uint32_t flags, uint8_t lowRefresh)
{
    if (g_RendererAPI == nullptr)
        return false;
    CVideoLock lock(this);
    if (!m_ModulesStarted && !QueryAdapterIdentifier())
        return false;
    if (lowRefresh & 1)
        m_Flags.fetch_or(FLAG_LOWEST_REFRESH);
    else
        m_Flags.fetch_and(~uint32_t(FLAG_LOWEST_REFRESH));
    m_Window = window;
    m_SecondWindow = secondWindow;
    SRefreshRate rate{0, 0};
    if (m.m_Fullscreen) {
        flags |= 1;
        if (const SDisplayMode* closest = m_DisplayModes.FindClosest(m)) {
            m.m_Width = closest->m_Width;
            m.m_Height = closest->m_Height;
            m.m_ColourBits = closest->m_BitsPerPixel;
        }
        rate = lowRefresh ? m_DisplayModes.PickLowestRefreshRateHz(&m) : m_DisplayModes.PickHighestRefreshRateHz(&m);
    }
    const uint32_t kept[4] = {m_ModeWidth, m_ModeHeight, m_ModeColourBits, m_ModeWord};
    m_ModeWidth = m.m_Width;
    m_ModeHeight = m.m_Height;
    m_ModeColourBits = m.m_ColourBits;
    m_ModeWord = uint32_t(m.m_Fullscreen) | uint32_t(m.m_Extra) << 8;
    m_Fullscreen = m.m_Fullscreen != 0;
    const uint64_t refresh = uint64_t(rate.m_Numerator) | uint64_t(rate.m_Denominator) << 32;
    if (!RApi()->RChangeDeviceState(window, secondWindow, m.m_Width, m.m_Height, flags, refresh)) {
        m_ModeWidth = kept[0], m_ModeHeight = kept[1], m_ModeColourBits = kept[2], m_ModeWord = kept[3];
        m_Fullscreen = (kept[3] & 0xFF) != 0;
        return false;
    }
    if (g_VarMgr != nullptr)
        if (CVar* v = g_VarMgr->FindVar("fullscreen", EVarType::INT, false))
            g_VarMgr->SetIntInAllSets(static_cast<CVarInt*>(v), m.m_Fullscreen);
    RApi()->RSetGamma(GetGamma());
    if (!m_ModulesStarted && !StartFrontEnd(this, flags))
        return false;
    m_BackBufferFormat = BackBufferFormatForBits(m.m_ColourBits, m_BackBufferFormat);
    LOG_FUNC(Log::ELevel::DEBG, "Renderer", "CRenderer::ApplyVideoSettings", "%dx%d, %d bpp\n", int(m.m_Width),
             int(m.m_Height), int(m.m_ColourBits));
    return true;
}

bool CRenderer::LoadDeviceScript()
{
    const SDeviceCaps* caps = Caps();
    m_VideoMemoryClass = VideoMemoryClass(caps != nullptr ? caps->m_VideoMemoryMB : 0);
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromTextFile("Data/r_device.scr", 1);
    for (CTCPARSE_KEYWORD* k = tree; k != nullptr; k = k->m_Next) {
        if (strcasecmp(k->m_Name, "FrontBufferFormat") == 0) {
            const char* text = k->GetStringParam(0);
            const uint32_t image = IL_FormatFromStr(text != nullptr && *text != '\0' ? text : "A8R8G8B8");
            const uint32_t code =
                image == ImageKitFormat::UNKNOWN ? 255u : CTextureManager::Get().DeviceFormatOfImage(image);
            if (code != 255 && g_RendererAPI != nullptr && RApi()->RSetFrontBufferFormat != nullptr)
                RApi()->RSetFrontBufferFormat(code);
        }
        else if (std::strcmp(k->m_Name, "TextureStreamingLowestPriorirtyDistance") == 0) {
            const CTCPARSE_PARAM* p = k->GetParam(0);
            int32_t value =
                p != nullptr && p->m_Type == ETCParseType::INT ? static_cast<const CTCPARSE_INT*>(p)->m_Value : 0;
            if (g_RendererAPI != nullptr && RApi()->RStreamingControl != nullptr) {
                struct {
                    uint32_t m_Setting;
                    int32_t m_Value;
                } setting{6, value};
                RApi()->RStreamingControl(6, &setting);
            }
        }
    }
    delete tree;
    return true;
}

uint32_t CRenderer::GetColorBits() { return TextureFormatRow(m_BackBufferFormat).m_ColourBits; }

uint32_t CRenderer::GetAlphaBits() { return TextureFormatRow(m_BackBufferFormat).m_AlphaBits; }

void CRenderer::SetTextureQuality(uint32_t level) { CTextureManager::Get().SetDefaultQuality(level); }

void CRenderer::ApplyTextureQuality() { CTextureManager::Get().ReloadPendingTextures(); }

void CRenderer::OnDeviceLost(uint64_t context)
{
    CRenderer* self = reinterpret_cast<CRenderer*>(context);
    if (self->m_Flags.fetch_or(FLAG_DEVICE_LOST) & FLAG_DEVICE_LOST)
        return;
    if (g_SurfaceManager != nullptr)
        g_SurfaceManager->ReleaseDeviceBuffers();
    const SFrontEndHooks& hooks = GetFrontEndHooks();
    if (hooks.m_ReleaseDynamicBuffers != nullptr)
        hooks.m_ReleaseDynamicBuffers();
    CTextureManager::Get().ReleaseDynamicTextures();
}

void CRenderer::OnDeviceRestored(uint64_t context)
{
    CRenderer* self = reinterpret_cast<CRenderer*>(context);
    CTextureManager::Get().RecreateDynamicTextures();
    if (g_SurfaceManager != nullptr)
        g_SurfaceManager->RecreateDeviceBuffers();
    const SFrontEndHooks& hooks = GetFrontEndHooks();
    if (hooks.m_CreateDynamicBuffers != nullptr)
        hooks.m_CreateDynamicBuffers();
    if (self->m_Immediate != nullptr) {
        self->m_Immediate->SetThreadNode(nullptr);
        self->m_Immediate->Reset();
    }
    if (self->m_Fullscreen && g_RendererAPI != nullptr)
        RApi()->RSetGamma(self->m_Gamma);
    self->m_Flags.fetch_and(~uint32_t(FLAG_DEVICE_LOST));
}
