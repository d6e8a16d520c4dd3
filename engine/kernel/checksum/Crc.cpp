// Table-driven CRC-32 and CRC-64, one byte at a time.
#include "enginecore/kernel/checksum/Crc.h"

#include <array>

namespace {

template <typename T, T Poly>
constexpr std::array<T, 256> make_table() {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    T c = static_cast<T>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<T>((c >> 1) ^ Poly) : static_cast<T>(c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr auto k_crc32_table = make_table<uint32_t, 0xEDB88320u>();
constexpr auto k_crc64_table = make_table<uint64_t, 0x95AC9329AC4BC9B5ull>();

}  // namespace

namespace checksum {

uint32_t crc32_update(uint32_t reg, const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) reg = k_crc32_table[(reg ^ p[i]) & 0xFFu] ^ (reg >> 8);
  return reg;
}

uint64_t crc64_update(uint64_t reg, const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) reg = k_crc64_table[(reg ^ p[i]) & 0xFFu] ^ (reg >> 8);
  return reg;
}

}  // namespace checksum
