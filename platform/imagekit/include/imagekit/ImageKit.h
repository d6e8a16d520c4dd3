#pragma once
// Our stand-in for the outside image library: the little that texture
// registration asks of it. Format ids are the image library's pixel-format
// ids as stored in texture headers of packs; only the block-compressed ones
// matter here (they change how mip pitches and sizes are computed).
#include <cstdint>

namespace ImageKitFormat {
enum TYPE : uint32_t {
    A8R8G8B8 = 0,
    X8R8G8B8 = 1,
    R5G6B5 = 2,
    A8 = 3,
    L8 = 4,
    A16B16G16R16F = 5,
    A32B32G32R32F = 6,
    DXT1 = 20,
    DXT3 = 21,
    DXT5 = 22,
    ATI1 = 23, ///< one-channel block format (BC4)
    ATI2 = 24, ///< two-channel block format (BC5)
    BC6H = 25,
    BC7 = 26,
};
} // namespace ImageKitFormat

/// True for a block-compressed pixel format (4x4 texel blocks).
inline bool IL_IsCompressedFormat(uint32_t format)
{
    return format >= ImageKitFormat::DXT1 && format <= ImageKitFormat::BC7;
}
