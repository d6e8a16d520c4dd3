#pragma once
// A render surface: drawable geometry as vertex elements in streams, a
// shared declaration the back end reads the streams by, and index ranges.
// Surfaces are made and released by CSurfaceManager (SurfaceManager.h).
//
// Element descriptor word: bits 0-4 usage (signed; 14 = no element), 5-8
// usage index, 9-15 type (signed, the declaration-type numbering), 16-20
// stream (signed; 31 = not given, 30 = parked), 21-29 the FVertexElement bits.
//
// Threads: locks and unlocks of one surface come from one thread at a time;
// writes through a system copy take no lock, uploads take the renderer lock.
#include "enginecore/Export.h"
#include "enginecore/kernel/ThreadContextData.h"

#include <atomic>
#include <cstdint>

struct RGeometryBuffer;
struct RVertexLayout;
class CSurfaceManager;

namespace FVertexElement {
enum FLAGS : uint32_t {
    DYNAMIC = 1u << 21,
    SYSTEM_COPY = 1u << 22,
    SYSTEM_ONLY = 1u << 23,
    PRIVATE_BUFFER = 1u << 24,
    INSTANCE_STREAM = 1u << 25,
    EXTERNAL_BUFFER = 1u << 26,
    PER_INSTANCE = 1u << 27,
    NO_BUFFER = 1u << 28,
    DRAW_STREAM = 1u << 29,
    BEHAVIOUR_BITS = 0xFFE00000u, ///< bits 21-31
};
}

namespace EVertexUsage {
enum TYPE : int32_t {
    POSITION = 0,
    NORMAL = 3,
    TEXCOORD = 5,
    TANGENT = 6,
    COLOR = 10,
    NONE = 14,
};
}

namespace FSurface {
enum FLAGS : uint32_t {
    BASE_DECLARATION = 0x10,
    HAS_DRAW_STREAM = 0x10000,
    HAS_INSTANCE_STREAMS = 0x20000,
    EXTERNAL_BUFFERS = 0x40000,
    NO_INDEX_RANGES = 0x100000,
    EXTERNAL_VERTICES = 0x800000,
    INSTANCE_STREAMS_CREATED = 0x1000000,
};
}

/// The field readers of a descriptor word.
namespace VertexDesc {
constexpr uint32_t EMPTY = 0x1F400E; ///< usage 14, index 0, type 32, stream 31
constexpr int32_t STREAM_NOT_GIVEN = -1;
constexpr int32_t STREAM_PARKED = -2;
constexpr int32_t Usage(uint32_t d) { return static_cast<int32_t>(d << 27) >> 27; }
constexpr uint32_t UsageIndex(uint32_t d) { return (d >> 5) & 0xFu; }
constexpr int32_t Type(uint32_t d) { return static_cast<int32_t>(d << 16) >> 25; }
constexpr int32_t Stream(uint32_t d) { return static_cast<int32_t>(d << 11) >> 27; }
constexpr uint32_t WithStream(uint32_t d, int32_t stream)
{
    return (d & ~(0x1Fu << 16)) | ((static_cast<uint32_t>(stream) & 0x1Fu) << 16);
}
} // namespace VertexDesc

/// Byte size of a vertex element type: 0 for a type outside 0-31.
ENGINE_API uint32_t GetDeclTypeSize(int32_t type);

/// One entry of a declaration's element table, as the back end reads it.
struct SDeclElement {
    int32_t m_Type;
    int32_t m_Usage;
    uint8_t m_UsageIndex;
    uint8_t m_Stream;
    uint8_t m_Offset;
    uint8_t m_PerInstance;
};
static_assert(sizeof(SDeclElement) == 12, "the back end reads 12-byte entries");

/// A vertex declaration shared by every surface with an equal element table.
struct SVertexDeclaration {
    uint8_t m_DrawStreamOffsets[16] = {};
    RVertexLayout* m_Handle = nullptr;
    SDeclElement m_Elements[16];
    uint32_t m_Used = 0;
    uint32_t m_RefCount = 0;
};

