#pragma once
// Our stand-in for the outside image library: images in memory (size, levels,
// faces, pixel format), reading DDS, TGA and PNG files, writing DDS files and
// converting between the plain 8-bit formats.
//
// Format codes are the library's own numbering (the row numbers of the
// renderer's format table): 0 R8G8B8, 2 A8R8G8B8, 3 X8R8G8B8, 8 R5G6B5,
// 13 A8, 14 L8, 17 DXT1, 18 DXT3, 19 DXT5, ... Texels are stored as the
// little-endian words the names describe (A8R8G8B8: bytes B, G, R, A).
//
// Every call may come from any thread; an image belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ImageKitFormat {
enum TYPE : uint32_t {
    R8G8B8 = 0,
    B8G8R8 = 1,
    A8R8G8B8 = 2,
    X8R8G8B8 = 3,
    A8B8G8R8 = 6,
    R5G6B5 = 8,
    A4R4G4B4 = 11,
    A8 = 13,
    L8 = 14,
    DXT1 = 17,
    DXT3 = 18,
    DXT5 = 19,
    A16B16G16R16F = 30,
    R32F = 31,
    A32B32G32R32F = 33,
    D24S8 = 35,
    DXT5A = 46, ///< one-channel blocks (BC4)
    DXN = 47,   ///< two-channel blocks (BC5)
    BC6H_UF16 = 94,
    BC6H_SF16 = 95,
    BC7 = 96,
    COUNT = 98, ///< codes are below this
    UNKNOWN = 0xFFFFFFFFu,
};
} // namespace ImageKitFormat

/// Images above this side, or with more levels than the side allows, are refused.
constexpr uint32_t IL_MAX_SIDE = 16384;

class CILImage {
public:
    /// Makes room for a fresh image (contents zero); false when the size or
    /// format is not usable. A 0x0x0 size makes an empty image of that format.
    bool Allocate(uint32_t format, uint32_t width, uint32_t height, uint32_t depth, bool volume, bool cube,
                  uint32_t levelCount = 1);
    uint32_t GetWidth(uint32_t level = 0) const;
    uint32_t GetHeight(uint32_t level = 0) const;
    uint32_t GetDepth(uint32_t level = 0) const;
    uint32_t GetLevelCount() const { return m_LevelCount; }
    uint32_t GetFormat() const { return m_Format; }
    bool IsCube() const { return m_Cube; }
    bool IsVolume() const { return m_Volume; }
    uint32_t GetFaceCount() const { return m_Cube ? 6u : 1u; }
    /// The texels of (level, face), or null when there is no such surface.
    uint8_t* GetData(uint32_t level = 0, uint32_t face = 0);
    const uint8_t* GetData(uint32_t level = 0, uint32_t face = 0) const;
    /// Bytes of one row / one whole surface (all slices) of a level.
    uint64_t GetRowBytes(uint32_t level) const;
    uint64_t GetSurfaceBytes(uint32_t level) const;
    /// Converts every surface to another code; only the plain 8-bit formats
    /// (R8G8B8, B8G8R8, A8R8G8B8, X8R8G8B8, A8B8G8R8) convert. False leaves
    /// the image as it was.
    bool Convert(uint32_t format);

private:
    uint32_t m_Format = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Depth = 0;
    uint32_t m_LevelCount = 0;
    bool m_Cube = false;
    bool m_Volume = false;
    std::vector<uint64_t> m_Offsets; ///< per (level * faces + face)
    std::vector<uint8_t> m_Data;
};

/// Bits per texel of a code (4 for the 8-byte-block formats, 8 for the
/// 16-byte ones); 0 for a code the library does not know.
uint32_t IL_BitsPerPixel(uint32_t format);
/// True for the 4x4 block formats.
bool IL_IsCompressedFormat(uint32_t format);
/// Bytes of one row of texels (of block rows for block formats), 64-bit.
uint64_t IL_RowBytes(uint32_t format, uint32_t width);
/// Rows of a surface (block rows for block formats).
uint32_t IL_RowCount(uint32_t format, uint32_t height);

/// An empty image (no size, code 0).
CILImage* IL_CreateImage();
/// A width x height image over a copy of pixels of 8, 16, 24 or 32 bits
/// (L8, R5G6B5, R8G8B8, A8R8G8B8); null for any other depth or no pixels.
CILImage* IL_CreateImageFromBufferBPP(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const void* pixels);
/// Reads a DDS, TGA or PNG file (chosen by its contents); null when it is
/// missing or not a usable image. `mips` keeps the file's levels.
CILImage* IL_LoadImage(const char* path, bool mips);
/// The same from bytes in memory.
CILImage* IL_LoadImageFromMemory(const void* data, size_t size, bool mips);
void IL_DestroyImage(CILImage** image);
/// The name of a code ("UNKNOWN" for codes without one).
const char* IL_FormatStr(uint32_t format);
/// The code of a name (case-insensitive); ImageKitFormat::UNKNOWN when none.
uint32_t IL_FormatFromStr(const char* name);
/// Writes the image as a DDS file; false when it cannot be written.
bool IL_WriteDDS(const char* path, const CILImage* image);
/// The bytes of a DDS file of the image.
bool IL_EncodeDDS(const CILImage* image, std::vector<uint8_t>& out);

/// The bytes of a TGA file of a 24- or 32-bit image (top-left origin).
bool IL_EncodeTGA(const CILImage* image, std::vector<uint8_t>& out);
/// Writes a 24- or 32-bit image as a TGA file through a temporary file and a
/// rename; false when it cannot be written.
bool IL_WriteTGA(const CILImage* image, const char* path);
/// A new image of the given size sampled from the first level (mode 0:
/// nearest texel); null for block formats or a bad size.
CILImage* IL_ScaleImage(const CILImage* image, uint32_t width, uint32_t height, uint32_t mode);

/// Reads a whole file for IL_LoadImage; the engine installs one over its
/// file system. Null puts the plain native reader back.
typedef bool (*IL_FileReader)(const char* path, std::vector<uint8_t>& out);
void IL_SetFileReader(IL_FileReader reader);
