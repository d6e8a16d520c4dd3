// Bits per pixel by image-library format id, for sizing pack texture levels.
#include "enginecore/render/textures/PixelFormats.h"

#include "imagekit/ImageKit.h"

uint32_t GetPixelFormatBitsPerPixel(uint32_t format)
{
    const uint32_t bits = IL_BitsPerPixel(format);
    return bits != 0 ? bits : 32;
}
