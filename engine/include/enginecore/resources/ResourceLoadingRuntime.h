#pragma once
// CResourceLoadingRuntime: the one owner of loaded resource packs. It opens
// packs through CResourceDataPack, keeps them in a registry by name and by
// pack, lets its platform layer (CRLRPlatformPC) hand every resource to the
// manager of its kind and take it back before the pack goes, streams
// on-demand resources on two threads (the on-demand thread and the stream
// thread) and reports packs still alive at shut-down.
//
// One instance per process, made by CreateResourceLoadingRuntime and deleted
// by DestroyResourceLoadingRuntime (the game object owns it); Get() finds it.
// Pack loading and release run on the main thread. The registry has one lock
// that the on-demand thread takes too when it registers; reads of one pack
// are serialised by a read lock per pack (the stream thread and texture
// registration both read packs).
#include "enginecore/Export.h"
#include "enginecore/resources/ResourcePackRuntime.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "enginecore/resources/ResourceDataPack.h"
#include "vfsys/threads/Thread.h"

class CResourceDataPack;
class CCompactMesh;
class CTexture;
struct RGeometryBuffer;
struct STinyObjectsData;
struct RDPLogicalResource;
struct SRendererAPIOps;

/// LoadPack flags (bits not listed go to the pack reader unchanged).
namespace FLoadPack {
enum FLAGS : uint32_t {
    HEADERS_ONLY = 0x1,
    INDIRECT_OPEN = 0x2,
    ALLOCATION_HINT = 0x4,
    NO_REGISTRATION = 0x8,
    ALIASED = 0x40,
    ASSET_MANAGER = 0x80,
    REPORTED = 0x100,
    CROSS_LEVEL = 0x200,
    REPLACE_MESHES = 0x400,
};
} // namespace FLoadPack

/// Texture quality of the video settings; the initial value is 5.
namespace ETextureQuality {
enum TYPE : int32_t {
    Q0 = 0,
    Q1 = 1,
    Q2 = 2,
    Q3 = 3,
    Q4 = 4,
    Q5 = 5
};
}

/// The renderer as the runtime sees it. Without one the runtime behaves as
/// with the null renderer: no buffers, no locks.
class ENGINE_API IResourceRenderer {
public:
    virtual ~IResourceRenderer();
    virtual bool IsNullRenderer() = 0;
    virtual void Lock(const char* label) = 0;
    virtual void Unlock() = 0;
    /// The back end (null: none).
    virtual const SRendererAPIOps* GetBackEnd() = 0;
};

/// Per pack: the tiny objects and the buffers made from their geometry.
struct STinyObjectsHolder {
    STinyObjectsData* m_Data = nullptr;
    RGeometryBuffer* m_VertexBuffer = nullptr;
    RGeometryBuffer* m_IndexBuffer = nullptr;
    uint32_t m_VertexOffset = 0;
    uint32_t m_VertexSize = 0;
    uint32_t m_IndexOffset = 0;
    uint32_t m_IndexSize = 0;
};

struct SPackRecord {
    std::string m_Name;
    std::vector<CCompactMesh*> m_Meshes;
    std::vector<CTexture*> m_Textures;
    CResourceDataPack* m_Pack = nullptr;
    STinyObjectsHolder* m_TinyObjects = nullptr;
    RGeometryBuffer* m_SharedVertexBuffer = nullptr;
    RGeometryBuffer* m_SharedIndexBuffer = nullptr;
    uint32_t m_SharedVertexSize = 0;
    uint32_t m_SharedIndexSize = 0;
};

/// What CopyPackData moves out of a record and PastePackData puts back.
struct SPackData {
    std::vector<CCompactMesh*> m_Meshes;
    std::vector<CTexture*> m_Textures;
    STinyObjectsHolder* m_TinyObjects = nullptr;
};

