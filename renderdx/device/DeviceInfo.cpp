// Filling the device-capability record.
#include "device/DeviceInfo.h"

#include "vfsys/Log.h"

#include <SDL.h>
#include <vulkan/vulkan.h>

#include <cstdio>

#include <cstdlib>
#include <cstring>

namespace rdx {

SDeviceCaps& DeviceCaps()
{
    static SDeviceCaps s_Caps{};
    return s_Caps;
}

void FreeDeviceCaps()
{
    SDeviceCaps& caps = DeviceCaps();
    std::free(caps.m_AdapterDescription);
    std::free(caps.m_Modes);
    caps = SDeviceCaps{};
}

void FormatThousands(int64_t value, char out[32])
{
    const bool negative = value < 0;
    uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[32];
    int n = 0;
    do {
        if (n != 0 && n % 4 == 3)
            digits[n++] = ',';
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && n < 30);
    int at = 0;
    if (negative && n < 31)
        out[at++] = '-';
    while (n > 0 && at < 31)
        out[at++] = digits[--n];
    out[at] = '\0';
}

uint32_t RoundVideoMemoryMB(uint64_t bytes)
{
    const uint64_t mb = ((bytes >> 20) + 255) & ~uint64_t(255);
    return mb > UINT32_MAX ? UINT32_MAX & ~255u : static_cast<uint32_t>(mb);
}

void AppendDisplayMode(SDeviceCaps& caps, const SDisplayMode& mode)
{
    if (caps.m_ModeCount == caps.m_ModeCapacity) {
        const uint32_t capacity = caps.m_ModeCapacity != 0 ? caps.m_ModeCapacity * 2 : 1;
        void* grown = std::realloc(caps.m_Modes, sizeof(SDisplayMode) * capacity);
        if (grown == nullptr)
            return;
        caps.m_Modes = static_cast<SDisplayMode*>(grown);
        caps.m_ModeCapacity = capacity;
    }
    caps.m_Modes[caps.m_ModeCount++] = mode;
}

bool ModeFormat(uint32_t sdlFormat, uint32_t& textureFormat, uint32_t& bitsPerPixel)
{
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_RGBA8888:
    case SDL_PIXELFORMAT_BGRA8888:
        textureFormat = 2;
        bitsPerPixel = 32;
        return true;
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_RGBX8888:
    case SDL_PIXELFORMAT_BGRX8888:
        textureFormat = 3;
        bitsPerPixel = 32;
        return true;
    case SDL_PIXELFORMAT_ARGB2101010:
        textureFormat = 54;
        bitsPerPixel = 32;
        return true;
    case SDL_PIXELFORMAT_RGB565:
        textureFormat = 8;
        bitsPerPixel = 16;
        return true;
    case SDL_PIXELFORMAT_ARGB1555:
    case SDL_PIXELFORMAT_RGB555:
        textureFormat = 10;
        bitsPerPixel = 16;
        return true;
    default: return false;
    }
}

void FillFeatureLevel(SDeviceCaps& caps, uint32_t featureLevel)
{
    const bool level11 = featureLevel == 0xB000;
    caps.m_FeatureClass = level11 ? 3 : 2;
    caps.m_MaxTextureWidth = level11 ? 16384 : 8192;
    caps.m_MaxTextureHeight = caps.m_MaxTextureWidth;
    caps.m_MaxVolumeSize = 2048;
    caps.m_Limit0 = 16;
    caps.m_Limit1 = 16;
    caps.m_Value0 = 8;
    caps.m_Value1 = level11 ? 1280 : 1024;
    caps.m_ValidMask |= 0x3F81;
    caps.m_GammaMin = 0.5f;
    caps.m_GammaMax = 1.5f;
    caps.m_GpuCount = 1;
    caps.m_Flags |=
        FDeviceCaps::FILTER_16BIT | FDeviceCaps::DEFERRED_CONTEXTS | FDeviceCaps::RESERVED_4 | FDeviceCaps::RESERVED_5;
    caps.m_Flags &= ~uint32_t(FDeviceCaps::RESERVED_3);
    caps.m_ValidMask |= 0x2407A;
}

void FillAdapterInfo(SDeviceCaps& caps, const char* description, uint32_t vendorId, uint32_t deviceId,
                     uint32_t driverVersion, uint64_t dedicatedBytes, const char* commandLine)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s", description != nullptr ? description : "");
    if (caps.m_AdapterDescription == nullptr || std::strcmp(caps.m_AdapterDescription, text) != 0) {
        std::free(caps.m_AdapterDescription);
        caps.m_AdapterDescription = strdup(text);
    }
    caps.m_Flags |= FDeviceCaps::REVERSED_DEPTH;
    caps.m_VendorId = vendorId;
    caps.m_DeviceId = deviceId;
    // The driver version stands where the adapter's revision and subsystem words stood.
    caps.m_RevisionHigh = static_cast<uint16_t>(VK_API_VERSION_MAJOR(driverVersion));
    caps.m_RevisionLow = static_cast<uint16_t>(VK_API_VERSION_MINOR(driverVersion));
    caps.m_SubSysIdHigh = static_cast<uint16_t>(VK_API_VERSION_PATCH(driverVersion));
    caps.m_SubSysIdLow = static_cast<uint16_t>(VK_API_VERSION_VARIANT(driverVersion));
    caps.m_ValidMask |= 0x3C0004;
    if (commandLine != nullptr && std::strstr(commandLine, "disablezswap") != nullptr) {
        caps.m_Flags &= ~uint32_t(FDeviceCaps::REVERSED_DEPTH);
        caps.m_ValidMask |= 4;
    }
    caps.m_VideoMemoryMB = RoundVideoMemoryMB(dedicatedBytes);
    caps.m_ValidMask |= 0x400000;
    if (vendorId == 0x10DE && deviceId == 0x13C2)
        caps.m_VideoMemoryMB = 3333;
}

} // namespace rdx
