// PNG files: 8-bit RGB and RGBA, not interlaced.
#include "ImageFiles.h"

#include <zlib.h>

namespace ilfiles {

namespace {

uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

} // namespace

CILImage* ReadPng(const uint8_t* data, size_t size, std::string& why)
{
    size_t at = 8;
    uint32_t width = 0, height = 0, channels = 0;
    bool header = false;
    std::vector<uint8_t> packed;
    while (true) {
        if (at + 12 > size) {
            why = "truncated chunk";
            return nullptr;
        }
        const uint32_t length = Get32BE(data + at);
        const uint8_t* type = data + at + 4;
        if (uint64_t(length) + 12 > size - at) {
            why = "chunk past the end";
            return nullptr;
        }
        const uint8_t* body = data + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) {
                why = "bad header chunk";
                return nullptr;
            }
            width = Get32BE(body);
            height = Get32BE(body + 4);
            const uint32_t depth = body[8], colour = body[9], interlace = body[12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0 || body[10] != 0 || body[11] != 0) {
                why = "only 8-bit RGB and RGBA without interlace are read";
                return nullptr;
            }
            channels = colour == 2 ? 3 : 4;
            if (!CheckSize(width, height, 1, 1, why))
                return nullptr;
            header = true;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0) {
            packed.insert(packed.end(), body, body + length);
        }
        else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + size_t(length);
    }
    if (!header) {
        why = "no header chunk";
        return nullptr;
    }
    const size_t stride = size_t(width) * channels;
    std::vector<uint8_t> raw((stride + 1) * height);
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size()) {
        why = "damaged texel data";
        return nullptr;
    }
    std::vector<uint8_t> previous(stride, 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = raw.data() + size_t(y) * (stride + 1);
        const uint8_t filter = line[0];
        uint8_t* row = line + 1;
        for (size_t x = 0; x < stride; ++x) {
            const int left = x >= channels ? row[x - channels] : 0;
            const int up = previous[x];
            const int corner = x >= channels ? previous[x - channels] : 0;
            switch (filter) {
            case 0: break;
            case 1: row[x] = uint8_t(row[x] + left); break;
            case 2: row[x] = uint8_t(row[x] + up); break;
            case 3: row[x] = uint8_t(row[x] + (left + up) / 2); break;
            case 4: row[x] = uint8_t(row[x] + Paeth(left, up, corner)); break;
            default: why = "unknown row filter"; return nullptr;
            }
        }
        std::memcpy(previous.data(), row, stride);
    }
    CILImage* image = new CILImage;
    const uint32_t format = channels == 3 ? ImageKitFormat::R8G8B8 : ImageKitFormat::A8R8G8B8;
    if (!image->Allocate(format, width, height, 1, false, false)) {
        delete image;
        why = "image cannot be made";
        return nullptr;
    }
    // PNG keeps R, G, B(, A); the library keeps B, G, R(, A).
    uint8_t* out = image->GetData(0, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + size_t(y) * (stride + 1) + 1;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = row + size_t(x) * channels;
            uint8_t* d = out + (size_t(y) * width + x) * channels;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (channels == 4)
                d[3] = s[3];
        }
    }
    return image;
}

} // namespace ilfiles
