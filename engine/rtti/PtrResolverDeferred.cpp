// Deferred pointer resolution: records references during a load and sets
// them in one pass afterwards.
#include "enginecore/rtti/PtrResolverDeferred.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTIField.h"
#include "enginecore/rtti/RTTIFieldPtr.h"
#include "enginecore/rtti/RTTIFieldRawPtr.h"
#include "enginecore/rtti/RTTIObject.h"

#include <new>

namespace {

int32_t IdOfKey(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key & 0xFFFFFFFFu)); }

void ResolveIds(const CPtrResolverDeferred::SReference& r, CPtrResolverDeferred::TFindById byId, void* context)
{
    const ERTTIType::TYPE type = r.m_Field->GetType();
    if (type == ERTTIType::PTR) {
        const auto* field = dynamic_cast<const CRTTIFieldPtr*>(r.m_Field);
        if (field == nullptr || r.m_Ids.empty())
            return;
        const int32_t id = IdOfKey(r.m_Ids[0]);
        IGSObject* const value = id == -1 ? nullptr : byId(id, context);
        field->Set(r.m_Object, value);
    }
    else if (type == ERTTIType::LIST_OF_PTRS || type == ERTTIType::VECTOR_OF_PTRS) {
        const auto* field = dynamic_cast<const CRTTIFieldPtrContainer*>(r.m_Field);
        if (field == nullptr)
            return;
        CRTTIFieldPtrContainer::TVector value(EMem::RTTI);
        value.reserve(r.m_Ids.size());
        for (uint64_t key : r.m_Ids) {
            const int32_t id = IdOfKey(key);
            value.push_back(id == -1 ? nullptr : byId(id, context));
        }
        field->Set(r.m_Object, value);
    }
}

void ResolveAddresses(const CPtrResolverDeferred::SReference& r, CPtrResolverDeferred::TFindByAddress byAddress,
                      void* context)
{
    const ERTTIType::TYPE type = r.m_Field->GetType();
    if (type == ERTTIType::RAW_PTR || type == ERTTIType::RAW_PTR_SELECTOR) {
        const auto* field = dynamic_cast<const CRTTIFieldRawPtr*>(r.m_Field);
        if (field == nullptr || r.m_Ids.empty())
            return;
        CRTTIObject* const value = byAddress(r.m_Ids[0], context);
        field->Set(r.m_Object, value);
    }
    else if (type == ERTTIType::LIST_OF_RAW_PTRS || type == ERTTIType::VECTOR_OF_RAW_PTRS) {
        const auto* field = dynamic_cast<const CRTTIFieldRawPtrContainer*>(r.m_Field);
        if (field == nullptr)
            return;
        CRTTIFieldRawPtrContainer::TVector value(EMem::RTTI);
        for (uint64_t key : r.m_Ids)
            if (CRTTIObject* o = byAddress(key, context))
                value.push_back(o);
        field->Set(r.m_Object, value);
    }
}

IGSObject* FindInSorted(int32_t id, void* context)
{
    const auto& objects = *static_cast<const ksl::vector<CGSObject*>*>(context);
    if (objects.empty())
        return nullptr;
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(objects.size()) - 1;
    while (low <= high) {
        const int64_t mid = (low + high) / 2;
        const CGSObject* o = objects[static_cast<uint32_t>(mid)];
        const int32_t midId = o != nullptr ? o->GetID() : -1;
        if (midId == id)
            return o->GetGameObject();
        if (midId < id)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

IGSObject* FindInEngineList(int32_t id, void* context)
{
    for (const CGSObject* o : *static_cast<const ksl::list<CGSObject*>*>(context))
        if (o != nullptr && o->GetID() == id)
            return o->GetGameObject();
    return nullptr;
}

IGSObject* FindInGameList(int32_t id, void* context)
{
    for (IGSObject* o : *static_cast<const ksl::list<IGSObject*>*>(context))
        if (o != nullptr && o->GetEngineObject() != nullptr && o->GetEngineObject()->GetID() == id)
            return o;
    return nullptr;
}

IGSObject* FindThroughFactory(int32_t id, void* context)
{
    const SRTTIFactoryHooks& hooks = CRTTIObject::GetFactoryHooks();
    return hooks.m_FindObjectByID != nullptr ? hooks.m_FindObjectByID(id, context) : nullptr;
}

} // namespace

CPtrResolverDeferred::CPtrResolverDeferred() : m_References(EMem::RTTI) {}

CPtrResolverDeferred::~CPtrResolverDeferred() = default;

void CPtrResolverDeferred::AddReference(CRTTIObject* object, const CRTTIField* field, uint64_t key)
{
    SReference r;
    r.m_Object = object;
    r.m_Field = field;
    r.m_Ids = ksl::vector<uint64_t>(EMem::RTTI);
    r.m_Ids.push_back(key);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_References.push_back(std::move(r));
}

void CPtrResolverDeferred::AddReferences(CRTTIObject* object, const CRTTIField* field,
                                         const ksl::vector<uint64_t>& keys)
{
    SReference r;
    r.m_Object = object;
    r.m_Field = field;
    r.m_Ids = keys;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_References.push_back(std::move(r));
}

void CPtrResolverDeferred::Resolve(TFindById byId, TFindByAddress byAddress, void* context)
{
    for (const SReference& r : m_References) {
        if (r.m_Object == nullptr || r.m_Field == nullptr)
            continue;
        if (byId != nullptr)
            ResolveIds(r, byId, context);
        else if (byAddress != nullptr)
            ResolveAddresses(r, byAddress, context);
    }
    m_References.clear();
}

void CPtrResolverDeferred::ResolveFromSortedObjects(const ksl::vector<CGSObject*>& objects)
{
    Resolve(FindInSorted, nullptr, const_cast<ksl::vector<CGSObject*>*>(&objects));
}

void CPtrResolverDeferred::ResolveFromEngineObjects(const ksl::list<CGSObject*>& objects)
{
    Resolve(FindInEngineList, nullptr, const_cast<ksl::list<CGSObject*>*>(&objects));
}

void CPtrResolverDeferred::ResolveFromGameObjects(const ksl::list<IGSObject*>& objects)
{
    Resolve(FindInGameList, nullptr, const_cast<ksl::list<IGSObject*>*>(&objects));
}

void CPtrResolverDeferred::ResolveThroughFactory(void* context) { Resolve(FindThroughFactory, nullptr, context); }

CPtrResolverDeferred* CreatePtrResolverDeferred() { return new (std::nothrow) CPtrResolverDeferred(); }
