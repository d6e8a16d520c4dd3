#pragma once
// Stream decompressors of pack data: zlib (RFC 1950), raw LZMA (properties
// 5D 00 00 01 00, no header, no size, no end mark) and a plain copy. A
// caller sets the output once (the whole destination: the decoders write
// straight into it, no bounce copy) and hands input chunk by chunk; each step
// continues where the previous one stopped and never writes past the output.
#include <cstdint>

class IDecompressor {
public:
    virtual ~IDecompressor() = default;
    /// The copy-through class copies at most `compressedSize` bytes.
    virtual bool Init(uint32_t compressedSize) = 0;
    virtual void SetInput(const void* data, uint32_t size) = 0;
    /// The output of the whole stream; later steps continue filling it.
    virtual void SetOutput(void* data, uint32_t size) = 0;
    /// One step; `produced` gets the bytes added. False on a data error.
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
