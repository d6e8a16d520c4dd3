#pragma once
// Checksums of byte blocks and of byte ranges of files.
//
// CRC-32 is the zlib/PNG one (reflected 0xEDB88320, preset and final
// complement). CRC-64 uses the Jones polynomial in reflected form
// (0x95AC9329AC4BC9B5), starts from ~0 and complements what it returns, so
// "123456789" checks to 0x3558E8E979F60D7E.
//
// The range forms take signed 32-bit offsets: start, and end = -1 for the last
// byte's offset. They cover the bytes start .. end - 1 (the byte at end is not
// included, so the default end leaves out the last byte); an empty source with
// start 0 and end -1 gives 0. They fail (false) on a negative start, a start
// not below the length, an end outside start < end < length, a short read or a
// null result pointer, and log nothing.
#include "enginecore/Export.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fs {
class ifile;
}

namespace checksum {

/// Register forms: feed blocks one after another, starting from the preset.
inline constexpr uint32_t CRC32_PRESET = 0xFFFFFFFFu;
inline constexpr uint64_t CRC64_PRESET = ~uint64_t(0);
ENGINE_API uint32_t crc32_update(uint32_t reg, const void* data, std::size_t size);
ENGINE_API uint64_t crc64_update(uint64_t reg, const void* data, std::size_t size);

/// Whole blocks, complemented.
inline uint32_t crc32(const void* data, std::size_t size) { return ~crc32_update(CRC32_PRESET, data, size); }
inline uint64_t crc64(const void* data, std::size_t size) { return ~crc64_update(CRC64_PRESET, data, size); }

} // namespace checksum

/// Range rules above, over a block in memory.
ENGINE_API bool MemoryRangeCrc32(const void* data, std::size_t length, int32_t start, int32_t end, uint32_t* result);
ENGINE_API bool MemoryRangeCrc64(const void* data, std::size_t length, int32_t start, int32_t end, uint64_t* result);
/// Range rules above, over a C stream (its length found by seeking to its end).
ENGINE_API bool StdioRangeCrc32(std::FILE* stream, int32_t start, int32_t end, uint32_t* result);

/// Range rules above, over an open engine file.
ENGINE_API bool FileRangeCrc32(fs::ifile& file, int32_t start, int32_t end, uint32_t* result);
ENGINE_API bool FileRangeCrc64(fs::ifile& file, int32_t start, int32_t end, uint64_t* result);
/// FileRangeCrc64 over the named file, opened through the virtual file
/// system for the call; false when there is no such file to read.
ENGINE_API bool FileCrc64(const char* name, int32_t start, int32_t end, uint64_t* result);
