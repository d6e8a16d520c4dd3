// TGA files: true-colour and grey, plain or run-length coded.
#include "ImageFiles.h"

#include <algorithm>

namespace ilfiles {

CILImage* ReadTga(const uint8_t* data, size_t size, std::string& why)
{
    if (size < 18) {
        why = "truncated header";
        return nullptr;
    }
    const uint32_t idLength = data[0];
    const uint32_t mapType = data[1];
    const uint32_t type = data[2];
    const uint32_t mapLength = Get16(data + 5);
    const uint32_t mapBits = data[7];
    const uint32_t width = Get16(data + 12);
    const uint32_t height = Get16(data + 14);
    const uint32_t bits = data[16];
    const bool topDown = (data[17] & 0x20) != 0;
    const bool rle = type == 10 || type == 11;
    const bool grey = type == 3 || type == 11;
    if (mapType != 0 || !(type == 2 || type == 3 || type == 10 || type == 11)) {
        why = "unsupported image type";
        return nullptr;
    }
    if ((grey && bits != 8) || (!grey && bits != 24 && bits != 32)) {
        why = "unsupported texel size";
        return nullptr;
    }
    if (!CheckSize(width, height, 1, 1, why))
        return nullptr;
    const uint32_t format = grey ? ImageKitFormat::L8 : bits == 24 ? ImageKitFormat::R8G8B8 : ImageKitFormat::A8R8G8B8;
    const uint32_t bpp = bits / 8;
    size_t at = 18 + size_t(idLength) + size_t(mapLength) * ((mapBits + 7) / 8);
    CILImage* image = new CILImage;
    if (!image->Allocate(format, width, height, 1, false, false)) {
        delete image;
        why = "image cannot be made";
        return nullptr;
    }
    uint8_t* texels = image->GetData(0, 0);
    const uint64_t count = uint64_t(width) * height;
    uint64_t done = 0;
    while (done < count) {
        uint32_t run = 1;
        bool repeat = false;
        if (rle) {
            if (at >= size)
                break;
            run = (data[at] & 0x7F) + 1u;
            repeat = (data[at] & 0x80) != 0;
            ++at;
        }
        else {
            run = uint32_t(std::min<uint64_t>(count - done, 0x10000));
        }
        if (done + run > count) {
            why = "run past the image";
            delete image;
            return nullptr;
        }
        const size_t need = size_t(repeat ? 1 : run) * bpp;
        if (at + need > size)
            break;
        for (uint32_t i = 0; i < run; ++i)
            std::memcpy(texels + (done + i) * bpp, data + at + (repeat ? 0 : size_t(i) * bpp), bpp);
        at += need;
        done += run;
    }
    if (done < count) {
        why = "truncated texel data";
        delete image;
        return nullptr;
    }
    if (!topDown) {
        // Rows are stored bottom-up.
        const size_t row = size_t(width) * bpp;
        std::vector<uint8_t> swap(row);
        for (uint32_t y = 0; y < height / 2; ++y) {
            uint8_t* a = texels + size_t(y) * row;
            uint8_t* b = texels + size_t(height - 1 - y) * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
    }
    return image;
}

} // namespace ilfiles
