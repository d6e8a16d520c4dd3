#pragma once
// Material databases of meshes whose materials are remapped at run time: a
// list of (name, material, flags), first copied from the mesh, to which a
// remapping appends the materials the mesh did not have. All databases live in
// one process-wide map keyed by the mesh, which the mesh's material queries
// look in first.
//
// Threads: no lock; used by the thread that loads and destroys meshes.
#include "enginecore/Export.h"

#include "ksl/map.h"
#include "ksl/vector.h"

#include <cstdint>

class IMaterial;

/// What a database copies from its mesh at construction.
class ENGINE_API IMeshMaterialSource {
public:
    virtual ~IMeshMaterialSource() = default;
    virtual uint32_t GetMaterialCount() = 0;
    /// The number of mesh materials a remapping walks.
    virtual uint32_t GetRemapCount() = 0;
    virtual const char* GetMaterialName(uint32_t index, uint32_t* flags) = 0;
    /// The material object of `index`, with a new reference when `addRef`.
    virtual IMaterial* GetMaterial(uint32_t index, bool addRef) = 0;
};

class ENGINE_API MeshMaterialDatabaseHolder {
public:
    struct SEntry {
        char* m_Name = nullptr;
        IMaterial* m_Material = nullptr; ///< holds one reference
        uint32_t m_Flags = 0;
    };

    explicit MeshMaterialDatabaseHolder(IMeshMaterialSource* mesh);
    ~MeshMaterialDatabaseHolder();
    MeshMaterialDatabaseHolder(const MeshMaterialDatabaseHolder&) = delete;
    MeshMaterialDatabaseHolder& operator=(const MeshMaterialDatabaseHolder&) = delete;

    /// Appends a material loaded through the material manager; its index.
    uint32_t AddMaterial(const char* name, uint32_t flags);
    /// Gives every material back and frees the names; the list empties.
    void Release();

    uint32_t GetMaterialCount() const { return m_MaterialCount; }
    uint32_t GetRemapCount() const { return m_RemapCount; }
    const SEntry& GetEntry(uint32_t i) const { return m_Entries[i]; }

    // ---- the process-wide map (keyed by the compact mesh)
    /// Inserts the database of `mesh` (a previous one is released first).
    static void Insert(const void* mesh, MeshMaterialDatabaseHolder* database);
    /// The database of `mesh`, or null.
    static MeshMaterialDatabaseHolder* Find(const void* mesh);
    /// Releases and deletes the database of `mesh`; none: nothing happens.
    static void DestroyForMesh(const void* mesh);
    /// Releases and deletes every database in key order, then empties the map.
    static void DestroyAll();
    static uint32_t GetDatabaseCount();

private:
    uint32_t m_RemapCount = 0;
    uint32_t m_MaterialCount = 0;
    ksl::vector<SEntry> m_Entries;
};
