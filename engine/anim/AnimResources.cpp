// Animation and animation-script tables by name.
#include "enginecore/anim/AnimResources.h"

CAnimResources& CAnimResources::Get()
{
    static CAnimResources s_Resources;
    return s_Resources;
}

bool CAnimResources::RegisterAnimation(const char* name, int32_t, const void* data, uint32_t size)
{
    if (name == nullptr || data == nullptr || size == 0)
        return false;
    SAnimationData d;
    d.m_Data = data;
    d.m_Size = size;
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Animations.emplace(name, d).second;
}

bool CAnimResources::UnregisterAnimation(const char* name, int32_t)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return name != nullptr && m_Animations.erase(name) != 0;
}

bool CAnimResources::RegisterAnm2Animation(const char* name, CResourceDataPack* pack, const void* header,
                                           uint32_t headerSize, const RDPResourceEntryHeader* payload,
                                           const void* fallback, uint32_t fallbackSize)
{
    if (name == nullptr || header == nullptr || headerSize == 0)
        return false;
    SAnimationData d;
    d.m_Data = header;
    d.m_Size = headerSize;
    d.m_Payload = payload;
    d.m_Fallback = fallback;
    d.m_FallbackSize = fallbackSize;
    d.m_Pack = pack;
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Anm2.emplace(name, d).second;
}

bool CAnimResources::UnregisterAnm2Animation(const char* name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return name != nullptr && m_Anm2.erase(name) != 0;
}

const void* CAnimResources::RegisterAnimationScript(const char* name, const void* script, const void* fixups)
{
    if (name == nullptr || script == nullptr || fixups == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Scripts.emplace(name, script).second)
        return nullptr;
    return script;
}

bool CAnimResources::UnregisterAnimationScript(const char* name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return name != nullptr && m_Scripts.erase(name) != 0;
}

size_t CAnimResources::AnimationCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Animations.size() + m_Anm2.size();
}

size_t CAnimResources::ScriptCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Scripts.size();
}
