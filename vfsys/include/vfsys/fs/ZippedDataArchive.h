#pragma once
// fs::ZippedDataArchive: named, zlib-compressed blobs kept one after another
// in a memory block that the owner provides. Names are compared without
// regard to case (stored lower case). Entries are appended at the append
// position and removed by closing their gap. The file system keeps one for
// the data received from the online service (fs::create_server_archive) and
// lets its entries be opened like files (fs::CMemZip_dir).
//
// Every entry operation holds the archive's lock (re-entrant); binding and
// unbinding are the owner's, while no other thread uses the archive.
//
// A copy shares the owner's block (the block is never owned) but has its own
// lock and entry records.
#include <cstdint>
#include <mutex>

#include "ksl/hash_map.h"
#include "ksl/list.h"
#include "ksl/string.h"
#include "vfsys/Export.h"

namespace fs {

class VFSYS_API ZippedDataArchive {
public:
    ZippedDataArchive();
    ~ZippedDataArchive();
    ZippedDataArchive(const ZippedDataArchive& other);
    ZippedDataArchive& operator=(const ZippedDataArchive& other);

    /// Forgets every entry; the append position keeps its value.
    void ResetEntryMap();

    /// False for a null block, a size of 0 or when already bound.
    bool BindArchiveToMemory(void* block, uint64_t size);
    /// False when not bound; otherwise forgets the entries and the block.
    bool UnbindArchiveFromMemory();
    bool IsMemoryBound() const { return m_Block != nullptr && m_Size != 0; }

    /// Stores the (already zlib-compressed) data under the name. False for a
    /// name already there, an unbound archive, or data that does not fit
    /// strictly below the block's end; nothing changes then.
    bool AddEntry(const char* name, const void* zipped, uint64_t zippedLength, uint64_t unzippedLength);
    /// The entry's data in the block and its zipped length.
    bool GetEntry(const char* name, void** data, uint64_t* zippedLength);
    /// The recorded unzipped length, 0 when absent.
    uint64_t GetEntryUnzippedLength(const char* name);
    /// Inflates the entry (zlib format) into the destination in one call.
    /// True only when the whole stream fit and ended; length receives the
    /// bytes produced (0 for a missing entry).
    bool ReadEntryAsZippedData(const char* name, void* destination, uint64_t destinationSize, uint32_t* length);
    /// Closes the entry's gap; the entries behind it move down.
    bool RemoveEntry(const char* name);
    bool EntryExists(const char* name);
    /// Empties the list, then appends every name (lower case).
    void GetAllFilenames(ksl::list<ksl::string_base<char>>& names);

    /// Bytes in use from the block's start.
    uint64_t GetAppendPosition() const { return m_Append; }

private:
    struct SEntry {
        uint64_t m_Offset;
        uint64_t m_Zipped;
        uint64_t m_Unzipped;
    };

    static ksl::string_base<char> Lower(const char* name);

    mutable std::recursive_mutex m_Lock;
    ksl::hash_map<ksl::string_base<char>, SEntry> m_Entries;
    uint8_t* m_Block = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Append = 0;
};

} // namespace fs
