#pragma once
// CFileHashMultiContainer: one file holding named containers of blobs, each
// blob found by a caller-computed 32-bit hash. The
// same hash is meant to carry the same data; saving a hash again with other
// bytes is a conflict that is reported, never stored. The file grows by
// appending; compaction rewrites it without holes.
//
// File layout (32-bit little-endian integers):
//   header, 16 bytes:   tag, container count, offset of the container
//                       table, flags (bit 0: entries compressed)
//   container table:    the count rounded up to 16 records of 48 bytes:
//                       name (32 bytes, zero-terminated), entry count, hash
//                       table capacity, hash table offset, 0
//   hash table:         capacity records of 16 bytes, ascending hashes, then
//                       zeros: hash, slot offset, data size, slot size
//   slot:               data size bytes, zeros up to the slot size (the data
//                       size rounded up to the container's alignment)
// A compressed entry's data is its uncompressed size (32 bits) followed by a
// zlib stream without its final Adler-32 value.
//
// Everything read from the file is checked against it: Open refuses a
// directory whose counts, offsets, sizes or names do not fit the file, and
// a writable open refuses a file that carries another tag or a damaged
// header instead of emptying it. Fetch checks that the stored data inflates
// completely to its recorded size. Compaction writes a new file beside the
// old one and renames it over, so a crash leaves either file whole.
//
// An object is used by one thread at a time.
#include <cstdint>

#include "ksl/map.h"
#include "ksl/set.h"
#include "ksl/string.h"
#include "ksl/vector.h"
#include "vfsys/Export.h"
#include "vfsys/fs/File.h"

class VFSYS_API CFileHashMultiContainer {
public:
    enum EOpenFlags : uint32_t {
        /// Mode read; without it read and write.
        READ_ONLY = 1,
        /// With READ_ONLY: the file must exist.
        MUST_EXIST = 2,
        /// A new file stores its entries compressed.
        COMPRESSED = 4,
        /// The file is closed between uses; Fetch opens it each time.
        CLOSE_BETWEEN_USES = 8,
    };

    /// Where LoadContainerData put an entry.
    struct SContainerEntry {
        uint32_t m_Hash;
        uint32_t m_Offset;
    };

    struct SContainer {
        using ksl_relocatable = void;

        struct SRTEntry {
            uint32_t m_Hash = 0;
            uint32_t m_Offset = 0;
            uint32_t m_DataSize = 0;
            uint32_t m_SlotSize = 0;
            /// The data in memory; empty when not loaded.
            ksl::vector<uint8_t> m_Data{EMem::FILESYSTEM};
            /// Given at Save; not stored in the file.
            ksl::string_base<char> m_Name;
            /// The data in memory is newer than the file's slot.
            bool m_Unsaved = false;
        };

        char m_Name[32] = {};
        uint32_t m_EntryCount = 0;
        uint32_t m_Capacity = 0;
        uint32_t m_TableOffset = 0;
        uint32_t m_Reserved = 0;
        uint32_t m_Alignment = 4;
        uint32_t m_GrowthStep = 1024;
        bool m_Changed = false;
        ksl::map<uint32_t, SRTEntry> m_Entries{EMem::FILESYSTEM};
    };

    CFileHashMultiContainer();
    /// Closes (and so flushes) an open file.
    ~CFileHashMultiContainer();
    CFileHashMultiContainer(const CFileHashMultiContainer&) = delete;
    CFileHashMultiContainer& operator=(const CFileHashMultiContainer&) = delete;

    /// Opens the file and reads its directory (no data). A file with another
    /// tag opens empty when read only and is refused (false, logged) when
    /// writable; a damaged directory is refused either way. A missing file
    /// is created when writable.
    bool Open(const char* path, uint32_t flags, uint32_t tag);
    /// Flushes, closes; a writable file left without containers is removed.
    void Close();
    bool IsOpened() const;
    /// Where conflicts are reported (appended); null: to the log.
    void SetErrorsBuffer(ksl::string_base<char>* errors) { m_Errors = errors; }

