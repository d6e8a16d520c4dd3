// Registering textures on this platform: choosing the mips to drop, finding
// each mip's bytes, row pitches per format, and updating the header after.
//
// A texture's header part holds its size, face and mip counts (the latter
// with a flag that turns streaming off) and its pixel format; registration
// fills in three fields of it (mips dropped, bytes streamed, compressed flag).
// Then come the first mip of the tail and an 8-byte record per mip whose
// first word is where that mip starts in the bitmap part.
#include "RLRPlatformPC.h"

#include <algorithm>
#include <cstring>

#include "RLRPlatformHelpers.h"
#include "RuntimeLog.h"
#include "enginecore/render/RendererApi.h"
#include "enginecore/render/materials/MaterialMgr.h"
#include "enginecore/render/textures/PixelFormats.h"
#include "enginecore/render/textures/TextureManager.h"
#include "imagekit/ImageKit.h"

using namespace rlr;

namespace {

constexpr uint32_t HEADER_SIZE = 23;
constexpr uint32_t MAX_MIPS = 16;

uint16_t Get16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// 64-bit: sizes from a header must not wrap before they are checked.
struct SLevelSize {
    uint64_t m_Pitch;
    uint64_t m_Slice;
};

SLevelSize LevelSize(uint32_t bpp, bool compressed, uint32_t width, uint32_t height)
{
    if (compressed) {
        const uint64_t pitch = uint64_t(bpp) * 2 * std::max(1u, width / 4);
        return {pitch, pitch * std::max(1u, height / 4)};
    }
    const uint64_t pitch = uint64_t(bpp / 8) * std::max(1u, width);
    return {pitch, pitch * std::max(1u, height)};
}

} // namespace

int32_t CRLRPlatformPC::TextureSkip(int32_t materialQuality) const
{
    return GetSkipMipLevelsBasedOnTexQuality(materialQuality == 0 ? 1 : materialQuality);
}

uint32_t CRLRPlatformPC::VideoMemoryMB()
{
    if (IsNullRenderer())
        return 0;
    const SRendererAPIOps* ops = GetRenderer()->GetBackEnd();
    if (ops == nullptr || ops->RGetDeviceCaps == nullptr)
        return 0;
    const SDeviceCaps* caps = ops->RGetDeviceCaps();
    return caps != nullptr ? caps->m_VideoMemoryMB : 0;
}

uint32_t CRLRPlatformPC::GetStreamPartCount(const RDPLogicalResource* entry, const char* name)
{
    if (entry == nullptr || entry->TypeId() != 32)
        return 2147483647u;
    const std::string texture = TextureName(name);
    const int32_t k = TextureSkip(CMaterialMgr::Get().GetTextureQuality(texture.c_str()));
    const int32_t d = int32_t(entry->PartCount()) - 1 - k;
    return d <= 0 ? 2u : uint32_t(d + 1);
}

