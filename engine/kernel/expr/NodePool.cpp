// The node pool: 128-byte blocks in pages of 1,024, one lock.
//
// Each block starts with a pointer to its pool, so operator delete needs no
// search; the node lives in the remaining 120 bytes. A free block keeps its
// free-list link where the node would start. Once no node is left, only the
// newest page is kept, all of it free again, lowest address first.
//
// The blocks of the newest page that were never handed out are not linked:
// they follow the free list as one run (m_Fresh up to m_FreshEnd), taken in
// address order once the list is empty. Linking a page up front would walk
// its 128 KiB once more before any node is built in it.
#include "enginecore/expr/Node.h"

#include "vfsys/Log.h"

#include "ksl/heap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "PoolLock.h"

namespace parser {

namespace {

constexpr size_t BLOCK_SIZE = 128;
constexpr size_t HEADER_SIZE = 8;
constexpr uint32_t BLOCKS_PER_PAGE = 1024;

struct SPoolRecord;

struct SBlock {
    SPoolRecord* m_Header;
    SBlock* m_NextFree; ///< first bytes of the node while the block is in use
    unsigned char m_Rest[BLOCK_SIZE - 16];
};
static_assert(sizeof(SBlock) == BLOCK_SIZE, "a pool block is 128 bytes");
static_assert(BLOCK_SIZE - HEADER_SIZE == node::MAX_NODE_SIZE, "a node takes a block after its header");

struct SPage {
    SBlock m_Blocks[BLOCKS_PER_PAGE];
    SPage* m_Next; ///< older page
    SPage* m_Prev; ///< newer page
};

struct SPoolRecord {
    detail::pool_lock m_Lock;
    SPage* m_Pages = nullptr; ///< newest first
    SBlock* m_FreeHead = nullptr;
    SBlock* m_Fresh = nullptr; ///< never used blocks of the newest page
    SBlock* m_FreshEnd = nullptr;
    uint32_t m_InUse = 0;
};

SPoolRecord g_Pool;

// Header of a node too large for a block: it came from malloc.
struct SMallocMarker {
    char m_Unused;
};
SMallocMarker g_MallocMarker;

SPoolRecord* MallocHeader() { return reinterpret_cast<SPoolRecord*>(&g_MallocMarker); }

} // namespace

void* node::operator new(size_t size)
{
    if (size > MAX_NODE_SIZE) {
        // No node class is this large (checked at compile time); kept for safety.
        SBlock* block = static_cast<SBlock*>(ksl::heap_alloc(HEADER_SIZE + size));
        block->m_Header = MallocHeader();
        return reinterpret_cast<unsigned char*>(block) + HEADER_SIZE;
    }
    std::lock_guard<detail::pool_lock> lock(g_Pool.m_Lock);
    SBlock* block = g_Pool.m_FreeHead;
    if (block != nullptr) {
        g_Pool.m_FreeHead = block->m_NextFree;
    }
    else {
        if (g_Pool.m_Fresh == g_Pool.m_FreshEnd) {
            SPage* page = static_cast<SPage*>(ksl::heap_alloc(sizeof(SPage)));
            page->m_Prev = nullptr;
            page->m_Next = g_Pool.m_Pages;
            if (g_Pool.m_Pages != nullptr)
                g_Pool.m_Pages->m_Prev = page;
            g_Pool.m_Pages = page;
            g_Pool.m_Fresh = &page->m_Blocks[0];
            g_Pool.m_FreshEnd = &page->m_Blocks[BLOCKS_PER_PAGE];
        }
        block = g_Pool.m_Fresh++;
    }
    ++g_Pool.m_InUse;
    block->m_Header = &g_Pool;
    return reinterpret_cast<unsigned char*>(block) + HEADER_SIZE;
}

void node::operator delete(void* p, size_t size)
{
    if (p == nullptr)
        return;
    SBlock* block = reinterpret_cast<SBlock*>(static_cast<unsigned char*>(p) - HEADER_SIZE);
    SPoolRecord* header = block->m_Header;
    if (header == MallocHeader()) {
        ksl::heap_free(block);
        return;
    }
    if (header != &g_Pool) {
        // Not a block of ours (a node of a loaded image released to 0): giving
        // it to the pool or to free() would corrupt memory, so it is left alone.
        LOG_FUNC(Log::ELevel::ERRR, "Parser", "parser::node::operator delete",
                 "node at %p of %zu bytes is not a pool block; not freed\n", p, size);
        return;
    }
    std::lock_guard<detail::pool_lock> lock(g_Pool.m_Lock);
    block->m_NextFree = g_Pool.m_FreeHead;
    g_Pool.m_FreeHead = block;
    if (--g_Pool.m_InUse == 0) {
        SPage* newest = g_Pool.m_Pages;
        SPage* older = newest->m_Next;
        while (older != nullptr) {
            SPage* next = older->m_Next;
            ksl::heap_free(older);
            older = next;
        }
        newest->m_Next = nullptr;
        g_Pool.m_FreeHead = nullptr;
        g_Pool.m_Fresh = &newest->m_Blocks[0];
        g_Pool.m_FreshEnd = &newest->m_Blocks[BLOCKS_PER_PAGE];
    }
}

namespace detail {
/// Takes and releases the pool lock, as every in-place construction does.
void touch_node_pool() { std::lock_guard<detail::pool_lock> lock(g_Pool.m_Lock); }
} // namespace detail

node_pool_info get_node_pool_info()
{
    std::lock_guard<detail::pool_lock> lock(g_Pool.m_Lock);
    node_pool_info info{0, g_Pool.m_InUse, 0, true};
    for (SPage* p = g_Pool.m_Pages; p != nullptr; p = p->m_Next)
        ++info.m_Pages;
    const SBlock* previous = nullptr;
    for (const SBlock* b = g_Pool.m_FreeHead; b != nullptr; b = b->m_NextFree) {
        ++info.m_Free;
        if (previous != nullptr && b < previous)
            info.m_FreeInAddressOrder = false;
        previous = b;
    }
    // The unlinked run comes after the list, in address order.
    if (g_Pool.m_Fresh != g_Pool.m_FreshEnd) {
        info.m_Free += uint32_t(g_Pool.m_FreshEnd - g_Pool.m_Fresh);
        if (previous != nullptr && g_Pool.m_Fresh < previous)
            info.m_FreeInAddressOrder = false;
    }
    return info;
}

} // namespace parser
