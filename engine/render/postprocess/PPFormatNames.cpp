// Image format names accepted by the post-process buffer statements, in
// lookup order (the first match wins; D32_FLOAT is listed twice).
#include "enginecore/render/postprocess/PPBufferContainer.h"

#include "imagekit/ImageKit.h"

#include <strings.h>

namespace {

struct SFormatName {
    const char* m_Name;
    uint32_t m_Code;
};

const SFormatName FORMAT_NAMES[] = {
    {"R8G8B8", 0},
    {"B8G8R8", 1},
    {"A8R8G8B8", 2},
    {"X8R8G8B8", 3},
    {"B8G8R8X8", 4},
    {"B8G8R8A8", 5},
    {"A8B8G8R8", 6},
    {"X8B8G8R8", 7},
    {"R5G6B5", 8},
    {"X1R5G5B5", 9},
    {"A1R5G5B5", 10},
    {"A4R4G4B4", 11},
    {"X4R4G4B4", 12},
    {"A8", 13},
    {"L8", 14},
    {"A8L8", 15},
    {"A4L4", 16},
    {"DXT1", 17},
    {"DXT3", 18},
    {"DXT5", 19},
    {"V8U8", 20},
    {"L6V5U5", 21},
    {"X8L8V8U8", 22},
    {"Q8W8V8U8", 23},
    {"CxV8U8", 24},
    {"L16", 25},
    {"G16R16", 26},
    {"A16B16G16R16", 27},
    {"R16F", 28},
    {"G16R16F", 29},
    {"A16B16G16R16F", 30},
    {"R32F", 31},
    {"G32R32F", 32},
    {"A32B32G32R32F", 33},
    {"D16", 34},
    {"D24S8", 35},
    {"D16S8", 97},
    {"D24X8", 36},
    {"D32", 37},
    {"DF16", 38},
    {"DF24", 39},
    {"D24FS8", 40},
    {"D32FS8", 93},
    {"XENON_HDR_16FF", 41},
    {"XENON_HDR_16F", 42},
    {"XENON_HDR_16", 43},
    {"XENON_HDR_8", 44},
    {"DXT3A", 45},
    {"DXT5A", 46},
    {"DXN", 47},
    {"CTX1", 48},
    {"DXT3A_1111", 49},
    {"XENON_HDR_10", 50},
    {"XENON_HDR_11", 51},
    {"A2R10G10B10", 52},
    {"R11G11B10", 53},
    {"A8R8G8B8_GAMMA", 54},
    {"A8R8G8B8_GAMMA_AS16", 55},
    {"A2R10G10B10_GAMMA", 56},
    {"A2R10G10B10_GAMMA_AS16", 57},
    {"B32G32R32F", 58},
    {"R11G11B10F", 59},
    {"UNKNOWN", 65535},
    {"R32G32B32A32_FLOAT", 33},
    {"R16G16B16A16_FLOAT", 30},
    {"R16G16B16A16_UNORM", 27},
    {"R11G11B10_FLOAT", 59},
    {"R8G8B8A8_UNORM", 6},
    {"R32G32_FLOAT", 32},
    {"R16G16_FLOAT", 29},
    {"R16G16_UNORM", 26},
    {"R32_FLOAT", 31},
    {"D32_FLOAT", 37},
    {"R16_FLOAT", 28},
    {"D32_FLOAT", 37},
    {"D16_UNORM", 34},
    {"A8_UNORM", 13},
    {"BC1_UNORM", 17},
    {"BC3_UNORM", 19},
    {"BC5_UNORM", 47},
    {"D32_FLOAT_S8X24_UINT", 93},
    {"D24_UNORM_S8_UINT", 35},
    {"R24_UNORM_X8_TYPELESS", 36},
    {"R32G32B32A32_UINT", 60},
    {"R32G32B32A32_SINT", 61},
    {"R16G16B16A16_SNORM", 63},
    {"R16G16B16A16_UINT", 62},
    {"R16G16B16A16_SINT", 64},
    {"R32G32_UINT", 65},
    {"R32G32_SINT", 66},
    {"R10G10B10A2_UNORM", 67},
    {"R10G10B10A2_UINT", 68},
    {"R8G8B8A8_SNORM", 70},
    {"R8G8B8A8_UINT", 69},
    {"R8G8B8A8_SINT", 71},
    {"R16G16_SNORM", 73},
    {"R16G16_UINT", 72},
    {"R16G16_SINT", 74},
    {"R32_UINT", 75},
    {"R32_SINT", 76},
    {"R8G8_UNORM", 77},
    {"R8G8_SNORM", 79},
    {"R8G8_UINT", 78},
    {"R8G8_SINT", 80},
    {"R16_UNORM", 81},
    {"R16_SNORM", 83},
    {"R16_UINT", 82},
    {"R16_SINT", 84},
    {"R8_UNORM", 85},
    {"R8_UINT", 86},
    {"R8_SNORM", 87},
    {"R8_SINT", 88},
    {"BC5_SNORM", 89},
    {"R32_FLOAT_X8X24_TYPELESS", 90},
    {"X32_TYPELESS_G8X24_UINT", 91},
    {"X24_TYPELESS_G8_UINT", 92},
    {"BC6H_UF16", 94},
    {"BC6H_SF16", 95},
    {"BC7_UNORM", 96},
};

} // namespace

uint32_t CPPBufferContainer::ParseFormatName(const char* text)
{
    if (text == nullptr)
        return IL_FormatFromStr("");
    for (const SFormatName& f : FORMAT_NAMES)
        if (strcasecmp(f.m_Name, text) == 0)
            return f.m_Code;
    return IL_FormatFromStr(text);
}
