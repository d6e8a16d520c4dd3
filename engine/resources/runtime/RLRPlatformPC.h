#pragma once
// CRLRPlatformPC: the PC platform layer of the resource loading runtime. It
// chooses what a pack loads, hands every resource to the manager of its kind
// in a fixed order of types after the load, takes them back in a fixed order
// before the pack goes, owns resource memory (page-aligned allocations) and
// the vertex and index buffers made from pack data.
#include "enginecore/resources/ResourceLoadingRuntime.h"

class CRLRPlatformPC final : public CResourceLoadingRuntime {
public:
    explicit CRLRPlatformPC(const char* commandLine);
    ~CRLRPlatformPC() override;

    char GetPlatformLetter() override { return 'L'; }
    void OnPackLoaded(CResourceDataPack* pack) override;
    void OnPackLoadFailed(CResourceDataPack*, int32_t) override {}

    uint32_t GetStreamPartCount(const RDPLogicalResource* entry, const char* name) override;
    bool IsFreedAfterRegistration(uint32_t type) override;
    bool Configure(uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
    uint32_t GetSectorSize(const char* packPath) override;
    void* AllocResourceMemory(uint32_t type, uint64_t size, uint32_t alignment, const char* name,
                              uint32_t hint) override;
    void FreeResourceMemoryOf(uint32_t type, void* memory, uint32_t hint) override;
    bool OnBeforeLoad(CResourceDataPack* pack, uint32_t flags) override;
    void OnBeforeRelease(CResourceDataPack* pack) override;
    CCompactMesh* RegisterMeshResourceEx(CResourceDataPack* pack, const RDPLogicalResource* entry) override;
    void RegisterTextureResource(CResourceDataPack* pack, const RDPLogicalResource* entry) override;
    void UnregisterTexturesResource(CResourceDataPack* pack, const RDPLogicalResource* entry) override;
    void UnregisterMesh(CResourceDataPack* pack, CCompactMesh* mesh, bool removeFromRecord) override;

    bool IsTextureStreamingDisabled() const { return m_TextureStreamingDisabled; }

private:
    void RegisterAnimationResource(CResourceDataPack* pack, const RDPLogicalResource* entry);
    void UnregisterAnimationResource(CResourceDataPack* pack, const RDPLogicalResource* entry);
    void RegisterAnimationScrResource(CResourceDataPack* pack, const RDPLogicalResource* entry);
    void UnregisterAnimationScrResource(CResourceDataPack* pack, const RDPLogicalResource* entry);
    void RegisterFxResource(CResourceDataPack* pack, const RDPLogicalResource* entry);
    void RegisterTinyObjectsResource(CResourceDataPack* pack, const RDPLogicalResource* entry);
    void UnregisterTinyObjectsResource(CResourceDataPack* pack, const RDPLogicalResource* entry);
    void CreateSharedBuffers(CResourceDataPack* pack);
    RGeometryBuffer* CreatePackBuffer(CResourceDataPack* pack, const RDPPartRequest& part, bool index,
                                      RGeometryBuffer** handle, uint32_t* offset, uint32_t* size);
    bool ReleasePackBuffer(CResourceDataPack* pack, RGeometryBuffer* handle, bool index, uint32_t size);
    void ReleaseMeshBuffers(CResourceDataPack* pack, CCompactMesh* mesh);
    /// Frees what a part holds, whoever allocated it.
    void FreePartMemory(CResourceDataPack* pack, CResourceDataPack::SPart& part);
    int32_t TextureSkip(int32_t materialQuality) const;
    uint32_t VideoMemoryMB();

    bool m_TextureStreamingDisabled = false;
};
