// Services table: the render variables and their sets. Handles are the
// variables themselves; every find takes a reference that a release gives
// back. A handle is used only when its type is the one the operation reads,
// and a null set writes into every set.
#include "enginecore/render/vars/Var.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"
#include "enginecore/services/Tools.h"

#include "vfsys/Log.h"

#include <mutex>

namespace {

template <class Kind>
Kind* AsKind(CVar* var)
{
    return var != nullptr && var->m_Type == Kind::TYPE ? static_cast<Kind*>(var) : nullptr;
}

CVar* Find(const ksl::string_base<char>& name, uint16_t type, bool addRef)
{
    if (g_VarMgr == nullptr)
        return nullptr;
    return g_VarMgr->FindVar(name.c_str(), type, addRef);
}

template <class Kind, class T>
T ReadByName(const ksl::string_base<char>& name, CVarSet* set, const T& zero)
{
    Kind* var = AsKind<Kind>(Find(name, Kind::TYPE, false));
    if (var == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "CLOG", "Undeclared variable <%s>\n", name.c_str());
        return zero;
    }
    return set != nullptr ? var->Read(set) : zero;
}

template <class Kind, class T>
T ReadByHandle(CVar* handle, CVarSet* set, const T& zero)
{
    Kind* var = AsKind<Kind>(handle);
    return var != nullptr && set != nullptr ? var->Read(set) : zero;
}

template <class Kind, class T>
void WriteByHandle(CVar* handle, const T& value, CVarSet* set)
{
    Kind* var = AsKind<Kind>(handle);
    if (var == nullptr)
        return;
    if (set != nullptr) {
        var->Write(set, value);
        return;
    }
    if (g_VarMgr == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(g_VarMgr->GetLock());
    for (CVarSet* each : g_VarMgr->GetSets())
        var->Write(each, value);
}

CVar* AddRef(CVar* var)
{
    if (var != nullptr)
        var->AddRef();
    return var;
}

void Release(CVar* var)
{
    // Permanent variables are not counted.
    if (var != nullptr && (var->m_Flags & FVar::PRIVATE) == 0)
        var->Release();
}

} // namespace

bool ITools::IsVariableDeclared(const ksl::string_base<char>& name)
{
    return g_VarMgr != nullptr && g_VarMgr->FindAnyVar(name.c_str(), false) != nullptr;
}

bool ITools::SetIntVariable(const ksl::string_base<char>& name, int32_t value, CVarSet* context)
{
    return g_VarMgr != nullptr && g_VarMgr->SetInt(name.c_str(), value, context);
}

bool ITools::SetFloatVariable(const ksl::string_base<char>& name, float value, CVarSet* context)
{
    return g_VarMgr != nullptr && g_VarMgr->SetFloat(name.c_str(), value, context);
}

bool ITools::SetStringVariable(const ksl::string_base<char>& name, const ksl::string_base<char>& value,
                               CVarSet* context)
{
    return g_VarMgr != nullptr && g_VarMgr->SetString(name.c_str(), value.c_str(), context);
}

bool ITools::SetVec3Variable(const ksl::string_base<char>& name, const vec3& value, CVarSet* context)
{
    return g_VarMgr != nullptr && g_VarMgr->SetVec3(name.c_str(), value, context);
}

bool ITools::SetVec4Variable(const ksl::string_base<char>& name, const vec4& value, CVarSet* context)
{
    return g_VarMgr != nullptr && g_VarMgr->SetVec4(name.c_str(), value, context);
}

int32_t ITools::GetIntVariable(const ksl::string_base<char>& name, CVarSet* set)
{
    return ReadByName<CVarInt>(name, set, int32_t(0));
}

float ITools::GetFloatVariable(const ksl::string_base<char>& name, CVarSet* set)
{
    return ReadByName<CVarFloat>(name, set, 0.0f);
}

