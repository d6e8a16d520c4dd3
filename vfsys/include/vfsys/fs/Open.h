#pragma once
// Opening and querying files by their virtual names. Each call asks the
// mounted sources in registry order (root folder, online-service archives,
// packs, added folders, fallback) and the first answer wins. A name becomes a
// lower-case virtual path ("\\" and "/" alike, "." and ".." resolved); an
// empty name counts as "not found". Before fs::init every lookup reports
// "not found". Absence is reported by the result and never logged.
#include <cstddef>
#include <cstdint>

#include "ksl/string.h"
#include "vfsys/Export.h"
#include "vfsys/fs/FsTypes.h"

struct SFsFile;

namespace fs {

/// Opens the name: reading takes the first source that opens it; writing,
/// appending and read-write take the first writable source that has it, and
/// stop (null) at a read-only source that has it; a name nobody has is
/// created by the root folder (lower-case on disk). CACHE puts the cache
/// folder in front of the name. The handle is the caller's (fs::close).
VFSYS_API SFsFile* open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags);

/// Some source (the fallback included) has the name.
VFSYS_API bool exists(const char* name);
/// fs::exists, falling back to a native file of that name.
VFSYS_API bool does_file_exist(const char* name);
/// The operating system's answer for a file / a folder (a spelling that
/// differs only in letter case counts); false for null or empty names.
VFSYS_API bool native_does_file_exist(const char* name);
VFSYS_API bool native_does_dir_exist(const char* name);
VFSYS_API bool does_dir_exist(const char* name);

/// The native name of the first source that resolves it; empty when none does.
VFSYS_API ksl::string_base<char> full_path(const char* name);
/// The stored (virtual) name of the first source that resolves it.
VFSYS_API ksl::string_base<char> root_path(const char* name);
/// Both names resolve to the same native name.
VFSYS_API bool same_path(const char* a, const char* b);

/// Last-write time as a Windows file time (100 ns units since 1601), -1 when
/// no source has the name.
VFSYS_API int64_t write_time(const char* name);
VFSYS_API bool set_write_time(const char* name, int64_t time);
/// 0 when a - b lies within +/- tolerance milliseconds, else the sign of a - b.
VFSYS_API int compare_time(int64_t a, int64_t b, int64_t toleranceMs);
/// "%d-%02d-%02d" (date) and "%d:%02d:%02d:%03d" (time of day) of a file time
/// taken as it is; either buffer may be null. False when the time cannot be
/// converted or a text does not fit.
VFSYS_API bool get_time_as_str(int64_t time, char* date, size_t dateSize, char* timeOfDay, size_t timeSize);

/// Attributes, asked of the first source that has the name.
VFSYS_API bool is_protected(const char* name);
VFSYS_API bool read_only(const char* name);
VFSYS_API bool read_only_set(const char* name);
VFSYS_API bool read_only_remove(const char* name);
VFSYS_API void mark_installed(bool installed);
VFSYS_API void mark_installed(const char* name, bool installed);
/// True unless a source holds the name not installed and none before it
/// holds it installed.
VFSYS_API bool is_installed(const char* name);

/// Creates the folder in the root source and adds it to the merged tree.
VFSYS_API bool mkdir(const char* folder);
/// The same without touching the merged tree.
VFSYS_API bool mkdir_cache(const char* folder);
/// Every source removes the name; true when one did.
VFSYS_API bool rem_file(const char* name, FFSOpenFlags::FLAGS flags = FFSOpenFlags::NONE);
/// Every source removes the folder with the contents it holds.
VFSYS_API void rem_dir(const char* folder, FFSOpenFlags::FLAGS flags = FFSOpenFlags::NONE);

} // namespace fs
