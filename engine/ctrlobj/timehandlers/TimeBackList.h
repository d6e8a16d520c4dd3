#pragma once
// The per-object list of links to its live timed calls, so that an object can
// drop or freeze its own calls without walking the whole level's list. The
// link nodes of all objects come from one process-wide pool with its own
// lock, since objects of different levels may be served by different threads.
#include "enginecore/ctrlobj/TimeHandlerManager.h"

struct STimeBackLink {
    STimeBackLink* m_Next = nullptr;
    STimeBackLink* m_Prev = nullptr;
    STimedCall* m_Call = nullptr;
};

struct STimeBackList {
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