/// One element of a surface (stream head fields only on the first element of a stream).
struct SSurfaceElement {
    uint32_t m_Desc = VertexDesc::EMPTY;
    RGeometryBuffer* m_Buffer = nullptr;
    void* m_LockPointer = nullptr;
    uint8_t* m_SystemCopy = nullptr;
    uint32_t m_BufferOffset = 0;
    uint32_t m_PendingFirst = 0;
    uint32_t m_PendingCount = 0;
    uint8_t m_Stride = 0;
    uint8_t m_NextStream = 0;
    uint8_t m_Clean = 1;
    uint8_t m_Offset = 0;
};

struct SIndexRange {
    RGeometryBuffer* m_Buffer = nullptr;
    uint32_t m_First = 0;
    uint32_t m_Count = 0;
};

/// Distances (in hundredths of the square root of the draw distance) at which
/// the streaming level changes.
struct SDistanceBands {
    uint8_t m_Levels[3];
    uint16_t m_Thresholds[3];
};

/// Buffers a mesh builder prepared: the surface is made over them.
struct SSurfaceBuffersDesc {
    RGeometryBuffer* m_IndexBuffer = nullptr;
    uint32_t m_IndexOffset = 0;
    RGeometryBuffer* m_VertexBuffer = nullptr;
    uint32_t m_StreamOffsets[4] = {};
    uint32_t m_Elements[16] = {};
    void* m_SystemData[16] = {};
    uint32_t m_ElementCount = 0;
    uint32_t m_VertexCount = 0;
    const uint32_t* m_IndexCounts = nullptr;
    uint32_t m_RangeCount = 0;
    uint32_t m_Flags = 0;
    const SDistanceBands* m_Bands = nullptr;
    int32_t m_BaseVertex = 0; ///< a vertex index, or with the top bit a byte offset
    class CSurface* m_Surface = nullptr;
};

class ENGINE_API CSurface {
public:
    static constexpr uint32_t MAX_ELEMENTS = 16;

    /// Runs the uploads postponed to the thread-context synchronisation.
    class ENGINE_API CPostponeUnlockDataNode : public CThreadContextDataNode<1, 0> {
    public:
        void SyncContextData(uint32_t kind) override;
        CSurface* m_Owner = nullptr;
    };

    /// Writable bytes of the element of `usage`/`usageIndex` in vertex `first`
    /// of a range of `count` vertices (0: the whole surface), or null.
    static void* Lock(CSurface* surface, int32_t usage, uint32_t usageIndex, uint32_t first, uint32_t count);
    static void Unlock(CSurface* surface, int32_t usage, uint32_t usageIndex);
    /// 16-bit indices from `first` (count 0: all), or null.
    static uint16_t* LockIndices(CSurface* surface, uint32_t first, uint32_t count);
    static void UnlockIndices(CSurface* surface);

    /// Index of the first element of that usage and usage index, -1 when none.
    int32_t FindElement(int32_t usage, uint32_t usageIndex) const;
    /// Uploads every element that waits (the postponed-upload node's operation).
    void FlushPendingUnlocks();
    /// Stable sort by stream, usage, usage index (signed).
    static void SortElements(SSurfaceElement* elements, uint32_t count);

    SSurfaceElement* m_Elements = nullptr;
    SVertexDeclaration* m_Declaration = nullptr;
    SVertexDeclaration* m_BaseDeclaration = nullptr;
    RGeometryBuffer* m_IndexBuffer = nullptr;
    uint32_t m_IndexOffset = 0;
    SIndexRange* m_Ranges = nullptr;
    uint16_t m_RangeCount = 0;
    uint8_t m_ElementCount = 0;
    uint8_t m_DrawStreamStride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_BaseVertex = 0;
    uint32_t m_SummedStride = 0;
    RGeometryBuffer* m_Buffer = nullptr;
    uint32_t m_IndexCount = 0;
    uint32_t m_PooledBytes = 0;
    uint32_t m_Flags = 0;
    std::atomic<int32_t> m_RefCount{1};
    CSurface* m_Parent = nullptr;
    const SDistanceBands* m_Bands = nullptr;
    uint16_t* m_IndexLockPointer = nullptr;
    CPostponeUnlockDataNode m_Node;

private:
    friend class CSurfaceManager;
    CSurface() = default;
    ~CSurface() = default;
    /// Maps, copies and unmaps the pending range of element `e` from its system copy.
    void UploadPending(SSurfaceElement& e, const char* label);

    CSurfaceManager* m_Manager = nullptr;
    struct SListNode* m_ListNode = nullptr;
};
