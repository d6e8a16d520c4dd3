// Images in memory: allocation, surfaces, format names and conversion.
#include "imagekit/ImageKit.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Names by code, in code order.
const char* const s_Names[ImageKitFormat::COUNT] = {"R8G8B8",
                                                    "B8G8R8",
                                                    "A8R8G8B8",
                                                    "X8R8G8B8",
                                                    "B8G8R8X8",
                                                    "B8G8R8A8",
                                                    "A8B8G8R8",
                                                    "X8B8G8R8",
                                                    "R5G6B5",
                                                    "X1R5G5B5",
                                                    "A1R5G5B5",
                                                    "A4R4G4B4",
                                                    "X4R4G4B4",
                                                    "A8",
                                                    "L8",
                                                    "A8L8",
                                                    "A4L4",
                                                    "DXT1",
                                                    "DXT3",
                                                    "DXT5",
                                                    "V8U8",
                                                    "L6V5U5",
                                                    "X8L8V8U8",
                                                    "Q8W8V8U8",
                                                    "CxV8U8",
                                                    "L16",
                                                    "G16R16",
                                                    "A16B16G16R16",
                                                    "R16F",
                                                    "G16R16F",
                                                    "A16B16G16R16F",
                                                    "R32F",
                                                    "G32R32F",
                                                    "A32B32G32R32F",
                                                    "D16",
                                                    "D24S8",
                                                    "D24X8",
                                                    "D32",
                                                    "DF16",
                                                    "DF24",
                                                    "D24FS8",
                                                    "XENON_HDR_16FF",
                                                    "XENON_HDR_16F",
                                                    "XENON_HDR_16",
                                                    "XENON_HDR_8",
                                                    "DXT3A",
                                                    "DXT5A",
                                                    "DXN",
                                                    "CTX1",
                                                    "DXT3A_1111",
                                                    "XENON_HDR_10",
                                                    "XENON_HDR_11",
                                                    "A2R10G10B10",
                                                    "R11G11B10",
                                                    "A8R8G8B8_GAMMA",
                                                    "A8R8G8B8_GAMMA_AS16",
                                                    "A2R10G10B10_GAMMA",
                                                    "A2R10G10B10_GAMMA_AS16",
                                                    "R32G32B32_FLOAT",
                                                    "R32G32B32_UINT",
                                                    "R32G32B32A32_UINT",
                                                    "R32G32B32A32_SINT",
                                                    "R16G16B16A16_UINT",
                                                    "R16G16B16A16_SNORM",
                                                    "R16G16B16A16_SINT",
                                                    "R32G32_UINT",
                                                    "R32G32_SINT",
                                                    "R10G10B10A2_UNORM",
                                                    "R10G10B10A2_UINT",
                                                    "R8G8B8A8_UINT",
                                                    "R8G8B8A8_SNORM",
                                                    "R8G8B8A8_SINT",
                                                    "R16G16_UINT",
                                                    "R16G16_SNORM",
                                                    "R16G16_SINT",
                                                    "R32_UINT",
                                                    "R32_SINT",
                                                    "R8G8_UNORM",
                                                    "R8G8_UINT",
                                                    "R8G8_SNORM",
                                                    "R8G8_SINT",
                                                    "R16_UNORM",
                                                    "R16_UINT",
                                                    "R16_SNORM",
                                                    "R16_SINT",
                                                    "R8_UNORM",
                                                    "R8_UINT",
                                                    "R8_SNORM",
                                                    "R8_SINT",
                                                    "BC5_SNORM",
                                                    "R32_FLOAT_X8X24_TYPELESS",
                                                    "X32_TYPELESS_G8X24_UINT",
                                                    "X24_TYPELESS_G8_UINT",
                                                    "D32_FLOAT_S8X24_UINT",
                                                    "BC6H_UF16",
                                                    "BC6H_SF16",
                                                    "BC7_UNORM",
                                                    "D16S8"};

bool IsPlain8(uint32_t f)
{
    return f == ImageKitFormat::R8G8B8 || f == ImageKitFormat::B8G8R8 || f == ImageKitFormat::A8R8G8B8 ||
           f == ImageKitFormat::X8R8G8B8 || f == ImageKitFormat::A8B8G8R8;
}

