// Loading textures: by name through the packs, from images in memory,
// fitting them to the device's limits, and writing their texels.
#include "TextureBackEnd.h"
#include "enginecore/render/materials/MaterialMgr.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/resources/AssetManager.h"

#include "imagekit/ImageKit.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Open.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

/// The streaming skip of a quality, as the back end's streaming takes it.
uint32_t StreamingSkip(int32_t quality)
{
    const IAssetManager* assets = GetAssetManager();
    const int32_t q =
        std::max(assets != nullptr ? const_cast<IAssetManager*>(assets)->GetTextureQuality() : 0, quality);
    return q == 2 ? 2u : q == 3 ? 1u : 0u;
}

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

uint32_t FeatureKind() { return g_Renderer != nullptr ? g_Renderer->GetFeatureLevelKind() : 0; }

} // namespace

void SendStreamingSkip(CTexture* t, int32_t quality)
{
    const SRendererAPIOps* ops = TexOps();
    if (ops == nullptr || ops->RStreamingControl == nullptr)
        return;
    struct {
        RTexture* m_Texture;
        uint32_t m_Skip;
    } pair{t->m_Device, StreamingSkip(quality)};
    ops->RStreamingControl(3, &pair);
}

void CTextureManager::SetDefaultQuality(uint32_t quality)
{
    m_DefaultQuality = quality;
    m_Flags |= FLAG_RELOAD_PENDING;
}

CTexture* CTextureManager::LoadTexture(const char* name, int32_t quality, uint32_t flags, const char* offender)
{
    if (name == nullptr || *name == '\0') {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::LoadTexture",
                 "%s: invalid param: null file name ptr - offender: %s!\n", "CTextureManager::LoadTexture",
                 offender != nullptr ? offender : "");
        if (m_Default != nullptr)
            m_Default->AddRef();
        return m_Default;
    }
    char path[1024];
    if (!fs::path_normalize(path, sizeof(path), name, false)) {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::LoadTexture",
                 "Missing texture '%.200s' used by '%s'!\n", name, offender != nullptr ? offender : "");
        if (m_Default != nullptr)
            m_Default->AddRef();
        return m_Default;
    }
    const int32_t q = std::max(quality, CMaterialMgr::Get().GetTextureQuality(path));
    if (CTexture* t = LookupTexture(path, flags)) {
        if (t->GetRequestedQuality() < q && t->HasState(CTexture::STATE_MIPS)) {
            t->SetRequestedQuality(q);
            t->SetEffectiveQuality(q);
            SendStreamingSkip(t, q);
        }
        t->AddRef();
        return t;
    }
    CTexRendererLock lock("AcqRnd (CTex.Man.::LoadTexture)");
    if (g_Renderer != nullptr && g_Renderer->IsNullRenderer()) {
        CTexture* t = new CTexture(path, flags);
        if (CILImage* image = IL_LoadImage(path, true)) {
            t->SetAllSizes(image->GetWidth(), image->GetHeight(), image->GetDepth());
            IL_DestroyImage(&image);
        }
        std::lock_guard<std::mutex> tableLock(m_Lock);
        InsertLocked(t);
        return t;
    }
    if (IAssetManager* assets = GetAssetManager()) {
        const ksl::string_base<char> root = fs::root_path(path);
        assets->RequestResource(root.empty() ? path : root.c_str(), 32);
    }
    if (CTexture* t = LookupTexture(path, flags))
        return t;
    if (m_Default != nullptr)
        m_Default->AddRef();
    LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::LoadTexture", "Missing texture '%s' used by '%s'!\n", path,
             offender != nullptr ? offender : "");
    if (Log::IsEnabled(Log::ELevel::WARN, "TexMgr")) {
        static std::atomic<int> s_DefaultFile{-1};
        if (s_DefaultFile.load() < 0)
            s_DefaultFile.store(fs::exists("DefaultTexture.dds") ? 1 : 0);
        if (s_DefaultFile.load() == 1 && !fs::exists(path))
            LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::LoadTexture", "  source file is missing.\n");
    }
    return m_Default;
}

// ---- fitting

void CTextureManager::QueryFormat(uint32_t imageFormat, uint32_t flags, uint32_t* support, uint32_t* deviceFormat,
                                  uint32_t* renderTargetFormat)
{
    *support = 0;
    *deviceFormat = 255;
    *renderTargetFormat = 255;
    if (IsNullMode()) {
        *support = 127;
        *deviceFormat = NullModeTextureFormat(imageFormat);
        return;
    }
    const SRendererAPIOps* ops = TexOps();
    if (ops != nullptr && ops->RGetFormatSupport != nullptr)
        ops->RGetFormatSupport(imageFormat, flags, support, deviceFormat, renderTargetFormat);
}

uint32_t CTextureManager::DeviceFormatOfImage(uint32_t imageFormat)
{
    uint32_t support = 0, device = 255, target = 255;
    QueryFormat(imageFormat, 0, &support, &device, &target);
    return device;
}

