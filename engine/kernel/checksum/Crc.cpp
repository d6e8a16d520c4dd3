// CRC-32 through zlib (same polynomial, preset and final complement; zlib's
// form takes and returns the complemented register). CRC-64 table-driven,
// one byte at a time.
#include "enginecore/kernel/checksum/Crc.h"

#include <zlib.h>

#include <array>

namespace {

template <typename T, T Poly>
constexpr std::array<T, 256> make_table()
{
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T c = static_cast<T>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<T>((c >> 1) ^ Poly) : static_cast<T>(c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr auto k_crc64_table = make_table<uint64_t, 0x95AC9329AC4BC9B5ull>();

} // namespace

namespace checksum {

uint32_t crc32_update(uint32_t reg, const void* data, std::size_t size)
{
    // zlib answers a null buffer with its initial value, not the register.
    if (size == 0 || data == nullptr)
        return reg;
    return ~static_cast<uint32_t>(crc32_z(~reg & 0xFFFFFFFFu, static_cast<const Bytef*>(data), size));
}

uint64_t crc64_update(uint64_t reg, const void* data, std::size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        reg = k_crc64_table[(reg ^ p[i]) & 0xFFu] ^ (reg >> 8);
    return reg;
}

} // namespace checksum