ksl::string_base<char> ITools::GetStringVariable(const ksl::string_base<char>& name, CVarSet* set)
{
    return ReadByName<CVarString>(name, set, ksl::string_base<char>());
}

vec3 ITools::GetVec3Variable(const ksl::string_base<char>& name, CVarSet* set)
{
    return ReadByName<CVarVec3>(name, set, vec3());
}

vec4 ITools::GetVec4Variable(const ksl::string_base<char>& name, CVarSet* set)
{
    return ReadByName<CVarVec4>(name, set, vec4());
}

CVar* ITools::AddVariableRefInt(CVar* var) { return AddRef(var); }
CVar* ITools::AddVariableRefFloat(CVar* var) { return AddRef(var); }
CVar* ITools::AddVariableRefString(CVar* var) { return AddRef(var); }
CVar* ITools::AddVariableRefVec3(CVar* var) { return AddRef(var); }
CVar* ITools::AddVariableRefVec4(CVar* var) { return AddRef(var); }

CVar* ITools::FindIntVariable(const ksl::string_base<char>& name) { return Find(name, EVarType::INT, true); }
CVar* ITools::FindFloatVariable(const ksl::string_base<char>& name) { return Find(name, EVarType::FLOAT, true); }
CVar* ITools::FindStringVariable(const ksl::string_base<char>& name) { return Find(name, EVarType::STRING, true); }
CVar* ITools::FindVec3Variable(const ksl::string_base<char>& name) { return Find(name, EVarType::VEC3, true); }
CVar* ITools::FindVec4Variable(const ksl::string_base<char>& name) { return Find(name, EVarType::VEC4, true); }

void ITools::ReleaseVariableInt(CVar* var) { Release(var); }
void ITools::ReleaseVariableFloat(CVar* var) { Release(var); }
void ITools::ReleaseVariableString(CVar* var) { Release(var); }
void ITools::ReleaseVariableVec3(CVar* var) { Release(var); }
void ITools::ReleaseVariableVec4(CVar* var) { Release(var); }

int32_t ITools::GetIntVariableByHandle(CVar* var, CVarSet* set) { return ReadByHandle<CVarInt>(var, set, int32_t(0)); }
float ITools::GetFloatVariableByHandle(CVar* var, CVarSet* set) { return ReadByHandle<CVarFloat>(var, set, 0.0f); }
ksl::string_base<char> ITools::GetStringVariableByHandle(CVar* var, CVarSet* set)
{
    return ReadByHandle<CVarString>(var, set, ksl::string_base<char>());
}
vec3 ITools::GetVec3VariableByHandle(CVar* var, CVarSet* set) { return ReadByHandle<CVarVec3>(var, set, vec3()); }
vec4 ITools::GetVec4VariableByHandle(CVar* var, CVarSet* set) { return ReadByHandle<CVarVec4>(var, set, vec4()); }

void ITools::SetIntVariableByHandle(CVar* var, int32_t value, CVarSet* context)
{
    WriteByHandle<CVarInt>(var, value, context);
}

void ITools::SetFloatVariableByHandle(CVar* var, float value, CVarSet* context)
{
    WriteByHandle<CVarFloat>(var, value, context);
}

void ITools::SetStringVariableByHandle(CVar* var, const char* value, CVarSet* context)
{
    WriteByHandle<CVarString>(var, value != nullptr ? value : "", context);
}

void ITools::SetVec3VariableByHandle(CVar* var, const vec3& value, CVarSet* context)
{
    WriteByHandle<CVarVec3>(var, value, context);
}

void ITools::SetVec4VariableByHandle(CVar* var, const vec4& value, CVarSet* context)
{
    WriteByHandle<CVarVec4>(var, value, context);
}

const char* ITools::GetVariableListStatements()
{
    return "!VarInt(s, i) \r\n!VarFloat(s, f) \r\n!VarString(s, s) \r\n!VarVec3(s, v3) \r\n!VarVec4(s, v4) \r\n";
}