/// A read shared by a caller and the stream thread; reference counted.
struct StreamOp {
    enum STATE : int32_t {
        IDLE = 0,
        QUEUED = 1,
        READING = 2,
        DONE = 3,
        CANCEL = 4
    };
    std::atomic<int32_t> m_State{IDLE};
    std::atomic<int32_t> m_References{1};

    /// A new operation in state 0 holding the creator's reference.
    static StreamOp* Create() { return new StreamOp; }
    void AddReference() { m_References.fetch_add(1); }
    /// Drops one reference; the last frees the operation.
    void Release()
    {
        if (m_References.fetch_sub(1) == 1)
            delete this;
    }
};

namespace StreamStatus {
enum ENUM : int32_t {
    DESCRIPTOR = 0,
    STARTED = 1,
    SUCCEEDED = 2,
    FAILED = 3
};
}

/// Status 0 hands a SStreamDescriptor*; the other statuses the user data.
typedef void (*StreamCallback)(void* argument, StreamStatus::ENUM status, uint32_t bytes);

struct SStreamDescriptor {
    void* m_User;
    CResourceDataPack** m_PackAndDestination; ///< the request's pack, then its destination
    void* m_PartField;
};

namespace EOnDemandState {
enum TYPE : int32_t {
    AddedToLoad = 0,
    AddedToUnload = 1,
    Scheduled = 2,
    Loaded = 3,
    Registered = 4,
    Removed = 5
};
}

/// A scheduled on-demand resource as callers hold it: an index with a
/// generation. A handle whose entry is gone answers "not loaded" and "failed".
typedef uint64_t OnDemandHandle;

namespace WaitFlags {
enum FLAGS : uint32_t {
    NONE = 0,
    EVENT = 1
};
}

class ENGINE_API CResourceLoadingRuntime : public IResourcePackRuntime {
public:
    static CResourceLoadingRuntime* Get();
    ~CResourceLoadingRuntime() override;

    // --- registry ---
    /// 0, -7 (missing), -8 (loaded already) or the reader's negative code.
    int32_t LoadPack(const char* path, CResourceDataPack** out, uint32_t flags, const char* alias);
    /// Unregisters the pack's resources and frees it (null does nothing).
    void ReleasePack(CResourceDataPack* pack, bool notify);
    SPackRecord* FindPackRecord(const char* name);
    SPackRecord* AddPackRecord(const char* name, CResourceDataPack* pack);
    void RemovePackRecord(SPackRecord* record, CResourceDataPack* pack);
    void UnregRpack(CResourceDataPack* pack, std::string& name);
    SPackData* CopyPackData(CResourceDataPack* pack);
    void PastePackData(CResourceDataPack* pack, SPackData* holder);
    void GetPackNames(std::vector<std::string>& out);
    uint32_t CalcPacksMemoryUsage();
    bool IsAnyPackLoaded();
    void ShowLeakingPacks();
    int32_t GetSkipMipLevelsBasedOnTexQuality(int32_t quality) const;
    /// One wanted resource of ExtractPackResources and its output buffers.
    struct SExtractRequest {
        std::string m_Name;
        uint32_t m_TypeId = 0;
        std::vector<void*> m_Buffers;
    };
    int32_t ExtractPackResources(const char* path, std::vector<SExtractRequest>& wanted,
                                 const std::vector<uint32_t>& typeIds);

    // --- switches and settings ---
    bool LooseResourcesAllowed() const { return m_LooseResourcesAllowed; }
    void SetLooseResourcesAllowed(bool on) { m_LooseResourcesAllowed = on; }
    bool FreeResourceLoading() const { return m_FreeResourceLoading; }
    void SetFreeResourceLoading(bool on) { m_FreeResourceLoading = on; }
    /// False inside the editor and the other work modes that are not the game.
    void SetNormalGameWorkMode(bool on) { m_NormalGameWorkMode = on; }
    bool IsNormalGameWorkMode() const { return m_NormalGameWorkMode; }
    void SetTextureQuality(int32_t quality) { m_TextureQuality = quality; }
    int32_t GetTextureQuality() const { return m_TextureQuality; }
    void SetRendererValue(int32_t value) { m_RendererValue = value; }
    void SetRenderer(IResourceRenderer* renderer) { m_Renderer = renderer; }
    IResourceRenderer* GetRenderer() const { return m_Renderer; }
    /// True without a renderer or with the null renderer.
    bool IsNullRenderer() const;
    /// The game's packs-released hook run by ReleasePack with notification.
    void SetPacksReleasedHook(void (*hook)(void*), void* user);

