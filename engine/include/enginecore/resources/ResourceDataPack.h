#pragma once
// CResourceDataPack: one opened resource pack. OpenPack reads and checks the
// header and tables (and merges a patch pack, see ResourceDataPack_Patch),
// keeps the file open for asynchronous reads through the IO queue, LoadData
// reads every preloaded type into memory given by the runtime, and
// LoadResourcePart reads single parts for the streamer.
//
// Nothing read from a pack is trusted: every count, offset and index is
// checked against the file, the tables and the allocations before use, and a
// bad pack gives -2 with an error line in category "ResPack".
//
// A pack does no locking: LoadData and LoadResourcePart calls on one pack
// must not overlap (they share one asynchronous-read context). Only the
// reference count is changed atomically.
#include "enginecore/Export.h"
#include "enginecore/resources/ResourceDataPackStructures.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "ksl/string.h"

struct SFsFile;
struct SFsAsyncRequest;
namespace fs {
class ifile;
}

/// OpenPack flags.
namespace FRDPOpen {
enum FLAGS : uint32_t {
    VIRTUAL_FILE = 0x2,    ///< the data file is a virtual name, resolved by the mounted sources
    NO_KEEP_OPEN = 0x10,   ///< never keep files open for on-demand types
    NO_PATCH = 0x80,       ///< no patch lookup
    IS_PATCH = 0x40000000, ///< opening a patch: no patch lookup
};
} // namespace FRDPOpen

class ENGINE_API CResourceDataPack {
public:
    /// State word bits besides the alignment (bits 0-23).
    static constexpr uint32_t STATE_NOT_PRELOADED = 1u << 1;
    static constexpr uint32_t STATE_NO_REGISTRATION = 1u << 24;
    static constexpr uint32_t STATE_KEEP_OPEN = 1u << 25;
    static constexpr uint32_t STATE_MEMORY_FLAG = 1u << 26;

    /// Type record states.
    static constexpr uint8_t TYPE_LOADED = 1;
    static constexpr uint8_t TYPE_NOT_PRELOADED = 2;
    static constexpr uint8_t TYPE_HAS_PATCH = 4;

    struct SType {
        RDPResourceTypeHeader m_Header;
        uint8_t* m_Block = nullptr; ///< per-type storage: the data block
        uint32_t m_BlockSize = 0;
        uint32_t m_PatchBase = 0; ///< where the patch's data starts in the block
        uint8_t m_State = 0;
        RDPResourceTypeHeader m_PatchHeader;
    };

    struct SPart {
        RDPResourceEntryHeader m_Header;
        uint64_t m_Memory = 0; ///< per-part storage: address, bit 0 when the pack frees it
        uint64_t m_Reserved = 0;
    };

    CResourceDataPack();
    ~CResourceDataPack();
    CResourceDataPack(const CResourceDataPack&) = delete;
    CResourceDataPack& operator=(const CResourceDataPack&) = delete;

    /// Opens the pack (FRDPOpen flags): 0 or a negative EResPackErrorCode.
    int32_t OpenPack(const char* path, uint32_t flags);
    /// Reads the data of all types that are not streamed, the patch's
    /// included; `notify` reports the outcome to the runtime.
    int32_t LoadData(bool notify);
    /// Loads one part, or `count` bytes (0: the part's size) from
    /// `extraOffset` on, into destination (null: memory from the runtime).
    int32_t LoadResourcePart(SPart* part, void* destination, uint32_t* checksum, uint32_t extraOffset, uint32_t count);
    /// Fills the requests from the resource's parts; false when a mandatory
    /// request stays without data.
    bool GetResources(const RDPLogicalResource* logical, RDPPartRequest* requests, int32_t count);
    void* GetResourceMemoryPtr(const SPart* part, uint32_t* size) const;
    /// Name of the resource that owns the part; "" when the part's indices are bad.
    const char* GetPhysicalResourceParentName(const SPart* part) const;
    void OnDemandSetResourceMemory(SPart* part, void* memory) { part->m_Memory = uint64_t(uintptr_t(memory)); }
    const RDPLogicalResource* FindLogicalResource(uint32_t typeId, const char* name) const;
    SPart* FindPartOfType(const RDPLogicalResource* logical, uint32_t typeId, uint32_t n);
    void MarkPartsOnDemand(const RDPLogicalResource* logical, uint32_t typeId);
    void SetTypePreload(uint32_t typeId, bool preload);
    void SetTexturePartsOnDemand(uint32_t typeId, bool preload);
    void MarkAllNotPreloaded();
    /// With ready equal to 1: each listed type's memory is freed and replaced
    /// by the matching block (blocks[i] for typeIds[i]).
    void InstallExternalTypeMemory(int32_t ready, void* const* blocks, const uint32_t* typeIds, uint32_t count);
    void FreeTypeMemory(SType& type);
    void FreeAllResourceMemory();
    void ClosePackFiles();
    /// The registered name after its last separator, or "".
    ksl::string_base<char> GetPackName() const;
    /// The registered name without folder and extension.
    ksl::string_base<char> GetPackFileName() const;
    int32_t AddRpackReference() { return m_RefCount.fetch_add(1) + 1; }
    int32_t ReleaseRpackReference();
    /// Bytes held by the pack object and its tables; logs the type table at DEBG.
    uint64_t CalcMemoryUsage() const;