uint32_t CTextureManager::UsageKind(uint32_t support, uint32_t flags)
{
    uint32_t usage = 0;
    if (support != 0)
        usage = (flags & FTexture::DEPTH_STENCIL) ? 3u : (flags & FTexture::RENDER_TARGET) ? 2u : 0u;
    if (flags & FTexture::DYNAMIC)
        usage = 1;
    if (flags & FTexture::ESRAM)
        usage |= 0x80000;
    return usage;
}

void CTextureManager::FitTexture(CTexture* t, uint32_t imageFormat, uint32_t defaultQuality, uint32_t threshold,
                                 uint32_t maxWidth, uint32_t maxHeight, uint32_t maxDepth)
{
    int32_t quality = t->GetRequestedQuality();
    if (quality == 1)
        quality = int32_t(defaultQuality);
    t->SetEffectiveQuality(quality);
    const uint32_t m = std::max({t->m_ImageWidth, t->m_ImageHeight, t->m_ImageDepth});
    uint32_t skip = 0;
    if (m >= threshold)
        skip = quality == 3 ? 1u : quality == 2 ? 2u : 0u;
    uint32_t w = t->m_ImageWidth >> skip, h = t->m_ImageHeight >> skip, d = t->m_ImageDepth >> skip;
    while ((w > maxWidth || h > maxHeight || d > maxDepth) && (w | h | d) != 0) {
        w >>= 1;
        h >>= 1;
        d >>= 1;
        ++skip;
    }
    t->m_MipSkip = uint16_t(skip);
    if (imageFormat == ImageKitFormat::DXT1 || imageFormat == ImageKitFormat::DXT3 ||
        imageFormat == ImageKitFormat::DXT5) {
        w = std::max(w, 4u) & ~3u;
        h = std::max(h, 4u) & ~3u;
        d = std::max(d, 1u);
    }
    else {
        w = std::max(w, 1u);
        h = std::max(h, 1u);
        d = std::max(d, 1u);
    }
    t->m_UsedWidth = w;
    t->m_UsedHeight = h;
    t->m_UsedDepth = d;
    t->SetInverseSizes();
    uint32_t support = 0, device = 255, target = 255;
    QueryFormat(imageFormat, t->m_CreationFlags, &support, &device, &target);
    if (!IsNullMode())
        t->SetRenderTargetFormat(target);
    t->m_Usage = UsageKind(support, t->m_CreationFlags);
    t->SetDeviceFormat(device);
}

// ---- from an image

void CTextureManager::LoadTextureFromImage(CTexture* t, CILImage* image)
{
    if (t == nullptr || image == nullptr)
        return;
    CheckDimensions(image->GetWidth(), image->GetHeight(), image->GetDepth());
    // A 24-bit image goes up as 32 bits (alpha 255): the device keeps these
    // formats in 32-bit texels, so 24-bit rows would be read past their end.
    CILImage expanded;
    const CILImage* source = image;
    uint32_t format = image->GetFormat();
    if (format == ImageKitFormat::R8G8B8 || format == ImageKitFormat::B8G8R8) {
        const uint32_t kind = FeatureKind();
        if (kind == 2 || kind == 3)
            LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::LoadTextureFromImage",
                     "texture '%s' is being converted from unsupported RGB format to XRGB format.\n",
                     t->m_Name.c_str());
        expanded = *image;
        if (expanded.Convert(ImageKitFormat::X8R8G8B8)) {
            source = &expanded;
            format = ImageKitFormat::X8R8G8B8;
        }
    }
    t->m_ImageWidth = t->m_Width = source->GetWidth();
    t->m_ImageHeight = t->m_Height = source->GetHeight();
    t->m_ImageDepth = t->m_Depth = source->GetDepth();
    t->SetKind(source->IsCube() ? ETextureKind::CUBE : source->IsVolume() ? ETextureKind::VOLUME : ETextureKind::PLAIN);
    const uint32_t threshold =
        source->GetLevelCount() >= 2 ? m_MipSkipThreshold : std::max({m_MaxWidth, m_MaxHeight, m_MaxDepth});
    FitTexture(t, format, m_DefaultQuality, threshold, m_MaxWidth, m_MaxHeight, m_MaxDepth);
    const uint32_t textureFormat = TextureFormatOfImage(format);
    if (IsNullMode() || textureFormat == 255 || t->GetDeviceFormat() == 255) {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::LoadTextureFromImage",
                 "cannot load texture '%s' - cannot convert format '%s' to any supported format\n", t->m_Name.c_str(),
                 "UNKNOWN");
        return;
    }
    if ((t->m_UsedWidth == 1 && t->m_UsedHeight == 1 && t->m_UsedDepth == 1) || !IsPowerOfTwo(t->m_UsedWidth) ||
        !IsPowerOfTwo(t->m_UsedHeight) || !IsPowerOfTwo(t->m_UsedDepth))
        t->SetState(CTexture::STATE_MIPS, false);
    t->SetState(CTexture::STATE_DYNAMIC, false);
    char debugName[320];
    std::snprintf(debugName, sizeof(debugName), "FromImage_%s_%dx%d", "CTextureManager::LoadTextureFromImage",
                  int(source->GetWidth()), int(source->GetHeight()));
    t->CreateDeviceTexture(63, debugName, nullptr, 0, nullptr);
    CTexRendererLock lock("AcqRnd (CTex.Man.::LoadTexture)");
    FillDeviceTexture(t, source, textureFormat);
}

