// DDS files: reading (masks, DXT1-5 and the extended header) and writing.
#include "ImageFiles.h"

#include <cstring>

namespace ilfiles {

namespace {

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t CAPS2_CUBEMAP = 0x200;
constexpr uint32_t CAPS2_VOLUME = 0x200000;

uint32_t FormatOfMasks(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    if ((flags & DDPF_RGB) != 0) {
        if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            return (flags & DDPF_ALPHAPIXELS) != 0 && a == 0xFF000000u ? ImageKitFormat::A8R8G8B8
                                                                       : ImageKitFormat::X8R8G8B8;
        if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000)
            return ImageKitFormat::A8B8G8R8;
        if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            return ImageKitFormat::R8G8B8;
        if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F)
            return ImageKitFormat::R5G6B5;
        return ImageKitFormat::UNKNOWN;
    }
    if ((flags & DDPF_LUMINANCE) != 0 && bits == 8)
        return ImageKitFormat::L8;
    if ((flags & DDPF_ALPHA) != 0 && bits == 8)
        return ImageKitFormat::A8;
    return ImageKitFormat::UNKNOWN;
}

uint32_t FormatOfDxgi(uint32_t dxgi)
{
    switch (dxgi) {
    case 2: return ImageKitFormat::A32B32G32R32F;
    case 10: return ImageKitFormat::A16B16G16R16F;
    case 28:
    case 29: return ImageKitFormat::A8B8G8R8;
    case 41: return ImageKitFormat::R32F;
    case 61: return ImageKitFormat::L8;
    case 65: return ImageKitFormat::A8;
    case 71:
    case 72: return ImageKitFormat::DXT1;
    case 74:
    case 75: return ImageKitFormat::DXT3;
    case 77:
    case 78: return ImageKitFormat::DXT5;
    case 80: return ImageKitFormat::DXT5A;
    case 83: return ImageKitFormat::DXN;
    case 85: return ImageKitFormat::R5G6B5;
    case 87:
    case 91: return ImageKitFormat::A8R8G8B8;
    case 88:
    case 93: return ImageKitFormat::X8R8G8B8;
    case 95: return ImageKitFormat::BC6H_UF16;
    case 96: return ImageKitFormat::BC6H_SF16;
    case 98:
    case 99: return ImageKitFormat::BC7;
    default: return ImageKitFormat::UNKNOWN;
    }
}

uint32_t DxgiOfFormat(uint32_t format)
{
    switch (format) {
    case ImageKitFormat::A32B32G32R32F: return 2;
    case ImageKitFormat::A16B16G16R16F: return 10;
    case ImageKitFormat::R32F: return 41;
    case ImageKitFormat::DXT5A: return 80;
    case ImageKitFormat::DXN: return 83;
    case ImageKitFormat::BC6H_UF16: return 95;
    case ImageKitFormat::BC6H_SF16: return 96;
    case ImageKitFormat::BC7: return 98;
    default: return 0;
    }
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }

} // namespace

CILImage* ReadDds(const uint8_t* data, size_t size, bool mips, std::string& why)
{
    if (size < 128) {
        why = "truncated header";
        return nullptr;
    }
    const uint32_t headerFlags = Get32(data + 8);
    const uint32_t height = Get32(data + 12);
    const uint32_t width = Get32(data + 16);
    const uint32_t fileDepth = Get32(data + 24);
    const uint32_t fileLevels = (headerFlags & DDSD_MIPMAPCOUNT) != 0 ? Get32(data + 28) : 1;
    const uint32_t pfFlags = Get32(data + 80);
    const uint32_t fourCC = Get32(data + 84);
    const uint32_t caps2 = Get32(data + 112);
    bool cube = (caps2 & CAPS2_CUBEMAP) != 0;
    const bool volume = (caps2 & CAPS2_VOLUME) != 0 && fileDepth > 1;
    size_t at = 128;
    uint32_t format = ImageKitFormat::UNKNOWN;
    if ((pfFlags & DDPF_FOURCC) != 0) {
        if (fourCC == FourCC('D', 'X', 'T', '1'))
            format = ImageKitFormat::DXT1;
        else if (fourCC == FourCC('D', 'X', 'T', '3'))
            format = ImageKitFormat::DXT3;
        else if (fourCC == FourCC('D', 'X', 'T', '5'))
            format = ImageKitFormat::DXT5;
        else if (fourCC == FourCC('D', 'X', '1', '0')) {
            if (size < 148) {
                why = "truncated extended header";
                return nullptr;
            }
            format = FormatOfDxgi(Get32(data + 128));
            const uint32_t arraySize = Get32(data + 140);
            cube = (Get32(data + 136) & 0x4) != 0;
            if (arraySize != 1) {
                why = "texture arrays are not read";
                return nullptr;
            }
            at = 148;
        }
    }
    else {
        format = FormatOfMasks(pfFlags, Get32(data + 88), Get32(data + 92), Get32(data + 96), Get32(data + 100),
                               Get32(data + 104));
    }
    if (format == ImageKitFormat::UNKNOWN) {
        why = "unsupported pixel format";
        return nullptr;
    }
    const uint32_t depth = volume ? fileDepth : 1;
    if (!CheckSize(width, height, depth, fileLevels == 0 ? 1 : fileLevels, why))
        return nullptr;
    if (cube && width != height) {
        why = "cube faces are not square";
        return nullptr;
    }
    const uint32_t levels = fileLevels == 0 ? 1 : fileLevels;
    CILImage* image = new CILImage;
    if (!image->Allocate(format, width, height, depth, volume, cube, mips ? levels : 1)) {
        delete image;
        why = "image cannot be made";
        return nullptr;
    }
    // The file holds every face's whole chain, one face after the other.
    for (uint32_t f = 0; f < image->GetFaceCount(); ++f)
        for (uint32_t l = 0; l < levels; ++l) {
            const uint64_t bytes = image->GetSurfaceBytes(l);
            if (uint64_t(at) + bytes > size) {
                delete image;
                why = "truncated texel data";
                return nullptr;
            }
            if (l < image->GetLevelCount())
                std::memcpy(image->GetData(l, f), data + at, size_t(bytes));
            at += size_t(bytes);
        }
    return image;
}

