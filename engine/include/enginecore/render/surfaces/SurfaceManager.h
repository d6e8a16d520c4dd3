#pragma once
// The surface manager: creates and releases surfaces, shares equal vertex
// declarations, and sub-allocates static vertex and index data from pooled
// back-end buffers. One per renderer, reached through g_SurfaceManager; in
// null-device mode surfaces are plain records without back-end objects.
//
// Threads: any thread; creation, mapping and release of back-end objects run
// under the renderer lock (recursive), the bookkeeping with it.
#include "enginecore/Export.h"
#include "enginecore/render/surfaces/Surface.h"

#include "ksl/list.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct SRendererAPIOps;
class IMaterial;

class ENGINE_API CSurfaceManager {
public:
    static constexpr uint32_t VERTEX_BLOCK_SIZE = 262144;
    static constexpr uint32_t INDEX_BLOCK_SIZE = 131072;
    static constexpr uint32_t NODES_PER_BLOCK = 32;

    /// One pooled back-end buffer; regions are taken from the bottom up.
    struct SPoolBlock {
        RGeometryBuffer* m_Buffer = nullptr;
        uint32_t m_Capacity = 0;
        uint32_t m_Remaining = 0;
        uint32_t m_GivenBack = 0;
    };

    explicit CSurfaceManager(bool nullDevice);
    /// Reports and releases what is still alive.
    ~CSurfaceManager();
    CSurfaceManager(const CSurfaceManager&) = delete;
    CSurfaceManager& operator=(const CSurfaceManager&) = delete;

    /// The back end the manager calls: the renderer's unless one is set here
    /// (null puts the renderer's back).
    void SetBackEnd(const SRendererAPIOps* ops) { m_Ops = ops; }
    const SRendererAPIOps* GetBackEnd() const;
    bool IsNullDevice() const { return m_NullDevice; }

    CSurface* CreateSurface(int32_t category, const char* name, const uint32_t* descriptors, uint8_t elementCount,
                            uint32_t vertexCount, const uint32_t* indexCounts, int32_t rangeCount, uint32_t flags);
    bool CreateSurfaceGetMaterials(int32_t category, const char* name, CSurface** surface, IMaterial** material,
                                   const char* materialFile);
    bool CreateSurfaceFromBuffers(int32_t category, const char* name, SSurfaceBuffersDesc& desc);
    CSurface* CreateInstance(CSurface* surface);
    void CreateInstanceStreams(CSurface* instance, const char* name);
    void ReleaseSurface(CSurface** surface, bool keepBuffers);

    /// A vertex-pool region of `size` bytes (rounded to 16); handle 0 when none.
    void GetVertexBuffer(RGeometryBuffer** handle, uint32_t* offset, uint32_t size);
    bool ReleaseVertexBuffer(RGeometryBuffer* handle, uint32_t size);
    void GetIndexBuffer(RGeometryBuffer** handle, uint32_t* offset, uint32_t size);
    bool ReleaseIndexBuffer(RGeometryBuffer* handle, uint32_t size);
    bool RegisterVertexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle, uint32_t* offset);
    bool RegisterIndexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle, uint32_t* offset);
    /// Blocks over buffers another owner made and releases itself: never
    /// allocated from, removed again by the unregister pair.
    void AddVertexBufferBlock(RGeometryBuffer* handle, uint32_t size);
    void AddIndexBufferBlock(RGeometryBuffer* handle, uint32_t size);
    void UnregisterVertexBuffer(RGeometryBuffer* handle);
    void UnregisterIndexBuffer(RGeometryBuffer* handle);

    void ReleaseDeviceBuffers();
    void RecreateDeviceBuffers();
    void CompactSurfaceLists();

    SVertexDeclaration* GetVertexDeclaration(const SSurfaceElement* elements, uint32_t count);
    void ReleaseVertexDeclaration(SVertexDeclaration* declaration);

    uint32_t GetSurfaceCount() const { return m_SurfaceCount; }
    uint32_t GetNodeBlockCount() const { return static_cast<uint32_t>(m_NodeBlocks.size()); }
    const ksl::list<SPoolBlock>& GetVertexPool() const { return m_VertexPool; }
    const ksl::list<SPoolBlock>& GetIndexPool() const { return m_IndexPool; }
    uint32_t GetDeclarationCount() const { return m_Declarations.size(); }
    /// Surfaces in list order (for reports and tests).
    std::vector<CSurface*> GetSurfaces() const;

private:
    struct SNodeBlock;
    SListNode* AllocNode();
    void LinkSurface(CSurface* surface);
    void UnlinkSurface(CSurface* surface);
    static void TakeRegion(ksl::list<SPoolBlock>& pool, RGeometryBuffer* buffer, uint32_t capacity, uint32_t request,
                           RGeometryBuffer** handle, uint32_t* offset);
    bool RegisterBuffer(bool vertex, const void* data, uint32_t size, RGeometryBuffer** handle, uint32_t* offset);
    bool GiveBack(ksl::list<SPoolBlock>& pool, RGeometryBuffer* handle, uint64_t size, bool vertex);
    bool SetUpElements(CSurface* s, int32_t category, const char* name);

    const SRendererAPIOps* m_Ops = nullptr;
    bool m_NullDevice;
    ksl::list<SPoolBlock> m_VertexPool;
    ksl::list<SVertexDeclaration> m_Declarations;
    ksl::list<SPoolBlock> m_IndexPool;
    SListNode* m_First = nullptr;
    SListNode* m_Last = nullptr;
    SListNode* m_FreeNodes = nullptr;
    uint32_t m_SurfaceCount = 0;
    std::vector<SNodeBlock*> m_NodeBlocks;
    std::recursive_mutex m_ListLock;
};

ENGINE_API extern CSurfaceManager* g_SurfaceManager;
