// The named-texture table.
#include "enginecore/render/textures/TextureManager.h"

#include "vfsys/Log.h"

CTextureManager& CTextureManager::Get()
{
    static CTextureManager s_Manager;
    return s_Manager;
}

CTexture* CTextureManager::FindTexture(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto it = m_Textures.find(name);
    return it != m_Textures.end() ? it->second : nullptr;
}

CTexture* CTextureManager::RegisterTexture(const char* name, uint32_t width, uint32_t height, uint32_t depth,
                                           uint32_t levelCount, uint32_t format, ETextureKind::TYPE kind,
                                           const STextureLevel* levels)
{
    if (name == nullptr || width == 0 || height == 0 || depth == 0 || levelCount == 0 || levels == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "Texture", "texture '%s' has no usable data\n", name != nullptr ? name : "");
        return nullptr;
    }
    CTexture* t = new CTexture;
    t->m_Name = name;
    t->m_Width = width;
    t->m_Height = height;
    t->m_Depth = depth;
    t->m_LevelCount = levelCount;
    t->m_Format = format;
    t->m_Flags = kind == ETextureKind::PLAIN ? 0u : (uint32_t(kind) << 24);
    for (uint32_t i = 0; i < levelCount; ++i)
        t->m_DataBytes += levels[i].m_SliceSize;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Textures.emplace(t->m_Name, t).second) {
        LOG_LINE(Log::ELevel::WARN, "Texture", "texture '%s' is registered already\n", name);
        delete t;
        return nullptr;
    }
    return t;
}

bool CTextureManager::UnregisterTexture(const char* name)
{
    CTexture* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const auto it = name != nullptr ? m_Textures.find(name) : m_Textures.end();
        if (it == m_Textures.end())
            return false;
        t = it->second;
        m_Textures.erase(it);
    }
    delete t;
    return true;
}

void CTextureManager::Destroy(CTexture* texture)
{
    if (texture == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const auto it = m_Textures.find(texture->m_Name);
        // A texture unregistered by name before is gone already.
        if (it == m_Textures.end() || it->second != texture)
            return;
        m_Textures.erase(it);
    }
    delete texture;
}

size_t CTextureManager::Count()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Textures.size();
}
