// Per-texture quality given by materials.
#include "enginecore/render/materials/MaterialMgr.h"

CMaterialMgr& CMaterialMgr::Get()
{
    static CMaterialMgr s_Manager;
    return s_Manager;
}

int32_t CMaterialMgr::GetTextureQuality(const char* textureName)
{
    if (textureName == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto it = m_Quality.find(textureName);
    return it != m_Quality.end() ? it->second : 0;
}

void CMaterialMgr::SetTextureQuality(const char* textureName, int32_t quality)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Quality[textureName] = quality;
}

void CMaterialMgr::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Quality.clear();
}
