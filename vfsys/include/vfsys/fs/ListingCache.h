#pragma once
// The folder listing cache. A folder source records what it met while it
// listed its folder into a listing record; the registry keeps the record in
// a listing file (".fsc") under the cache folder and, at the next mount of
// the same path, hands it back in replay mode so that the folder need not be
// walked again.
//
// Listing file (little-endian, no padding): path length (u16), path (no
// terminator), discard flag (u32, 0; anything else discards the file), then
// entries to the end: attributes (u32, Windows file attributes), name length
// (u16), name. For each folder the entries are: the folder search's first
// result once more (an empty name when the folder could not be searched, and
// then nothing else), every result, and an entry with an empty name closing
// the folder; the listings of its subfolders follow in the order they were
// met, each in the same form.
//
// The file is outside input: every length is checked, and a file that is
// truncated or holds a name with a separator is discarded (logged) and
// written anew after the folder was listed from the disk.
#include <cstdint>

#include "ksl/memtype.h"
#include "ksl/string.h"
#include "ksl/vector.h"
#include "vfsys/Export.h"

/// Windows file attribute bits that listings carry.
namespace EFSFileAttributes {
enum TYPE : uint32_t {
    READONLY = 0x01,
    DIRECTORY = 0x10,
    NORMAL = 0x80,
    OFFLINE = 0x1000,
};
} // namespace EFSFileAttributes

struct SFsListingEntry {
    using ksl_relocatable = void;
    ksl::string_base<char> m_Name;
    uint32_t m_Attributes = 0;
};

struct SFsListingRecord {
    ksl::vector<SFsListingEntry> m_Entries{EMem::FILESYSTEM};
    /// Clear: a listing is recorded into the entries; set: they are replayed.
    bool m_Replay = false;
    /// The next entry to replay.
    uint32_t m_Cursor = 0;

    void Reset()
    {
        m_Entries.clear();
        m_Replay = false;
        m_Cursor = 0;
    }
};

namespace fs {

/// The key of a source path (normalised, lower case, no final separator).
VFSYS_API uint32_t listing_key(const char* sourcePath);
/// "<cache folder>filesystem/win64/Win64_<key>.fsc"; empty when the path is
/// empty or the file system has no cache folder.
VFSYS_API ksl::string_base<char> listing_file_name(const char* sourcePath);
/// The folder the listing files live in ("<cache folder>filesystem/win64").
VFSYS_API ksl::string_base<char> listing_cache_folder();

/// Parses the bytes of a listing file into the record. True: the record is in
/// replay mode (a file of length 0 replays as an empty folder). False: the
/// file is discarded (its flag, or damage, logged) and the record stays in
/// recording mode with no entries.
VFSYS_API bool parse_listing(SFsListingRecord& record, const void* data, uint64_t size);
/// The bytes of the listing file for a record.
VFSYS_API void serialize_listing(const SFsListingRecord& record, const char* sourcePath, ksl::vector<uint8_t>& out);
/// Loads the listing file of the path when there is one; otherwise the record
/// is left empty in recording mode.
VFSYS_API void load_listing(SFsListingRecord& record, const char* sourcePath);
/// Writes the record (recording mode, at least one entry) to the listing file
/// when the cache folder exists; the record then goes to replay mode. False
/// when nothing was written.
VFSYS_API bool save_listing(SFsListingRecord& record, const char* sourcePath);

} // namespace fs
