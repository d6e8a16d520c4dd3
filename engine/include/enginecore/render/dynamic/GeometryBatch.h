#pragma once
// A stand-alone writer of dynamic geometry (effect emitters, tools, terrain
// conversion, debug lines): vertices are staged in 1,024-byte blocks and
// indices in 384-byte blocks and copied whole into the renderer's dynamic
// buffers, so write-combined memory is never written one attribute at a time.
//
// Bounded (a primitive count given): the range is reserved at Begin and the
// batch never writes past it; vertices or indices beyond it are dropped and
// counted. Unbounded (negative count): heap blocks grow as needed and End
// reserves the exact size. Usually lives on the writer's stack.
#include "enginecore/Export.h"
#include "enginecore/render/RenderContext.h"

#include <cstdint>

class CSurface;

class ENGINE_API CGeometryBatch {
public:
    static constexpr uint32_t VERTEX_STAGING = 1024;
    static constexpr uint32_t INDEX_STAGING = 384;
    /// The largest vertex; a vertex begun just before the staging end runs
    /// into a spill zone of this size.
    static constexpr uint32_t MAX_STRIDE = 198;
    static constexpr uint32_t SPILL = 208;
    static constexpr uint32_t VERTEX_BLOCK = 16384;
    static constexpr uint32_t INDEX_BLOCK = 6144;
    static constexpr uint32_t NO_INDICES = 0xFFFFFFFFu;

    CGeometryBatch() = default;
    /// A batch dropped between Begin and End gives its memory back.
    ~CGeometryBatch();
    CGeometryBatch(const CGeometryBatch&) = delete;
    CGeometryBatch& operator=(const CGeometryBatch&) = delete;

    /// `count` primitives of `type` (negative: unbounded); `vertexCount` the
    /// vertices of an indexed batch (0: not indexed). False, with nothing
    /// reserved, for a surface without layout, a stride above MAX_STRIDE, a
    /// size past 32 bits or a reservation that fails.
    static bool Begin(CGeometryBatch& batch, CSurface* surface, uint32_t type, int32_t count, uint32_t vertexCount);
    static void FlushVertices(CGeometryBatch& batch);
    static void FlushIndices(CGeometryBatch& batch);
    /// Copies what is staged, unlocks and counts the primitives; true when
    /// there is at least one.
    static bool End(CGeometryBatch& batch);

    /// Where the next vertex goes (write `GetStride()` bytes there, each
    /// attribute at the layout's offset), then call NextVertex.
    uint8_t* GetVertexPointer() const { return m_VertexWrite; }
    void NextVertex();
    void AddIndex(uint16_t index);
    const uint8_t* GetLayout() const { return m_Layout; }
    uint32_t GetStride() const { return m_Stride; }
    /// The finished batch as a range of the dynamic buffers.
    SDrawRange GetRange() const;
    uint32_t GetPrimitiveCount() const { return m_PrimitiveCount; }
    uint32_t GetVerticesWritten() const { return m_VerticesWritten; }
    /// Vertices and indices refused because the bounded range was full.
    uint32_t GetDropped() const { return m_Dropped; }
    bool IsUnbounded() const { return m_Unbounded; }

private:
    void FreeBlocks();
    bool ReserveUnbounded();

    uint8_t m_Layout[16] = {};
    alignas(16) uint8_t m_VertexStaging[VERTEX_STAGING + SPILL];
    alignas(16) uint8_t m_IndexStaging[INDEX_STAGING];
    uint8_t* m_VertexMemory = nullptr;
    uint32_t m_VertexOffset = 0;
    uint32_t m_VertexCapacity = 0;
    uint32_t m_VertexFlushed = 0;
    uint8_t* m_IndexMemory = nullptr;
    uint32_t m_IndexOffset = NO_INDICES;
    uint32_t m_IndexCapacity = 0;
    uint32_t m_IndexFlushed = 0;
    bool m_Unbounded = false;
    bool m_Open = false;
    uint32_t m_PrimitiveType = 3;
    uint32_t m_PrimitiveCount = 0;
    uint8_t* m_VertexWrite = nullptr;
    uint8_t* m_IndexWrite = nullptr;
    uint32_t m_Stride = 0;
    uint32_t m_VerticesWritten = 0;
    uint32_t m_IndicesWritten = 0;
    uint32_t m_VertexLimit = 0; ///< bounded: vertices the range holds
    uint32_t m_IndexLimit = 0;  ///< bounded: indices the range holds
    uint32_t m_Dropped = 0;
};
