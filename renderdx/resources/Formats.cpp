// The format table, the DXGI and Vulkan formats of each id, and surface sizes.
#include "resources/Formats.h"

#include <array>

namespace rdx {

namespace {

// Rows in id order; ids 18, 20 and 56-61 have none. The second number is the
// size the back end uses, the third the interface table's value: the table
// under-states "A2R10G10B10", the three-float id 66 and the BC5-BC7 ids.
#define ROW(id, bits, tableBits, name)                                                                                 \
    {                                                                                                                  \
        id, bits, 0, tableBits, name                                                                                   \
    }
constexpr RFormatInfo s_Listed[FORMAT_ROWS + 1] = {
    ROW(0, 24, 24, "R8G8B8"),
    ROW(1, 24, 24, "B8G8R8"),
    ROW(2, 32, 32, "A8R8G8B8"),
    ROW(3, 32, 32, "X8R8G8B8"),
    ROW(4, 32, 32, "B8G8R8X8"),
    ROW(5, 32, 32, "B8G8R8A8"),
    ROW(6, 32, 32, "A8B8G8R8"),
    ROW(7, 32, 32, "X8B8G8R8"),
    ROW(8, 16, 16, "R5G6B5"),
    ROW(9, 16, 16, "X1R5G5B5"),
    ROW(10, 16, 16, "A1R5G5B5"),
    ROW(11, 16, 16, "A4R4G4B4"),
    ROW(12, 16, 16, "X4R4G4B4"),
    ROW(13, 8, 8, "A8"),
    ROW(14, 8, 8, "L8"),
    ROW(15, 16, 16, "A8L8"),
    ROW(16, 8, 8, "A4L4"),
    ROW(17, 4, 4, "DXT1"),
    ROW(19, 8, 8, "DXT3"),
    ROW(21, 8, 8, "DXT5"),
    ROW(22, 16, 16, "V8U8"),
    ROW(23, 16, 16, "L6V5U5"),
    ROW(24, 32, 32, "X8L8V8U8"),
    ROW(25, 32, 32, "Q8W8V8U8"),
    ROW(26, 32, 32, "CxV8U8"),
    ROW(27, 16, 16, "L16"),
    ROW(28, 32, 32, "G16R16"),
    ROW(29, 64, 64, "A16B16G16R16"),
    ROW(30, 16, 16, "R16F"),
    ROW(31, 32, 32, "G16R16F"),
    ROW(32, 64, 64, "A16B16G16R16F"),
    ROW(33, 32, 32, "R32F"),
    ROW(34, 64, 64, "G32R32F"),
    ROW(35, 128, 128, "A32B32G32R32F"),
    ROW(36, 16, 16, "D16"),
    ROW(37, 32, 32, "D24S8"),
    ROW(38, 32, 32, "D24X8"),
    ROW(39, 32, 32, "D32"),
    ROW(40, 16, 16, "DF16"),
    ROW(41, 32, 32, "DF24"),
    ROW(42, 32, 32, "D24FS8"),
    ROW(43, 32, 32, "XENON_HDR_16FF"),
    ROW(44, 32, 32, "XENON_HDR_16F"),
    ROW(45, 32, 32, "XENON_HDR_16"),
    ROW(46, 32, 32, "XENON_HDR_8"),
    ROW(47, 0, 0, "DXT3A"),
    ROW(48, 0, 0, "DXT5A"),
    ROW(49, 0, 0, "DXN"),
    ROW(50, 0, 0, "CTX1"),
    ROW(51, 0, 0, "DXT3A_1111"),
    ROW(52, 0, 0, "XENON_HDR_10"),
    ROW(53, 0, 0, "XENON_HDR_11"),
    ROW(54, 32, 0, "A2R10G10B10"),
    ROW(55, 0, 0, "R11G11B10"),
    ROW(62, 32, 32, "A8R8G8B8_GAMMA"),
    ROW(63, 32, 32, "A8R8G8B8_GAMMA_AS16"),
    ROW(64, 32, 32, "A2R10G10B10_GAMMA"),
    ROW(65, 32, 32, "A2R10G10B10_GAMMA_AS16"),
    ROW(66, 96, 64, ""),
    ROW(67, 32, 32, ""),
    ROW(68, 128, 128, "R32G32B32A32_UINT"),
    ROW(69, 128, 128, "R32G32B32A32_SINT"),
    ROW(70, 64, 64, "R16G16B16A16_UINT"),
    ROW(71, 64, 64, "R16G16B16A16_SNORM"),
    ROW(72, 64, 64, "R16G16B16A16_SINT"),
    ROW(73, 64, 64, "R32G32_UINT"),
    ROW(74, 64, 64, "R32G32_SINT"),
    ROW(75, 32, 32, "R10G10B10A2_UNORM"),
    ROW(76, 32, 32, "R10G10B10A2_UINT"),
    ROW(77, 32, 32, "R8G8B8A8_UINT"),
    ROW(78, 32, 32, "R8G8B8A8_SNORM"),
    ROW(79, 32, 32, "R8G8B8A8_SINT"),
    ROW(80, 32, 32, "R16G16_UINT"),
    ROW(81, 32, 32, "R16G16_SNORM"),
    ROW(82, 32, 32, "R16G16_SINT"),
    ROW(83, 32, 32, "R32_UINT"),
    ROW(84, 32, 32, "R32_SINT"),
    ROW(85, 16, 16, "R8G8_UNORM"),
    ROW(86, 16, 16, "R8G8_UINT"),
    ROW(87, 16, 16, "R8G8_SNORM"),
    ROW(88, 16, 16, "R8G8_SINT"),
    ROW(89, 16, 16, "R16_UNORM"),
    ROW(90, 16, 16, "R16_UINT"),
    ROW(91, 16, 16, "R16_SNORM"),
    ROW(92, 16, 16, "R16_SINT"),
    ROW(93, 8, 8, "R8_UNORM"),
    ROW(94, 8, 8, "R8_UINT"),
    ROW(95, 8, 8, "R8_SNORM"),
    ROW(96, 8, 8, "R8_SINT"),
    ROW(97, 8, 0, "BC5_SNORM"),
    ROW(98, 64, 64, "R32_FLOAT_X8X24_TYPELESS"),
    ROW(99, 64, 64, "X32_TYPELESS_G8X24_UINT"),
    ROW(100, 32, 32, "X24_TYPELESS_G8_UINT"),
    ROW(101, 64, 64, "D32_FLOAT_S8X24_UINT"),
    ROW(102, 8, 0, "BC6H_UF16"),
    ROW(103, 8, 0, "BC6H_SF16"),
    ROW(104, 8, 0, "BC7_UNORM"),
    ROW(105, 16, 16, "D16S8"),
    {FORMAT_UNKNOWN, 0, FORMAT_ROWS, 0, "UNKNOWN"},
};
#undef ROW

// The compact index of a row is its position.
constexpr std::array<RFormatInfo, FORMAT_ROWS + 1> NumberRows()
{
    std::array<RFormatInfo, FORMAT_ROWS + 1> rows{};
    for (uint32_t i = 0; i <= FORMAT_ROWS; ++i) {
        rows[i] = s_Listed[i];
        rows[i].m_Compact = i;
    }
    return rows;
}
constexpr std::array<RFormatInfo, FORMAT_ROWS + 1> s_Rows = NumberRows();
static_assert(s_Rows[FORMAT_ROWS].m_Id == FORMAT_UNKNOWN && s_Rows[FORMAT_ROWS - 1].m_Id == 105);

struct SViewRow {
    uint32_t m_Id;
    SFormatViews m_Views;
};

// Resource, shader-view, typed-view and sRGB-view DXGI formats of the ids
// that can be created or viewed; every other id has none.
const SViewRow s_Views[] = {
    {0, {27, 28, 28, 0}},   {1, {27, 28, 28, 0}},   {2, {27, 28, 28, 29}},  {3, {27, 28, 28, 0}},
    {5, {0, 0, 0, 91}},     {6, {27, 28, 28, 0}},   {7, {27, 28, 28, 93}},  {8, {85, 85, 85, 0}},
    {9, {86, 86, 86, 0}},   {10, {86, 86, 86, 0}},  {11, {0, 56, 56, 0}},   {12, {0, 56, 56, 0}},
    {13, {65, 65, 65, 0}},  {14, {61, 61, 61, 0}},  {15, {49, 49, 49, 0}},  {17, {70, 71, 71, 72}},
    {19, {73, 74, 74, 75}}, {21, {76, 77, 77, 78}}, {22, {51, 51, 51, 0}},  {23, {28, 28, 28, 0}},
    {25, {31, 31, 31, 0}},  {27, {56, 56, 56, 0}},  {28, {35, 35, 35, 0}},  {29, {11, 11, 11, 0}},
    {30, {54, 54, 54, 0}},  {31, {34, 34, 34, 0}},  {32, {10, 10, 10, 0}},  {33, {41, 41, 41, 0}},
    {34, {16, 16, 16, 0}},  {35, {2, 2, 2, 0}},     {36, {53, 56, 55, 0}},  {37, {44, 46, 45, 0}},
    {38, {44, 46, 45, 0}},  {39, {39, 41, 40, 0}},  {54, {24, 24, 24, 0}},  {62, {27, 29, 29, 0}},
    {66, {6, 6, 6, 0}},     {67, {26, 26, 26, 0}},  {68, {1, 3, 3, 0}},     {69, {1, 4, 4, 0}},
    {70, {9, 12, 12, 0}},   {71, {9, 13, 13, 0}},   {72, {9, 14, 14, 0}},   {73, {15, 17, 17, 0}},
    {74, {15, 18, 18, 0}},  {75, {23, 24, 24, 0}},  {76, {23, 25, 25, 0}},  {77, {27, 30, 30, 0}},
    {78, {27, 31, 31, 0}},  {79, {27, 32, 32, 0}},  {80, {33, 36, 36, 0}},  {81, {33, 37, 37, 0}},
    {82, {33, 38, 38, 0}},  {83, {39, 42, 42, 0}},  {84, {39, 43, 43, 0}},  {85, {48, 49, 49, 0}},
    {86, {48, 50, 50, 0}},  {87, {48, 51, 51, 0}},  {88, {48, 52, 52, 0}},  {89, {53, 56, 56, 0}},
    {90, {53, 57, 57, 0}},  {91, {53, 58, 58, 0}},  {92, {53, 59, 59, 0}},  {93, {60, 61, 61, 0}},
    {94, {60, 62, 62, 0}},  {95, {60, 63, 63, 0}},  {96, {60, 64, 64, 0}},  {97, {82, 84, 84, 0}},
    {98, {19, 21, 21, 0}},  {99, {19, 22, 22, 0}},  {100, {44, 47, 47, 0}}, {101, {19, 21, 20, 0}},
    {102, {94, 95, 95, 0}}, {103, {94, 96, 96, 0}}, {104, {97, 98, 98, 0}},
};

} // namespace

const RFormatInfo& FormatRow(uint32_t index) { return s_Rows[index < FORMAT_ROWS ? index : FORMAT_ROWS]; }

const RFormatInfo& FormatById(uint32_t id)
{
    for (uint32_t i = 0; i < FORMAT_ROWS; ++i)
        if (s_Rows[i].m_Id == id)
            return s_Rows[i];
    return s_Rows[FORMAT_ROWS];
}

const RFormatInfo& FormatByCompact(uint32_t compact) { return FormatRow(compact); }

bool IsBlockCompressed(uint32_t id)
{
    return (id >= 17 && id <= 21) || (id >= 47 && id <= 51) || id == 97 || id == 102 || id == 103 || id == 104;
}

SFormatViews FormatViews(uint32_t id)
{
    for (const SViewRow& row : s_Views)
        if (row.m_Id == id)
            return row.m_Views;
    return SFormatViews{0, 0, 0, 0};
}

uint32_t DxgiToTextureFormat(uint32_t dxgi)
{
    switch (dxgi) {
    case 1:
    case 2: return 35;
    case 5:
    case 6: return 66;
    case 9:
    case 10: return 32;
    case 11: return 29;
    case 15:
    case 16: return 34;
    case 19:
    case 20:
    case 21:
    case 22: return 101;
    case 23:
    case 24: return 54;
    case 26: return 67;
    case 27:
    case 28:
    case 29: return 2;
    case 31: return 25;
    case 33:
    case 34: return 31;
    case 35: return 28;
    case 39:
    case 41: return 33;
    case 40: return 39;
    case 44:
    case 45:
    case 46:
    case 47: return 37;
    case 48:
    case 49: return 15;
    case 53:
    case 54: return 30;
    case 55: return 36;
    case 56: return 27;
    case 60:
    case 61: return 14;
    case 65: return 13;
    case 70:
    case 71:
    case 72: return 17;
    case 73:
    case 74:
    case 75: return 19;
    case 76:
    case 77:
    case 78: return 21;
    case 79:
    case 80:
    case 81: return 48;
    case 82:
    case 83:
    case 84: return 49;
    case 85: return 8;
    case 86: return 10;
    case 87:
    case 90:
    case 91: return 2;
    case 88:
    case 92:
    case 93: return 3;
    default: return FORMAT_UNKNOWN;
    }
}

uint32_t DxgiBitsPerPixel(uint32_t dxgi)
{
    if (dxgi < 1 || dxgi > 99)
        return 0;
    if (dxgi <= 4)
        return 128;
    if (dxgi <= 8)
        return 96;
    if (dxgi <= 22)
        return 64;
    if ((dxgi >= 48 && dxgi <= 59) || dxgi == 68 || dxgi == 69 || dxgi == 85 || dxgi == 86)
        return 16;
    if ((dxgi >= 60 && dxgi <= 65) || (dxgi >= 73 && dxgi <= 78) || (dxgi >= 82 && dxgi <= 84) || dxgi >= 94)
        return 8;
    if (dxgi == 66)
        return 1;
    if ((dxgi >= 70 && dxgi <= 72) || (dxgi >= 79 && dxgi <= 81))
        return 4;
    return 32;
}

SVkFormat DxgiToVk(uint32_t dxgi)
{
    constexpr VkImageAspectFlags C = VK_IMAGE_ASPECT_COLOR_BIT;
    constexpr VkImageAspectFlags D = VK_IMAGE_ASPECT_DEPTH_BIT;
    constexpr VkImageAspectFlags S = VK_IMAGE_ASPECT_STENCIL_BIT;
    switch (dxgi) {
    case 1:
    case 3: return {VK_FORMAT_R32G32B32A32_UINT, C};
    case 2: return {VK_FORMAT_R32G32B32A32_SFLOAT, C};
    case 4: return {VK_FORMAT_R32G32B32A32_SINT, C};
    case 5:
    case 6: return {VK_FORMAT_R32G32B32_SFLOAT, C};
    case 7: return {VK_FORMAT_R32G32B32_UINT, C};
    case 8: return {VK_FORMAT_R32G32B32_SINT, C};
    case 9:
    case 12: return {VK_FORMAT_R16G16B16A16_UINT, C};
    case 10: return {VK_FORMAT_R16G16B16A16_SFLOAT, C};
    case 11: return {VK_FORMAT_R16G16B16A16_UNORM, C};
    case 13: return {VK_FORMAT_R16G16B16A16_SNORM, C};
    case 14: return {VK_FORMAT_R16G16B16A16_SINT, C};
    case 15:
    case 17: return {VK_FORMAT_R32G32_UINT, C};
    case 16: return {VK_FORMAT_R32G32_SFLOAT, C};
    case 18: return {VK_FORMAT_R32G32_SINT, C};
    case 19:
    case 20: return {VK_FORMAT_D32_SFLOAT_S8_UINT, D | S};
    case 21: return {VK_FORMAT_D32_SFLOAT_S8_UINT, D};
    case 22: return {VK_FORMAT_D32_SFLOAT_S8_UINT, S};
    case 23:
    case 24: return {VK_FORMAT_A2B10G10R10_UNORM_PACK32, C};
    case 25: return {VK_FORMAT_A2B10G10R10_UINT_PACK32, C};
    case 26: return {VK_FORMAT_B10G11R11_UFLOAT_PACK32, C};
    case 27:
    case 28: return {VK_FORMAT_R8G8B8A8_UNORM, C};
    case 29: return {VK_FORMAT_R8G8B8A8_SRGB, C};
    case 30: return {VK_FORMAT_R8G8B8A8_UINT, C};
    case 31: return {VK_FORMAT_R8G8B8A8_SNORM, C};
    case 32: return {VK_FORMAT_R8G8B8A8_SINT, C};
    case 33:
    case 36: return {VK_FORMAT_R16G16_UINT, C};
    case 34: return {VK_FORMAT_R16G16_SFLOAT, C};
    case 35: return {VK_FORMAT_R16G16_UNORM, C};
    case 37: return {VK_FORMAT_R16G16_SNORM, C};
    case 38: return {VK_FORMAT_R16G16_SINT, C};
    case 39:
    case 40: return {VK_FORMAT_D32_SFLOAT, D};
    case 41: return {VK_FORMAT_R32_SFLOAT, C};
    case 42: return {VK_FORMAT_R32_UINT, C};
    case 43: return {VK_FORMAT_R32_SINT, C};
    case 44:
    case 45: return {VK_FORMAT_D24_UNORM_S8_UINT, D | S};
    case 46: return {VK_FORMAT_D24_UNORM_S8_UINT, D};
    case 47: return {VK_FORMAT_D24_UNORM_S8_UINT, S};
    case 48:
    case 49: return {VK_FORMAT_R8G8_UNORM, C};
    case 50: return {VK_FORMAT_R8G8_UINT, C};
    case 51: return {VK_FORMAT_R8G8_SNORM, C};
    case 52: return {VK_FORMAT_R8G8_SINT, C};
    case 53:
    case 55: return {VK_FORMAT_D16_UNORM, D};
    case 54: return {VK_FORMAT_R16_SFLOAT, C};
    case 56: return {VK_FORMAT_R16_UNORM, C};
    case 57: return {VK_FORMAT_R16_UINT, C};
    case 58: return {VK_FORMAT_R16_SNORM, C};
    case 59: return {VK_FORMAT_R16_SINT, C};
    case 60:
    case 61:
    case 65: return {VK_FORMAT_R8_UNORM, C};
    case 62: return {VK_FORMAT_R8_UINT, C};
    case 63: return {VK_FORMAT_R8_SNORM, C};
    case 64: return {VK_FORMAT_R8_SINT, C};
    case 70:
    case 71: return {VK_FORMAT_BC1_RGBA_UNORM_BLOCK, C};
    case 72: return {VK_FORMAT_BC1_RGBA_SRGB_BLOCK, C};
    case 73:
    case 74: return {VK_FORMAT_BC2_UNORM_BLOCK, C};
    case 75: return {VK_FORMAT_BC2_SRGB_BLOCK, C};
    case 76:
    case 77: return {VK_FORMAT_BC3_UNORM_BLOCK, C};
    case 78: return {VK_FORMAT_BC3_SRGB_BLOCK, C};
    case 79:
    case 80: return {VK_FORMAT_BC4_UNORM_BLOCK, C};
    case 81: return {VK_FORMAT_BC4_SNORM_BLOCK, C};
    case 82:
    case 83: return {VK_FORMAT_BC5_UNORM_BLOCK, C};
    case 84: return {VK_FORMAT_BC5_SNORM_BLOCK, C};
    case 85: return {VK_FORMAT_R5G6B5_UNORM_PACK16, C};
    case 86: return {VK_FORMAT_A1R5G5B5_UNORM_PACK16, C};
    case 87:
    case 88:
    case 90:
    case 92: return {VK_FORMAT_B8G8R8A8_UNORM, C};
    case 91:
    case 93: return {VK_FORMAT_B8G8R8A8_SRGB, C};
    case 94:
    case 95: return {VK_FORMAT_BC6H_UFLOAT_BLOCK, C};
    case 96: return {VK_FORMAT_BC6H_SFLOAT_BLOCK, C};
    case 97:
    case 98: return {VK_FORMAT_BC7_UNORM_BLOCK, C};
    case 99: return {VK_FORMAT_BC7_SRGB_BLOCK, C};
    default: return {VK_FORMAT_UNDEFINED, 0};
    }
}

bool NeedsAlphaSwizzle(uint32_t dxgi) { return dxgi == 65; }

uint64_t SurfaceBytes(uint32_t id, uint64_t width, uint64_t height)
{
    const uint64_t bits = FormatById(id).m_Bits;
    if (IsBlockCompressed(id)) {
        // Whole 4x4 blocks, as the device stores them.
        width = (width + 3) & ~uint64_t(3);
        height = (height + 3) & ~uint64_t(3);
        if (width == 0)
            width = 4;
        if (height == 0)
            height = 4;
    }
    return width * bits * height / 8;
}

uint64_t RowBytes(uint32_t id, uint32_t width)
{
    const uint64_t bits = FormatById(id).m_Bits;
    if (IsBlockCompressed(id))
        return ((uint64_t(width) + 3) / 4) * bits * 2; // 16 texels per block
    return uint64_t(width) * bits / 8;
}

uint32_t RowCount(uint32_t id, uint32_t height) { return IsBlockCompressed(id) ? (height + 3) / 4 : height; }

} // namespace rdx
