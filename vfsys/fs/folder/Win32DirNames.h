#pragma once
// Name-table helpers shared by the files of the folder source.
#include <cstdint>
#include <cstring>

namespace fs::detail {

/// Bucket of a bare file name: h = 1, then h = (h * 33) XOR c for each byte
/// taken as signed, kept to 16 bits.
inline uint32_t name_bucket(const char* file)
{
    uint32_t h = 1;
    for (; *file != '\0'; ++file)
        h = ((h * 33u) ^ uint32_t(int32_t(static_cast<signed char>(*file)))) & 0xFFFFu;
    return h;
}

/// Two folder texts match when both are empty, or both are not and the
/// shorter equals the end of the longer (compared backwards, so 'ts/'
/// matches 'scripts/').
inline bool folders_match(const char* a, size_t na, const char* b, size_t nb)
{
    if (na == 0 || nb == 0)
        return na == nb;
    const size_t n = na < nb ? na : nb;
    return std::memcmp(a + na - n, b + nb - n, n) == 0;
}

/// A folder that names a place of its own: rooted, or with a drive.
inline bool is_absolute_folder(const char* folder)
{
    return folder[0] == '/' || (folder[0] != '\0' && folder[1] == ':');
}

} // namespace fs::detail
