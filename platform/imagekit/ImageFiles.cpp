// Choosing the reader by the file's contents, and the file access.
#include "ImageFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

bool ReadNative(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) != 0)
        out.insert(out.end(), buffer, buffer + n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

std::atomic<IL_FileReader> s_Reader{&ReadNative};

} // namespace

namespace ilfiles {

bool CheckSize(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, std::string& why)
{
    if (width == 0 || height == 0 || depth == 0 || width > IL_MAX_SIDE || height > IL_MAX_SIDE || depth > IL_MAX_SIDE) {
        why = "size out of range";
        return false;
    }
    uint32_t most = 1;
    for (uint32_t m = std::max({width, height, depth}); m > 1; m >>= 1)
        ++most;
    if (levels == 0 || levels > most) {
        why = "level count out of range";
        return false;
    }
    return true;
}

} // namespace ilfiles

void IL_SetFileReader(IL_FileReader reader) { s_Reader.store(reader != nullptr ? reader : &ReadNative); }

CILImage* IL_LoadImageFromMemory(const void* data, size_t size, bool mips)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::string why;
    if (p == nullptr || size < 4)
        return nullptr;
    if (std::memcmp(p, "DDS ", 4) == 0)
        return ilfiles::ReadDds(p, size, mips, why);
    if (size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ilfiles::ReadPng(p, size, why);
    return ilfiles::ReadTga(p, size, why);
}

CILImage* IL_LoadImage(const char* path, bool mips)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!s_Reader.load()(path, bytes))
        return nullptr;
    return IL_LoadImageFromMemory(bytes.data(), bytes.size(), mips);
}

bool IL_EncodeDDS(const CILImage* image, std::vector<uint8_t>& out) { return ilfiles::WriteDds(image, out); }

bool IL_WriteDDS(const char* path, const CILImage* image)
{
    std::vector<uint8_t> bytes;
    if (path == nullptr || !ilfiles::WriteDds(image, bytes))
        return false;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