    /// Name (of a logical resource's name index), or "" when out of range.
    const char* NameAt(uint32_t nameIndex) const;
    /// Index of the type record of a part, or -1 (no type or a bad index).
    int32_t TypeIndexOf(const SPart& part) const;

    // The runtime reads these directly.
    SFsFile* m_File = nullptr;
    int32_t m_IoPriority = -10;
    SFsAsyncRequest* m_IoContext = nullptr;
    uint32_t m_State = 0;
    std::atomic<int32_t> m_RefCount{0};
    uint32_t m_OpenFlags = 0;
    RDPMainHeader m_Header{};
    std::vector<SType> m_Types;
    std::vector<SPart> m_Parts;
    std::vector<RDPLogicalResource> m_Logical;
    std::vector<uint32_t> m_NameOffsets;
    std::vector<char> m_NameBlock;
    const char* m_RegisteredName = nullptr;
    CResourceDataPack* m_Patch = nullptr;

private:
    struct STask;
    int32_t OpenAndValidate(fs::ifile& reader, const char* path);
    int32_t LoadHeaders(fs::ifile& reader, const char* path, uint64_t fileLength);
    int32_t CheckTables(const char* path, uint64_t fileLength);
    void MarkOnDemandTypes(uint32_t flags);
    int32_t InitializeOverlappedIO(const char* path, uint32_t flags);
    int32_t LookupPatch(ksl::string_base<char>& path);
    int32_t ApplyPatchHeaders(const char* path);
    uint32_t Alignment() const { return m_State & 0xFFFFFF; }
    bool MemoryFlag() const { return (m_State & STATE_MEMORY_FLAG) != 0; }
    int32_t CollectTypeLoadTasks(uint32_t typeIndex, std::vector<STask>& base, std::vector<STask>& patch);
    uint64_t CollectBlockTasks(uint32_t typeIndex, uint32_t a, std::vector<STask>& base, std::vector<STask>& patch);
    uint64_t CollectPartTasks(uint32_t typeIndex, uint32_t a, std::vector<STask>& base, std::vector<STask>& patch);
    int32_t RunLoadTasks(std::vector<STask>& tasks, bool notify);
    int32_t RunTask(STask& task, bool notify, uint32_t* checksum);
    int32_t LoadUncompressedTask(STask& task, bool notify, bool perPart);
    int32_t LoadCompressedTask(STask& task, bool notify, uint32_t* checksum);
    int32_t Fail(bool notify, int32_t code);
    void ReleasePartMemory(SPart& part, uint32_t typeId);
    bool SubmitRead(SFsFile* file, void* buffer, uint64_t offset, uint32_t size, SFsAsyncRequest* request);
    bool WaitRead(uint32_t size, SFsAsyncRequest* request);
    int32_t PrepareUncompressedTask(STask& task, bool perPart);

    static constexpr size_t READ_AHEAD = 8;
    /// Requests of the reads kept in flight while per-part data loads.
    SFsAsyncRequest* m_ReadAhead[READ_AHEAD] = {};
};
