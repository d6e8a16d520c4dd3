#include "enginecore/render/vars/Var.h"

#include "VarLog.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CVar::~CVar() = default;

void CVar::SetFromText(const char*, CVarSet*) {}

ksl::string CVar::GetAsText(CVarSet*) const { return ksl::string(); }

uint32_t CVar::GetValueSize() const
{
    switch (m_Type) {
    case EVarType::INT:
    case EVarType::FLOAT: return 4;
    case EVarType::VEC3: return 12;
    case EVarType::VEC4: return 16;
    default: return 0;
    }
}

bool CVar::InitAndRegister(const char* name, uint16_t type)
{
    if (name == nullptr)
        name = "";
    const size_t length = std::strlen(name);
    // A cut name would hash differently from its stored text, so that no
    // lookup by that text could find it: refuse it instead.
    if (length >= NAME_SIZE) {
        VarLog("WARN", "CVar::InitAndRegister(..): name longer than %u characters: %s\n", NAME_SIZE - 1, name);
        return false;
    }
    for (size_t i = 0; i <= length; ++i) {
        const char c = name[i];
        m_Name[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    m_Hash = CVarMgr::HashName(m_Name);
    m_Type = type;
    ++m_RefCount;
    m_Flags = FVar::OVERWRITABLE;
    if (g_VarMgr == nullptr)
        g_VarMgr = new CVarMgr();
    return g_VarMgr->RegisterVar(this);
}

void CVar::Release()
{
    if (m_Flags & FVar::PRIVATE)
        return;
    if (--m_RefCount > 0)
        return;
    if (g_VarMgr != nullptr)
        g_VarMgr->UnregisterVar(this);
    delete this;
}

// ---- value text forms

namespace {

void ParseValue(const char* text, int32_t& out) { out = text != nullptr ? std::atoi(text) : 0; }
void ParseValue(const char* text, float& out) { out = text != nullptr ? static_cast<float>(std::atof(text)) : 0.0f; }
void ParseValue(const char* text, vec3& out)
{
    out = vec3();
    if (text != nullptr)
        std::sscanf(text, "%f %f %f", &out.x, &out.y, &out.z);
}
void ParseValue(const char* text, vec4& out)
{
    out = vec4();
    if (text != nullptr)
        std::sscanf(text, "%f %f %f %f", &out.x, &out.y, &out.z, &out.w);
}

ksl::string FormatValue(int32_t v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", v);
    return ksl::string(text);
}
ksl::string FormatValue(float v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(v));
    return ksl::string(text);
}
ksl::string FormatValue(const vec3& v)
{
    char text[192];
    std::snprintf(text, sizeof(text), "%f %f %f", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return ksl::string(text);
}
ksl::string FormatValue(const vec4& v)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%f %f %f %f", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z), static_cast<double>(v.w));
    return ksl::string(text);
}

} // namespace

// ---- plain kinds

template <class T, uint16_t Type>
bool CVarPlain<T, Type>::InitInSet(const char* name, const T& value, CVarSet* set)
{
    if (set == nullptr)
        return false;
    m_ValueIndex = set->AllocValue(sizeof(T));
    if (!InitAndRegister(name, Type))
        return false;
    Write(set, value);
    return true;
}

template <class T, uint16_t Type>
T CVarPlain<T, Type>::Read(CVarSet* set) const
{
    T value{};
    if (set != nullptr) {
        if (const void* p = set->GetValuePtr(m_ValueIndex, sizeof(T)))
            std::memcpy(&value, p, sizeof(T));
    }
    return value;
}

template <class T, uint16_t Type>
void CVarPlain<T, Type>::Write(CVarSet* set, const T& value) const
{
    if (set == nullptr)
        return;
    if (void* p = set->GetValuePtr(m_ValueIndex, sizeof(T))) {
        std::memcpy(p, &value, sizeof(T));
        set->Queue();
    }
}

template <class T, uint16_t Type>
void CVarPlain<T, Type>::SetFromText(const char* text, CVarSet* set)
{
    T value{};
    ParseValue(text, value);
    Write(set, value);
}

template <class T, uint16_t Type>
ksl::string CVarPlain<T, Type>::GetAsText(CVarSet* set) const
{
    return FormatValue(Read(set));
}

template <class T, uint16_t Type>
void CVarPlain<T, Type>::evaluate(void*, T* out, int32_t, void* user)
{
    *out = Read(static_cast<CVarSet*>(user));
}

template class CVarPlain<int32_t, EVarType::INT>;
template class CVarPlain<float, EVarType::FLOAT>;
template class CVarPlain<vec3, EVarType::VEC3>;
template class CVarPlain<vec4, EVarType::VEC4>;

// ---- strings

bool CVarString::InitInSet(const char* name, const char* text, CVarSet* set)
{
    if (set == nullptr)
        return false;
    m_ValueIndex = set->AddString(text);
    return InitAndRegister(name, TYPE);
}

ksl::string CVarString::Read(CVarSet* set) const
{
    if (set != nullptr) {
        if (const ksl::string* s = set->GetString(m_ValueIndex))
            return *s;
    }
    return ksl::string();
}

void CVarString::Write(CVarSet* set, const char* text) const
{
    if (set == nullptr)
        return;
    if (ksl::string* s = set->GetString(m_ValueIndex)) {
        *s = text != nullptr ? text : "";
        set->Queue();
    }
}

void CVarString::SetFromText(const char* text, CVarSet* set) { Write(set, text); }

ksl::string CVarString::GetAsText(CVarSet* set) const { return Read(set); }

void CVarString::evaluate(void*, ksl::string* out, int32_t, void* user) { *out = Read(static_cast<CVarSet*>(user)); }
