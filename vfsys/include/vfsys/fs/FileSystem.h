#pragma once
// Start-up and shut-down of the virtual file system and its source registry:
// the ordered list of sources that every operation by path walks. The order
// is always: the root folder given to fs::init; the added sources by type
// (online-service archives, packs, special, folders); the fallback, if any.
// Every lookup walks from the front, so an earlier source hides the same
// name in a later one.
//
// One process-wide reader-writer lock guards the list and the merged folder
// tree: lookups share it, changes hold it alone. Sources are mounted before
// the lock is taken, so listing a large folder does not block readers.
//
// Native roots keep their spelling (folders are case-sensitive here); the
// names inside a source are lower case.
#include <cstdint>

#include "ksl/string.h"
#include "vfsys/Export.h"
#include "vfsys/fs/Source.h"

namespace fs {

class idir;
class ZippedDataArchive;

/// Mounts the root folder (which must be a full path) with the add-source
/// flags and the keep list (a null-terminated array of bare file names; only
/// files of those names are listed in it, null: every file), optionally the
/// fallback source, sets the cache folder and starts the IO queue. False
/// (logged) when the root is not a full path or the file system runs
/// already. A root that cannot be mounted ends the process. The cache switch
/// is accepted and has no effect.
VFSYS_API bool init(const char* root, uint32_t flags, const char* cacheDir, bool withFallback, bool cache,
                    const char* const* keepList);
/// Deletes every source (one with files still open lives until they close),
/// empties the folder tree, stops the IO queue. Nothing before start-up.
VFSYS_API void shutdown();
VFSYS_API bool is_initialized();

/// Creates and registers the source of a folder. The path must be a full
/// path. False (logged) when it is not, when a source of the same path exists
/// (unless SKIP_SAME_PATH_CHECK), or when the source cannot be mounted.
/// Unless NO_LISTING_CACHE is set and when the cache folder is mounted, the
/// folder's saved listing is replayed instead of walking the disk, and a
/// fresh listing is saved. Pack files (".pak", ".mpak") are not available in
/// this build: refused with a logged error.
VFSYS_API bool add_source(const char* path, uint32_t flags);
/// Registers a source that the caller created and mounted; the registry takes
/// it over (false for null).
VFSYS_API bool add_source(CFSSource* source, uint32_t flags);
/// Unregisters and deletes the source of that path (kept alive while files of
/// it are open). False when no source has it.
VFSYS_API bool rem_source(const char* path);
/// Unregisters the source and gives it back to the caller. Refused (false,
/// logged) while files that the registry opened from it are still open.
VFSYS_API bool rem_source(CFSSource* source);

/// Whether a source other than the fallback mounts exactly that folder
/// (compared without regard to case).
VFSYS_API bool source_exists(const char* path);
/// The folder of the first source that holds the name; empty when none does.
VFSYS_API ksl::string_base<char> get_source_name(const char* name);
/// The folder of the root source ("" before start-up).
VFSYS_API const char* write_path();
/// The cache folder with its final "/" ("" before start-up).
VFSYS_API const char* get_cache_dir();
/// The folder's node in the merged folder tree, or null. The tree changes
/// when sources are added or removed.
VFSYS_API idir* search_dir(const char* folder);
/// Whether the folder tree of any source has that folder.
VFSYS_API bool does_cache_dir_exist(const char* folder);

/// The archive received from the online service, created on first call and
/// mounted as a source; later calls return the same archive.
VFSYS_API ZippedDataArchive* create_server_archive(void* memory, uint64_t size);
VFSYS_API ZippedDataArchive* get_server_archive();

/// A stored switch for the modules; the file system does not read it.
VFSYS_API void enable_read_membuffer(bool enable);
VFSYS_API bool is_read_membuffer_enabled();

/// When set, the folder sources hand every search match to the callback
/// (file name, folder) instead of returning it in the result list.
typedef void (*SearchCallback)(const char* file, const char* folder);
VFSYS_API void set_search_callback(SearchCallback callback);
VFSYS_API SearchCallback get_search_callback();

/// Resolves the name's native path and discards it.
VFSYS_API void precache_file(const char* name);

/// The name written to the log for a source type ("" for an unknown one).
VFSYS_API const char* source_type_name(uint32_t type);

} // namespace fs
