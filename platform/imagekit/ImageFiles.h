#pragma once
// The file readers and writer behind IL_LoadImage and IL_WriteDDS.
#include "imagekit/ImageKit.h"

#include <cstring>
#include <string>

namespace ilfiles {

inline uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Get32BE(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

/// Sides 1 to IL_MAX_SIDE and at most log2(largest side) + 1 levels.
bool CheckSize(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, std::string& why);

CILImage* ReadDds(const uint8_t* data, size_t size, bool mips, std::string& why);
CILImage* ReadTga(const uint8_t* data, size_t size, std::string& why);
CILImage* ReadPng(const uint8_t* data, size_t size, std::string& why);
bool WriteDds(const CILImage* image, std::vector<uint8_t>& out);

} // namespace ilfiles
