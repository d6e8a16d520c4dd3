#pragma once
// The process-wide mesh manager: meshes by "%s.msh" name. Registration from
// packs adds and removes them; any thread may call (one lock).
#include "enginecore/Export.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class CCompactMesh;

class ENGINE_API MeshMgr {
public:
    static MeshMgr& Get();
    /// The mesh of that name, or null.
    CCompactMesh* Find(const char* name);
    /// 0 on success; 1 (WARN "mesh already loaded") for a name in use unless
    /// `replace` is set. A replaced mesh stays its registrar's to release.
    int32_t Register(CCompactMesh* mesh, const char* name, bool replace);
    /// Removes the mesh when it is the one registered under its name.
    void Unregister(CCompactMesh* mesh);
    size_t Count();

private:
    std::mutex m_Lock;
    std::unordered_map<std::string, CCompactMesh*> m_Meshes;
};
