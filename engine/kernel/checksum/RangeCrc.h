#pragma once
// The range walk shared by every range checksum: the offset rules, then the
// bytes start .. end - 1 fed in blocks of at most 2048 bytes. A source offers
// length(), seek(offset) and read(buffer, count) -> bytes read.
#include "enginecore/kernel/checksum/Crc.h"

#include <cstdint>

namespace checksum {

struct crc32_kind {
    using value_type = uint32_t;
    static constexpr uint32_t preset = CRC32_PRESET;
    static uint32_t update(uint32_t reg, const void* p, std::size_t n) { return crc32_update(reg, p, n); }
};

struct crc64_kind {
    using value_type = uint64_t;
    static constexpr uint64_t preset = CRC64_PRESET;
    static uint64_t update(uint64_t reg, const void* p, std::size_t n) { return crc64_update(reg, p, n); }
};

template <typename Kind, typename Source>
bool range_crc(Source& src, int32_t start, int32_t end, typename Kind::value_type* result)
{
    if (result == nullptr)
        return false;
    const int64_t length = src.length();
    if (length < 0)
        return false;
    if (start == 0 && end == -1 && length == 0) {
        *result = 0;
        return true;
    }
    if (start < 0 || start >= length)
        return false;
    const int64_t last = end == -1 ? length - 1 : end;
    if (!(start <= last && last < length && start != last))
        return false;
    if (!src.seek(start))
        return false;

    // The result holds the running register, so a failed read leaves the
    // partial value there (callers only read it on success).
    typename Kind::value_type reg = Kind::preset;
    *result = reg;
    int64_t remaining = last - start;
    unsigned char buffer[2048];
    while (remaining > 0) {
        const std::size_t want =
            remaining < static_cast<int64_t>(sizeof buffer) ? static_cast<std::size_t>(remaining) : sizeof buffer;
        const std::size_t got = src.read(buffer, want);
        if (got == 0 || got > want)
            return false;
        reg = Kind::update(reg, buffer, got);
        *result = reg;
        remaining -= static_cast<int64_t>(got);
    }
    *result = ~reg;
    return true;
}

} // namespace checksum
