#pragma once
// TBlockPool: fixed-size records handed out from blocks of N, chained through
// a free list, so that scheduling a call allocates only when a whole block is
// used up. When the last record comes back, every block but the newest is
// released and the newest is chained afresh: a burst of calls does not keep
// its memory. Not thread-safe; owners lock around it where they need to.
//
// T must be default-constructible and have a `T* m_Next` member, which links
// the free chain while the record is free (its owner reuses it while in use).
#include <cstdint>

template <typename T, uint32_t N = 256>
class TBlockPool {
public:
    TBlockPool() = default;
    TBlockPool(const TBlockPool&) = delete;
    TBlockPool& operator=(const TBlockPool&) = delete;
    ~TBlockPool()
    {
        while (m_First != nullptr) {
            SBlock* next = m_First->m_NextBlock;
            delete m_First;
            m_First = next;
        }
    }

    /// A record from the free list (a new block when it is empty); its
    /// contents are whatever the last user left.
    T* Alloc()
    {
        if (m_Free == nullptr)
            AddBlock();
        T* item = m_Free;
        m_Free = item->m_Next;
        ++m_Count;
        return item;
    }

    /// Gives a record back; the pool shrinks to one block when none is in use.
    void Free(T* item)
    {
        item->m_Next = m_Free;
        m_Free = item;
        if (--m_Count == 0)
            Reset();
    }

    /// Records in use.
    int32_t GetCount() const { return m_Count; }
    uint32_t GetBlockCount() const
    {
        uint32_t n = 0;
        for (const SBlock* b = m_First; b != nullptr; b = b->m_NextBlock)
            ++n;
        return n;
    }

private:
    struct SBlock {
        T m_Items[N];
        SBlock* m_NextBlock = nullptr;
        SBlock* m_PrevBlock = nullptr;
    };

    void Chain(SBlock* block)
    {
        for (uint32_t i = 0; i + 1 < N; ++i)
            block->m_Items[i].m_Next = &block->m_Items[i + 1];
        block->m_Items[N - 1].m_Next = nullptr;
        m_Free = &block->m_Items[0];
    }

    void AddBlock()
    {
        SBlock* block = new SBlock();
        block->m_NextBlock = m_First;
        if (m_First != nullptr)
            m_First->m_PrevBlock = block;
        m_First = block;
        Chain(block);
    }

    void Reset()
    {
        if (m_First == nullptr)
            return;
        SBlock* rest = m_First->m_NextBlock;
        while (rest != nullptr) {
            SBlock* next = rest->m_NextBlock;
            delete rest;
            rest = next;
        }
        m_First->m_NextBlock = nullptr;
        Chain(m_First);
    }

    SBlock* m_First = nullptr;
    T* m_Free = nullptr;
    int32_t m_Count = 0;
};
