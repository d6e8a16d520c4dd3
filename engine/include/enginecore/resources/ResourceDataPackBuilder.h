#pragma once
// CResourceDataPackBuilder: the writer side of packs, for the outside pack
// compiler. Resources are gathered in memory (or taken from an existing pack
// with Open) and Write lays the file out. The compiler gets a builder from
// CreateDataPackBuilder and calls only its virtual operations, whose order it
// relies on. A builder is used by one thread; only writing a type of
// storage mode 3 starts threads of its own.
//
// Write changes what it writes (mode-3 parts then hold their compressed
// streams, shared parts no data): a builder is written once.
#include "enginecore/Export.h"
#include "enginecore/resources/ResourceDataPackStructures.h"

#include <cstdint>
#include <vector>

#include "ksl/string.h"

namespace fs {
class ifile;
}

/// Progress callback (user value, stage, value). Stages: 0 begin, 1 percent
/// done, 2 end, 3 after a type (value points at three u32: id, packed and
/// unpacked bytes), 4 before a type (its id), 5 compression threads.
typedef void (*RDPProgressCallback)(void* user, int32_t stage, uintptr_t value);

/// Builder flags given to Create.
namespace FRDPBuilder {
enum FLAGS : uint32_t {
    BIG_ENDIAN_OUT = 1u << 0,
    ZLIB_BEST = 1u << 1,
    ZLIB_FAST = 1u << 3, ///< wins over ZLIB_BEST
    LZMA = 1u << 4,      ///< only without the zlib bits
    WRITE_EMPTY = 1u << 5,
    VARIANT_MASK = 0xF0000000u,
};
} // namespace FRDPBuilder

/// Data modes of AddPhysicalResource.
namespace FRDPData {
enum FLAGS : uint32_t {
    COPY = 0,        ///< the builder copies the data
    TAKE = 1,        ///< the builder takes the memory over (frees it with free())
    BORROW = 2,      ///< the caller keeps the memory
    PLACEHOLDER = 4, ///< with BORROW: a part without bytes
};
} // namespace FRDPData

struct SRDPBuilderPart {
    static constexpr uint32_t OWNED = 1;
    static constexpr uint32_t PLACEHOLDER = 2;

    RDPResourceEntryHeader m_Header{};
    uint8_t* m_Data = nullptr;
    uint32_t m_DataLength = 0;
    uint32_t m_DataFlags = 0;
    uint32_t m_TypeId = 0;
};

struct SRDPBuilderResource {
    uint32_t m_Word =
        0; ///< as the reader's logical word: bits 0-15 first part, 18-20 parts - 1, 21 compiler, 22 hidden, 23 texture, 24-31 type
    uint16_t m_NameIndex = 0;
    std::vector<SRDPBuilderPart> m_Parts;
    ksl::string_base<char> m_Name;
};

class ENGINE_API CResourceDataPackBuilder {
public:
    CResourceDataPackBuilder();

