// Class descriptions at start-up and shut-down: hidden fields, the field
// index, replicated-field order, replication descriptions, trimming and
// release.
#include "enginecore/rtti/RTTI.h"

#include "ShrinkToSize.h"

#include "enginecore/rtti/RTTIField.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIObject.h"

#include "vfsys/Log.h"

#include <algorithm>
#include <cstring>

namespace {

SRTTINetInfoHooks g_NetInfoHooks;

} // namespace

void CRTTI::SetNetInfoHooks(const SRTTINetInfoHooks& hooks) { g_NetInfoHooks = hooks; }

const SRTTINetInfoHooks& CRTTI::GetNetInfoHooks() { return g_NetInfoHooks; }

// ---- hidden fields ------------------------------------------------------------------------

void CRTTI::ResolveNames(ksl::list<ksl::string>& names, const CRTTI* start, const char* startName,
                         ksl::vector<const CRTTIField*>& target, const char* verb)
{
    ksl::vector<ksl::string> sorted(EMem::RTTI);
    sorted.reserve(names.size());
    for (const ksl::string& n : names)
        sorted.push_back(n);
    std::sort(sorted.begin(), sorted.end());
    ksl::string* end = std::unique(sorted.begin(), sorted.end());
    for (ksl::string* name = sorted.begin(); name != end; ++name) {
        const CRTTIField* found = start != nullptr ? start->FindFieldLinear(name->c_str()) : nullptr;
        if (found != nullptr) {
            target.push_back(found);
            continue;
        }
        LOG_LINE(Log::ELevel::WARN, "RTTI", "[CRTTI::CFieldHider::Resolve] Can't %s: no %s in %s\n", verb,
                 name->c_str(), startName);
    }
    names.clear();
}

void CRTTI::ResolveHiddenFields()
{
    ResolveNames(m_FieldHider.m_ToHide, this, GetClassNameA(), m_FieldHider.m_Hidden, "hide");
    ResolveNames(m_FieldHider.m_ToUnhide, this, GetClassNameA(), m_FieldHider.m_Unhidden, "unhide");
    // Overriding hides the ancestor's field of that name; a class without a
    // parent cannot override anything (the message then names the class).
    const CRTTI* parent = GetBaseClass(this);
    ResolveNames(m_FieldHider.m_ToOverride, parent, parent != nullptr ? parent->GetClassNameA() : GetClassNameA(),
                 m_FieldHider.m_Hidden, "override");
}

// ---- field index ------------------------------------------------------------------------------

void CRTTI::ResolveMyAndBaseFields()
{
    // Rebuilt from scratch: resolving twice must not list fields twice.
    m_FieldIndex.clear();
    for (const CRTTI* c = this; c != nullptr; c = c->GetBaseClass(this))
        for (const CRTTIField* f : c->m_Fields)
            m_FieldIndex.push_back(SFieldIndexEntry{f, HashFieldName(f->GetName())});
    std::stable_sort(m_FieldIndex.begin(), m_FieldIndex.end(),
                     [](const SFieldIndexEntry& a, const SFieldIndexEntry& b) { return a.m_Hash < b.m_Hash; });
    m_IndexBuilt = true;
}

// ---- replication ----------------------------------------------------------------------------

void CRTTI::PrepareReplicatedFields()
{
    if (m_ReplicatedFields.empty())
        return;
    struct SRanged {
        const CRTTIField* m_Field;
        uint32_t m_Offset;
        bool m_HasRange;
    };
    ksl::vector<SRanged> ranged(EMem::RTTI);
    for (const CRTTIField* f : m_ReplicatedFields) {
        uint32_t offset = 0;
        uint32_t size = 0;
        const bool has = f->GetDataRange(offset, size);
        ranged.push_back(SRanged{f, has ? offset : 0u, has});
    }
    std::sort(ranged.begin(), ranged.end(), [](const SRanged& a, const SRanged& b) { return a.m_Offset < b.m_Offset; });
    std::stable_partition(ranged.begin(), ranged.end(), [](const SRanged& r) { return r.m_HasRange; });
    for (uint32_t i = 0; i < ranged.size(); ++i)
        m_ReplicatedFields[i] = ranged[i].m_Field;
}

bool CRTTI::NeedsNetInfo() const
{
    for (const CRTTI* c = this; c != nullptr; c = c->GetBaseClass(this)) {
        if (c->m_ClassFlags & FRTTIClassFlags::REPLICATED)
            return true;
        if (c->m_ClassFlags & FRTTIClassFlags::NOT_REPLICATED)
            break;
    }
    return !m_ReplicatedFields.empty();
}

void CRTTI::NetInfoCreate()
{
    if (m_NetInfo != nullptr || g_NetInfoHooks.m_Create == nullptr || !NeedsNetInfo())
        return;
    m_NetInfo = g_NetInfoHooks.m_Create(this);
}

void CRTTI::NetInfoPreInitialize()
{
    PrepareReplicatedFields();
    if (m_NetInfo != nullptr && g_NetInfoHooks.m_PreInitialize != nullptr)
        g_NetInfoHooks.m_PreInitialize(m_NetInfo);
}

void CRTTI::NetInfoInitialize()
{
    if (m_NetInfo == nullptr || g_NetInfoHooks.m_Initialize == nullptr)
        return;
    IObject* instance = IsAbstract() ? nullptr : CreateObject();
    g_NetInfoHooks.m_Initialize(m_NetInfo, instance);
    delete instance;
}

// ---- trimming and release -------------------------------------------------------------------

void CRTTI::ReleaseUnusedMemory()
{
    rtti_detail::ShrinkToSize(m_Fields);
    rtti_detail::ShrinkToSize(m_FieldIndex);
}

void CRTTI::ClearFieldLists()
{
    // Every list that points at field objects goes with them.
    m_ReplicatedFields.clear();
    m_FieldIndex.clear();
    m_IndexBuilt = false;
    m_ForcedToSave.clear();
    m_FieldHider.m_Hidden.clear();
    m_FieldHider.m_Unhidden.clear();
}

void CRTTI::ClearFieldsList()
{
    ClearFieldLists();
    for (CRTTIField* f : m_Fields)
        delete f;
    m_Fields.clear();
}

void CRTTI::Shutdown()
{
    ClearFieldsList();
    delete[] m_Name;
    m_Name = nullptr;
    m_Methods.clear();
    m_Interfaces.clear();
    m_Implementations.clear();
    if (m_NetInfo != nullptr && g_NetInfoHooks.m_Destroy != nullptr)
        g_NetInfoHooks.m_Destroy(m_NetInfo);
    m_NetInfo = nullptr;
    if (!m_Registered)
        return;
    m_Registered = false;
    // At process exit the registry may already be gone: nothing to undo then.
    CRTTIManager* manager = GetRTTIManagerIfExists();
    if (manager == nullptr)
        return;
    if (m_ClassId != ERTTIClassId::NO_ID && m_ClassId < ERTTIClassId::ENGINE_LIMIT)
        manager->UnregisterEngineClass(this);
    else
        manager->UnregisterScriptClass(this);
}