// Reads one texel of a plain 8-bit format as B, G, R, A.
void ReadBgra(uint32_t f, const uint8_t* s, uint8_t out[4])
{
    switch (f) {
    case ImageKitFormat::R8G8B8: out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = 255; break;
    case ImageKitFormat::B8G8R8: out[0] = s[2], out[1] = s[1], out[2] = s[0], out[3] = 255; break;
    case ImageKitFormat::X8R8G8B8: out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = 255; break;
    case ImageKitFormat::A8B8G8R8: out[0] = s[2], out[1] = s[1], out[2] = s[0], out[3] = s[3]; break;
    default: std::memcpy(out, s, 4); break;
    }
}

void WriteBgra(uint32_t f, const uint8_t in[4], uint8_t* d)
{
    switch (f) {
    case ImageKitFormat::R8G8B8: d[0] = in[0], d[1] = in[1], d[2] = in[2]; break;
    case ImageKitFormat::B8G8R8: d[0] = in[2], d[1] = in[1], d[2] = in[0]; break;
    case ImageKitFormat::X8R8G8B8: d[0] = in[0], d[1] = in[1], d[2] = in[2], d[3] = 255; break;
    case ImageKitFormat::A8B8G8R8: d[0] = in[2], d[1] = in[1], d[2] = in[0], d[3] = in[3]; break;
    default: std::memcpy(d, in, 4); break;
    }
}

} // namespace

uint32_t IL_BitsPerPixel(uint32_t f)
{
    if (f >= ImageKitFormat::COUNT)
        return 0;
    // By the renderer's texture code of the image code.
    const uint32_t t = f <= 17 ? f : f == 18 ? 19 : f == 19 ? 21 : f <= 53 ? f + 2 : f + 8;
    if (t <= 1)
        return 24;
    if (t <= 7)
        return 32;
    if (t <= 12 || t == 15 || t == 22 || t == 23 || t == 27 || t == 30 || t == 36 || t == 40 || t == 105 ||
        (t >= 85 && t <= 92))
        return 16;
    if (t == 13 || t == 14 || t == 16 || (t >= 93 && t <= 96))
        return 8;
    if (t == 17 || t == 47 || t == 48 || t == 50 || t == 51)
        return 4;
    if (t == 19 || t == 21 || t == 49 || t == 97 || (t >= 102 && t <= 104))
        return 8;
    if (t == 29 || t == 32 || t == 34 || (t >= 70 && t <= 74) || t == 98 || t == 99 || t == 101)
        return 64;
    if (t == 66)
        return 96;
    if (t == 35 || t == 68 || t == 69)
        return 128;
    return 32;
}

bool IL_IsCompressedFormat(uint32_t f)
{
    return (f >= 17 && f <= 19) || (f >= 45 && f <= 49) || f == 89 || (f >= 94 && f <= 96);
}

uint64_t IL_RowBytes(uint32_t f, uint32_t width)
{
    if (IL_IsCompressedFormat(f)) {
        const uint64_t blocks = (uint64_t(width) + 3) / 4;
        return blocks * (IL_BitsPerPixel(f) == 4 ? 8u : 16u);
    }
    return (uint64_t(width) * IL_BitsPerPixel(f) + 7) / 8;
}

uint32_t IL_RowCount(uint32_t f, uint32_t height) { return IL_IsCompressedFormat(f) ? (height + 3) / 4 : height; }

bool CILImage::Allocate(uint32_t format, uint32_t width, uint32_t height, uint32_t depth, bool volume, bool cube,
                        uint32_t levelCount)
{
    const bool empty = width == 0 && height == 0 && depth == 0;
    if (format >= ImageKitFormat::COUNT || IL_BitsPerPixel(format) == 0)
        return false;
    if (!empty && (width == 0 || height == 0 || depth == 0 || width > IL_MAX_SIDE || height > IL_MAX_SIDE ||
                   depth > IL_MAX_SIDE || (cube && (volume || depth != 1))))
        return false;
    uint32_t maxLevels = 1;
    for (uint32_t m = std::max({width, height, depth}); m > 1; m >>= 1)
        ++maxLevels;
    if (levelCount == 0 || levelCount > maxLevels)
        return false;
    const uint32_t faces = cube ? 6u : 1u;
    std::vector<uint64_t> offsets;
    uint64_t total = 0;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_LevelCount = empty ? 1 : levelCount;
    m_Cube = cube;
    m_Volume = volume;
    for (uint32_t l = 0; l < m_LevelCount; ++l)
        for (uint32_t f = 0; f < faces; ++f) {
            offsets.push_back(total);
            total += empty ? 0 : GetSurfaceBytes(l);
        }
    if (total > (uint64_t(1) << 32))
        return false;
    m_Offsets = std::move(offsets);
    m_Data.assign(size_t(total), 0);
    return true;
}

