#pragma once
// Native helpers of the folder source: letter-case resolution of names that
// are not in its table, creating folders along a name, and the conversion
// between UTC and local file times.
#include <cstddef>
#include <cstdint>

namespace fs::detail {

/// Size of the folder source's native name buffers. Virtual names are
/// limited by fs::path; the native base may be long.
constexpr size_t FOLDER_NATIVE_MAX = 1024;

/// Rewrites, in place, each component of name from offset start on with the
/// spelling an existing entry of its folder has (compared without regard to
/// ASCII case; an exact match wins). Stops at the first component that
/// exists in no spelling: it and the rest keep their letters. The length
/// never changes.
void resolve_case_in_place(char* name, size_t start);

/// Creates each missing folder along name (every prefix that ends before a
/// "/", after a leading root, drive or "//server"). False when one cannot be
/// created.
bool make_native_folders(const char* name);

/// Converts a Windows file time between UTC and the local time zone.
int64_t file_time_utc_to_local(int64_t utc);
int64_t file_time_local_to_utc(int64_t local);

/// Lower-cases ASCII letters in place.
void lower_ascii(char* text);

} // namespace fs::detail
