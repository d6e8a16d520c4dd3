// Variable scripts: keyword scripts of VarInt/VarFloat/VarString/VarVec3/
// VarVec4 statements, loaded into sets and counted per normalised path.
#include "enginecore/render/vars/VarMgr.h"

#include "VarLog.h"
#include "enginecore/render/vars/VarSet.h"

#include "vfsys/fs/FileNames.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

const char* const PROTOTYPES =
    "!VarInt(s, i) \r\n!VarFloat(s, f) \r\n!VarString(s, s) \r\n!VarVec3(s, v3) \r\n!VarVec4(s, v4) \r\n";

/// Normalises into a PATH_SIZE buffer; false (empty) when it does not fit.
bool Normalise(char (&out)[CVarMgr::PATH_SIZE], const char* path)
{
    out[0] = '\0';
    return path != nullptr && fs::path_normalize(out, sizeof(out), path, false);
}

CTCPARSE_KEYWORD* ReadScript(const char* path, void* user)
{
    return path[0] != '\0' ? Parser_GetTreeFromTextFileDef(path, PROTOTYPES, user) : nullptr;
}

int32_t ReadInt(const CTCPARSE_KEYWORD* s)
{
    const CTCPARSE_PARAM* p = s->GetParam(1);
    return p != nullptr && p->m_Type == ETCParseType::INT ? static_cast<const CTCPARSE_INT*>(p)->m_Value : 0;
}
float ReadFloat(const CTCPARSE_KEYWORD* s)
{
    const CTCPARSE_PARAM* p = s->GetParam(1);
    return p != nullptr && p->m_Type == ETCParseType::FLOAT ? static_cast<const CTCPARSE_FLOAT*>(p)->m_Value : 0.0f;
}
vec3 ReadVec3(const CTCPARSE_KEYWORD* s)
{
    const CTCPARSE_PARAM* p = s->GetParam(1);
    vec3 v;
    if (p != nullptr && p->m_Type == ETCParseType::VEC3) {
        const CTCPARSE_VEC3* r = static_cast<const CTCPARSE_VEC3*>(p);
        v.x = r->x;
        v.y = r->y;
        v.z = r->z;
    }
    return v;
}
vec4 ReadVec4(const CTCPARSE_KEYWORD* s)
{
    const STCParseVec4 r = s->GetVec4Param();
    vec4 v;
    v.x = r.x;
    v.y = r.y;
    v.z = r.z;
    v.w = r.w;
    return v;
}

/// Statement kind by keyword name (any case); NONE for other statements.
uint16_t KindOf(const CTCPARSE_KEYWORD* s)
{
    static const struct {
        const char* m_Name;
        uint16_t m_Type;
    } kinds[] = {{"VarInt", EVarType::INT},
                 {"VarFloat", EVarType::FLOAT},
                 {"VarString", EVarType::STRING},
                 {"VarVec3", EVarType::VEC3},
                 {"VarVec4", EVarType::VEC4}};
    for (const auto& k : kinds) {
        if (strcasecmp(s->m_Name, k.m_Name) == 0)
            return k.m_Type;
    }
    return EVarType::NONE;
}

const char* TypeWord(uint16_t type)
{
    switch (type) {
    case EVarType::INT: return "int";
    case EVarType::FLOAT: return "float";
    case EVarType::STRING: return "string";
    case EVarType::VEC3: return "vec3";
    default: return "vec4";
    }
}

} // namespace

int32_t CVarMgr::FindScriptRecord(const char* path, uint32_t* insertAt) const
{
    int64_t low = 0;
    int64_t high = int64_t(m_Scripts.size()) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        // strcmp compares as unsigned bytes.
        const int c = std::strcmp(m_Scripts[static_cast<uint32_t>(middle)].m_Path, path);
        if (c == 0)
            return static_cast<int32_t>(middle);
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (insertAt != nullptr)
        *insertAt = static_cast<uint32_t>(low);
    return -1;
}

