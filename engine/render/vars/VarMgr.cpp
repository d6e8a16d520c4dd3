#include "enginecore/render/vars/VarMgr.h"

#include "VarLog.h"
#include "enginecore/render/vars/VarSet.h"

#include <cstring>

CVarMgr* g_VarMgr = nullptr;

namespace {

constexpr uint16_t FIRST_TYPE = EVarType::INT;
constexpr uint16_t LAST_TYPE = EVarType::VEC4;

/// Binary search by unsigned hash; returns the index of the hit or -1, and
/// where a new entry would go.
int32_t Search(const CVarMgr::VarList& list, uint32_t hash, uint32_t* insertAt)
{
    int64_t low = 0;
    int64_t high = int64_t(list.size()) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const uint32_t h = list[static_cast<uint32_t>(middle)]->m_Hash;
        if (h == hash)
            return static_cast<int32_t>(middle);
        if (h < hash)
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (insertAt != nullptr)
        *insertAt = static_cast<uint32_t>(low);
    return -1;
}

} // namespace

CVarMgr::CVarMgr()
{
    for (VarList& list : m_Lists)
        list = VarList(EMem::ENGINE);
    m_Sets.push_back(new CVarSet("default"));
}

CVarMgr::~CVarMgr()
{
    for (CRenderScript& script : m_FrameScripts)
        script.Clear();
    for (VarList& list : m_Lists) {
        for (CVar* var : list) {
            if (!(var->m_Flags & FVar::PRIVATE))
                delete var;
        }
        list.clear();
    }
    for (CVarSet* set : m_Sets)
        delete set;
    m_Sets.clear();
    if (g_VarMgr == this)
        g_VarMgr = nullptr;
}

uint32_t CVarMgr::HashName(const char* name)
{
    uint32_t h = 0;
    if (name == nullptr)
        return h;
    for (const char* p = name; *p != '\0'; ++p) {
        int32_t c = static_cast<signed char>(*p);
        if (c >= 'A' && c <= 'Z')
            c += 32;
        h = h * 41u + static_cast<uint32_t>(c);
    }
    return h;
}

CVarMgr::VarList* CVarMgr::GetList(uint16_t type)
{
    return type >= FIRST_TYPE && type <= LAST_TYPE ? &m_Lists[type - 1] : nullptr;
}

bool CVarMgr::RegisterVar(CVar* var)
{
    if (var == nullptr)
        return false;
    if (var->m_Flags & FVar::PRIVATE) {
        VarLog("CLOG", "CVarMgr::RegisterVar(): invalid param: cannot register PRIVATE variables!");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    VarList* list = GetList(var->m_Type);
    if (list == nullptr) {
        VarLog("CLOG", "CVarMgr::RegisterVar(..): unknown variable type!\n");
        return false;
    }
    uint32_t at = 0;
    if (Search(*list, var->m_Hash, &at) >= 0)
        return true;
    list->insert(list->begin() + at, var);
    return true;
}

void CVarMgr::UnregisterVar(CVar* var)
{
    if (var == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    VarList* list = GetList(var->m_Type);
    if (list == nullptr) {
        VarLog("CLOG", "CVarMgr::UnregisterVar(..): unknown variable type!\n");
        return;
    }
    const int32_t index = Search(*list, var->m_Hash, nullptr);
    if (index >= 0)
        list->erase(list->begin() + index);
}

CVar* CVarMgr::FindVar(const char* name, uint16_t type, bool addRef)
{
    VarList* list = GetList(type);
    if (name == nullptr || list == nullptr)
        return nullptr;
    const uint32_t hash = HashName(name);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int32_t index = Search(*list, hash, nullptr);
    if (index < 0)
        return nullptr;
    CVar* var = (*list)[static_cast<uint32_t>(index)];
    if (addRef)
        var->AddRef();
    return var;
}

CVar* CVarMgr::FindAnyVar(const char* name, bool addRef)
{
    static const uint16_t order[] = {EVarType::FLOAT, EVarType::INT, EVarType::STRING, EVarType::VEC3, EVarType::VEC4};
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (uint16_t type : order) {
        if (CVar* var = FindVar(name, type, addRef))
            return var;
    }
    return nullptr;
}

// ---- values by name

ksl::string CVarMgr::GetVarAsText(const char* name, CVarSet* set)
{
    if (name == nullptr || name[0] == '\0' || set == nullptr)
        return ksl::string();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CVar* var = FindAnyVar(name, true);
    return var != nullptr ? var->GetAsText(set) : ksl::string();
}

bool CVarMgr::SetVarFromText(const char* name, const char* text, CVarSet* set)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CVar* var = FindAnyVar(name, true);
    if (var == nullptr)
        return false;
    if (set != nullptr) {
        var->SetFromText(text, set);
    }
    else {
        for (CVarSet* each : m_Sets)
            var->SetFromText(text, each);
    }
    return true;
}

template <class Kind, class Value>
bool CVarMgr::SetPlain(const char* name, const Value& value, CVarSet* set)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Kind* var = static_cast<Kind*>(FindVar(name, Kind::TYPE, false));
    if (var == nullptr)
        return false;
    if (set != nullptr) {
        var->Write(set, value);
    }
    else {
        for (CVarSet* each : m_Sets)
            var->Write(each, value);
    }
    return true;
}

