// Rebuilding textures after a quality change, reloading changed pack
// textures, streaming skips and giving unreferenced pack textures back.
#include "TextureBackEnd.h"
#include "enginecore/render/materials/MaterialMgr.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/resources/AssetManager.h"

#include "imagekit/ImageKit.h"
#include "vfsys/Log.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/StrX.h"

#include <algorithm>
#include <cstring>

void SendStreamingSkip(CTexture* t, int32_t quality);

namespace {

bool Matches(const char* pattern, const std::string& name)
{
    return pattern == nullptr || CStrX().Match(pattern, name.c_str());
}

bool IsGenerated(const CTexture* t) { return t->m_Name.find(CTextureManager::GENERATED_PREFIX) != std::string::npos; }

} // namespace

void CTextureManager::ReloadThroughAssets(CTexture* texture)
{
    // Unregister, load a fresh copy, then adopt it or put the old one back.
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        RemoveLocked(texture);
    }
    CTexture* fresh = LoadTexture(texture->m_Name.c_str(), texture->GetEffectiveQuality(), texture->m_CreationFlags,
                                  "CTextureManager::CTextureReloader::Reload");
    if (fresh == m_Default) {
        Release(fresh);
        fresh = nullptr;
    }
    if (fresh != nullptr) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            bool found = false;
            const int64_t at = SearchLocked(fresh->m_Name.c_str(), texture->m_CreationFlags, &found);
            if (found)
                EraseAtLocked(size_t(at));
        }
        // Outside the table and the lock: the adoption renames the texture
        // and calls the device and the asset manager.
        AdoptReloaded(texture, &fresh);
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    InsertLocked(texture);
}

void CTextureManager::AdoptReloaded(CTexture* t, CTexture** fresh)
{
    if (t == nullptr || fresh == nullptr || *fresh == nullptr)
        return;
    CTexture* f = *fresh;
    t->TexMgr_ReleaseInterfaces();
    t->AddRef();
    t->m_Device = f->m_Device;
    t->m_InvWidth = f->m_InvWidth;
    t->m_InvHeight = f->m_InvHeight;
    t->m_InvDepth = f->m_InvDepth;
    t->m_UsedWidth = f->m_UsedWidth, t->m_UsedHeight = f->m_UsedHeight, t->m_UsedDepth = f->m_UsedDepth;
    t->m_Width = f->m_Width, t->m_Height = f->m_Height, t->m_Depth = f->m_Depth;
    t->m_ImageWidth = f->m_ImageWidth, t->m_ImageHeight = f->m_ImageHeight, t->m_ImageDepth = f->m_ImageDepth;
    t->m_MipSkip = f->m_MipSkip;
    t->m_Usage = f->m_Usage;
    t->m_CreationFlags = f->m_CreationFlags;
    const uint32_t kept = t->m_State & CTexture::STATE_RELOAD_PENDING;
    t->m_State = (f->m_State & ~uint32_t(CTexture::STATE_RELOAD_PENDING)) | kept;
    t->m_Pack = f->m_Pack;
    t->m_AllocWidth = f->m_AllocWidth;
    t->m_AllocHeight = f->m_AllocHeight;
    t->m_Name = f->m_Name;
    if (IAssetManager* assets = GetAssetManager())
        assets->ReplaceTexture(t, f, f->m_Pack);
    f->m_Device = nullptr;
    delete f;
    *fresh = nullptr;
}

void CTextureManager::ReloadPendingTextures()
{
    if ((m_Flags & FLAG_RELOAD_PENDING) == 0)
        return;
    m_Flags &= uint8_t(~FLAG_RELOAD_PENDING);
    for (size_t i = 0; i < Count(); ++i) {
        CTexture* t = GetAt(i);
        if (t == nullptr || t->GetRequestedQuality() != 1 || t->IsDynamic())
            continue;
        if (t->m_Pack != nullptr) {
            IAssetManager* assets = GetAssetManager();
            if (assets != nullptr && assets->IsOutOfDate(t->m_Name.c_str()))
                ReloadThroughAssets(t);
            continue;
        }
        t->TexMgr_ReleaseInterfaces();
        if (IsGenerated(t)) {
            if (t->m_Regenerate != nullptr)
                t->m_Regenerate(t, t->m_GeneratorData);
        }
        else {
            t->SetState(CTexture::STATE_RELOAD_PENDING, true);
            PreloadTexture(t);
        }
    }
}

void CTextureManager::PreloadTexture(CTexture* t)
{
    if (t == nullptr || !t->HasState(CTexture::STATE_RELOAD_PENDING) ||
        (g_Renderer != nullptr && g_Renderer->IsNullRenderer()))
        return;
    t->SetState(CTexture::STATE_RELOAD_PENDING, false);
    if (t->m_Pack != nullptr)
        return;
    CTexRendererLock lock("AcqRnd (CTex.Man.::PreloadTexture)");
    if (CILImage* image = IL_LoadImage(t->m_Name.c_str(), true)) {
        LoadTextureFromImage(t, image);
        IL_DestroyImage(&image);
    }
    else {
        LOG_FUNC(Log::ELevel::WARN, "TexMgr", "CTextureManager::PreloadTexture", "cannot reload texture: %s\n",
                 t->m_Name.c_str());
    }
}

uint32_t CTextureManager::ReloadChangedTextures(const char* pattern)
{
    IAssetManager* assets = GetAssetManager();
    uint32_t count = 0;
    for (size_t i = 0; i < Count(); ++i) {
        CTexture* t = GetAt(i);
        if (t == nullptr || IsGenerated(t) || t->m_Pack == nullptr || assets == nullptr)
            continue;
        const ksl::string_base<char> root = fs::root_path(t->m_Name.c_str());
        const std::string path = root.empty() ? t->m_Name : std::string(root.c_str());
        if (!assets->IsOutOfDate(path.c_str()) || !Matches(pattern, path))
            continue;
        ReloadThroughAssets(t);
        ++count;
    }
    return count;
}

void CTextureManager::CollectTextures(const char* pattern, std::vector<CTexture*>& out)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (CTexture* t : m_Table)
        if (Matches(pattern, t->m_Name))
            out.push_back(t);
}

void CTextureManager::ReloadMatchingTextures(const char* pattern)
{
    std::vector<CTexture*> list;
    CollectTextures(pattern, list);
    for (CTexture* t : list)
        ReloadThroughAssets(t);
}

void CTextureManager::UpdateStreamingSkips()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (CTexture* t : m_Table)
            if (t->HasState(CTexture::STATE_MIPS))
                SendStreamingSkip(
                    t, std::max(t->GetRequestedQuality(), CMaterialMgr::Get().GetTextureQuality(t->m_Name.c_str())));
    }
    const SRendererAPIOps* ops = TexOps();
    if (ops != nullptr && ops->RStreamingControl != nullptr)
        ops->RStreamingControl(1, nullptr);
}

uint32_t CTextureManager::SetReleasePackedTextures(bool giveBack)
{
    m_Flags = uint8_t(giveBack ? (m_Flags | FLAG_RELEASE_PACKED) : (m_Flags & ~FLAG_RELEASE_PACKED));
    if (!giveBack)
        return 0;
    std::vector<CTexture*> waiting;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (CTexture* t : m_Table)
            if (t->GetRefCount() == 0 && t->m_Pack != nullptr)
                waiting.push_back(t);
    }
    IAssetManager* assets = GetAssetManager();
    for (CTexture* t : waiting)
        if (assets != nullptr)
            assets->ReleasePack(t->m_Pack);
    return uint32_t(waiting.size());
}
