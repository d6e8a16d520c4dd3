#pragma once
// Tagged chunks on any seekable fs::ifile. A chunk is a 12-byte header and
// its payload:
//
//   offset 0  id       4 bytes, big-endian: a multi-character constant
//                      ('MESH') reads as its letters in a hex dump
//   offset 4  version  32-bit little-endian
//   offset 8  length   32-bit little-endian: payload size, counting any
//                      child chunks
//   offset 12 payload
//
// Both classes are scope objects. fs::chunk_save writes the header when it
// is made and patches the length when it goes, so nested saves simply live in
// inner scopes. fs::chunk_load reads the header when it is made and leaves
// the file at the chunk's end when it goes, however much of the payload was
// read: a reader may stop early or skip chunks it does not know.
//
// A loaded length is never trusted: a header that cannot be read whole, or a
// length that runs past the end of the file, is logged and makes the chunk
// invalid (is_valid() false, length 0); the file is then left at the end of
// what it holds. The file must seek both ways (a fs::cachedwrnoseekfile
// cannot carry chunks).
#include <cstdint>

#include "vfsys/Export.h"

namespace fs {

class ifile;

class VFSYS_API chunk_save {
public:
    chunk_save(ifile& file, uint32_t id, uint32_t version);
    /// Patches the length; a payload of 4 GiB or more cannot be framed and
    /// is logged (the length is then left 0xFFFFFFFF).
    ~chunk_save();
    chunk_save(const chunk_save&) = delete;
    chunk_save& operator=(const chunk_save&) = delete;

private:
    ifile& m_File;
    uint64_t m_Start;
};

class VFSYS_API chunk_load {
public:
    explicit chunk_load(ifile& file);
    /// Seeks the file to the chunk's end.
    ~chunk_load();
    chunk_load(const chunk_load&) = delete;
    chunk_load& operator=(const chunk_load&) = delete;

    /// Makes destruction leave the file at the chunk's first header byte.
    void rewind();
    /// True when both id and version are the chunk's. Otherwise false, and
    /// with a text the error "<text> Unknown data chunk <id>_<version>" is
    /// logged (the id letters in machine order, the version asked for).
    bool match(uint32_t id, uint32_t version, const char* text);
    /// The fourth letter of the id as written in the file is 'a' to 'z'.
    bool is_data_chunk() const;

    uint32_t id() const { return m_Id; }
    uint32_t version() const { return m_Version; }
    uint32_t length() const { return m_Length; }
    bool is_valid() const { return m_Valid; }

private:
    /// The id's four bytes in machine order, zero-terminated (the file's
    /// letters reversed).
    const char* id_str() const { return m_IdText; }

    uint32_t m_Id = 0;
    char m_IdText[5] = {};
    uint32_t m_Version = 0;
    uint32_t m_Length = 0;
    ifile& m_File;
    uint64_t m_End = 0;
    uint64_t m_HeaderStart = INVALID_POS;
    bool m_Valid = false;

    static constexpr uint64_t INVALID_POS = ~uint64_t(0);
};

} // namespace fs