    // --- streaming ---
    bool StreamResource(StreamOp* op, CResourceDataPack* pack, CResourceDataPack::SPart* part, void* destination,
                        StreamCallback callback, void* user, int32_t priority, uint32_t offset, uint32_t count);
    bool CancelResource(StreamOp* op, bool wait);
    OnDemandHandle OnDemandSchedule(CResourceDataPack* pack, const char* name, uint32_t type, int32_t priority,
                                    uint32_t waitFlags);
    bool OnDemandIsLoaded(OnDemandHandle handle, bool* failed);
    void OnDemandWaitForResource(OnDemandHandle handle, bool* failed);
    void OnDemandUnload(OnDemandHandle handle);
    void OnDemandEvictAllFromPack(CResourceDataPack* pack);
    void OnDemandEvictAll() { OnDemandEvictAllFromPack(nullptr); }
    /// The result mesh of a registered entry, or null.
    CCompactMesh* OnDemandResult(OnDemandHandle handle);
    void StreamingOnLevelExit();
    /// Holds the read lock of a pack while it lives.
    std::unique_lock<std::recursive_mutex> LockPackReads(CResourceDataPack* pack);

    // --- IResourcePackRuntime ---
    void AddPack(CResourceDataPack* pack) override;
    void RemovePack(CResourceDataPack* pack) override;
    void* AllocateResourceMemory(uint32_t typeId, uint64_t size, uint32_t alignment, const char* name,
                                 bool memoryFlag) override;
    void FreeResourceMemory(uint32_t typeId, void* memory, bool memoryFlag) override;

    // --- platform operations ---
    virtual void OnPacksReleased() {}
    virtual uint32_t GetStreamPartCount(const RDPLogicalResource* entry, const char* name);
    virtual bool IsFreedAfterRegistration(uint32_t type);
    virtual bool Configure(uint32_t virtualMem, uint32_t gpuMem, uint32_t textureStreamMem,
                           uint32_t geometryStreamMem) = 0;
    virtual uint32_t GetSectorSize(const char* packPath) = 0;
    virtual void* AllocResourceMemory(uint32_t type, uint64_t size, uint32_t alignment, const char* name,
                                      uint32_t hint) = 0;
    virtual void FreeResourceMemoryOf(uint32_t type, void* memory, uint32_t hint) = 0;
    virtual bool OnBeforeLoad(CResourceDataPack*, uint32_t) { return false; }
    virtual void OnBeforeRelease(CResourceDataPack*) {}
    virtual CCompactMesh* RegisterMeshResourceEx(CResourceDataPack* pack, const RDPLogicalResource* entry) = 0;
    virtual void RegisterTextureResource(CResourceDataPack* pack, const RDPLogicalResource* entry) = 0;
    virtual void UnregisterTexturesResource(CResourceDataPack* pack, const RDPLogicalResource* entry) = 0;
    /// Releases the mesh's buffers, unregisters it and (when asked) removes it
    /// from its pack's record; the mesh is released.
    virtual void UnregisterMesh(CResourceDataPack* pack, CCompactMesh* mesh, bool removeFromRecord) = 0;

    /// Live pack objects (for tests and the leak report).
    size_t LivePackCount();

protected:
    CResourceDataPack* NewPack();
    CResourceLoadingRuntime();
    /// Starts both threads; called once the platform object is complete.
    void StartThreads();
    void StopThreads();
    SPackRecord* RecordOf(CResourceDataPack* pack);

