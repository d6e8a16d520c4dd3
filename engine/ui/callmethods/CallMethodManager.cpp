// Delayed calls of UI objects: scheduling into pooled entries, the per-frame
// count-down and freezing.
//
// Entries leave the active list only in Update, Clear and PurgeDead, all on
// the updating thread; a method called by Update may blank, freeze or
// schedule, and a Clear it asks for is finished when the update ends.
#include "enginecore/ui/CallMethodManager.h"

#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/ui/UIObject.h"

namespace gui {

CCallMethodManager::~CCallMethodManager() { Clear(); }

CCallMethodManager::SEntry* CCallMethodManager::Append()
{
    SEntry* entry = m_Pool.Alloc();
    *entry = SEntry{};
    entry->m_Prev = m_Last;
    if (m_Last != nullptr)
        m_Last->m_Next = entry;
    else
        m_First = entry;
    m_Last = entry;
    return entry;
}

void CCallMethodManager::Release(SEntry* entry)
{
    if (entry->m_Prev != nullptr)
        entry->m_Prev->m_Next = entry->m_Next;
    else
        m_First = entry->m_Next;
    if (entry->m_Next != nullptr)
        entry->m_Next->m_Prev = entry->m_Prev;
    else
        m_Last = entry->m_Prev;
    m_Pool.Free(entry);
}

void CCallMethodManager::Schedule(IObject* object, const CRTTIVoidMethod* method, float time, bool repeating,
                                  float period)
{
    CObject* state = object != nullptr ? object->GetUIState() : nullptr;
    if (state == nullptr || method == nullptr || state->TestFlags(EObjectFlags::DESTROYED))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    SEntry* entry = nullptr;
    if (repeating) {
        for (SEntry* e = m_First; e != nullptr; e = e->m_Next) {
            if (e->m_State != nullptr && e->m_Object == object && e->m_Method == method) {
                entry = e;
                break;
            }
        }
    }
    if (entry == nullptr)
        entry = Append();
    if (entry->m_State == nullptr) {
        entry->m_State = state;
        entry->m_Object = object;
        entry->m_Method = method;
        entry->m_Frozen = state->TestFlags(EObjectFlags::CALLS_FROZEN);
    }
    entry->m_Remaining = time;
    entry->m_Repeating = repeating;
    entry->m_Period = period;
    state->SetFlags(EObjectFlags::CALLS_SCHEDULED);
}

void CCallMethodManager::Update(float dt)
{
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (m_Updating)
        return;
    m_Updating = true;
    const int32_t n = m_Pool.GetCount();
    SEntry* entry = m_First;
    for (int32_t i = 0; i < n && entry != nullptr; ++i) {
        SEntry* next = entry->m_Next;
        if (entry->m_State == nullptr) {
            Release(entry);
            entry = next;
            continue;
        }
        if (entry->m_Frozen) {
            entry = next;
            continue;
        }
        entry->m_Remaining -= dt;
        if (entry->m_Remaining > 0.0f) {
            entry = next;
            continue;
        }
        if (entry->m_Repeating)
            entry->m_Remaining = entry->m_Period;
        IObject* object = entry->m_Object;
        const CRTTIVoidMethod* method = entry->m_Method;
        // The call runs outside the lock, so other threads can schedule meanwhile.
        lock.unlock();
        method->CallVoid(object);
        lock.lock();
        next = entry->m_Next;
        if (!entry->m_Repeating || entry->m_State == nullptr)
            Release(entry);
        entry = next;
    }
    m_Updating = false;
    if (m_ClearPending) {
        m_ClearPending = false;
        Clear();
    }
}

void CCallMethodManager::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (SEntry* e = m_First; e != nullptr; e = e->m_Next) {
        if (e->m_State != nullptr)
            e->m_State->ClearFlags(EObjectFlags::CALLS_SCHEDULED | EObjectFlags::CALLS_FROZEN);
        e->m_State = nullptr;
    }
    // Update stands on one of the entries; it releases them when it ends.
    if (m_Updating) {
        m_ClearPending = true;
        return;
    }
    while (m_Last != nullptr)
        Release(m_Last);
}

void CCallMethodManager::PurgeDead()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Updating)
        return;
    for (SEntry* e = m_First; e != nullptr;) {
        SEntry* next = e->m_Next;
        if (e->m_State == nullptr)
            Release(e);
        e = next;
    }
}

void CCallMethodManager::BlankObject(CObject* state)
{
    if (state == nullptr || !state->TestFlags(EObjectFlags::CALLS_SCHEDULED))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (SEntry* e = m_First; e != nullptr; e = e->m_Next) {
        if (e->m_State == state) {
            e->m_State = nullptr;
            e->m_Object = nullptr;
            e->m_Method = nullptr;
        }
    }
    state->ClearFlags(EObjectFlags::CALLS_SCHEDULED);
}

void CCallMethodManager::SetFrozen(IObject* object, const CRTTIVoidMethod* method, bool anyMethod, bool frozen)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (SEntry* e = m_First; e != nullptr; e = e->m_Next) {
        if (e->m_State != nullptr && e->m_Object == object && (anyMethod || e->m_Method == method))
            e->m_Frozen = frozen;
    }
}

void CCallMethodManager::FreezeCallMethod(IObject* object, const CRTTIVoidMethod* method)
{
    SetFrozen(object, method, false, true);
}

void CCallMethodManager::UnfreezeCallMethod(IObject* object, const CRTTIVoidMethod* method)
{
    SetFrozen(object, method, false, false);
}

void CCallMethodManager::FreezeCallMethods(IObject* object)
{
    if (object == nullptr || object->GetUIState() == nullptr)
        return;
    object->GetUIState()->SetFlags(EObjectFlags::CALLS_FROZEN);
    SetFrozen(object, nullptr, true, true);
}

void CCallMethodManager::UnfreezeCallMethods(IObject* object)
{
    if (object == nullptr || object->GetUIState() == nullptr)
        return;
    object->GetUIState()->ClearFlags(EObjectFlags::CALLS_FROZEN);
    SetFrozen(object, nullptr, true, false);
}

} // namespace gui
