// Effect definitions from pack data.
#include "enginecore/fx/FXDefinitionManager.h"

namespace {
CFXDefinitionManager* g_FxDefinitions = nullptr;
}

CFXDefinitionManager* CFXDefinitionManager::Get() { return g_FxDefinitions; }

void CFXDefinitionManager::Create()
{
    if (g_FxDefinitions == nullptr)
        g_FxDefinitions = new CFXDefinitionManager;
}

void CFXDefinitionManager::Destroy()
{
    delete g_FxDefinitions;
    g_FxDefinitions = nullptr;
}

void CFXDefinitionManager::CreateDefFromMemory(int32_t kind, const char* text, const char* name,
                                               CResourceDataPack* pack)
{
    if (name == nullptr)
        return;
    SFXDefinition d;
    d.m_Kind = kind;
    d.m_Text = text != nullptr ? text : "";
    d.m_Pack = pack;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Definitions[name] = d;
}

void CFXDefinitionManager::UnloadPack(CResourceDataPack* pack)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto it = m_Definitions.begin(); it != m_Definitions.end();)
        it = it->second.m_Pack == pack ? m_Definitions.erase(it) : std::next(it);
}

bool CFXDefinitionManager::Find(const char* name, SFXDefinition* out)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto it = m_Definitions.find(name);
    if (it == m_Definitions.end())
        return false;
    if (out != nullptr)
        *out = it->second;
    return true;
}

size_t CFXDefinitionManager::Count()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Definitions.size();
}
