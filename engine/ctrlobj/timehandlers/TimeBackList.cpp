// Back-lists of timed calls and their shared node pool.
#include "TimeBackList.h"

#include "enginecore/gamescript/GSObject.h"


namespace {
// Created with the first list and released with the last, so that an idle
// process holds no pages.
TBlockPool<STimeBackLink>* s_Links = nullptr;
TBlockPool<STimeBackList>* s_Lists = nullptr;

STimeBackList* AllocList()
{
    if (s_Lists == nullptr) {
        s_Lists = new TBlockPool<STimeBackList>();
        s_Links = new TBlockPool<STimeBackLink>();
    }
    STimeBackList* list = s_Lists->Alloc();
    *list = STimeBackList{};
    return list;
}

void FreeList(STimeBackList* list)
{
    s_Lists->Free(list);
    if (s_Lists->GetCount() == 0) {
        delete s_Lists;
        delete s_Links;
        s_Lists = nullptr;
        s_Links = nullptr;
    }
}

STimeBackLink* AllocLink() { return s_Links->Alloc(); }
void FreeLink(STimeBackLink* link) { s_Links->Free(link); }
} // namespace

namespace timebacklist {

STimeBackLink* Append(CGSObject* object, STimedCall* call)
{
    STimeBackList*& list = object->m_TimeBackList;
    if (list == nullptr)
        list = AllocList();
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
        object->m_TimeBackList = nullptr;
        FreeList(list);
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
    object->m_TimeBackList = nullptr;
    FreeList(list);
}

} // namespace timebacklist
