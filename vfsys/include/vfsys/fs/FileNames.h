#pragma once
// Pure text functions on file names: normalising virtual names, telling full
// paths, splitting a name into folder, bare name and extension and replacing
// those, pattern-built names, and "mangled" names with flags in hex.
//
// Names are narrow texts; "/" and "\\" are both separators on input, "/" on
// output. Output buffers without a size hold fs::MAX_PATH_LEN (260) bytes.
// A result that does not fit its buffer is never cut: the output is left
// empty and the failure is logged, because a cut name names another file.
// None of these functions touches a source or a lock; all are thread-safe.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "ksl/list.h"
#include "ksl/string.h"
#include "vfsys/Export.h"
#include "vfsys/fs/FsTypes.h"

namespace fs {

/// Normalises in into out: separators become "/", runs of separators collapse,
/// "." components go, ".." components resolve against the text before them,
/// a drive ("c:") or a "//server/share" prefix is kept, and letters are
/// lower-cased unless keepCase is set. The result is never longer than the
/// input, so out may be in; otherwise out holds MAX_PATH_LEN bytes, and a
/// result that does not fit leaves it empty.
VFSYS_API void path_normalize(char* out, const char* in, bool keepCase);
/// As above into a buffer of outSize bytes; false and an empty out when the
/// result does not fit.
VFSYS_API bool path_normalize(char* out, size_t outSize, const char* in, bool keepCase);

/// True when the text begins with a separator or with a drive component
/// ("c:"); false for null or empty text.
VFSYS_API bool is_full_path(const char* text);

/// The extension with its full stop.
VFSYS_API char* filename_get_ext(char* out, const char* name);
VFSYS_API ksl::string_base<char> filename_get_ext(const char* name);
/// The bare name without folder and extension.
VFSYS_API char* filename_get_name(char* out, const char* name);
VFSYS_API ksl::string_base<char> filename_get_name(const char* name);
/// Drive and folder, with the folder's final separator.
VFSYS_API char* filename_get_path(char* out, const char* name);
VFSYS_API ksl::string_base<char> filename_get_path(const char* name);
/// Bare name with extension.
VFSYS_API char* filename_get_fname(char* out, const char* name);
VFSYS_API ksl::string_base<char> filename_get_fname(const char* name);

/// Removes one final "/" (a final "\\" stays).
VFSYS_API void remove_slash(char* text);
/// Appends "/" when the text is not empty, does not end in "/" and the result
/// stays below bufferSize characters.
VFSYS_API void append_slash(char* text, size_t bufferSize);

/// Replaces the extension of name (a 260-byte buffer) in place.
VFSYS_API void filename_change_extension_inplace(char* name, const char* ext);
/// Splits name and rebuilds it with each non-null piece replaced; a given
/// folder drops the name's drive.
VFSYS_API char* filename_build_path(char* out, const char* name, const char* folder, const char* bareName,
                                    const char* ext);
VFSYS_API ksl::string_base<char> filename_build_path(const char* name, const char* folder, const char* bareName,
                                                     const char* ext);

/// Builds a name from a pattern: "%P" is the drive and folder of name, "%N" its
/// bare name, "%E" its extension, "%%" a percent sign; every other character,
/// another "%" sequence included, is copied as it stands. Nothing reaches a
/// printf formatter, so the arguments are accepted for the callers' sake and
/// ignored. An output that does not fit size bytes is left empty.
VFSYS_API char* filename_build_path_vq(char* out, size_t size, const char* name, const char* pattern, va_list args);
VFSYS_API char* filename_build_path_v(char* out, size_t size, const char* name, const char* pattern, ...);
VFSYS_API ksl::string_base<char> filename_build_path_v(const char* name, const char* pattern, ...);

/// Appends every non-empty component of text (split at "/" and "\\") to list;
/// with `last`, the final component goes there instead of into the list.
VFSYS_API void decompose_path(const char* text, ksl::list<ksl::string_base<char>>& list, ksl::string_base<char>* last);

/// The text up to its last "/" (or, without one, its last "\\"), with a final
/// "/" when withSlash is set; empty when there is no separator or the folder
/// does not fit size bytes.
VFSYS_API char* extract_path(char* out, size_t size, const char* text, bool withSlash);

/// Inserts "&%04x" with the flags at the end of the bare name, before the
/// extension ("tex.dds", 0x12 -> "tex&0012.dds"). Each piece is limited to 255
/// characters and the result to 259; beyond that out is empty.
VFSYS_API char* mangle_file_name(char* out, const char* name, uint32_t flags);
VFSYS_API ksl::string_base<char> mangle_file_name(const char* name, uint32_t flags);

/// Cuts the mangled part (from the last "&" of the bare name) and reads its
/// hexadecimal flags. out always receives the rebuilt name; the result is out
/// when a mangled part was found, else null with flags 0.
VFSYS_API char* unmangle_file_name(const char* name, char* out, uint32_t& flags);
/// String form: true when a mangled part was found.
VFSYS_API bool unmangle_file_name(const char* name, ksl::string_base<char>& out, uint32_t& flags);
VFSYS_API ksl::string_base<char> unmangle_file_name_nameonly(const char* name);
/// The flags of the mangled part, or defaultFlags when the name has none.
VFSYS_API uint32_t unmangle_file_name_flagsonly(const char* name, uint32_t defaultFlags);

/// Joins drive, folder and bare name of path with ext (the old extension when
/// ext is null).
VFSYS_API char* filename_change_extension(char* out, const char* path, const char* ext);
VFSYS_API ksl::string_base<char> filename_change_extension(const char* path, const char* ext);
/// Joins folder (or, when null, the old drive and folder) with the bare name
/// and extension of path.
VFSYS_API char* filename_change_path(char* out, const char* path, const char* folder);
VFSYS_API ksl::string_base<char> filename_change_path(const char* path, const char* folder);

} // namespace fs
