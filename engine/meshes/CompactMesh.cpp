// Compact meshes over pack data.
#include "enginecore/meshes/CompactMesh.h"

CCompactMesh* CCompactMesh::Create(const char* name, const void* rootObject, const void* skinData,
                                   const void* cpuVertexData, RGeometryBuffer* vertexBuffer, uint32_t vertexOffset,
                                   uint32_t vertexSize, RGeometryBuffer* indexBuffer, uint32_t indexOffset,
                                   uint32_t indexSize, CResourceDataPack* pack)
{
    if (rootObject == nullptr || name == nullptr)
        return nullptr;
    CCompactMesh* m = new CCompactMesh;
    m->m_Name = name;
    m->m_Root = rootObject;
    m->m_Skin = skinData;
    m->m_CpuVertices = cpuVertexData;
    m->m_VertexBuffer = vertexBuffer;
    m->m_VertexOffset = vertexOffset;
    m->m_VertexSize = vertexSize;
    m->m_IndexBuffer = indexBuffer;
    m->m_IndexOffset = indexOffset;
    m->m_IndexSize = indexSize;
    m->m_Pack = pack;
    return m;
}

void CCompactMesh::Release() { delete this; }