bool WriteDds(const CILImage* image, std::vector<uint8_t>& out)
{
    if (image == nullptr || image->GetWidth() == 0)
        return false;
    const uint32_t format = image->GetFormat();
    const uint32_t dxgi = DxgiOfFormat(format);
    out.assign(dxgi != 0 ? 148 : 128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    Put32(out, 4, 124);
    Put32(out, 8, 0x1007 | DDSD_MIPMAPCOUNT | (image->IsVolume() ? 0x800000u : 0u));
    Put32(out, 12, image->GetHeight());
    Put32(out, 16, image->GetWidth());
    Put32(out, 20, uint32_t(image->GetRowBytes(0)));
    Put32(out, 24, image->IsVolume() ? image->GetDepth() : 0);
    Put32(out, 28, image->GetLevelCount());
    Put32(out, 76, 32);
    uint32_t pf = 0, bits = 0, r = 0, g = 0, b = 0, a = 0, fourCC = 0;
    switch (format) {
    case ImageKitFormat::A8R8G8B8:
        pf = DDPF_RGB | DDPF_ALPHAPIXELS, bits = 32, r = 0xFF0000, g = 0xFF00, b = 0xFF, a = 0xFF000000u;
        break;
    case ImageKitFormat::X8R8G8B8: pf = DDPF_RGB, bits = 32, r = 0xFF0000, g = 0xFF00, b = 0xFF; break;
    case ImageKitFormat::A8B8G8R8:
        pf = DDPF_RGB | DDPF_ALPHAPIXELS, bits = 32, r = 0xFF, g = 0xFF00, b = 0xFF0000, a = 0xFF000000u;
        break;
    case ImageKitFormat::R8G8B8: pf = DDPF_RGB, bits = 24, r = 0xFF0000, g = 0xFF00, b = 0xFF; break;
    case ImageKitFormat::R5G6B5: pf = DDPF_RGB, bits = 16, r = 0xF800, g = 0x7E0, b = 0x1F; break;
    case ImageKitFormat::L8: pf = DDPF_LUMINANCE, bits = 8, r = 0xFF; break;
    case ImageKitFormat::A8: pf = DDPF_ALPHA, bits = 8, a = 0xFF; break;
    case ImageKitFormat::DXT1: pf = DDPF_FOURCC, fourCC = FourCC('D', 'X', 'T', '1'); break;
    case ImageKitFormat::DXT3: pf = DDPF_FOURCC, fourCC = FourCC('D', 'X', 'T', '3'); break;
    case ImageKitFormat::DXT5: pf = DDPF_FOURCC, fourCC = FourCC('D', 'X', 'T', '5'); break;
    default:
        if (dxgi == 0)
            return false;
        pf = DDPF_FOURCC, fourCC = FourCC('D', 'X', '1', '0');
        break;
    }
    Put32(out, 80, pf);
    Put32(out, 84, fourCC);
    Put32(out, 88, bits);
    Put32(out, 92, r);
    Put32(out, 96, g);
    Put32(out, 100, b);
    Put32(out, 104, a);
    Put32(out, 108, 0x1000 | (image->GetLevelCount() > 1 ? 0x400008u : 0u) | (image->IsCube() ? 0x8u : 0u));
    Put32(out, 112, (image->IsCube() ? 0xFE00u : 0u) | (image->IsVolume() ? CAPS2_VOLUME : 0u));
    if (dxgi != 0) {
        Put32(out, 128, dxgi);
        Put32(out, 132, image->IsVolume() ? 4 : 3);
        Put32(out, 136, image->IsCube() ? 4 : 0);
        Put32(out, 140, 1);
    }
    for (uint32_t f = 0; f < image->GetFaceCount(); ++f)
        for (uint32_t l = 0; l < image->GetLevelCount(); ++l) {
            const uint8_t* s = image->GetData(l, f);
            out.insert(out.end(), s, s + image->GetSurfaceBytes(l));
        }
    return true;
}

} // namespace ilfiles
