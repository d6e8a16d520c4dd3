// The registry's start-up linking steps, field tips, replication set-up,
// field-name validation and shut-down.
//
// The lists hold const pointers for readers; the descriptions registered
// themselves as changeable objects, so the linking steps below may change
// them (the casts are well defined).
#include "enginecore/rtti/RTTIManager.h"

#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"
#include "enginecore/parser/Unit.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIField.h"

#include "vfsys/Log.h"

namespace {

CRTTI* Changeable(const CRTTI* cls) { return const_cast<CRTTI*>(cls); }

/// Runs a step of a description on every engine class, then every script class.
void ForEachClass(const ksl::list<const CRTTI*>& engine, const ksl::list<const CRTTI*>& script, void (CRTTI::*step)())
{
    for (const CRTTI* c : engine)
        (Changeable(c)->*step)();
    for (const CRTTI* c : script)
        (Changeable(c)->*step)();
}

/// Argument `index` of the current statement is a text expression.
bool IsTextArgument(parser::call_iterator& it, uint32_t index)
{
    const parser::node_list& args = it.m_Current->m_CallArgs;
    if (args.size() <= index)
        return false;
    parser::node_list::link* l = args.first();
    for (uint32_t i = 0; i < index; ++i)
        l = l->m_Next;
    return dynamic_cast<parser::node_expr<ksl::string>*>(l->m_Node) != nullptr;
}

} // namespace

void CRTTIManager::LinkRegisteredClasses()
{
    AssignScriptClassIds();
    ResolveEngineClasses();
    BuildInterfaceImplementers();
    LoadFieldTips();
    ApplyFieldHiders();
    ResolveFieldIndexes();
    ReleaseUnusedMemory();
}

void CRTTIManager::AssignScriptClassIds()
{
    int32_t next = ERTTIClassId::FIRST_ASSIGNED;
    // Key order of the name map: ids follow the byte order of the names.
    for (auto it = m_ScriptNames.begin(); it != m_ScriptNames.end(); ++it) {
        CRTTI* cls = Changeable(it->second);
        if (cls->GetClassID() != ERTTIClassId::NO_ID)
            continue;
        cls->InitializeClassId(next++);
        RegisterScriptClass(cls, REGISTER_ID);
    }
}

const CRTTI* CRTTIManager::ResolveEngineClass(CRTTI* cls)
{
    if (cls == nullptr)
        return nullptr;
    if (cls->GetNativeClass() != nullptr)
        return cls->GetNativeClass();
    if (cls->GetBaseClass() == nullptr)
        return nullptr;
    const CRTTI* engine = ResolveEngineClass(Changeable(cls->GetBaseClass()));
    cls->SetNativeClass(engine);
    return engine;
}

void CRTTIManager::ResolveEngineClasses()
{
    for (const CRTTI* c : m_ScriptList)
        if (c->GetNativeClass() == nullptr && c->GetBaseClass() != nullptr)
            Changeable(c)->SetNativeClass(ResolveEngineClass(Changeable(c->GetBaseClass())));
}

void CRTTIManager::BuildInterfaceImplementers()
{
    for (const CRTTI* c : m_ScriptList)
        for (const CRTTI* r = c; r != nullptr; r = r->GetBaseClass())
            for (const CRTTI* iface : r->GetInterfaces())
                Changeable(iface)->AddImplementation(c);
}

void CRTTIManager::LoadFieldTips(const char* fileName)
{
    parser::unit* unit = ParseUnit(fileName, nullptr, nullptr, true, nullptr);
    if (unit == nullptr)
        return;
    parser::subtree* main = unit->find_function("main");
    unit->release();
    if (main == nullptr)
        return;
    parser::call_iterator it;
    it.start(main);
    for (it.next(); it.m_Current != nullptr; it.advance()) {
        if (!(it.m_Current->m_FuncName == "Tip"))
            continue;
        // A statement without three text arguments is skipped, never read
        // past its end.
        if (!IsTextArgument(it, 0) || !IsTextArgument(it, 1) || !IsTextArgument(it, 2)) {
            LOG_LINE(Log::ELevel::WARN, "RTTI", "[CRTTIManager::LoadFieldTips] '%s': Tip needs three texts\n",
                     fileName);
            continue;
        }
        parser::param_iterator p(it, 0);
        const ksl::string className = p.get_string();
        p.next_param();
        const ksl::string fieldName = p.get_string();
        p.next_param();
        const ksl::string tip = p.get_string();
        const CRTTI* cls = FindClass(className.c_str());
        if (cls == nullptr)
            continue;
        if (const CRTTIField* field = cls->FindFieldLinear(fieldName.c_str()))
            const_cast<CRTTIField*>(field)->SetDescription(tip.c_str());
    }
    main->release();
}

void CRTTIManager::ApplyFieldHiders() { ForEachClass(m_EngineList, m_ScriptList, &CRTTI::ResolveHiddenFields); }

void CRTTIManager::ResolveFieldIndexes() { ForEachClass(m_EngineList, m_ScriptList, &CRTTI::ResolveMyAndBaseFields); }

void CRTTIManager::ReleaseUnusedMemory() { ForEachClass(m_EngineList, m_ScriptList, &CRTTI::ReleaseUnusedMemory); }

void CRTTIManager::InitializeNetInfos()
{
    const SRTTINetInfoHooks& hooks = CRTTI::GetNetInfoHooks();
    for (const CRTTI* c : m_ScriptList)
        Changeable(c)->NetInfoCreate();
    for (const CRTTI* c : m_ScriptList) {
        Changeable(c)->NetInfoPreInitialize();
        if (c->GetNetInfo() != nullptr && hooks.m_LinkToAncestor != nullptr)
            hooks.m_LinkToAncestor(c->GetNetInfo(), c);
    }
    for (const CRTTI* c : m_ScriptList)
        Changeable(c)->NetInfoInitialize();
}

void CRTTIManager::ValidateFieldNamesAux(const ksl::list<const CRTTI*>& classes) const
{
    constexpr uint32_t EDITABLE = FRTTIFieldFlags::EDIT | FRTTIFieldFlags::SERIALIZE;
    for (const CRTTI* c : classes)
        for (const CRTTIField* f : c->GetFields()) {
            if ((f->GetFlags() & EDITABLE) != EDITABLE)
                continue;
            for (const CRTTI* a = c->GetBaseClass(c); a != nullptr; a = a->GetBaseClass(c))
                for (const CRTTIField* g : a->GetFields())
                    if ((g->GetFlags() & EDITABLE) == EDITABLE && g->CmpName(f->GetName()))
                        LOG_LINE(Log::ELevel::ERRR, "RTTI",
                                 "Field of name %s exists in classes %s and %s derived from it.\n", f->GetName(),
                                 a->GetClassNameA(), c->GetClassNameA());
        }
}

void CRTTIManager::ValidateFieldNames() const
{
    ValidateFieldNamesAux(m_ScriptList);
    ValidateFieldNamesAux(m_EngineList);
}

void CRTTIManager::Clear()
{
    ForEachClass(m_EngineList, m_ScriptList, &CRTTI::ClearFieldsList);
    m_EngineList.clear();
    m_ScriptList.clear();
    m_EngineIds.clear();
    m_ScriptIds.clear();
    m_EngineNames.clear();
    m_ScriptNames.clear();
}
