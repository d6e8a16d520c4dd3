#pragma once
// The records of the zip format that the pack source reads, decoded from
// their little-endian bytes. Decoding checks nothing; the callers check every
// value against the archive before they use it.
#include <cstdint>

namespace fs::detail::zipfmt {

constexpr uint32_t EOCD_SIGNATURE = 0x06054B50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014B50;
constexpr uint32_t LOCAL_SIGNATURE = 0x04034B50;
constexpr uint32_t EOCD_SIZE = 22;
constexpr uint32_t CENTRAL_SIZE = 46;
constexpr uint32_t LOCAL_SIZE = 30;
constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

/// The end-of-central-directory record (22 bytes without its comment).
struct SEndRecord {
    uint32_t m_Signature;
    uint16_t m_Disk;
    uint16_t m_DirDisk;
    uint16_t m_DiskEntries;
    uint16_t m_Entries;
    uint32_t m_DirSize;
    uint32_t m_DirOffset;
    uint16_t m_CommentLength;
};

inline SEndRecord read_end_record(const uint8_t* p)
{
    return SEndRecord{le32(p),      le16(p + 4),  le16(p + 6),  le16(p + 8),
                      le16(p + 10), le32(p + 12), le32(p + 16), le16(p + 20)};
}

/// A central directory header (46 bytes, then name, extra field, comment).
struct SCentralHeader {
    uint32_t m_Signature;
    uint16_t m_Flags;
    uint16_t m_Method;
    uint32_t m_Crc;
    uint32_t m_Compressed;
    uint32_t m_Uncompressed;
    uint16_t m_NameLength;
    uint16_t m_ExtraLength;
    uint16_t m_CommentLength;
    uint32_t m_LocalHeader;
};

inline SCentralHeader read_central_header(const uint8_t* p)
{
    return SCentralHeader{le32(p),      le16(p + 8),  le16(p + 10), le32(p + 16), le32(p + 20),
                          le32(p + 24), le16(p + 28), le16(p + 30), le16(p + 32), le32(p + 42)};
}

/// A local file header (30 bytes, then name and extra field).
struct SLocalHeader {
    uint32_t m_Signature;
    uint16_t m_Flags;
    uint16_t m_Method;
    uint16_t m_NameLength;
    uint16_t m_ExtraLength;
};

inline SLocalHeader read_local_header(const uint8_t* p)
{
    return SLocalHeader{le32(p), le16(p + 6), le16(p + 8), le16(p + 26), le16(p + 28)};
}

} // namespace fs::detail::zipfmt