void CTextureManager::FillDeviceTexture(CTexture* t, const CILImage* image, uint32_t textureFormat)
{
    const SRendererAPIOps* ops = TexOps();
    if (t->m_Device == nullptr || ops == nullptr)
        return;
    const uint32_t kind = t->KindBits();
    auto describe = kind == ETextureKind::CUBE     ? ops->RGetTextureCubeLevelDesc
                    : kind == ETextureKind::VOLUME ? ops->RGetTexture3DLevelDesc
                                                   : ops->RGetTexture2DLevelDesc;
    if (describe == nullptr)
        return;
    RLevelDesc top{};
    describe(&top, t->m_Device, 0);
    const uint32_t faces = kind == ETextureKind::CUBE ? 6 : 1;
    const uint32_t bpp = TextureFormatRow(textureFormat).m_BitsPerPixel;
    const bool swapRedBlue = FeatureKind() == 2 || FeatureKind() == 3;
    std::vector<uint8_t> scratch;
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t i = 0; i < top.m_LevelCount; ++i) {
            uint32_t level = i + t->m_MipSkip;
            if (level >= image->GetLevelCount())
                level = 0;
            const uint8_t* data = image->GetData(level, face);
            if (data == nullptr)
                continue;
            const uint32_t w = image->GetWidth(level), h = image->GetHeight(level);
            uint32_t rowPitch = textureFormat == 17                          ? std::max(w, 4u) * 2
                                : textureFormat == 19 || textureFormat == 21 ? std::max(w, 4u) * 4
                                                                             : w * bpp / 8;
            const uint32_t slicePitch = rowPitch * h;
            RLevelDesc desc{};
            describe(&desc, t->m_Device, i);
            const uint64_t present = image->GetSurfaceBytes(level);
            if (swapRedBlue && desc.m_Format == 2 && desc.m_ByteSize != 0) {
                // The device keeps red first; the image keeps blue first. The
                // swap goes to a copy and never past the texels present.
                uint64_t bytes = uint64_t(desc.m_ByteSize) * (kind == ETextureKind::VOLUME ? desc.m_Depth : 1);
                bytes = std::min(bytes, present) & ~uint64_t(3);
                scratch.assign(data, data + present);
                for (uint64_t b = 0; b < bytes; b += 4)
                    std::swap(scratch[b], scratch[b + 2]);
                data = scratch.data();
            }
            if (kind == ETextureKind::CUBE) {
                if (ops->RUpdateTextureCube != nullptr)
                    ops->RUpdateTextureCube(t->m_Device, face, i, nullptr, data, rowPitch);
            }
            else if (kind == ETextureKind::VOLUME) {
                if (ops->RUpdateTexture3D != nullptr)
                    ops->RUpdateTexture3D(t->m_Device, i, nullptr, data, rowPitch, slicePitch);
            }
            else if (ops->RUpdateTexture2D != nullptr) {
                ops->RUpdateTexture2D(t->m_Device, i, nullptr, data, rowPitch, nullptr, textureFormat);
            }
        }
}

void CTextureManager::UpdateTexture(CTexture* t, const void* data, int32_t x, int32_t y, int32_t sourceX,
                                    int32_t sourceY, int32_t width, int32_t height, uint32_t pitch,
                                    uint32_t bitsPerPixel)
{
    if (IsNullMode() || t == nullptr)
        return;
    const SRendererAPIOps* ops = TexOps();
    if (t->m_Device == nullptr || ops == nullptr || ops->RUpdateTexture2D == nullptr) {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::UpdateTexture",
                 "update failed! Missing low-level texture handle!\n");
        return;
    }
    const RRect destination{x, y, x + width, y + height};
    RRect source{sourceX, sourceY, sourceX + width, sourceY + height};
    uint32_t code = bitsPerPixel == 8 ? 14u : bitsPerPixel == 16 ? 8u : bitsPerPixel == 32 ? 2u : 0u;
    std::vector<uint8_t> expanded;
    if (bitsPerPixel == 24 && data != nullptr && width > 0 && height > 0 && sourceX >= 0 && sourceY >= 0) {
        // 24-bit rows go up as 32-bit texels, the format the device keeps.
        expanded.resize(size_t(width) * size_t(height) * 4);
        const uint8_t* s = static_cast<const uint8_t*>(data);
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c) {
                const uint8_t* p = s + size_t(sourceY + r) * pitch + size_t(sourceX + c) * 3;
                uint8_t* d = expanded.data() + (size_t(r) * size_t(width) + size_t(c)) * 4;
                d[0] = p[0], d[1] = p[1], d[2] = p[2], d[3] = 255;
            }
        data = expanded.data();
        pitch = uint32_t(width) * 4;
        source = RRect{0, 0, width, height};
        code = 3;
    }
    ops->RUpdateTexture2D(t->m_Device, 0, &destination, data, pitch, &source, code);
}