void CRLRPlatformPC::RegisterTextureResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    const std::string name = TextureName(ResourceName(pack, entry));
    const int32_t q = CMaterialMgr::Get().GetTextureQuality(name.c_str());
    CResourceDataPack::SPart* headerPart = pack->FindPartOfType(entry, 32, 0);
    CResourceDataPack::SPart* b = pack->FindPartOfType(entry, 33, 0);
    CResourceDataPack::SPart* m = pack->FindPartOfType(entry, 34, 0);
    auto freeBitmaps = [&]() {
        for (uint32_t i = 0; CResourceDataPack::SPart* p = pack->FindPartOfType(entry, 33, i); ++i) {
            if (p->m_Memory & 1) {
                // Memory the pack allocated for a single-part read.
                FreeResourceMemoryOf(33, reinterpret_cast<void*>(uintptr_t(p->m_Memory & ~uint64_t(1))), 0);
                p->m_Memory = 0;
            }
            else {
                FreePartMemory(pack, *p);
            }
        }
    };
    uint32_t headerSize = 0;
    uint8_t* h =
        headerPart != nullptr ? static_cast<uint8_t*>(pack->GetResourceMemoryPtr(headerPart, &headerSize)) : nullptr;
    if (h == nullptr || headerSize < HEADER_SIZE) {
        RLR_WARN("texture '%s' has no usable header (%u bytes)\n", name.c_str(), headerSize);
        freeBitmaps();
        return;
    }
    const uint32_t width = Get16(h);
    const uint32_t height = Get16(h + 2);
    const uint32_t depth = Get16(h + 4);
    const uint32_t faces = Get16(h + 6);
    const uint16_t mipWord = Get16(h + 8);
    const uint32_t mips = mipWord & 0x7FFF;
    const uint32_t format = Get32(h + 12);
    const uint32_t tail = (h[22] >> 1) & 0xF;
    // Everything below sizes memory walks: it must describe a texture and fit its part.
    if (width == 0 || height == 0 || depth == 0 || (faces != 1 && faces != 6) || mips == 0 || mips > MAX_MIPS ||
        tail > mips || HEADER_SIZE + 8 * mips > headerSize) {
        RLR_WARN("texture '%s' has a damaged header: %ux%ux%u, %u faces, %u mips, tail %u, %u bytes\n", name.c_str(),
                 width, height, depth, faces, mips, tail, headerSize);
        freeBitmaps();
        return;
    }
    const bool streamingOff = (mipWord & 0x8000) != 0 || IsTextureStreamingDisabled();
    const bool compressed = IL_IsCompressedFormat(format);
    const uint32_t minDim = compressed ? 4 : 1;
    const int32_t k = TextureSkip(q);
    const bool plainMipped = mips > 1 && faces == 1 && depth == 1;
    uint32_t s = 0;
    if (plainMipped && uint32_t(k) < mips && (width >> k) >= minDim && (height >> k) >= minDim)
        s = uint32_t(k);
    bool extra = false;
    if (GetTextureQuality() == 5 && plainMipped && !IsNullRenderer() && VideoMemoryMB() != 0 &&
        VideoMemoryMB() <= 2304 && (name.find("nrm") != std::string::npos || name.find("hgt") != std::string::npos) &&
        std::min(width, height) >= 128 && streamingOff && s + 1 < mips) {
        ++s;
        extra = true;
    }
    const uint32_t n = streamingOff ? 0 : (tail > s ? tail - s : 0);
    const uint32_t bpp = GetPixelFormatBitsPerPixel(format);

    STextureLevel levels[MAX_MIPS];
    uint32_t levelCount = 0;
    uint32_t w = 0, hh = 0, d = 1;
    if (m != nullptr && (!streamingOff || b == nullptr)) {
        uint32_t mSize = 0;
        const uint8_t* data = static_cast<const uint8_t*>(pack->GetResourceMemoryPtr(m, &mSize));
        if (data == nullptr) {
            RLR_WARN("texture '%s' is skipped: its mip tail has no memory\n", name.c_str());
            freeBitmaps();
            return;
        }
        levelCount = mips - tail;
        w = std::max(1u, width >> tail);
        hh = std::max(1u, height >> tail);
        uint64_t at = 0;
        for (uint32_t i = 0; i < levelCount; ++i) {
            const SLevelSize ls = LevelSize(bpp, compressed, std::max(1u, w >> i), std::max(1u, hh >> i));
            const uint64_t bytes = uint64_t(faces) * ls.m_Slice;
            if (at + bytes > mSize) {
                RLR_WARN("texture '%s' is skipped: mip %u ends at %llu, tail holds %u bytes\n", name.c_str(), i,
                         (unsigned long long)(at + bytes), mSize);
                freeBitmaps();
                return;
            }
            levels[i] = {data + at, uint32_t(ls.m_Pitch), uint32_t(ls.m_Slice)};
            at += bytes;
        }
    }
    else if (b != nullptr) {
        const uint32_t first = std::max(n, s);
        if (first >= mips) {
            RLR_WARN("texture '%s' is skipped: no level left after %u skipped\n", name.c_str(), first);
            freeBitmaps();
            return;
        }
        levelCount = mips - first;
        w = std::max(1u, width >> first);
        hh = std::max(1u, height >> first);
        d = std::max(1u, depth >> first);
        const uint32_t firstOffset = Get32(h + HEADER_SIZE + 8 * first);
        const uint32_t bSize = b->m_Header.m_Size;
        if (firstOffset >= bSize) {
            RLR_WARN("texture '%s' is skipped: mip %u at %u, bitmap holds %u bytes\n", name.c_str(), first, firstOffset,
                     bSize);
            freeBitmaps();
            return;
        }
        const uint8_t* data = static_cast<const uint8_t*>(pack->GetResourceMemoryPtr(b, nullptr));
        uint64_t base = 0; // file offset within B of data[0]
        if (data == nullptr) {
            auto readLock = LockPackReads(pack);
            if (pack->LoadResourcePart(b, nullptr, nullptr, firstOffset, bSize - firstOffset) < 0) {
                RLR_WARN("texture '%s' is skipped: its bitmap cannot be read\n", name.c_str());
                freeBitmaps();
                return;
            }
            data = reinterpret_cast<const uint8_t*>(uintptr_t(b->m_Memory & ~uint64_t(1)));
            base = firstOffset;
        }
        if (data == nullptr) {
            freeBitmaps();
            return;
        }
        for (uint32_t i = 0; i < levelCount; ++i) {
            const uint32_t level = first + i;
            const uint32_t lw = std::max(1u, w >> i), lh = std::max(1u, hh >> i), ld = std::max(1u, d >> i);
            const SLevelSize ls = LevelSize(bpp, compressed, lw, lh);
            const uint64_t offset = Get32(h + HEADER_SIZE + 8 * level);
            const uint64_t bytes = ls.m_Slice * std::max(faces, ld);
            if (offset < base || offset + bytes > bSize) {
                RLR_WARN("texture '%s' is skipped: mip %u at %llu+%llu, bitmap holds %u bytes\n", name.c_str(), level,
                         (unsigned long long)offset, (unsigned long long)bytes, bSize);
                freeBitmaps();
                return;
            }
            levels[i] = {data + (offset - base), uint32_t(ls.m_Pitch), uint32_t(ls.m_Slice)};
        }
    }
    else {
        return;
    }
    const ETextureKind::TYPE kind = faces == 6  ? ETextureKind::CUBE
                                    : depth > 1 ? ETextureKind::VOLUME
                                                : ETextureKind::PLAIN;
    CTexture* texture =
        CTextureManager::Get().RegisterTexture(name.c_str(), w, hh, d, levelCount, format, kind, levels);
    if (texture != nullptr) {
        h[22] = uint8_t((h[22] & ~1u) | (compressed ? 1u : 0u));
        const uint16_t skipWord = uint16_t((s & 0x7FFF) | (extra ? 0x8000u : 0u));
        std::memcpy(h + 16, &skipWord, 2);
        uint32_t streamingSize = 0;
        if (texture->KindBits() == 0 && n > 0 && b != nullptr) {
            streamingSize = b->m_Header.m_Size;
            const SRendererAPIOps* ops = IsNullRenderer() ? nullptr : GetRenderer()->GetBackEnd();
            // The streamer works on the device object; a texture the device refused has none to stream into.
            if (ops != nullptr && ops->RRegisterStreamedTexture != nullptr && texture->m_Device != nullptr) {
                uint32_t result[3] = {};
                ops->RRegisterStreamedTexture(result, texture->m_Device, pack, b, h, 0);
            }
            if ((pack->m_OpenFlags & FLoadPack::ASSET_MANAGER) == 0)
                pack->m_State |= CResourceDataPack::STATE_KEEP_OPEN;
        }
        std::memcpy(h + 18, &streamingSize, 4);
        texture->m_Width = width;
        texture->m_Height = height;
        texture->m_Depth = depth;
        texture->m_Pack = pack;
        pack->AddRpackReference();
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack))
            r->m_Textures.push_back(texture);
    }
    freeBitmaps();
}

void CRLRPlatformPC::UnregisterTexturesResource(CResourceDataPack* pack, const RDPLogicalResource* entry)
{
    const std::string name = TextureName(ResourceName(pack, entry));
    if ((entry->m_Word & RDPLogicalResource::TEXTURE) == 0) {
        RLR_WARN("Texture '%s' will not be unregistered!\n", name.c_str());
        return;
    }
    // The record must not keep the texture once the manager destroys it.
    CTexture* texture = CTextureManager::Get().FindTexture(name.c_str());
    {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (SPackRecord* r = RecordOf(pack)) {
            auto it = std::find(r->m_Textures.begin(), r->m_Textures.end(), texture);
            if (texture != nullptr && it != r->m_Textures.end()) {
                *it = r->m_Textures.back();
                r->m_Textures.pop_back();
            }
        }
    }
    CTextureManager::Get().UnregisterTexture(name.c_str());
}
