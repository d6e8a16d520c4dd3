// Writing images as TGA files and scaling them, for screenshots. A TGA is
// written to a temporary file beside the target and renamed over it, so a
// crash never leaves a torn image under the final name.
#include "imagekit/ImageKit.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

bool IL_EncodeTGA(const CILImage* image, std::vector<uint8_t>& out)
{
    out.clear();
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0 || image->GetWidth() > 0xFFFF ||
        image->GetHeight() > 0xFFFF)
        return false;
    uint32_t bytes;
    switch (image->GetFormat()) {
    case ImageKitFormat::R8G8B8: bytes = 3; break;
    case ImageKitFormat::A8R8G8B8: bytes = 4; break;
    default: return false;
    }
    const uint32_t w = image->GetWidth(), h = image->GetHeight();
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h),
                                uint8_t(h >> 8), uint8_t(bytes * 8),
                                // top-left origin; the alpha bits for 32-bit images
                                uint8_t(0x20 | (bytes == 4 ? 8 : 0))};
    const size_t pixels = size_t(image->GetSurfaceBytes(0));
    out.resize(sizeof(header) + pixels);
    std::memcpy(out.data(), header, sizeof(header));
    // The texels are already B, G, R (, A) bytes, the file's order.
    std::memcpy(out.data() + sizeof(header), image->GetData(0, 0), pixels);
    return true;
}

bool IL_WriteTGA(const CILImage* image, const char* path)
{
    std::vector<uint8_t> bytes;
    if (!path || !IL_EncodeTGA(image, bytes))
        return false;
    const std::string target(path);
    const std::string temp = target + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (written && closed)
        std::filesystem::rename(temp, target, ec);
    if (!written || !closed || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

CILImage* IL_ScaleImage(const CILImage* image, uint32_t width, uint32_t height, uint32_t)
{
    if (!image || width == 0 || height == 0 || width > IL_MAX_SIDE || height > IL_MAX_SIDE)
        return nullptr;
    const uint32_t bits = IL_BitsPerPixel(image->GetFormat());
    if (IL_IsCompressedFormat(image->GetFormat()) || bits % 8 != 0 || bits == 0)
        return nullptr;
    CILImage* scaled = new CILImage;
    if (!scaled->Allocate(image->GetFormat(), width, height, 1, false, false)) {
        delete scaled;
        return nullptr;
    }
    // Nearest texel at each target texel's centre.
    const uint32_t bpp = bits / 8, sw = image->GetWidth(), sh = image->GetHeight();
    const uint8_t* src = image->GetData(0, 0);
    uint8_t* dst = scaled->GetData(0, 0);
    const uint64_t srcRow = image->GetRowBytes(0), dstRow = scaled->GetRowBytes(0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t sy = static_cast<uint32_t>((uint64_t(y) * 2 + 1) * sh / (uint64_t(height) * 2));
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t sx = static_cast<uint32_t>((uint64_t(x) * 2 + 1) * sw / (uint64_t(width) * 2));
            std::memcpy(dst + y * dstRow + uint64_t(x) * bpp, src + sy * srcRow + uint64_t(sx) * bpp, bpp);
        }
    }
    return scaled;
}