    std::recursive_mutex m_RegistryLock;

private:
    struct SCompareName {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct SStreamRequest;
    struct SOnDemandResource;
    class CSemaphore {
    public:
        void Signal();
        void Wait();

    private:
        std::mutex m_Lock;
        std::condition_variable m_Cond;
        uint32_t m_Count = 0;
    };

    static uint32_t StreamThreadMain(void* self, sp_thread*);
    static uint32_t OnDemandThreadMain(void* self, sp_thread*);
    void StreamThread();
    void OnDemandThread();
    void OnDemandPass();
    void StartEntry(const std::shared_ptr<SOnDemandResource>& e);
    void RegisterEntry(const std::shared_ptr<SOnDemandResource>& e);
    void UnloadEntry(const std::shared_ptr<SOnDemandResource>& e);
    void DestroyEntry(const std::shared_ptr<SOnDemandResource>& e);
    void SettleEntry(SOnDemandResource& e);
    std::shared_ptr<SOnDemandResource> Lookup(OnDemandHandle handle);
    static void OnDemandCompletion(void* argument, StreamStatus::ENUM status, uint32_t bytes);

    std::map<std::string, std::unique_ptr<SPackRecord>, SCompareName> m_ByName;
    std::map<CResourceDataPack*, SPackRecord*> m_ByPack;
    std::vector<CResourceDataPack*> m_OnDemandSources;
    std::mutex m_LiveLock;
    std::vector<CResourceDataPack*> m_LivePacks;
    std::unordered_map<CResourceDataPack*, std::shared_ptr<std::recursive_mutex>> m_ReadLocks;
    int32_t m_RendererValue = 0;
    int32_t m_TextureQuality = 5;
    bool m_LooseResourcesAllowed = true;
    bool m_FreeResourceLoading = false;
    bool m_NormalGameWorkMode = true;
    IResourceRenderer* m_Renderer = nullptr;
    void (*m_PacksReleasedHook)(void*) = nullptr;
    void* m_PacksReleasedUser = nullptr;

    // On-demand side: the lists hold entries; the slot table maps handles.
    std::mutex m_OnDemandLock;
    std::mutex m_ScheduleLock;
    std::mutex m_UnloadLock;
    std::mutex m_InFlightLock;
    std::mutex m_RegisteredLock;
    std::list<std::shared_ptr<SOnDemandResource>> m_ScheduleQueue;
    std::list<std::shared_ptr<SOnDemandResource>> m_UnloadQueue;
    std::list<std::shared_ptr<SOnDemandResource>> m_InFlight;
    std::list<std::shared_ptr<SOnDemandResource>> m_Registered;
    std::mutex m_SlotLock;
    struct SSlot {
        std::shared_ptr<SOnDemandResource> m_Entry;
        uint32_t m_Generation = 1;
    };
    std::vector<SSlot> m_Slots;
    std::vector<uint32_t> m_FreeSlots;
    CSemaphore m_OnDemandSemaphore;
    sp_thread m_OnDemandThread;

    // Stream side.
    std::mutex m_RequestLock;
    std::list<SStreamRequest*> m_Requests;
    CSemaphore m_RequestSemaphore;
    sp_thread m_StreamThread;
    std::atomic<bool> m_Quit{false};
    bool m_ThreadsStarted = false;
};

/// Creates the PC runtime from the process command line and installs it for
/// packs; null when one exists already.
ENGINE_API CResourceLoadingRuntime* CreateResourceLoadingRuntime(const char* commandLine);
/// Stops its threads and deletes it; packs go back to the plain heap runtime.
ENGINE_API void DestroyResourceLoadingRuntime(CResourceLoadingRuntime* runtime);

namespace PackLoader {
/// Loads "<name>_pc.rpack" with the report line; true on success.
ENGINE_API bool Load(CResourceLoadingRuntime* runtime, const char* name, CResourceDataPack** out, bool directOpen,
                     bool levelLocal);
} // namespace PackLoader
