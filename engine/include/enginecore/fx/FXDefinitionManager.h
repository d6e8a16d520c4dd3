#pragma once
// Effect definitions by name, created from pack data and unloaded with their
// pack. The manager may be absent (Get answers null until Create).
//
// Any thread may call; one lock.
#include "enginecore/Export.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class CResourceDataPack;

struct SFXDefinition {
    int32_t m_Kind = 0;
    std::string m_Text;
    CResourceDataPack* m_Pack = nullptr;
};

class ENGINE_API CFXDefinitionManager {
public:
    static CFXDefinitionManager* Get();
    static void Create();
    static void Destroy();

    /// A definition from text; a name already defined is replaced.
    void CreateDefFromMemory(int32_t kind, const char* text, const char* name, CResourceDataPack* pack);
    /// Removes every definition that came from the pack.
    void UnloadPack(CResourceDataPack* pack);
    bool Find(const char* name, SFXDefinition* out);
    size_t Count();

private:
    std::mutex m_Lock;
    std::map<std::string, SFXDefinition> m_Definitions;
};
