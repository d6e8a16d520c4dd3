// The class registry: registration, look-ups and class-tree queries.
#include "enginecore/rtti/RTTIManager.h"

#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIObject.h"

#include "vfsys/Log.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

CRTTIManager* g_Manager = nullptr;

void DestroyManager()
{
    delete g_Manager;
    g_Manager = nullptr;
}

const char* Text(const char* text) { return text != nullptr ? text : ""; }

/// `target` lies on the chain that starts at `start` (start included).
bool OnChain(const CRTTI* start, const CRTTI* target)
{
    for (const CRTTI* c = start; c != nullptr; c = c->GetBaseClass(start))
        if (c == target)
            return true;
    return false;
}

/// Clears `out`, then lists every class of `classes` other than `cls` whose
/// chain reaches it.
void CollectDerived(const ksl::list<const CRTTI*>& classes, const CRTTI* cls, ksl::list<const CRTTI*>& out)
{
    out.clear();
    for (const CRTTI* c : classes)
        if (c != cls && OnChain(c, cls))
            out.push_back(c);
}

/// The first class of `from`'s chain that lies on `other`'s chain.
const CRTTI* FirstCommon(const CRTTI* from, const CRTTI* other)
{
    for (const CRTTI* c = from; c != nullptr; c = c->GetBaseClass(from))
        if (OnChain(other, c))
            return c;
    return nullptr;
}

} // namespace

CRTTIManager* GetRTTIManager()
{
    if (g_Manager == nullptr) {
        g_Manager = new CRTTIManager();
        std::atexit(&DestroyManager);
    }
    return g_Manager;
}

CRTTIManager* GetRTTIManagerIfExists() { return g_Manager; }

CRTTIManager::CRTTIManager()
    : m_EngineList(EMem::RTTI), m_ScriptList(EMem::RTTI), m_EngineIds(EMem::RTTI), m_ScriptIds(EMem::RTTI),
      m_EngineNames(EMem::RTTI), m_ScriptNames(EMem::RTTI)
{
}

CRTTIManager::~CRTTIManager()
{
    m_EngineNames.clear();
    m_ScriptNames.clear();
    m_EngineIds.clear();
    m_ScriptIds.clear();
    m_ScriptList.clear();
    m_EngineList.clear();
}

// ---- registration ----------------------------------------------------------------------------

void CRTTIManager::RegisterEngineClass(const CRTTI* cls)
{
    m_EngineList.push_back(cls);
    // Engine maps keep the class registered last under a key.
    m_EngineIds[cls->GetClassID()] = cls;
    m_EngineNames[ksl::string(cls->GetClassNameA())] = cls;
}

void CRTTIManager::RegisterScriptClass(const CRTTI* cls, uint32_t flags)
{
    if (flags & REGISTER_LIST)
        m_ScriptList.push_back(cls);
    // Script maps keep the class registered first.
    if (flags & REGISTER_ID)
        m_ScriptIds.insert(cls->GetClassID(), cls);
    if (flags & REGISTER_NAME)
        m_ScriptNames.insert(ksl::string(cls->GetClassNameA()), cls);
}

void CRTTIManager::RemoveFromMaps(ksl::map<int32_t, const CRTTI*>& ids, ksl::map<ksl::string, const CRTTI*>& names,
                                  const CRTTI* cls)
{
    for (auto it = ids.begin(); it != ids.end(); ++it)
        if (it->second == cls) {
            ids.erase(it);
            break;
        }
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it->second == cls) {
            names.erase(it);
            break;
        }
}

void CRTTIManager::UnregisterEngineClass(const CRTTI* cls)
{
    m_EngineList.remove(cls);
    RemoveFromMaps(m_EngineIds, m_EngineNames, cls);
}

void CRTTIManager::UnregisterScriptClass(const CRTTI* cls)
{
    m_ScriptList.remove(cls);
    RemoveFromMaps(m_ScriptIds, m_ScriptNames, cls);
}

// ---- look-ups ---------------------------------------------------------------------------------

const CRTTI* CRTTIManager::FindEngineClass(int32_t id) const
{
    if (const CRTTI* const* found = m_EngineIds.find_value(id))
        return *found;
    LOG_LINE(Log::ELevel::DEBG, "RTTI", "[%s] EngineClass '%d' not found!\n", "CRTTIManager::FindEngineClass", id);
    return nullptr;
}

const CRTTI* CRTTIManager::FindScriptClass(int32_t id) const
{
    if (const CRTTI* const* found = m_ScriptIds.find_value(id))
        return *found;
    LOG_LINE(Log::ELevel::DEBG, "RTTI", "[%s] ScriptClass id %d not found!\n", "CRTTIManager::FindScriptClass", id);
    return nullptr;
}

const CRTTI* CRTTIManager::FindScriptClass(const char* name) const
{
    if (const CRTTI* const* found = m_ScriptNames.find_value(ksl::string(name)))
        return *found;
    LOG_LINE(Log::ELevel::DEBG, "RTTI", "[%s] ScriptClass '%s' not found!\n", "CRTTIManager::FindScriptClass",
             Text(name));
    return nullptr;
}

