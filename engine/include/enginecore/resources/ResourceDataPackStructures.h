#pragma once
// The records of a resource pack file (".rpack", and its patch ".rpacz"), the
// in-memory logical record of the reader and the result codes shared by the
// reader and the builder.
//
// File layout: main header (36 bytes), T type headers (20), P part records
// (16), L logical records (12), N u32 name offsets, a name block of B bytes,
// zero bytes up to the data start (a multiple of the pack alignment A), then
// the data of each type in type order. Multi-byte fields are little-endian.
#include "enginecore/Export.h"

#include <cstdint>

/// Results of pack operations: 0 success, negative failures. The reader uses
/// -1 cannot open, -2 invalid header or table, -3 read error or offset beyond
/// 32 bits, -4 no memory or no decompressor; the builder's meanings are its
/// error texts (CResourceDataPackBuilder::ErrorText).
namespace EResPackErrorCode {
enum TYPE : int32_t {
    OK = 0,
    E_OPEN = -1,        ///< reader: cannot open; builder: cannot create the pack file
    E_FORMAT = -2,      ///< reader: invalid header or table; builder: write error
    E_READ = -3,        ///< reader: read error; builder: not enough disk space
    E_MEMORY = -4,      ///< reader: no memory or decompressor; builder: compression error
    E_UNSUPPORTED = -5, ///< builder: unsupported function
    E_OPEN_PACK = -6,   ///< builder: cannot open a pack file
    E_READ_PACK = -7,   ///< builder: cannot read; runtime: missing file
    E_LOADED = -8,      ///< runtime: a pack of that name is loaded already
};
} // namespace EResPackErrorCode

/// Storage modes of a type (type flags bits 24-27).
namespace ERDPStorage {
enum TYPE : uint32_t {
    UNCOMPRESSED_TYPE = 0, ///< "U/T"
    UNCOMPRESSED_PART = 1, ///< "U/R"
    COMPRESSED_TYPE = 2,   ///< "C/T"
    COMPRESSED_PART = 3,   ///< "C/R"
};
} // namespace ERDPStorage

/// Compression methods of the main header (flags bits 0-1).
namespace ERDPCompression {
enum TYPE : uint32_t {
    NONE = 0,
    ZLIB = 1,
    LZMA = 2
};
} // namespace ERDPCompression

/// The header version this system writes and accepts.
ENGINE_API uint32_t GetRDPMainHeaderVersion();

#pragma pack(push, 1)

struct RDPMainHeader {
    char m_Magic[3];            ///< "RP6"
    char m_Platform;            ///< 'L' little-endian (PC), 'B' big-endian
    uint32_t m_Version;         ///< 1
    uint32_t m_Flags;           ///< bits 0-1 compression, bits 28-31 format variant
    uint32_t m_PartCount;       ///< P
    uint32_t m_TypeCount;       ///< T
    uint32_t m_NameOffsetCount; ///< N
    uint32_t m_NameBlockSize;   ///< B
    uint32_t m_LogicalCount;    ///< L
    uint32_t m_Alignment;       ///< A; readers use the low 24 bits

    /// The method the flags name; bit 1 (LZMA) outranks bit 0 (zlib).
    uint32_t Compression() const { return (m_Flags & 2) ? 2u : (m_Flags & 1) ? 1u : 0u; }
    uint32_t Variant() const { return m_Flags >> 28; }
};

struct RDPResourceTypeHeader {
    /// Flag bits of m_Flags.
    static constexpr uint32_t FLAG_NONDUP = 1u << 28;
    static constexpr uint32_t FLAG_ONDEMAND = 1u << 29;

    uint32_t m_Flags;          ///< bits 0-7 type id, 16-20 log2 alignment, 24-27 storage, 28 nondup, 29 on demand
    uint32_t m_FileOffset;     ///< absolute offset of the type's data (0 for deferred on-demand parts)
    uint32_t m_DataSize;       ///< bytes of uncompressed data
    uint32_t m_CompressedSize; ///< bytes of compressed data (0 when uncompressed)
    uint16_t m_ResourceCount;  ///< parts that own their bytes
    uint16_t m_Version;

