#pragma once
// The device-capability record and the helpers that fill it.
#include "enginecore/render/RendererApi.h"

#include <cstdint>

namespace rdx {

/// The module's capability record.
SDeviceCaps& DeviceCaps();

/// Frees the caps' description and mode list (shutdown of the library).
void FreeDeviceCaps();

/// Decimal text of a value with a comma every three digits ("1,234,567",
/// "-1,000") into a 32-byte buffer; the most negative value is converted
/// through its unsigned magnitude.
void FormatThousands(int64_t value, char out[32]);

/// MiB of video memory as reported: (bytes >> 20) + 255, rounded down to 256.
uint32_t RoundVideoMemoryMB(uint64_t bytes);

/// Appends a display mode (ksl::vector growth: double, at least 1).
void AppendDisplayMode(SDeviceCaps& caps, const SDisplayMode& mode);

/// ETextureFormat id and bits per pixel of an SDL pixel format; false for
/// formats that no mode list shows.
bool ModeFormat(uint32_t sdlFormat, uint32_t& textureFormat, uint32_t& bitsPerPixel);

/// Caps fields that do not depend on the adapter, by feature level.
void FillFeatureLevel(SDeviceCaps& caps, uint32_t featureLevel);
/// Adapter fields; `commandLine` decides "disablezswap".
void FillAdapterInfo(SDeviceCaps& caps, const char* description, uint32_t vendorId, uint32_t deviceId,
                     uint32_t driverVersion, uint64_t dedicatedBytes, const char* commandLine);

} // namespace rdx