bool CVarMgr::RemoveScriptRecord(const char* normalisedPath)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int32_t index = normalisedPath != nullptr ? FindScriptRecord(normalisedPath, nullptr) : -1;
    if (index < 0)
        return false;
    m_Scripts.erase(m_Scripts.begin() + index);
    return true;
}

uint32_t CVarMgr::GetScriptLoadCount(const char* path)
{
    char normalised[PATH_SIZE];
    if (!Normalise(normalised, path))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int32_t index = FindScriptRecord(normalised, nullptr);
    return index >= 0 ? m_Scripts[static_cast<uint32_t>(index)].m_LoadCount : 0;
}

template <class Kind, class Value>
void CVarMgr::LoadScriptedValue(const char* name, const Value& value, CVarSet* set)
{
    if (Kind* found = static_cast<Kind*>(FindVar(name, Kind::TYPE, false))) {
        if (!(found->m_Flags & FVar::OVERWRITABLE)) {
            VarLog("CLOG", "CVarMgr::LoadScripted(..): Unable to overwrite %s variable: %s\n", "_T", name);
            return;
        }
        found->AddRef();
        if (set != nullptr) {
            found->Write(set, value);
        }
        else {
            for (CVarSet* each : m_Sets)
                found->Write(each, value);
        }
        return;
    }
    // A new variable receives the value in every set, whatever set was asked.
    Kind* var = new Kind();
    bool held = false;
    for (CVarSet* each : m_Sets) {
        if (var->InitInSet(name, value, each))
            held = true;
    }
    if (!held)
        delete var;
}

void CVarMgr::LoadScriptedText(const char* name, const char* value, CVarSet* set)
{
    LoadScriptedValue<CVarString>(name, value, set);
}

template <class Kind, class Value>
void CVarMgr::ReloadScriptedValue(const char* name, const Value& value, CVarSet* set)
{
    if (Kind* found = static_cast<Kind*>(FindVar(name, Kind::TYPE, false)))
        found->Write(set, value);
}

void CVarMgr::ApplyStatement(CTCPARSE_KEYWORD* s, CVarSet* set, bool reload)
{
    const char* name = s->GetStringParam(0);
    if (name == nullptr)
        return;
    switch (KindOf(s)) {
    case EVarType::INT:
        reload ? ReloadScriptedValue<CVarInt>(name, ReadInt(s), set)
               : LoadScriptedValue<CVarInt>(name, ReadInt(s), set);
        break;
    case EVarType::FLOAT:
        reload ? ReloadScriptedValue<CVarFloat>(name, ReadFloat(s), set)
               : LoadScriptedValue<CVarFloat>(name, ReadFloat(s), set);
        break;
    case EVarType::STRING: {
        const char* text = s->GetStringParam(1);
        if (text == nullptr)
            text = "";
        reload ? ReloadScriptedValue<CVarString>(name, text, set) : LoadScriptedText(name, text, set);
        break;
    }
    case EVarType::VEC3:
        reload ? ReloadScriptedValue<CVarVec3>(name, ReadVec3(s), set)
               : LoadScriptedValue<CVarVec3>(name, ReadVec3(s), set);
        break;
    case EVarType::VEC4:
        reload ? ReloadScriptedValue<CVarVec4>(name, ReadVec4(s), set)
               : LoadScriptedValue<CVarVec4>(name, ReadVec4(s), set);
        break;
    default: break;
    }
}