    uint32_t TypeId() const { return m_Flags & 0xFF; }
    uint32_t AlignmentLog2() const { return (m_Flags >> 16) & 0x1F; }
    uint32_t Alignment() const { return 1u << AlignmentLog2(); }
    uint32_t Storage() const { return (m_Flags >> 24) & 0xF; }
    bool IsPerPart() const { return (m_Flags & (1u << 24)) != 0; }
    bool IsCompressed() const { return (m_Flags & (1u << 25)) != 0; }
    bool IsOnDemand() const { return (m_Flags & FLAG_ONDEMAND) != 0; }
    bool IsNonDup() const { return (m_Flags & FLAG_NONDUP) != 0; }
};

struct RDPResourceEntryHeader {
    /// Bits of m_PartFlags.
    static constexpr uint8_t PART_ONDEMAND = 0x01;
    static constexpr uint8_t PART_PRIORITY = 0x0E;
    static constexpr uint8_t PART_SHARED = 0x10;
    static constexpr uint8_t PART_FROM_PATCH = 0x20;
    static constexpr uint8_t NO_TYPE = 255;

    uint8_t m_TypeIndex; ///< index in the pack's type table, 255 for none
    uint8_t m_PartFlags;
    uint16_t m_LogicalIndex; ///< owning logical resource
    uint32_t m_Offset;
    uint32_t m_Size;
    uint32_t m_Extra; ///< mode 3: stream length; shared: index of the part shared

    /// The decoded streaming priority: 0..4, or -1..-3 for codes 5..7.
    int32_t Priority() const
    {
        const int32_t code = (m_PartFlags >> 1) & 7;
        return code <= 4 ? code : 4 - code;
    }
};

/// The file form of a named resource.
struct RDPLogicalResourceEntryHeader {
    uint32_t m_Word;      ///< bits 0-15 part count (1-8), 16-23 type id, 29 compiler, 30 texture, 31 hidden
    uint32_t m_NameIndex; ///< readers use the low 16 bits
    uint32_t m_FirstPart;
};

/// The reader's 6-byte form of a logical resource.
struct RDPLogicalResource {
    static constexpr uint32_t FROM_PATCH = 0x20000;
    static constexpr uint32_t COMPILER = 0x200000;
    static constexpr uint32_t HIDDEN = 0x400000;
    static constexpr uint32_t TEXTURE = 0x800000;

    uint32_t
        m_Word; ///< bits 0-15 first part, 17 from patch, 18-20 parts - 1, 21 compiler, 22 hidden, 23 texture, 24-31 type id
    uint16_t m_NameIndex;

    uint32_t FirstPart() const { return m_Word & 0xFFFF; }
    uint32_t PartCount() const { return ((m_Word >> 18) & 7) + 1; }
    uint32_t TypeId() const { return m_Word >> 24; }
};

#pragma pack(pop)

static_assert(sizeof(RDPMainHeader) == 36);
static_assert(sizeof(RDPResourceTypeHeader) == 20);
static_assert(sizeof(RDPResourceEntryHeader) == 16);
static_assert(sizeof(RDPLogicalResourceEntryHeader) == 12);
static_assert(sizeof(RDPLogicalResource) == 6);

/// Converts a file logical record to the reader's form.
inline RDPLogicalResource RDPToMemoryLogical(const RDPLogicalResourceEntryHeader& file)
{
    const uint32_t w = file.m_Word;
    uint32_t m = file.m_FirstPart & 0xFFFF;
    m |= ((w - 1) & 7) << 18;
    m |= ((w >> 29) & 1) << 21;
    m |= ((w >> 31) & 1) << 22;
    m |= ((w >> 30) & 1) << 23;
    m |= ((w >> 16) & 0xFF) << 24;
    return RDPLogicalResource{m, uint16_t(file.m_NameIndex & 0xFFFF)};
}

/// A request filled by CResourceDataPack::GetResources.
struct RDPPartRequest {
    int32_t m_TypeId = 0;
    void* m_Data = nullptr;
    uint32_t m_Size = 0;
    RDPResourceEntryHeader* m_Part = nullptr;
    int32_t m_Optional = 0;
};