const CRTTI* CRTTIManager::FindClass(int32_t id) const
{
    if (const CRTTI* const* found = m_EngineIds.find_value(id))
        return *found;
    if (const CRTTI* const* found = m_ScriptIds.find_value(id))
        return *found;
    LOG_LINE(Log::ELevel::DEBG, "RTTI", "[%s] Class '%d' not found!\n", "CRTTIManager::FindClass", id);
    return nullptr;
}

const CRTTI* CRTTIManager::FindClass(const char* name) const
{
    const ksl::string key(name);
    if (const CRTTI* const* found = m_EngineNames.find_value(key))
        return *found;
    if (const CRTTI* const* found = m_ScriptNames.find_value(key))
        return *found;
    LOG_LINE(Log::ELevel::DEBG, "RTTI", "[%s] Class '%s' not found!\n", "CRTTIManager::FindClass", Text(name));
    return nullptr;
}

const CRTTI* CRTTIManager::FindClassNoCase(const char* name) const
{
    for (const ksl::list<const CRTTI*>* list : {&m_EngineList, &m_ScriptList})
        for (const CRTTI* cls : *list)
            if (strcasecmp(cls->GetClassNameA(), Text(name)) == 0)
                return cls;
    LOG_LINE(Log::ELevel::DEBG, "RTTI", "[%s] Class '%s' not found!\n", "CRTTIManager::FindClassNoCase", Text(name));
    return nullptr;
}

// ---- class-tree queries -----------------------------------------------------------------------

bool CRTTIManager::GetDerivedScriptClasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const
{
    if (cls == nullptr)
        return false;
    CollectDerived(m_ScriptList, cls, out);
    return true;
}

bool CRTTIManager::GetNonDerivedScriptClasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const
{
    if (cls == nullptr)
        return false;
    for (const CRTTI* c : m_ScriptList)
        if (c != cls && !OnChain(c, cls))
            out.push_back(c);
    return true;
}

bool CRTTIManager::GetDirectScriptSubclasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const
{
    if (cls == nullptr)
        return false;
    out.clear();
    for (const CRTTI* c : m_ScriptList) {
        if (c == cls)
            continue;
        const CRTTI* base = c->GetBaseClass();
        const bool parentIsCls = c->GetBaseClass(c) == cls;
        const bool engineIsCls = c->GetNativeClass() == cls && (base == nullptr || base->GetNativeClass() != cls);
        if (parentIsCls || engineIsCls)
            out.push_back(c);
    }
    return true;
}

bool CRTTIManager::GetDerivedEngineClasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const
{
    if (cls == nullptr)
        return false;
    CollectDerived(m_EngineList, cls, out);
    return true;
}

const CRTTI* CRTTIManager::GetBaseClass(const CRTTI* a, const CRTTI* b) const
{
    if (a == nullptr || b == nullptr)
        return nullptr;
    if (OnChain(b, a))
        return a;
    if (const CRTTI* common = FirstCommon(b, a))
        return common;
    LOG_LINE(Log::ELevel::DEBG, "RTTI", "[CRTTIManager::GetBaseClass] failed to find base class\n");
    return nullptr;
}

const CRTTI* CRTTIManager::GetObjectsBaseClass(const CRTTIObject* a, const CRTTIObject* b) const
{
    if (a == nullptr || b == nullptr)
        return nullptr;
    return GetBaseClass(a->GetRTTI(), b->GetRTTI());
}

const CRTTI* CRTTIManager::GetListBaseClass(const ksl::list<const CRTTI*>& classes) const
{
    const CRTTI* result = nullptr;
    bool first = true;
    for (const CRTTI* c : classes) {
        if (first || result == nullptr) {
            result = c;
            first = false;
            continue;
        }
        result = GetBaseClass(result, c);
    }
    return result;
}

const CRTTI* CRTTIManager::GetBaseRTTI(const ksl::vector<CRTTIObject*>& objects) const
{
    if (objects.empty())
        return nullptr;
    const CRTTI* result = objects[0] != nullptr ? objects[0]->GetRTTI() : nullptr;
    for (uint32_t i = 1; i < objects.size(); ++i) {
        const CRTTI* c = objects[i] != nullptr ? objects[i]->GetRTTI() : nullptr;
        if (result == nullptr || c == nullptr)
            break;
        if (OnChain(result, c)) {
            result = c;
            continue;
        }
        if (OnChain(c, result))
            continue;
        result = FirstCommon(result, c);
        if (result == nullptr)
            break;
    }
    if (result == nullptr)
        LOG_LINE(Log::ELevel::DEBG, "RTTI", "[CRTTIManager::GetBaseRTTI] failed to find base class\n");
    return result;
}

void CRTTIManager::FindScriptClassNamesByPrefix(ksl::list<ksl::string>& out, const char* prefix) const
{
    out.clear();
    if (prefix == nullptr || prefix[0] == 0)
        return;
    const size_t n = std::strlen(prefix);
    for (const CRTTI* c : m_ScriptList)
        if (strncasecmp(c->GetClassNameA(), prefix, n) == 0)
            out.push_back(ksl::string(c->GetClassNameA()));
}

void CRTTIManager::ReplaceEngineClass(const CRTTI* cls, const CRTTI* oldEngine, const CRTTI* newEngine)
{
    for (const CRTTI* c : m_ScriptList)
        if (c->GetNativeClass() == oldEngine && (cls == nullptr || OnChain(c, cls)))
            const_cast<CRTTI*>(c)->SetNativeClass(newEngine);
}
