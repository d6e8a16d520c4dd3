// Per-frame hook lists of the time-handler manager: registration and the six
// script-hook passes.
//
// The OnFrame, OnPreAnimUpdate and OnPostUpdate lists are sorted by
// descending key (the priority bits); a new entry goes before the first entry
// whose key is not greater, so among equal keys the latest registration runs
// first. Removal only blanks an entry; the passes squeeze blanks out.
#include "enginecore/ctrlobj/TimeHandlerManager.h"

#include "enginecore/gamescript/GSObject.h"

namespace {

template <typename TEntry>
CGSObject*& ObjectOf(TEntry& entry)
{
    if constexpr (std::is_pointer_v<TEntry>)
        return entry;
    else
        return entry.m_Object;
}

// Blanks the first entry holding `object`; false when there is none.
template <typename TList>
bool ClearFirst(TList& list, const CGSObject* object)
{
    for (auto& entry : list) {
        if (ObjectOf(entry) == object) {
            ObjectOf(entry) = nullptr;
            return true;
        }
    }
    return false;
}

void InsertSorted(ksl::vector<CTimeHandlerManager::SPair>& list, int32_t key, CGSObject* object)
{
    uint32_t at = 0;
    while (at < list.size() && list[at].m_Key > key)
        ++at;
    list.insert(list.begin() + at, CTimeHandlerManager::SPair{key, object});
}

// Direct pass: a blank is replaced by the last entry and the same index looked
// at again, so these lists do not keep their order. The size is read at every
// step, so objects added by the hooks are served in the same pass.
template <typename TList>
void RunUnordered(TList& list, void (CGSObject::*hook)())
{
    uint32_t i = 0;
    while (i < list.size()) {
        CGSObject* object = ObjectOf(list[i]);
        if (object == nullptr) {
            list[i] = list.back();
            list.pop_back();
            continue;
        }
        (object->*hook)();
        ++i;
    }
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
            ClearFirst(*PairList(kind), object);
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
            m_OnPostAnimUpdate.push_back(object);
        }
        else {
            int32_t key = 0;
            if (kind == ETimeHandler::ON_FRAME)
                key = static_cast<int32_t>(mask & ETimeHandler::ON_FRAME_PRIORITY);
            else if (kind == ETimeHandler::ON_POST_UPDATE)
                key = static_cast<int32_t>(mask & ETimeHandler::ON_POST_UPDATE_PRIORITY);
            InsertSorted(*PairList(kind), key, object);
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
    if ((mask & object->GetFlags() & snapshotKinds) != 0)
        ClearFirst(m_Snapshot, object);
    static constexpr uint64_t s_Order[] = {ETimeHandler::ON_FRAME,           ETimeHandler::ON_FRAME_EDITOR,
                                           ETimeHandler::ON_PRE_ANIM_UPDATE, ETimeHandler::ON_POST_ANIM_UPDATE,
                                           ETimeHandler::ON_POST_UPDATE,     ETimeHandler::ON_POST_UPDATE_EDITOR};
    for (uint64_t kind : s_Order) {
        if ((mask & kind) == 0 || !object->TestFlags(kind))
            continue;
        const bool found = kind == ETimeHandler::ON_POST_ANIM_UPDATE ? ClearFirst(m_OnPostAnimUpdate, object)
                                                                     : ClearFirst(*PairList(kind), object);
        if (found)
            object->ClearFlags(kind);
    }
}

void CTimeHandlerManager::RunSnapshot(ksl::vector<SPair>& list, void (CGSObject::*hook)())
{
    // Hooks may register or drop objects; they change the live list, and a
    // dropped object is blanked in the snapshot too.
    m_Snapshot = list;
    for (uint32_t i = 0; i < m_Snapshot.size(); ++i) {
        CGSObject* object = m_Snapshot[i].m_Object;
        if (object != nullptr)
            (object->*hook)();
    }
    m_Snapshot.clear();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
        if (list[i].m_Object != nullptr)
            list[kept++] = list[i];
    }
    list.erase(list.begin() + kept, list.end());
}

void CTimeHandlerManager::RunOnFrame() { RunSnapshot(m_OnFrame, &CGSObject::CallOnFrame); }
void CTimeHandlerManager::RunOnPreAnimUpdate() { RunSnapshot(m_OnPreAnimUpdate, &CGSObject::CallOnPreAnimUpdate); }
void CTimeHandlerManager::RunOnPostUpdate() { RunSnapshot(m_OnPostUpdate, &CGSObject::CallOnPostUpdate); }
void CTimeHandlerManager::RunOnPostAnimUpdate() { RunUnordered(m_OnPostAnimUpdate, &CGSObject::CallOnPostAnimUpdate); }
void CTimeHandlerManager::RunOnFrameEditor() { RunUnordered(m_OnFrameEditor, &CGSObject::CallOnFrameEditor); }
void CTimeHandlerManager::RunOnPostUpdateEditor()
{
    RunUnordered(m_OnPostUpdateEditor, &CGSObject::CallOnPostUpdateEditor);
}
