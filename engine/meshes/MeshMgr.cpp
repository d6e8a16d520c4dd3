// The mesh name table.
#include "enginecore/meshes/MeshMgr.h"

#include "enginecore/meshes/CompactMesh.h"
#include "vfsys/Log.h"

MeshMgr& MeshMgr::Get()
{
    static MeshMgr s_Manager;
    return s_Manager;
}

CCompactMesh* MeshMgr::Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto it = m_Meshes.find(name);
    return it != m_Meshes.end() ? it->second : nullptr;
}

int32_t MeshMgr::Register(CCompactMesh* mesh, const char* name, bool replace)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_Meshes.find(name);
    if (it != m_Meshes.end()) {
        if (!replace) {
            LOG_LINE(Log::ELevel::WARN, "Mesh", "mesh already loaded: '%s'!\n", name);
            return 1;
        }
        it->second = mesh;
        return 0;
    }
    m_Meshes.emplace(name, mesh);
    return 0;
}

void MeshMgr::Unregister(CCompactMesh* mesh)
{
    if (mesh == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto it = m_Meshes.find(mesh->m_Name);
    if (it != m_Meshes.end() && it->second == mesh)
        m_Meshes.erase(it);
}

size_t MeshMgr::Count()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Meshes.size();
}
