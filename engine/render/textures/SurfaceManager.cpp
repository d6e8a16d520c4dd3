// Vertex and index buffers from pack data, made by the renderer back end.
#include "enginecore/render/textures/SurfaceManager.h"

#include <algorithm>

#include "enginecore/render/RendererApi.h"

CSurfaceManager& CSurfaceManager::Get()
{
    static CSurfaceManager s_Manager;
    return s_Manager;
}

void CSurfaceManager::SetBackEnd(const SRendererAPIOps* ops) { m_Ops = ops; }

RGeometryBuffer* CSurfaceManager::RegisterBuffer(TCreateBuffer create, const char* name, const void* data,
                                                 uint32_t size, RGeometryBuffer** handle, uint32_t* offset)
{
    RGeometryBuffer* b = nullptr;
    if (create != nullptr && data != nullptr && size != 0)
        b = create(size, data, 0, name);
    if (b != nullptr) {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Live;
    }
    if (handle != nullptr)
        *handle = b;
    if (offset != nullptr)
        *offset = 0;
    return b;
}

RGeometryBuffer* CSurfaceManager::RegisterVertexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle,
                                                       uint32_t* offset)
{
    return RegisterBuffer(m_Ops != nullptr ? m_Ops->RCreateStaticVertexBuffer : nullptr, "pack vertices", data, size,
                          handle, offset);
}

RGeometryBuffer* CSurfaceManager::RegisterIndexBuffer(const void* data, uint32_t size, RGeometryBuffer** handle,
                                                      uint32_t* offset)
{
    return RegisterBuffer(m_Ops != nullptr ? m_Ops->RCreateStaticIndexBuffer : nullptr, "pack indices", data, size,
                          handle, offset);
}

void CSurfaceManager::ReleaseVertexBuffer(RGeometryBuffer* handle, uint32_t)
{
    if (handle == nullptr || m_Ops == nullptr)
        return;
    if (m_Ops->RReleaseStaticVertexBuffer != nullptr)
        m_Ops->RReleaseStaticVertexBuffer(&handle);
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Live != 0)
        --m_Live;
}

void CSurfaceManager::ReleaseIndexBuffer(RGeometryBuffer* handle, uint32_t)
{
    if (handle == nullptr || m_Ops == nullptr)
        return;
    if (m_Ops->RReleaseStaticIndexBuffer != nullptr)
        m_Ops->RReleaseStaticIndexBuffer(&handle);
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Live != 0)
        --m_Live;
}

void CSurfaceManager::AddSharedBuffer(RGeometryBuffer* handle, uint32_t)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Shared.push_back(handle);
}

void CSurfaceManager::RemoveSharedBuffer(RGeometryBuffer* handle)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto it = std::find(m_Shared.begin(), m_Shared.end(), handle);
    if (it != m_Shared.end())
        m_Shared.erase(it);
}

uint32_t CSurfaceManager::LiveBufferCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Live;
}