bool CVarMgr::LoadScripted(CVarSet* set, const char* path)
{
    char normalised[PATH_SIZE];
    const bool fits = Normalise(normalised, path);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    uint32_t at = 0;
    const int32_t index = fits ? FindScriptRecord(normalised, &at) : -1;
    if (index >= 0) {
        ++m_Scripts[static_cast<uint32_t>(index)].m_LoadCount;
        return true;
    }
    CTCPARSE_KEYWORD* tree = fits ? ReadScript(normalised, nullptr) : nullptr;
    if (tree == nullptr) {
        m_CurrentScriptPath[0] = '\0';
        VarLog("CLOG", "CVarMgr::LoadScripted(..): unable to parse file: %s\n", fits ? normalised : path ? path : "");
        return false;
    }
    SScriptRecord record;
    std::memcpy(record.m_Path, normalised, sizeof(record.m_Path));
    record.m_LoadCount = 1;
    record.m_LoadOrder = m_Scripts.size();
    m_Scripts.insert(m_Scripts.begin() + at, record);
    std::memcpy(m_CurrentScriptPath, normalised, sizeof(m_CurrentScriptPath));
    for (CTCPARSE_KEYWORD* s = tree; s != nullptr; s = s->m_Next)
        ApplyStatement(s, set, false);
    delete tree;
    return true;
}

bool CVarMgr::UnloadScripted(const char* path)
{
    char given[PATH_SIZE] = {};
    if (path == nullptr) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        std::memcpy(given, m_CurrentScriptPath, sizeof(given));
        path = given;
    }
    char normalised[PATH_SIZE];
    const bool fits = Normalise(normalised, path);
    CTCPARSE_KEYWORD* tree = fits ? ReadScript(normalised, nullptr) : nullptr;
    if (tree == nullptr) {
        VarLog("CLOG", "CVarMgr::UnloadScripted(..): unable to parse file: %s\n", normalised);
        RemoveScriptRecord(normalised);
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int32_t index = FindScriptRecord(normalised, nullptr);
    if (index < 0) {
        VarLog("CLOG", "CVarMgr::UnloadScripted(..): unable to unload script: '%s' not on list!\n", normalised);
        delete tree;
        return false;
    }
    bool missing = false;
    for (CTCPARSE_KEYWORD* s = tree; s != nullptr; s = s->m_Next) {
        const uint16_t type = KindOf(s);
        const char* name = s->GetStringParam(0);
        if (type == EVarType::NONE)
            continue;
        if (FindVar(name, type, false) == nullptr) {
            VarLog("CLOG", "CVarMgr::UnloadScripted(..): unable to unregister %s variable: %s, not found!\n",
                   TypeWord(type), name != nullptr ? name : "");
            missing = true;
        }
    }
    if (missing)
        VarLog("CLOG", "CVarMgr::UnloadScripted(..): unable to unload script file: %s\n", normalised);
    SScriptRecord& record = m_Scripts[static_cast<uint32_t>(index)];
    if (--record.m_LoadCount == 0)
        m_Scripts.erase(m_Scripts.begin() + index);
    delete tree;
    return true;
}

bool CVarMgr::ReloadScripted(CVarSet* set, const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    char normalised[PATH_SIZE];
    const bool fits = Normalise(normalised, path);
    if (!fits || FindScriptRecord(normalised, nullptr) < 0) {
        VarLog("CLOG", "CVarMgr::ReloadScripted(..): unable to reload: '%s' not on list!\n",
               fits   ? normalised
               : path ? path
                      : "");
        return false;
    }
    CTCPARSE_KEYWORD* tree = ReadScript(normalised, set);
    if (tree == nullptr) {
        VarLog("CLOG", "CVarMgr::ReloadScripted(..): unable to parse file: %s\n", normalised);
        return false;
    }
    for (CTCPARSE_KEYWORD* s = tree; s != nullptr; s = s->m_Next)
        ApplyStatement(s, set, true);
    delete tree;
    return true;
}

bool CVarMgr::ReloadAllScripted()
{
    ksl::vector<SScriptRecord> records(EMem::ENGINE);
    ksl::vector<CVarSet*> sets(EMem::ENGINE);
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        records = m_Scripts;
        for (CVarSet* set : m_Sets)
            sets.push_back(set);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const SScriptRecord& a, const SScriptRecord& b) { return a.m_LoadOrder < b.m_LoadOrder; });
    bool all = true;
    for (const SScriptRecord& record : records) {
        for (CVarSet* set : sets)
            all = ReloadScripted(set, record.m_Path) && all;
    }
    return all;
}