    virtual void ErrorText(ksl::string_base<char>& out, int32_t code);
    virtual ~CResourceDataPackBuilder();
    /// Destroys the builder.
    virtual void Release();
    /// Empties the builder; data it owns is freed, borrowed data is not.
    virtual void Clear();
    virtual void SetProgressCallback(RDPProgressCallback callback, void* user);
    /// Sets path, callback, flags (FRDPBuilder) and alignment (0: 2048); keeps the content.
    virtual int32_t Create(const char* path, RDPProgressCallback callback, void* user, uint32_t flags,
                           uint32_t alignment);
    /// Reads an existing pack through `file` (opened here, left open).
    virtual int32_t Open(const char* path, fs::ifile* file);
    /// Lays out and writes the pack; deletes the output on any failure.
    virtual int32_t Write();
    virtual int32_t LoadTypeData(uint32_t typeId, fs::ifile* file);
    /// Per-part storage: a new buffer (free()) that the caller owns; per type:
    /// the builder's copy after LoadTypeData.
    virtual uint8_t* GetPartData(int32_t logical, int32_t part, fs::ifile* file);
    /// A per-type block (free()) for modes 0 and 2, else null; returns its size.
    virtual uint32_t GetTypeData(uint32_t typeId, fs::ifile* file, uint8_t** block);
    virtual void SetPath(const char* path);
    virtual RDPResourceTypeHeader* SetTypeAlignment(uint32_t typeId, uint32_t alignment);
    virtual RDPResourceTypeHeader* SetTypeStorage(uint32_t typeId, uint32_t mode);
    virtual RDPResourceTypeHeader* SetTypeDedupe(uint32_t typeId, bool on);
    virtual RDPResourceTypeHeader* SetTypeOnDemand(uint32_t typeId, bool on);
    virtual RDPResourceTypeHeader* FindType(uint32_t typeId);
    virtual RDPResourceTypeHeader* TypeAt(int32_t index);
    virtual int32_t AddLogicalResource(uint32_t typeId, bool compilerFlag);
    /// The n-th resource of the type (0: any type) named so, ignoring case; -1.
    virtual int32_t FindLogicalResource(uint32_t typeId, const char* name, int32_t n);
    virtual void SetLogicalResourceName(int32_t index, const char* name);
    virtual void SetLogicalResourceEnabled(int32_t index, bool enabled);
    /// Index of the new part in the resource, -1 for a bad index or a ninth part.
    virtual int32_t AddPhysicalResource(int32_t logical, uint32_t typeId, void* data, uint32_t size, uint32_t mode);
    virtual int32_t AddResource(uint32_t typeId, const char* name, const void* data, uint32_t size, bool replace,
                                int32_t* index);
    virtual void RemoveLogicalResource(int32_t index);
    virtual const RDPMainHeader* GetHeader();
    virtual int32_t GetLogicalResourceCount();
    virtual SRDPBuilderResource* LogicalResourceAt(int32_t index);
    virtual const SRDPBuilderResource* LogicalResourceAt(int32_t index) const;
    virtual const char* LogicalResourceName(int32_t index);
    virtual SRDPBuilderPart* PartOf(SRDPBuilderResource* resource, int32_t part);
    virtual SRDPBuilderPart* PartAt(int32_t logical, int32_t part);
    virtual int32_t FindPartIndexOfType(const SRDPBuilderResource* resource, uint32_t typeId, int32_t n);
    virtual uint32_t LogicalResourceDataSize(int32_t index);
    virtual RDPResourceTypeHeader* TypeOfPart(const SRDPBuilderPart* part);
    virtual uint8_t* PartData(int32_t logical, int32_t part);
    virtual uint8_t* PartDataByPointer(const SRDPBuilderPart* part);

    CResourceDataPackBuilder(const CResourceDataPackBuilder&) = delete;
    CResourceDataPackBuilder& operator=(const CResourceDataPackBuilder&) = delete;

    /// Most parts one logical resource can hold in the file.
    static constexpr uint32_t MAX_PARTS = 8;

private:
    struct SLayout;
    RDPResourceTypeHeader* FindOrCreateType(uint32_t typeId);
    void Compact();
    void BuildTables(SLayout& layout);
    int32_t WriteData(fs::ifile& file, uint64_t start, SLayout& layout);
    int32_t WriteTables(fs::ifile& file, SLayout& layout);
    int32_t CompressParts(uint32_t typeIndex, SLayout& layout);
    void Progress(int32_t stage, uintptr_t value);
    uint32_t CompressionMethod() const;
    bool ReadStream(fs::ifile* file, uint64_t offset, uint32_t size, uint32_t outSize, uint8_t* out);
    static void FreePart(SRDPBuilderPart& part);

    std::vector<RDPResourceTypeHeader> m_Types;
    std::vector<SRDPBuilderResource> m_Resources;
    RDPMainHeader m_Header{};
    uint32_t m_Alignment = 2048;
    ksl::string_base<char> m_Path;
    RDPProgressCallback m_Callback = nullptr;
    void* m_CallbackUser = nullptr;
    uint32_t m_Flags = 0;
};

/// A new empty builder, or null when memory is short.
extern "C" ENGINE_API CResourceDataPackBuilder* CreateDataPackBuilder();
/// Compares resource a of builder A with resource b of builder B part by
/// part; the first difference is appended to `text` (when given).
extern "C++" ENGINE_API bool AreRpackResourcesEqual(CResourceDataPackBuilder* builderA, SRDPBuilderResource* a,
                                                    CResourceDataPackBuilder* builderB, SRDPBuilderResource* b,
                                                    ksl::string_base<char>* text);
