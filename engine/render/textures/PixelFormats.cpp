// Bits per pixel by image-library format id.
#include "enginecore/render/textures/PixelFormats.h"

#include "imagekit/ImageKit.h"

uint32_t GetPixelFormatBitsPerPixel(uint32_t format)
{
    switch (format) {
    case ImageKitFormat::A8R8G8B8:
    case ImageKitFormat::X8R8G8B8: return 32;
    case ImageKitFormat::R5G6B5: return 16;
    case ImageKitFormat::A8:
    case ImageKitFormat::L8: return 8;
    case ImageKitFormat::A16B16G16R16F: return 64;
    case ImageKitFormat::A32B32G32R32F: return 128;
    case ImageKitFormat::DXT1:
    case ImageKitFormat::ATI1: return 4;
    case ImageKitFormat::DXT3:
    case ImageKitFormat::DXT5:
    case ImageKitFormat::ATI2:
    case ImageKitFormat::BC6H:
    case ImageKitFormat::BC7: return 8;
    default: return 32;
    }
}
