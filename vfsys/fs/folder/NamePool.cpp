#include "folder/NamePool.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "ksl/heap.h"

namespace fs::detail {

namespace {

struct SBlock {
    SBlock* m_Next;
    // Nodes follow the header.
    SNameNode* Nodes() { return reinterpret_cast<SNameNode*>(this + 1); }
};
static_assert(sizeof(SBlock) % alignof(SNameNode) == 0, "nodes follow the block header aligned");

struct SPool {
    std::mutex m_Lock;
    SBlock* m_Blocks = nullptr; // newest first
    uint32_t m_BlockCount = 0;
    uint32_t m_Bump = CNamePool::BLOCK_NODES; // next never-used node of the newest block
    SNameNode* m_Free = nullptr;              // returned nodes, linked through m_Next
    uint64_t m_InUse = 0;
    uint64_t m_Sources = 0;
};

SPool g_Pool;

void free_blocks_after(SBlock* keep)
{
    SBlock* b = keep != nullptr ? keep->m_Next : g_Pool.m_Blocks;
    while (b != nullptr) {
        SBlock* next = b->m_Next;
        std::free(b);
        --g_Pool.m_BlockCount;
        b = next;
    }
    if (keep != nullptr)
        keep->m_Next = nullptr;
    else
        g_Pool.m_Blocks = nullptr;
}

// Node storage without its contents: the path and spelling are released by
// the caller first. Pool lock held.
void put_back(SNameNode* node)
{
    node->m_Next = g_Pool.m_Free;
    g_Pool.m_Free = node;
    if (--g_Pool.m_InUse == 0) {
        // Nothing in use: keep the newest block only, fresh.
        free_blocks_after(g_Pool.m_Blocks);
        g_Pool.m_Free = nullptr;
        g_Pool.m_Bump = g_Pool.m_Blocks != nullptr ? 0 : CNamePool::BLOCK_NODES;
    }
}

void release_contents(SNameNode* node)
{
    node->m_Path.~path();
    if (node->m_Spelling != nullptr)
        ksl::heap_free(node->m_Spelling);
}

} // namespace

void CNamePool::AddSource()
{
    std::lock_guard<std::mutex> guard(g_Pool.m_Lock);
    ++g_Pool.m_Sources;
}

void CNamePool::ReleaseSource()
{
    std::lock_guard<std::mutex> guard(g_Pool.m_Lock);
    if (g_Pool.m_Sources == 0 || --g_Pool.m_Sources != 0)
        return;
    // A source gives its nodes back before it lets go of the pool, so none
    // is in use now.
    free_blocks_after(nullptr);
    g_Pool.m_Free = nullptr;
    g_Pool.m_Bump = BLOCK_NODES;
    g_Pool.m_InUse = 0;
}

SNameNode* CNamePool::Take()
{
    SNameNode* node = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_Pool.m_Lock);
        if (g_Pool.m_Free != nullptr) {
            node = g_Pool.m_Free;
            g_Pool.m_Free = node->m_Next;
        }
        else {
            if (g_Pool.m_Bump >= BLOCK_NODES) {
                void* raw = std::malloc(sizeof(SBlock) + sizeof(SNameNode) * size_t(BLOCK_NODES));
                if (raw == nullptr)
                    return nullptr;
                SBlock* block = static_cast<SBlock*>(raw);
                block->m_Next = g_Pool.m_Blocks;
                g_Pool.m_Blocks = block;
                ++g_Pool.m_BlockCount;
                g_Pool.m_Bump = 0;
            }
            node = g_Pool.m_Blocks->Nodes() + g_Pool.m_Bump++;
        }
        ++g_Pool.m_InUse;
    }
    new (&node->m_Path) fs::path();
    node->m_Spelling = nullptr;
    node->m_Next = nullptr;
    node->m_Prev = nullptr;
    return node;
}

void CNamePool::Give(SNameNode* node)
{
    if (node == nullptr)
        return;
    release_contents(node);
    std::lock_guard<std::mutex> guard(g_Pool.m_Lock);
    put_back(node);
}

void CNamePool::GiveChain(SNameNode* first)
{
    for (SNameNode* n = first; n != nullptr; n = n->m_Next)
        release_contents(n);
    std::lock_guard<std::mutex> guard(g_Pool.m_Lock);
    while (first != nullptr) {
        SNameNode* next = first->m_Next;
        put_back(first);
        first = next;
    }
}

uint64_t CNamePool::NodesInUse()
{
    std::lock_guard<std::mutex> guard(g_Pool.m_Lock);
    return g_Pool.m_InUse;
}

uint32_t CNamePool::BlockCount()
{
    std::lock_guard<std::mutex> guard(g_Pool.m_Lock);
    return g_Pool.m_BlockCount;
}

} // namespace fs::detail
