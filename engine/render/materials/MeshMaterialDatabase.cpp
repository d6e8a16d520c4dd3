// Per-mesh material databases and their process-wide map.
#include "enginecore/render/materials/MeshMaterialDatabase.h"

#include "enginecore/render/materials/Material.h"
#include "enginecore/render/materials/MaterialMgr.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr EMem::TYPE MESH_MATERIALS = EMem::TYPE(42);

ksl::map<const void*, MeshMaterialDatabaseHolder*>& Databases()
{
    static ksl::map<const void*, MeshMaterialDatabaseHolder*> s_Map;
    return s_Map;
}

char* CopyName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr)
        std::memcpy(copy, name, n);
    return copy;
}

} // namespace

MeshMaterialDatabaseHolder::MeshMaterialDatabaseHolder(IMeshMaterialSource* mesh) : m_Entries(MESH_MATERIALS)
{
    if (mesh == nullptr)
        return;
    m_MaterialCount = mesh->GetMaterialCount();
    m_RemapCount = mesh->GetRemapCount();
    m_Entries.resize(m_MaterialCount);
    for (uint32_t i = 0; i < m_MaterialCount; ++i) {
        SEntry& e = m_Entries[i];
        e.m_Name = CopyName(mesh->GetMaterialName(i, &e.m_Flags));
        e.m_Material = mesh->GetMaterial(i, true);
    }
}

MeshMaterialDatabaseHolder::~MeshMaterialDatabaseHolder() { Release(); }

uint32_t MeshMaterialDatabaseHolder::AddMaterial(const char* name, uint32_t flags)
{
    SEntry e;
    e.m_Name = CopyName(name);
    e.m_Flags = flags;
    // A name the manager cannot load is stored with the manager's fallback:
    // the entry and its index exist all the same.
    CMaterialMgr& manager = CMaterialMgr::Get();
    e.m_Material = manager.LoadMaterial(nullptr, name, flags, "MeshMaterialDatabaseHolder::AddMaterial");
    m_Entries.push_back(e);
    return m_MaterialCount++;
}

void MeshMaterialDatabaseHolder::Release()
{
    for (SEntry& e : m_Entries) {
        CMaterialMgr::Get().ReleaseMaterial(&e.m_Material);
        std::free(e.m_Name);
        e.m_Name = nullptr;
    }
    m_Entries = ksl::vector<SEntry>(MESH_MATERIALS);
    m_MaterialCount = 0;
}

void MeshMaterialDatabaseHolder::Insert(const void* mesh, MeshMaterialDatabaseHolder* database)
{
    DestroyForMesh(mesh);
    Databases().insert(mesh, database);
}

MeshMaterialDatabaseHolder* MeshMaterialDatabaseHolder::Find(const void* mesh)
{
    auto& map = Databases();
    const auto it = map.find(mesh);
    return it != map.end() ? it->second : nullptr;
}

void MeshMaterialDatabaseHolder::DestroyForMesh(const void* mesh)
{
    auto& map = Databases();
    const auto it = map.lower_bound(mesh);
    if (it == map.end() || it->first != mesh)
        return;
    MeshMaterialDatabaseHolder* database = it->second;
    it->second = nullptr;
    map.erase(it);
    delete database; // releases its entries
}

void MeshMaterialDatabaseHolder::DestroyAll()
{
    auto& map = Databases();
    for (auto& entry : map) {
        delete entry.second;
        entry.second = nullptr;
    }
    map.clear();
}

uint32_t MeshMaterialDatabaseHolder::GetDatabaseCount() { return Databases().size(); }
