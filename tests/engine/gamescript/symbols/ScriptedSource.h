#pragma once
// A symbol source answering from tables filled by the test.
#include "enginecore/gamescript/symbols/SymbolDatabase.h"

#include <map>
#include <string>
#include <vector>

class CScriptedSource : public ISymbolSource {
public:
    bool Load(uintptr_t) override
    {
        ++m_Loads;
        return m_LoadWorks;
    }
    bool GetClasses(ksl::vector<SSourceClass>& classes) override
    {
        if (!m_ClassesWork)
            return false;
        for (const SSourceClass& c : m_Classes)
            classes.push_back(c);
        return true;
    }
    bool GetMembers(const char* className, SSourceMembers& members, bool& opened) override
    {
        ++m_MemberReads;
        auto it = m_Members.find(className);
        if (it == m_Members.end())
            return false;
        for (const SSourceFunction& f : it->second.m_Functions)
            members.m_Functions.push_back(f);
        for (const SSourceData& d : it->second.m_Data)
            members.m_Data.push_back(d);
        opened = true;
        return true;
    }

    struct SMembers {
        std::vector<SSourceFunction> m_Functions;
        std::vector<SSourceData> m_Data;
    };
    bool m_LoadWorks = true;
    bool m_ClassesWork = true;
    int m_Loads = 0;
    int m_MemberReads = 0;
    std::vector<SSourceClass> m_Classes;
    std::map<std::string, SMembers> m_Members;
};

inline SSourceClass Class(const char* name, std::initializer_list<SSourceBase> bases = {})
{
    SSourceClass c;
    c.m_Name = name;
    for (const SSourceBase& b : bases)
        c.m_Bases.push_back(b);
    return c;
}

inline SSourceBase Base(const char* name, int32_t offset)
{
    SSourceBase b;
    b.m_Name = name;
    b.m_Offset = offset;
    return b;
}

inline SSourceFunction Function(const char* name, const char* result, std::initializer_list<const char*> parameters,
                                bool isVirtual = false, uint32_t address = 0x1000)
{
    SSourceFunction f;
    f.m_Name = name;
    f.m_ReturnType = result;
    for (const char* p : parameters)
        f.m_ParameterTypes.push_back(ksl::string(p));
    f.m_Virtual = isVirtual;
    f.m_AddressKnown = address != 0;
    f.m_Address = address;
    return f;
}

inline SSourceData Data(const char* name, const char* type, int32_t offset, bool isStatic = false)
{
    SSourceData d;
    d.m_Name = name;
    d.m_Type = type;
    d.m_Offset = offset;
    d.m_Static = isStatic;
    d.m_AddressKnown = isStatic;
    d.m_Address = isStatic ? 0x2000 : 0;
    return d;
}
