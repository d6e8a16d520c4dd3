#pragma once
// Logging and arithmetic shared by the pack reader and builder.
#include <cstdint>

#include "vfsys/Log.h"

#define RP_ERRR(...) LOG_LINE(Log::ELevel::ERRR, "ResPack", __VA_ARGS__)
#define RP_WARN(...) LOG_LINE(Log::ELevel::WARN, "ResPack", __VA_ARGS__)
#define RP_DEBG(...) LOG_LINE(Log::ELevel::DEBG, "ResPack", __VA_ARGS__)

namespace rpack {

/// Rounds up to a multiple of a power of two (1 leaves the value).
inline uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) & ~(alignment - 1);
}

inline uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }

/// Size of the reads that stream compressed data.
constexpr uint32_t STREAM_CHUNK = 32 * 1024;

} // namespace rpack
