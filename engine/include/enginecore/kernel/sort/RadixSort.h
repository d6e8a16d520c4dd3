#pragma once
// Stable LSD radix sorts of 16-byte records keyed by their leading unsigned
// field; the payload travels with the key and ties keep input order.
#include "enginecore/Export.h"

#include <cstdint>

/// 32-bit key in bytes 0-3; bytes 4-15 are payload.
struct SRadixRecord32 {
    uint32_t key;
    uint32_t extra;
    uint64_t value;
};

/// 64-bit key in bytes 0-7; bytes 8-15 are payload.
struct SRadixRecord64 {
    uint64_t key;
    uint64_t value;
};

static_assert(sizeof(SRadixRecord32) == 16 && sizeof(SRadixRecord64) == 16, "sort records are 16 bytes");

/// Sorts in place by the 32-bit key. Scratch may be null: a scratch array of
/// count records is then allocated for the call. False (records untouched)
/// when that allocation fails.
ENGINE_API bool RadixSort32(SRadixRecord32* records, SRadixRecord32* scratch, uint32_t count);
/// Sorts in place by the 64-bit key with a scratch array allocated for the
/// call (16-byte aligned). False (records untouched) when it cannot be had.
ENGINE_API bool RadixSort64(SRadixRecord64* records, uint32_t count);
