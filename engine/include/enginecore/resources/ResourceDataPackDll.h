#pragma once
// CResourceDataPackDll: a read-only view of one resource pack for programs
// outside the engine (tools that load the engine library). It wraps one
// CResourceDataPack; the operations' order is the tools' contract. Indices
// and records are checked: a bad one gives null (or 0), never an access
// outside the tables.
#include "enginecore/Export.h"
#include "enginecore/resources/ResourceDataPackStructures.h"

#include <cstdint>

class CResourceDataPack;

class ENGINE_API CResourceDataPackDll {
public:
    /// A new view without a pack, or null when memory is short.
    static CResourceDataPackDll* CreateResourceDataPackDll();

    virtual ~CResourceDataPackDll();
    /// Opens a pack (replacing the wrapped one); true on success. The pack
    /// keeps no files open for on-demand types.
    virtual bool Open(const char* path);
    /// Loads the pack's data without runtime notification.
    virtual bool LoadData();
    virtual void Release();
    virtual int32_t GetLogicalResourceCount();
    virtual const RDPLogicalResource* LogicalResourceAt(int32_t index);
    /// Part n of the resource; null when n is not below its part count.
    virtual const RDPResourceEntryHeader* PartAt(const RDPLogicalResource* logical, int32_t n);
    virtual void* GetPartMemory(const RDPResourceEntryHeader* part, uint32_t* size);
    /// Type id of the part's type, or -1 when it has none.
    virtual int32_t GetPartTypeId(const RDPResourceEntryHeader* part);
    virtual const char* GetLogicalResourceName(const RDPLogicalResource* logical);

    CResourceDataPackDll(const CResourceDataPackDll&) = delete;
    CResourceDataPackDll& operator=(const CResourceDataPackDll&) = delete;

private:
    CResourceDataPackDll() = default;
    int32_t PartIndex(const RDPResourceEntryHeader* part) const;
    int32_t LogicalIndex(const RDPLogicalResource* logical) const;

    CResourceDataPack* m_Pack = nullptr;
};
