// Back-lists of timed calls and their shared node pool.
#include "TimeBackList.h"

#include "enginecore/gamescript/GSObject.h"

#include <mutex>

namespace {
std::mutex s_PoolLock;
TBlockPool<STimeBackLink>* s_Pool = nullptr;
int32_t s_Lists = 0;

STimeBackLink* AllocLink()
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    if (s_Pool == nullptr)
        s_Pool = new TBlockPool<STimeBackLink>();
    return s_Pool->Alloc();
}

void FreeLink(STimeBackLink* link)
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    s_Pool->Free(link);
}

// The pool lives while any back-list does.
void ListCreated()
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    ++s_Lists;
}

void ListFreed()
{
    std::lock_guard<std::mutex> lock(s_PoolLock);
    if (--s_Lists == 0 && s_Pool != nullptr && s_Pool->GetCount() == 0) {
        delete s_Pool;
        s_Pool = nullptr;
    }
}
} // namespace

namespace timebacklist {

STimeBackLink* Append(CGSObject* object, STimedCall* call)
{
    STimeBackList*& list = object->m_TimeBackList;
    if (list == nullptr) {
        list = new STimeBackList();
        ListCreated();
    }
    STimeBackLink* link = AllocLink();
    link->m_Call = call;
    link->m_Next = nullptr;
    link->m_Prev = list->m_Tail;
    if (list->m_Tail != nullptr)
        list->m_Tail->m_Next = link;
    else
        list->m_Head = link;
    list->m_Tail = link;
    ++list->m_Count;
    return link;
}

void Remove(CGSObject* object, STimeBackLink* link)
{
    STimeBackList* list = object->m_TimeBackList;
    if (list == nullptr || link == nullptr)
        return;
    if (link->m_Prev != nullptr)
        link->m_Prev->m_Next = link->m_Next;
    else
        list->m_Head = link->m_Next;
    if (link->m_Next != nullptr)
        link->m_Next->m_Prev = link->m_Prev;
    else
        list->m_Tail = link->m_Prev;
    FreeLink(link);
    if (--list->m_Count == 0) {
        delete list;
        object->m_TimeBackList = nullptr;
        ListFreed();
    }
}

void Free(CGSObject* object)
{
    STimeBackList* list = object->m_TimeBackList;
    if (list == nullptr)
        return;
    for (STimeBackLink* link = list->m_Head; link != nullptr;) {
        STimeBackLink* next = link->m_Next;
        if (link->m_Call != nullptr)
            link->m_Call->m_BackLink = nullptr;
        FreeLink(link);
        link = next;
    }
    delete list;
    object->m_TimeBackList = nullptr;
    ListFreed();
}

} // namespace timebacklist
