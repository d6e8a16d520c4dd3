#pragma once
// An in-process back end for texture tests: textures are records of their
// description, level writes are logged, device-state changes run the
// callbacks. Installed as g_RendererAPI with a CRenderer over it as g_Renderer.
#include "enginecore/render/RBridge.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/textures/TextureManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

struct SFakeTexture {
    STextureDeviceDesc m_Desc;
    uint32_t m_Levels;
};

struct SFakeWrite {
    SFakeTexture* m_Texture;
    uint32_t m_Level;
    uint32_t m_Format;
    uint32_t m_RowPitch;
    bool m_HasData;
    std::vector<uint8_t> m_FirstBytes;
};

struct SFakeDevice {
    static SFakeDevice& Get()
    {
        static SFakeDevice s_Device;
        return s_Device;
    }
    SDeviceCaps m_Caps{};
    SRendererAPIOps m_Ops{};
    SRendererAPI m_Api{&m_Ops};
    std::vector<SDisplayMode> m_Modes;
    std::vector<SFakeWrite> m_Writes;
    std::vector<std::pair<RDeviceChangeCallback, uint64_t>> m_Lost, m_Restored;
    uint32_t m_Live = 0;
    uint64_t m_LastRefresh = 0;
    uint32_t m_LastFlags = 0;
    bool m_RefuseFormats = false;
    std::vector<uint32_t> m_Streaming;

