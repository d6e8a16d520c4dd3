#pragma once
// Sizes and helpers of the hash-keyed multi-container file, shared by the
// files of its class.
#include <cstdint>
#include <cstdio>

#include <zlib.h>

namespace fs::detail::hashfile {

constexpr uint32_t HEADER_SIZE = 16;
constexpr uint32_t CONTAINER_RECORD = 48;
constexpr uint32_t HASH_RECORD = 16;
constexpr uint32_t NAME_SIZE = 32;

inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void put_le32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

/// n rounded up to a multiple of step (step 0 counts as 1), in 64 bits.
inline uint64_t round_up(uint64_t n, uint64_t step)
{
    if (step <= 1)
        return n;
    return (n + step - 1) / step * step;
}

/// The checksum conflicts and duplicates are judged by: CRC-32 started from
/// 0x811C9DC5 (0 for no bytes).
inline uint32_t data_checksum(const uint8_t* data, uint64_t size)
{
    if (size == 0)
        return 0;
    uLong crc = 0x811C9DC5u;
    while (size > 0) {
        const uInt n = size > 0x40000000u ? 0x40000000u : uInt(size);
        crc = crc32(crc, data, n);
        data += n;
        size -= n;
    }
    return uint32_t(crc);
}

/// "1,234,567", with a leading minus for negatives.
inline void format_grouped(char* out, size_t size, int64_t value)
{
    char digits[32];
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    const int n = std::snprintf(digits, sizeof(digits), "%llu", (unsigned long long)magnitude);
    size_t at = 0;
    if (value < 0 && at + 1 < size)
        out[at++] = '-';
    for (int i = 0; i < n && at + 1 < size; ++i) {
        if (i > 0 && (n - i) % 3 == 0) {
            out[at++] = ',';
            if (at + 1 >= size)
                break;
        }
        out[at++] = digits[i];
    }
    if (size > 0)
        out[at < size ? at : size - 1] = '\0';
}

} // namespace fs::detail::hashfile
