#pragma once
// A compact mesh built from pack data: the root object, its skin data and
// CPU vertex data stay in the pack's memory; the mesh holds its vertex and
// index buffer handles with their offsets and sizes. Released by Release.
#include "enginecore/Export.h"

#include <cstdint>
#include <string>

class CResourceDataPack;
struct RGeometryBuffer;

class ENGINE_API CCompactMesh {
public:
    /// A mesh over the given data, or null when the root object is missing.
    static CCompactMesh* Create(const char* name, const void* rootObject, const void* skinData,
                                const void* cpuVertexData, RGeometryBuffer* vertexBuffer, uint32_t vertexOffset,
                                uint32_t vertexSize, RGeometryBuffer* indexBuffer, uint32_t indexOffset,
                                uint32_t indexSize, CResourceDataPack* pack);
    void Release();
    const char* GetName() const { return m_Name.c_str(); }

    std::string m_Name;
    const void* m_Root = nullptr;
    const void* m_Skin = nullptr;
    const void* m_CpuVertices = nullptr;
    RGeometryBuffer* m_VertexBuffer = nullptr;
    uint32_t m_VertexOffset = 0;
    uint32_t m_VertexSize = 0;
    RGeometryBuffer* m_IndexBuffer = nullptr;
    uint32_t m_IndexOffset = 0;
    uint32_t m_IndexSize = 0;
    CResourceDataPack* m_Pack = nullptr;

private:
    CCompactMesh() = default;
    ~CCompactMesh() = default;
};