    /// Index of the first container of that name (ASCII case ignored), or -1.
    int32_t FindContainer(const char* name) const;
    /// The existing container of that name, or a new one; -1 for a name of
    /// 32 characters or more.
    int32_t CreateContainer(const char* name, uint32_t alignment, uint32_t growthStep);
    /// The entry count of the container's header as of the last Open or Flush.
    uint32_t GetNumberOfContainerEntries(uint32_t container) const;

    void Save(uint32_t container, uint32_t hash, const void* data, uint32_t size, const char* name);
    bool Remove(uint32_t container, uint32_t hash);
    void RemoveAllContent();

    /// Writes pending changes; false (logged) when a write failed.
    bool Flush();
    /// Rewrites the file without holes (a new file renamed over the old one).
    void CompactInMemory();
    /// Logs a table of duplicate data per container (category "Files").
    void Verify();
    /// The same table written to any file.
    void Verify(fs::ifile& output);
    /// Loads every entry's slot from the file into memory (entries saved
    /// since the last flush keep their data); the sum of the slot sizes.
    uint64_t PreFetchData();

    /// The entry's data in a new block (free it with Release): the whole
    /// slot of an uncompressed file, the inflated data of a compressed one.
    bool Fetch(uint32_t container, uint32_t hash, void** data, uint32_t* size);
    static void Release(void* data);
    /// The entry's data in memory, owned by the container (null for none).
    bool FetchLoaded(uint32_t container, uint32_t hash, const void** data, uint32_t* size) const;

    uint64_t CalculateContainerDataSize(uint32_t container) const;
    uint64_t CalculateContainerDataSizeFromEntries(uint32_t container) const;
    void EnumContainerContent(uint32_t container, ksl::map<uint32_t, const ksl::vector<uint8_t>*>& content) const;
    void EnumContainerHashes(uint32_t container, ksl::set<uint32_t>& hashes) const;
    /// Reads every slot of the container into the buffer (sized with
    /// CalculateContainerDataSize), in ascending hash order, and lists where
    /// each went. One read when the slots are contiguous. False for a null
    /// buffer, a bad index or a short read.
    bool LoadContainerData(uint32_t container, void* buffer, ksl::vector<SContainerEntry>& entries);

    /// Number of containers in memory.
    uint32_t GetContainerCount() const { return m_Containers.size(); }
    /// Whether entries are stored compressed.
    bool IsCompressed() const { return (m_Header.m_Flags & 1) != 0; }

private:
    struct SHeader {
        uint32_t m_Tag = 0;
        uint32_t m_Count = 0;
        uint32_t m_TableOffset = 0;
        uint32_t m_Flags = 0;
    };

    bool LoadDirectory(uint64_t fileLength);
    bool WriteAt(uint64_t offset, const void* data, uint64_t size);
    bool ReadAt(uint64_t offset, void* data, uint64_t size);
    uint64_t FileEnd();
    bool SaveFileHeader();
    bool SaveContainerHeaders();
    bool SaveContainerHashes(SContainer& container);
    bool SaveEntry(const SContainer::SRTEntry& entry);
    bool LoadEntry(SContainer::SRTEntry& entry);
    bool MakeBlob(const void* data, uint32_t size, ksl::vector<uint8_t>& blob) const;
    bool Inflate(const uint8_t* stored, uint32_t storedSize, void** data, uint32_t* size) const;
    void ReportConflict(const SContainer& container, const SContainer::SRTEntry& entry,
                        const ksl::vector<uint8_t>& blob, const char* name);
    void ResetState();

    ksl::vector<SContainer> m_Containers{EMem::FILESYSTEM};
    SHeader m_Header;
    fs::file m_File;
    ksl::string_base<char>* m_Errors = nullptr;
    ksl::string_base<char> m_Path;
    uint32_t m_OpenFlags = 0;
    bool m_Pending = false;
    bool m_CloseBetweenUses = false;
    bool m_Opened = false;
};
