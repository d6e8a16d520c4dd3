#pragma once
// The per-object list of links to its live timed calls, so that an object can
// drop or freeze its own calls without walking the whole level's list. The
// lists and links of all objects come from process-wide pools; every caller
// holds the timed-call lock, which guards them.
#include "enginecore/ctrlobj/TimeHandlerManager.h"

struct STimeBackLink {
    STimeBackLink* m_Next = nullptr;
    STimeBackLink* m_Prev = nullptr;
    STimedCall* m_Call = nullptr;
};

struct STimeBackList {
    STimeBackList* m_Next = nullptr; // free chain of the pool only
    STimeBackLink* m_Head = nullptr;
    STimeBackLink* m_Tail = nullptr;
    int32_t m_Count = 0;
};

namespace timebacklist {
/// Appends a link to `call`, creating the object's list on first use.
STimeBackLink* Append(CGSObject* object, STimedCall* call);
/// Unlinks and frees `link`; frees the list when it becomes empty.
void Remove(CGSObject* object, STimeBackLink* link);
/// Frees every link and the list itself.
void Free(CGSObject* object);
} // namespace timebacklist
