// Node lists and their shared list-node pools: one pool per kind, 32-byte
// blocks (a header naming the pool, then next, previous and element) in pages
// of 256, one lock per kind. The pool's page record exists while at least
// one list is attached; the last list to detach frees it.
#include "enginecore/expr/Statement.h"

#include "ksl/heap.h"

#include <mutex>

#include "PoolLock.h"

namespace parser {

namespace {

constexpr uint32_t BLOCKS_PER_PAGE = 256;

struct SListBlock {
    list_pool* m_Header;
    node_list::link m_Link; ///< m_Link.m_Next links the free blocks
};
static_assert(sizeof(SListBlock) == 32, "a list node is a 32-byte block");

struct SListPage {
    SListBlock m_Blocks[BLOCKS_PER_PAGE];
    SListPage* m_Next; ///< older page
    SListPage* m_Prev;
};

struct SListPoolSlot;

} // namespace

struct list_pool {
    SListPoolSlot* m_Slot;
    SListPage* m_Pages = nullptr; ///< newest first
    SListBlock* m_FreeHead = nullptr;
    uint32_t m_InUse = 0;
    uint32_t m_Lists = 0;
};

namespace {

struct SListPoolSlot {
    detail::pool_lock m_Lock;
    list_pool* m_Record = nullptr;
};

SListPoolSlot g_ListPools[2];

void link_page(SListPage* page)
{
    for (uint32_t i = 0; i + 1 < BLOCKS_PER_PAGE; ++i)
        page->m_Blocks[i].m_Link.m_Next = &page->m_Blocks[i + 1].m_Link;
    page->m_Blocks[BLOCKS_PER_PAGE - 1].m_Link.m_Next = nullptr;
}

SListBlock* block_of(node_list::link* l)
{
    return reinterpret_cast<SListBlock*>(reinterpret_cast<unsigned char*>(l) - offsetof(SListBlock, m_Link));
}

void free_pages(SListPage* page)
{
    while (page != nullptr) {
        SListPage* next = page->m_Next;
        ksl::heap_free(page);
        page = next;
    }
}

} // namespace

node_list::~node_list()
{
    if (m_Pool != nullptr)
        detach();
}

void node_list::attach(EKind kind)
{
    if (m_Pool != nullptr)
        return;
    SListPoolSlot& slot = g_ListPools[kind];
    std::lock_guard<detail::pool_lock> lock(slot.m_Lock);
    if (slot.m_Record == nullptr) {
        slot.m_Record = static_cast<list_pool*>(ksl::heap_alloc(sizeof(list_pool)));
        new (slot.m_Record) list_pool{&slot};
    }
    ++slot.m_Record->m_Lists;
    m_Pool = slot.m_Record;
}

void node_list::attach_statements() { attach(STATEMENTS); }
void node_list::attach_args() { attach(ARGS); }

node_list::link* node_list::append_node(node* n)
{
    KSL_ASSERT(m_Pool != nullptr);
    SListBlock* block;
    {
        std::lock_guard<detail::pool_lock> lock(m_Pool->m_Slot->m_Lock);
        if (m_Pool->m_FreeHead == nullptr) {
            SListPage* page = static_cast<SListPage*>(ksl::heap_alloc(sizeof(SListPage)));
            link_page(page);
            page->m_Prev = nullptr;
            page->m_Next = m_Pool->m_Pages;
            if (m_Pool->m_Pages != nullptr)
                m_Pool->m_Pages->m_Prev = page;
            m_Pool->m_Pages = page;
            m_Pool->m_FreeHead = &page->m_Blocks[0];
        }
        block = m_Pool->m_FreeHead;
        m_Pool->m_FreeHead = block->m_Link.m_Next != nullptr ? block_of(block->m_Link.m_Next) : nullptr;
        ++m_Pool->m_InUse;
    }
    block->m_Header = m_Pool;
    link* l = &block->m_Link;
    l->m_Node = n;
    l->m_Next = nullptr;
    l->m_Prev = m_Last;
    if (m_Last != nullptr)
        m_Last->m_Next = l;
    else
        m_First = l;
    m_Last = l;
    ++m_Count;
    return l;
}

void node_list::release_all()
{
    for (link* l = m_First; l != nullptr; l = l->m_Next)
        if (l->m_Node != nullptr) {
            l->m_Node->release();
            l->m_Node = nullptr;
        }
    if (m_First == nullptr)
        return;
    std::lock_guard<detail::pool_lock> lock(m_Pool->m_Slot->m_Lock);
    for (link* l = m_Last; l != nullptr;) {
        link* previous = l->m_Prev;
        SListBlock* block = block_of(l);
        block->m_Link.m_Next = m_Pool->m_FreeHead != nullptr ? &m_Pool->m_FreeHead->m_Link : nullptr;
        m_Pool->m_FreeHead = block;
        --m_Count;
        if (--m_Pool->m_InUse == 0) {
            // No block in use: keep only the newest page, linked afresh.
            SListPage* newest = m_Pool->m_Pages;
            free_pages(newest->m_Next);
            newest->m_Next = nullptr;
            link_page(newest);
            m_Pool->m_FreeHead = &newest->m_Blocks[0];
        }
        l = previous;
    }
    m_First = m_Last = nullptr;
    m_Count = 0;
}

void node_list::detach()
{
    if (m_Pool == nullptr)
        return;
    if (m_First != nullptr)
        release_all();
    SListPoolSlot* slot = m_Pool->m_Slot;
    std::lock_guard<detail::pool_lock> lock(slot->m_Lock);
    if (--m_Pool->m_Lists == 0) {
        free_pages(m_Pool->m_Pages);
        ksl::heap_free(m_Pool);
        slot->m_Record = nullptr;
    }
    m_Pool = nullptr;
}

uint32_t node_list::pool_pages(EKind kind)
{
    SListPoolSlot& slot = g_ListPools[kind];
    std::lock_guard<detail::pool_lock> lock(slot.m_Lock);
    uint32_t pages = 0;
    if (slot.m_Record != nullptr)
        for (SListPage* p = slot.m_Record->m_Pages; p != nullptr; p = p->m_Next)
            ++pages;
    return pages;
}

uint32_t node_list::pool_blocks_in_use(EKind kind)
{
    SListPoolSlot& slot = g_ListPools[kind];
    std::lock_guard<detail::pool_lock> lock(slot.m_Lock);
    return slot.m_Record != nullptr ? slot.m_Record->m_InUse : 0;
}

} // namespace parser