    static uint32_t Levels(const STextureDeviceDesc* d)
    {
        if (d->m_LevelCount != 0)
            return d->m_LevelCount;
        uint32_t n = 1;
        for (uint32_t m = std::max({d->m_Width, d->m_Height, d->m_Depth}); m > 1; m >>= 1)
            ++n;
        return n;
    }
    static RTexture* Create(const RTextureDesc* desc)
    {
        auto* d = reinterpret_cast<const STextureDeviceDesc*>(desc);
        if (d->m_Format == -1 || d->m_Width == 0 || Get().m_RefuseFormats)
            return nullptr;
        ++Get().m_Live;
        return reinterpret_cast<RTexture*>(new SFakeTexture{*d, Levels(d)});
    }
    static int32_t Release(RTexture** t)
    {
        if (*t != nullptr) {
            --Get().m_Live;
            delete reinterpret_cast<SFakeTexture*>(*t);
        }
        *t = nullptr;
        return 0;
    }
    static void Describe(RLevelDesc* out, RTexture* t, uint32_t level)
    {
        auto* f = reinterpret_cast<SFakeTexture*>(t);
        const uint32_t w = std::max(1u, f->m_Desc.m_Width >> level), h = std::max(1u, f->m_Desc.m_Height >> level);
        const uint32_t bpp = std::max(8u, TextureFormatRow(uint32_t(f->m_Desc.m_Format)).m_BitsPerPixel);
        *out = RLevelDesc{
            w, h, std::max(1u, f->m_Desc.m_Depth >> level), uint32_t(f->m_Desc.m_Format), f->m_Levels, w * h * bpp / 8};
    }
    static void Update(RTexture* t, uint32_t level, const RRect*, const void* data, uint32_t pitch, const RRect*,
                       uint32_t format)
    {
        SFakeWrite w{reinterpret_cast<SFakeTexture*>(t), level, format, pitch, data != nullptr, {}};
        if (data != nullptr)
            w.m_FirstBytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + 4);
        Get().m_Writes.push_back(w);
    }
    static void UpdateCube(RTexture* t, uint32_t, uint32_t level, const RRect*, const void* data, uint32_t pitch)
    {
        Update(t, level, nullptr, data, pitch, nullptr, 0xCCu);
    }
    static void Support(uint32_t image, uint32_t, uint32_t* support, uint32_t* format, uint32_t* target)
    {
        const uint32_t t = Get().m_RefuseFormats ? 255u : TextureFormatOfImage(image);
        *support = t == 255 ? 0 : 0x1F;
        *format = t;
        *target = t;
    }
    static bool ChangeState(RWindowHandle, RWindowHandle, uint32_t, uint32_t, uint32_t flags, uint64_t refresh)
    {
        Get().m_LastFlags = flags;
        Get().m_LastRefresh = refresh;
        for (auto& c : std::vector(Get().m_Lost))
            c.first(c.second);
        for (auto& c : std::vector(Get().m_Restored))
            c.first(c.second);
        return true;
    }
    static void Remove(std::vector<std::pair<RDeviceChangeCallback, uint64_t>>& list, RDeviceChangeCallback f,
                       uint64_t v)
    {
        list.erase(std::remove(list.begin(), list.end(), std::make_pair(f, v)), list.end());
    }

    void Install()
    {
        m_Ops = SRendererAPIOps{};
        m_Caps = SDeviceCaps{};
        m_Caps.m_FeatureClass = 3;
        m_Caps.m_MaxTextureWidth = 2048;
        m_Caps.m_MaxTextureHeight = 2048;
        m_Caps.m_MaxVolumeSize = 256;
        m_Caps.m_VideoMemoryMB = 4096;
        m_Caps.m_Modes = m_Modes.data();
        m_Caps.m_ModeCount = uint32_t(m_Modes.size());
        m_Writes.clear();
        m_Lost.clear();
        m_Restored.clear();
        m_Streaming.clear();
        m_RefuseFormats = false;
        m_Ops.RGetDeviceCaps = [] { return &Get().m_Caps; };
        m_Ops.RLockDevice = [] {};
        m_Ops.RUnlockDevice = [] {};
        m_Ops.RSetDeviceLocking = [](bool) {};
        m_Ops.RGetImmediateContext = []() -> SRenderContext* { return nullptr; };
        m_Ops.RAddDeviceChangeStartCallback = [](RDeviceChangeCallback f, uint64_t v) {
            Get().m_Lost.push_back({f, v});
        };
        m_Ops.RAddDeviceChangeEndCallback = [](RDeviceChangeCallback f, uint64_t v) {
            Get().m_Restored.push_back({f, v});
        };
        m_Ops.RRemoveDeviceChangeStartCallback = [](RDeviceChangeCallback f, uint64_t v) {
            Remove(Get().m_Lost, f, v);
        };
        m_Ops.RRemoveDeviceChangeEndCallback = [](RDeviceChangeCallback f, uint64_t v) {
            Remove(Get().m_Restored, f, v);
        };
        m_Ops.RCreateTexture2D = &Create;
        m_Ops.RCreateTextureCube = &Create;
        m_Ops.RCreateTexture3D = &Create;
        m_Ops.RReleaseTexture2D = &Release;
        m_Ops.RReleaseTextureCube = &Release;
        m_Ops.RReleaseTexture3D = &Release;
        m_Ops.RGetTexture2DLevelDesc = &Describe;
        m_Ops.RGetTextureCubeLevelDesc = &Describe;
        m_Ops.RGetTexture3DLevelDesc = &Describe;
        m_Ops.RUpdateTexture2D = &Update;
        m_Ops.RUpdateTextureCube = &UpdateCube;
        m_Ops.RGetFormatSupport = &Support;
        m_Ops.RChangeDeviceState = &ChangeState;
        m_Ops.RSetGamma = [](float) {};
        m_Ops.RGetFeatureLevelLimits = [](uint32_t out[4]) {
            out[0] = out[1] = 1280;
            out[2] = out[3] = 16;
            return true;
        };
        m_Ops.RStreamingControl = [](uint32_t command, void*) -> int64_t {
            Get().m_Streaming.push_back(command);
            return 0;
        };
        m_Ops.RGetBackBufferSize = [](uint32_t* w, uint32_t* h) { *w = 64, *h = 32; };
        g_RendererAPI = &m_Api;
    }
};

/// The fake device with a CRenderer over it, and a started texture manager.
class CFakeRendererScope {
public:
    explicit CFakeRendererScope(bool initialise = true, std::vector<SDisplayMode> modes = {})
    {
        SFakeDevice::Get().m_Modes = std::move(modes);
        SFakeDevice::Get().Install();
        m_Renderer = new CRenderer(1);
        g_Renderer = m_Renderer;
        if (initialise)
            CTextureManager::Get().Initialize(false);
    }
    ~CFakeRendererScope()
    {
        CTextureManager::Get().Shutdown();
        delete m_Renderer;
        g_Renderer = nullptr;
        g_RendererAPI = nullptr;
    }
    CRenderer* m_Renderer;
};
