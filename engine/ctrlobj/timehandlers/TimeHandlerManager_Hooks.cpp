// Per-frame hook lists of the time-handler manager: registration and the six
// script-hook passes.
//
// Run order: higher priority first, and among equal priorities the latest
// registration first. The pair lists are stored in the reverse of that order
// (ascending key, registration order within a key) and walked from the back,
// so the common registration, at a priority no lower than the rest, is an
// append. Each object remembers its slot in every list (m_HookSlots), so
// leaving a list blanks the entry without a search; the passes squeeze the
// blanks out and renumber the slots.
#include "enginecore/ctrlobj/TimeHandlerManager.h"

#include "enginecore/gamescript/GSObject.h"

namespace {

uint32_t SlotIndex(uint64_t kind)
{
    switch (kind) {
    case ETimeHandler::ON_FRAME: return 0;
    case ETimeHandler::ON_FRAME_EDITOR: return 1;
    case ETimeHandler::ON_PRE_ANIM_UPDATE: return 2;
    case ETimeHandler::ON_POST_ANIM_UPDATE: return 3;
    case ETimeHandler::ON_POST_UPDATE: return 4;
    default: return 5;
    }
}

template <typename TEntry>
CGSObject*& ObjectOf(TEntry& entry)
{
    if constexpr (std::is_pointer_v<TEntry>)
        return entry;
    else
        return entry.m_Object;
}

// Blanks the object's entry; false when it has none. The remembered slot is
// tried first; the search covers lists the slot does not describe.
template <typename TList>
bool ClearEntry(TList& list, const CGSObject* object, uint32_t slotIndex)
{
    const uint32_t slot = object->m_HookSlots[slotIndex];
    if (slot < list.size() && ObjectOf(list[slot]) == object) {
        ObjectOf(list[slot]) = nullptr;
        return true;
    }
    for (auto& entry : list) {
        if (ObjectOf(entry) == object) {
            ObjectOf(entry) = nullptr;
            return true;
        }
    }
    return false;
}

void InsertSorted(ksl::vector<CTimeHandlerManager::SPair>& list, int32_t key, CGSObject* object, uint32_t slotIndex)
{
    // First entry with a greater key: the new one runs after those and before
    // every earlier registration of its own key.
    uint32_t low = 0;
    uint32_t high = list.size();
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (list[middle].m_Key <= key)
            low = middle + 1;
        else
            high = middle;
    }
    list.insert(list.begin() + low, CTimeHandlerManager::SPair{key, object});
    for (uint32_t i = low; i < list.size(); ++i) {
        if (list[i].m_Object != nullptr)
            list[i].m_Object->m_HookSlots[slotIndex] = i;
    }
}

// Removes blanks, keeping the order, and renumbers the slots.
template <typename TList>
void Compact(TList& list, uint32_t slotIndex)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
        CGSObject* object = ObjectOf(list[i]);
        if (object == nullptr)
            continue;
        object->m_HookSlots[slotIndex] = kept;
        list[kept++] = list[i];
    }
    list.erase(list.begin() + kept, list.end());
}

} // namespace

ksl::vector<CTimeHandlerManager::SPair>* CTimeHandlerManager::PairList(uint64_t kind)
{
    switch (kind) {
    case ETimeHandler::ON_FRAME: return &m_OnFrame;
    case ETimeHandler::ON_FRAME_EDITOR: return &m_OnFrameEditor;
    case ETimeHandler::ON_PRE_ANIM_UPDATE: return &m_OnPreAnimUpdate;
    case ETimeHandler::ON_POST_UPDATE: return &m_OnPostUpdate;
    case ETimeHandler::ON_POST_UPDATE_EDITOR: return &m_OnPostUpdateEditor;
    default: return nullptr;
    }
}

uint32_t CTimeHandlerManager::GetHandlerCount(uint64_t kind) const
{
    if (kind == ETimeHandler::ON_POST_ANIM_UPDATE)
        return m_OnPostAnimUpdate.size();
    const auto* list = const_cast<CTimeHandlerManager*>(this)->PairList(kind);
    return list != nullptr ? list->size() : 0;
}

void CTimeHandlerManager::EnableHandlers(CGSObject* object, uint64_t mask)
{
    if (object == nullptr || object->TestFlags(FGSObject::DESTROYED))
        return;
    // Registering again moves the object to the new priority.
    for (uint64_t kind : {ETimeHandler::ON_FRAME, ETimeHandler::ON_PRE_ANIM_UPDATE, ETimeHandler::ON_POST_UPDATE}) {
        if ((mask & kind) != 0 && object->TestFlags(kind)) {
            ClearEntry(*PairList(kind), object, SlotIndex(kind));
            object->ClearFlags(kind);
        }
    }
    static constexpr uint64_t s_Order[] = {
        ETimeHandler::ON_FRAME,        ETimeHandler::ON_PRE_ANIM_UPDATE, ETimeHandler::ON_POST_ANIM_UPDATE,
        ETimeHandler::ON_FRAME_EDITOR, ETimeHandler::ON_POST_UPDATE,     ETimeHandler::ON_POST_UPDATE_EDITOR};
    for (uint64_t kind : s_Order) {
        if ((mask & kind) == 0 || object->TestFlags(kind))
            continue;
        if (kind == ETimeHandler::ON_POST_ANIM_UPDATE) {
            object->m_HookSlots[SlotIndex(kind)] = m_OnPostAnimUpdate.size();
            m_OnPostAnimUpdate.push_back(object);
        }
        else {
            int32_t key = 0;
            if (kind == ETimeHandler::ON_FRAME)
                key = static_cast<int32_t>(mask & ETimeHandler::ON_FRAME_PRIORITY);
            else if (kind == ETimeHandler::ON_POST_UPDATE)
                key = static_cast<int32_t>(mask & ETimeHandler::ON_POST_UPDATE_PRIORITY);
            InsertSorted(*PairList(kind), key, object, SlotIndex(kind));
        }
        object->SetFlags(kind);
    }
}