bool CVarMgr::SetInt(const char* name, int32_t value, CVarSet* set) { return SetPlain<CVarInt>(name, value, set); }
bool CVarMgr::SetFloat(const char* name, float value, CVarSet* set) { return SetPlain<CVarFloat>(name, value, set); }
bool CVarMgr::SetString(const char* name, const char* value, CVarSet* set)
{
    return SetPlain<CVarString>(name, value, set);
}
bool CVarMgr::SetVec3(const char* name, const vec3& value, CVarSet* set)
{
    return SetPlain<CVarVec3>(name, value, set);
}
bool CVarMgr::SetVec4(const char* name, const vec4& value, CVarSet* set)
{
    return SetPlain<CVarVec4>(name, value, set);
}

void CVarMgr::SetIntInAllSets(CVarInt* var, int32_t value)
{
    if (var == nullptr)
        return;
    for (CVarSet* set : m_Sets)
        var->Write(set, value);
}

void CVarMgr::SetFloatInAllSets(CVarFloat* var, float value)
{
    if (var == nullptr)
        return;
    for (CVarSet* set : m_Sets)
        var->Write(set, value);
}

// ---- sets

CVarSet* CVarMgr::GetDefaultVarSet()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Sets.size() == 0) {
        VarLog("ERRR", "There is no default var set in manager\n");
        return nullptr;
    }
    return *m_Sets.begin();
}

CVarSet* CVarMgr::CreateVarSet(const char* name, const char*)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Sets.size() == 0)
        m_Sets.push_back(new CVarSet(name));
    return *m_Sets.begin();
}

// ---- acquire and release

template <class Kind, class Value>
Kind* CVarMgr::AcquirePlain(const char* name, const Value& value)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (Kind* found = static_cast<Kind*>(FindVar(name, Kind::TYPE, true))) {
        for (CVarSet* set : m_Sets)
            found->Write(set, value);
        return found;
    }
    Kind* var = new Kind();
    for (CVarSet* set : m_Sets) {
        if (!var->InitInSet(name, value, set)) {
            // Registered elsewhere or refused: nothing holds this descriptor.
            if (FindVar(name, Kind::TYPE, false) != var)
                delete var;
            return nullptr;
        }
    }
    return var;
}

CVarFloat* CVarMgr::AcquireFloatVar(const char* name) { return AcquirePlain<CVarFloat>(name, 0.0f); }

CVarVec3* CVarMgr::AcquireSunDirVar(const vec3& value) { return AcquirePlain<CVarVec3>("vSunDir", value); }

CVarVec4* CVarMgr::AcquireSunColorVar(const vec4& value) { return AcquirePlain<CVarVec4>("vSunColor", value); }

bool CVarMgr::RemoveVar(const char* name, uint16_t type)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CVar* var = FindVar(name, type, false);
    if (var == nullptr) {
        VarLog("CLOG", "CVarMgr::RemoveIntVar(..): invalid param: '%s' not found!\n", name != nullptr ? name : "");
        return false;
    }
    var->Release();
    return true;
}

// ---- frame scripts

void CVarMgr::LoadFrameScript(uint32_t index, const char* path)
{
    if (index >= FRAME_SCRIPT_COUNT)
        return;
    // The render-side scripts count towards the histogram, the others not.
    if (parser::IExternVars* table = CRenderScript::GetExternTable())
        table->on_int(index >= 2 ? 1 : 0);
    m_FrameScripts[index].Load(path);
}

CRenderScript* CVarMgr::GetFrameScript(uint32_t index)
{
    return index < FRAME_SCRIPT_COUNT ? &m_FrameScripts[index] : nullptr;
}
