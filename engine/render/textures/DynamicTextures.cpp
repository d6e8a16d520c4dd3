// Dynamic textures (render targets, depth buffers, CPU-written textures):
// made by size and format, dropped and rebuilt when the device resets.
#include "TextureBackEnd.h"
#include "enginecore/render/textures/TextureManager.h"

#include "vfsys/Log.h"

#include <cctype>
#include <string>

CTexture* CTextureManager::DynamicTexture(const char* name, uint32_t width, uint32_t height, uint32_t depth, bool cube,
                                          uint32_t imageFormat, uint32_t flags, uint32_t allocWidth,
                                          uint32_t allocHeight, const STexturePlacement* placement, uint32_t value)
{
    CTexRendererLock lock("AcqRnd (CTex.Man.::DynamicTexture)");
    uint32_t kind = ETextureKind::PLAIN;
    if (cube) {
        height = width;
        depth = 1;
        kind = ETextureKind::CUBE;
    }
    else if (depth > 1) {
        kind = ETextureKind::VOLUME;
    }
    flags &= ~uint32_t(FTexture::GLOBAL_POOL);
    if (name != nullptr && (flags & FTexture::SKIP_NUMBERING)) {
        std::string lower(name);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (CTexture* t = LookupTexture(lower.c_str(), flags)) {
            t->AddRef();
            if (flags & FTexture::FILL_TO_BLACK)
                ClearTextureLevels(t);
            return t;
        }
    }
    CTexture* t = CreateTexture(name, flags);
    if (t == nullptr)
        return nullptr;
    uint32_t support = 0, device = 255, target = 255;
    QueryFormat(imageFormat, flags, &support, &device, &target);
    t->m_Usage = UsageKind(support, flags);
    t->SetAllSizes(width, height, depth);
    t->SetKind(kind);
    t->SetState(CTexture::STATE_DYNAMIC, true);
    t->SetState(CTexture::STATE_MIPS, (flags & FTexture::MIP_MAPS) != 0);
    t->SetDeviceFormat(device);
    t->SetRenderTargetFormat(target);
    if (device == 255) {
        {
            std::lock_guard<std::mutex> tableLock(m_Lock);
            RemoveLocked(t);
        }
        delete t;
        return nullptr;
    }
    t->m_AllocWidth = int16_t(allocWidth != 0 ? allocWidth : width);
    t->m_AllocHeight = int16_t(allocHeight != 0 ? allocHeight : height);
    t->CreateDeviceTexture(64, name, placement, value, nullptr);
    if (flags & FTexture::FILL_TO_BLACK)
        ClearTextureLevels(t);
    return t;
}

CTexture* CTextureManager::DynamicTextureByBitDepth(const char* name, uint32_t width, uint32_t height, uint32_t depth,
                                                    bool cube, uint32_t bitsPerTexel, bool alpha, uint32_t flags,
                                                    uint32_t allocWidth, uint32_t allocHeight,
                                                    const STexturePlacement* placement, uint32_t value)
{
    uint32_t format = 0;
    if (bitsPerTexel > 64)
        format = 33;
    else if (bitsPerTexel > 32)
        format = 30;
    else if (bitsPerTexel > 16)
        format = alpha ? 2 : 0;
    else
        format = alpha ? 11 : 8;
    return DynamicTexture(name, width, height, depth, cube, format, flags, allocWidth, allocHeight, placement, value);
}

void CTextureManager::ClearTextureLevels(CTexture* t)
{
    const SRendererAPIOps* ops = TexOps();
    const uint32_t usage = t != nullptr ? (t->m_Usage & 0xFFFF) : 0;
    if (IsNullMode() || t == nullptr || (usage != 2 && usage != 3) || ops == nullptr ||
        ops->RUpdateTexture2D == nullptr)
        return;
    const uint32_t levels = t->GetMipCount();
    for (uint32_t i = 0; i < levels; ++i)
        ops->RUpdateTexture2D(t->m_Device, i, nullptr, nullptr, 0, nullptr, 255);
}

void CTextureManager::ReleaseDynamicTextures()
{
    LOG_FUNC(Log::ELevel::DEBG, "TexMgr", "CTextureManager::ReleaseDynamicTextures", "RELEASEDYNAMICTEXTURES ... \n");
    std::vector<CTexture*> dynamic;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (CTexture* t : m_Table)
            if (t->IsDynamic())
                dynamic.push_back(t);
    }
    for (CTexture* t : dynamic)
        t->TexMgr_ReleaseInterfaces();
    LOG_FUNC(Log::ELevel::DEBG, "TexMgr", "CTextureManager::ReleaseDynamicTextures", "RELEASEDYNAMICTEXTURES done.\n");
}

void CTextureManager::RecreateDynamicTextures()
{
    CTexRendererLock lock("AcqRnd (CTex.Man.::RecreateDynamicTextures)");
    std::lock_guard<std::mutex> tableLock(m_Lock);
    for (CTexture* t : m_Table)
        if (t->IsDynamic()) {
            t->CreateDeviceTexture(64, "CTextureManager::RecreateDynamicTextures", nullptr, 0, nullptr);
            ClearTextureLevels(t);
        }
}

void CTextureManager::ResizeDynamicTexture(CTexture* t, uint32_t width, uint32_t height)
{
    if (t == nullptr || !t->IsDynamic())
        return;
    t->SetAllSizes(width, height, 1);
}