void CTimeHandlerManager::DisableHandlers(CGSObject* object, uint64_t mask)
{
    if (object == nullptr)
        return;
    // A snapshot pass that is running must not call the object any more.
    constexpr uint64_t snapshotKinds =
        ETimeHandler::ON_FRAME | ETimeHandler::ON_PRE_ANIM_UPDATE | ETimeHandler::ON_POST_UPDATE;
    if (m_SnapshotRunning && (mask & object->GetFlags() & snapshotKinds) != 0) {
        for (SPair& entry : m_Snapshot) {
            if (entry.m_Object == object) {
                entry.m_Object = nullptr;
                break;
            }
        }
    }
    static constexpr uint64_t s_Order[] = {ETimeHandler::ON_FRAME,           ETimeHandler::ON_FRAME_EDITOR,
                                           ETimeHandler::ON_PRE_ANIM_UPDATE, ETimeHandler::ON_POST_ANIM_UPDATE,
                                           ETimeHandler::ON_POST_UPDATE,     ETimeHandler::ON_POST_UPDATE_EDITOR};
    for (uint64_t kind : s_Order) {
        if ((mask & kind) == 0 || !object->TestFlags(kind))
            continue;
        const bool found = kind == ETimeHandler::ON_POST_ANIM_UPDATE
                               ? ClearEntry(m_OnPostAnimUpdate, object, SlotIndex(kind))
                               : ClearEntry(*PairList(kind), object, SlotIndex(kind));
        if (found)
            object->ClearFlags(kind);
    }
}

void CTimeHandlerManager::RunSnapshot(ksl::vector<SPair>& list, uint64_t kind, void (CGSObject::*hook)())
{
    // Hooks may register or drop objects; they change the live list, and a
    // dropped object is blanked in the snapshot too.
    m_Snapshot = list;
    m_SnapshotRunning = true;
    for (uint32_t i = m_Snapshot.size(); i-- > 0;) {
        CGSObject* object = m_Snapshot[i].m_Object;
        if (object != nullptr)
            (object->*hook)();
    }
    m_SnapshotRunning = false;
    m_Snapshot.clear();
    Compact(list, SlotIndex(kind));
}

void CTimeHandlerManager::RunDirect(ksl::vector<SPair>& list, uint64_t kind, void (CGSObject::*hook)())
{
    // Walked in run order (from the back); blanks are squeezed out afterwards.
    for (uint32_t i = list.size(); i-- > 0;) {
        if (i >= list.size())
            continue;
        CGSObject* object = list[i].m_Object;
        if (object != nullptr)
            (object->*hook)();
    }
    Compact(list, SlotIndex(kind));
}

void CTimeHandlerManager::RunOnFrame() { RunSnapshot(m_OnFrame, ETimeHandler::ON_FRAME, &CGSObject::CallOnFrame); }
void CTimeHandlerManager::RunOnPreAnimUpdate()
{
    RunSnapshot(m_OnPreAnimUpdate, ETimeHandler::ON_PRE_ANIM_UPDATE, &CGSObject::CallOnPreAnimUpdate);
}
void CTimeHandlerManager::RunOnPostUpdate()
{
    RunSnapshot(m_OnPostUpdate, ETimeHandler::ON_POST_UPDATE, &CGSObject::CallOnPostUpdate);
}

void CTimeHandlerManager::RunOnPostAnimUpdate()
{
    // The size is read at every step, so objects added by the hooks are served
    // in the same pass; a blank takes the last entry, which is examined next.
    constexpr uint32_t slotIndex = 3;
    uint32_t i = 0;
    while (i < m_OnPostAnimUpdate.size()) {
        CGSObject* object = m_OnPostAnimUpdate[i];
        if (object == nullptr) {
            m_OnPostAnimUpdate[i] = m_OnPostAnimUpdate.back();
            m_OnPostAnimUpdate.pop_back();
            if (i < m_OnPostAnimUpdate.size() && m_OnPostAnimUpdate[i] != nullptr)
                m_OnPostAnimUpdate[i]->m_HookSlots[slotIndex] = i;
            continue;
        }
        object->CallOnPostAnimUpdate();
        ++i;
    }
}

void CTimeHandlerManager::RunOnFrameEditor()
{
    RunDirect(m_OnFrameEditor, ETimeHandler::ON_FRAME_EDITOR, &CGSObject::CallOnFrameEditor);
}
void CTimeHandlerManager::RunOnPostUpdateEditor()
{
    RunDirect(m_OnPostUpdateEditor, ETimeHandler::ON_POST_UPDATE_EDITOR, &CGSObject::CallOnPostUpdateEditor);
}
