#pragma once
// Bits per pixel of the image library's pixel formats, as texture
// registration uses them for pitches and slice sizes. An unknown format takes
// the default entry (32 bits).
#include "enginecore/Export.h"

#include <cstdint>

ENGINE_API uint32_t GetPixelFormatBitsPerPixel(uint32_t format);
