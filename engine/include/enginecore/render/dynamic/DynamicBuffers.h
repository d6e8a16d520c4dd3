#pragma once
// The renderer's per-frame dynamic geometry: each buffer set has a vertex
// buffer and a buffer of 16-bit indices. A writer takes a range by one atomic
// add on the fill counter, then locks it; ranges are never freed one by one. Once per
// frame Discard reports overflow, rewinds both fills and, with two sets,
// moves to the other set so the range the GPU may still read is left alone.
//
// Threads: Alloc*/Unlock* from any thread at once; Create, Release and
// Discard on the render thread between frames.
#include "enginecore/Export.h"

#include <atomic>
#include <cstdint>

struct RGeometryBuffer;

class ENGINE_API CDynamicBuffers {
public:
    static constexpr uint32_t VERTEX_CAPACITY = 0x3C00000; ///< 60 MiB
    static constexpr uint32_t INDEX_CAPACITY = 0x300000;   ///< 3 MiB
    static constexpr uint32_t NO_OFFSET = 0xFFFFFFFFu;
    static constexpr uint32_t MEMORY_CATEGORY = 63;

    /// `setCount` below 2 gives one set, else two.
    explicit CDynamicBuffers(uint32_t setCount, uint32_t vertexCapacity = VERTEX_CAPACITY,
                             uint32_t indexCapacity = INDEX_CAPACITY);
    ~CDynamicBuffers();
    CDynamicBuffers(const CDynamicBuffers&) = delete;
    CDynamicBuffers& operator=(const CDynamicBuffers&) = delete;

    /// Creates the buffers that are missing; both fills to 0.
    void Create();
    /// Releases index buffers, then vertex buffers, last set first.
    void Release();

    /// Reserves and locks `size` bytes aligned to `alignment` (a power of two;
    /// 0 counts as 1). Null with *offset = NO_OFFSET for 0 bytes, a range that
    /// does not fit (the fill stays raised so the frame's overflow is seen), a
    /// bad alignment or a missing buffer.
    void* AllocVertices(uint32_t* offset, uint64_t size, uint32_t alignment);
    void UnlockVertices(void* block);
    void* AllocIndices(uint32_t* offset, uint64_t size, uint32_t alignment);
    void UnlockIndices(void* block);

    /// The per-frame rewind; `vertexFill`/`indexFill` (may be null) receive
    /// what the frame asked for, clamped to 32 bits.
    void Discard(uint32_t* vertexFill, uint32_t* indexFill);

    RGeometryBuffer* GetVertexBuffer() const { return m_Vertex[m_Current]; }
    RGeometryBuffer* GetIndexBuffer() const { return m_Index[m_Current]; }
    uint32_t GetSetCount() const { return m_SetCount; }
    uint32_t GetCurrentSet() const { return m_Current; }
    uint64_t GetVertexFill() const { return m_VertexFill.load(std::memory_order_relaxed); }
    uint64_t GetIndexFill() const { return m_IndexFill.load(std::memory_order_relaxed); }
    uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
    void* Reserve(bool index, uint32_t* offset, uint64_t size, uint32_t alignment);

    uint32_t m_SetCount;
    RGeometryBuffer* m_Vertex[2] = {};
    // The fills are 64-bit so that a frame of failed reservations cannot
    // wrap them back into range.
    std::atomic<uint64_t> m_VertexFill{0};
    uint32_t m_VertexCapacity;
    RGeometryBuffer* m_Index[2] = {};
    uint32_t m_IndexCapacity;
    std::atomic<uint64_t> m_IndexFill{0};
    uint32_t m_Current = 0;
};
