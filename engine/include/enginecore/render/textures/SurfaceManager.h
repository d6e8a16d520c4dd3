#pragma once
// The surface manager: vertex and index buffers made from pack data. A
// buffer needs the renderer back end; without one (the null renderer, tools)
// nothing is created and the calls answer null.
//
// Any thread may call; one lock guards the bookkeeping.
#include "enginecore/Export.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct RGeometryBuffer;
struct SRendererAPIOps;

class ENGINE_API CSurfaceManager {
public:
    static CSurfaceManager& Get();

    /// The back end that creates buffers (null: none).
    void SetBackEnd(const SRendererAPIOps* ops);
    const SRendererAPIOps* GetBackEnd() const { return m_Ops; }

    /// A static buffer holding `size` bytes of data; offset is 0. Null when
    /// there is no back end or it refuses.
    RGeometryBuffer* RegisterVertexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle, uint32_t* offset);
    RGeometryBuffer* RegisterIndexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle, uint32_t* offset);
    void ReleaseVertexBuffer(RGeometryBuffer* handle, uint32_t size);
    void ReleaseIndexBuffer(RGeometryBuffer* handle, uint32_t size);

    /// Bookkeeping of the buffers shared by a whole pack.
    void AddSharedBuffer(RGeometryBuffer* handle, uint32_t size);
    void RemoveSharedBuffer(RGeometryBuffer* handle);
    /// Buffers created and not released, shared ones included.
    uint32_t LiveBufferCount();

private:
    using TCreateBuffer = RGeometryBuffer* (*)(uint32_t, const void*, uint32_t, const char*);
    RGeometryBuffer* RegisterBuffer(TCreateBuffer create, const char* name, const void* data, uint32_t size,
                                    RGeometryBuffer** handle, uint32_t* offset);
    const SRendererAPIOps* m_Ops = nullptr;
    std::mutex m_Lock;
    uint32_t m_Live = 0;
    std::vector<RGeometryBuffer*> m_Shared;
};
