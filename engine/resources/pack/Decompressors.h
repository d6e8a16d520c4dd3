#pragma once
// Stream decompressors of pack data: zlib (RFC 1950), raw LZMA (properties
// 5D 00 00 01 00, no header, no size, no end mark) and a plain copy. A
// caller hands input and output windows and runs steps until the input is
// used up; the output of one step never exceeds the output window.
#include <cstdint>

class IDecompressor {
public:
    virtual ~IDecompressor() = default;
    /// The copy-through class copies at most `compressedSize` bytes.
    virtual bool Init(uint32_t compressedSize) = 0;
    virtual void SetInput(const void* data, uint32_t size) = 0;
    virtual void SetOutput(void* data, uint32_t size) = 0;
    /// One step; `produced` gets the bytes written. False on a data error.
    virtual bool Decompress(uint32_t& produced) = 0;
    virtual bool HasInput() const = 0;
    /// Adler-32 of the produced data for zlib, else 0.
    virtual uint32_t Checksum() const = 0;
    virtual void Release() = 0;
};

/// The decompressor for a header compression method (0, 1, 2); deleted by
/// the caller after Release.
IDecompressor* CreateDecompressor(uint32_t method);

/// Decompresses a whole stream in one go; false unless exactly `outSize`
/// bytes came out.
bool DecompressWhole(uint32_t method, const void* in, uint32_t inSize, void* out, uint32_t outSize);