uint32_t CILImage::GetWidth(uint32_t level) const { return m_Width == 0 ? 0 : std::max(1u, m_Width >> level); }
uint32_t CILImage::GetHeight(uint32_t level) const { return m_Height == 0 ? 0 : std::max(1u, m_Height >> level); }
uint32_t CILImage::GetDepth(uint32_t level) const
{
    if (m_Depth == 0)
        return 0;
    return m_Volume ? std::max(1u, m_Depth >> level) : m_Depth;
}

uint64_t CILImage::GetRowBytes(uint32_t level) const { return IL_RowBytes(m_Format, GetWidth(level)); }

uint64_t CILImage::GetSurfaceBytes(uint32_t level) const
{
    return GetRowBytes(level) * IL_RowCount(m_Format, GetHeight(level)) * GetDepth(level);
}

uint8_t* CILImage::GetData(uint32_t level, uint32_t face)
{
    const size_t i = size_t(level) * GetFaceCount() + face;
    if (level >= m_LevelCount || face >= GetFaceCount() || i >= m_Offsets.size() || m_Data.empty())
        return nullptr;
    return m_Data.data() + m_Offsets[i];
}

const uint8_t* CILImage::GetData(uint32_t level, uint32_t face) const
{
    return const_cast<CILImage*>(this)->GetData(level, face);
}

bool CILImage::Convert(uint32_t format)
{
    if (format == m_Format)
        return true;
    if (!IsPlain8(m_Format) || !IsPlain8(format))
        return false;
    CILImage out;
    if (!out.Allocate(format, m_Width, m_Height, m_Depth, m_Volume, m_Cube, m_LevelCount))
        return false;
    const uint32_t from = IL_BitsPerPixel(m_Format) / 8, to = IL_BitsPerPixel(format) / 8;
    for (uint32_t l = 0; l < m_LevelCount; ++l)
        for (uint32_t f = 0; f < GetFaceCount(); ++f) {
            const uint8_t* s = GetData(l, f);
            uint8_t* d = out.GetData(l, f);
            if (s == nullptr || d == nullptr)
                continue;
            const uint64_t texels = uint64_t(GetWidth(l)) * GetHeight(l) * GetDepth(l);
            for (uint64_t i = 0; i < texels; ++i) {
                uint8_t bgra[4];
                ReadBgra(m_Format, s + i * from, bgra);
                WriteBgra(format, bgra, d + i * to);
            }
        }
    *this = std::move(out);
    return true;
}

CILImage* IL_CreateImage() { return new CILImage; }

CILImage* IL_CreateImageFromBufferBPP(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const void* pixels)
{
    uint32_t format = 0;
    switch (bitsPerPixel) {
    case 8: format = ImageKitFormat::L8; break;
    case 16: format = ImageKitFormat::R5G6B5; break;
    case 24: format = ImageKitFormat::R8G8B8; break;
    case 32: format = ImageKitFormat::A8R8G8B8; break;
    default: return nullptr;
    }
    if (pixels == nullptr)
        return nullptr;
    CILImage* image = new CILImage;
    if (!image->Allocate(format, width, height, 1, false, false)) {
        delete image;
        return nullptr;
    }
    std::memcpy(image->GetData(0, 0), pixels, size_t(image->GetSurfaceBytes(0)));
    return image;
}

void IL_DestroyImage(CILImage** image)
{
    if (image == nullptr)
        return;
    delete *image;
    *image = nullptr;
}

const char* IL_FormatStr(uint32_t format) { return format < ImageKitFormat::COUNT ? s_Names[format] : "UNKNOWN"; }

uint32_t IL_FormatFromStr(const char* name)
{
    if (name == nullptr)
        return ImageKitFormat::UNKNOWN;
    for (uint32_t i = 0; i < ImageKitFormat::COUNT; ++i)
        if (strcasecmp(s_Names[i], name) == 0)
            return i;
    return ImageKitFormat::UNKNOWN;
}
