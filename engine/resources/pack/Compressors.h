#pragma once
// Stream compressors of the pack builder: zlib (RFC 1950) at level 0, 1 or 9,
// raw LZMA (lc 3, lp 0, pb 2, 64 KiB dictionary, no end mark) and a plain
// copy. A stream that fails or does not fit its output is an error: a pack
// never carries a cut stream.
#include <cstdint>

class ICompressor {
public:
    virtual ~ICompressor() = default;
    virtual bool Init(uint32_t mode) = 0;
    virtual void Release() = 0;
    /// One whole stream; false when the compressor fails or the output is too small.
    virtual bool Compress(const void* source, uint32_t sourceLength, void* destination, uint32_t capacity,
                          uint32_t& produced) = 0;
};

/// The compressor for a header method (0 copy, 1 zlib, 2 LZMA), initialised
/// with the mode (zlib: 0 level 0, 1 level 1, else 9; LZMA: 2 fast). Null
/// when it cannot be set up.
ICompressor* CreateCompressor(uint32_t method, uint32_t mode);

/// Output room that always holds a stream of `length` input bytes.
uint64_t CompressBound(uint32_t method, uint64_t length);
