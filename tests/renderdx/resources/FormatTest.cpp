// The format table against the interface's values, sizes and pitches, and
// format support.
#include "DeviceFixture.h"

#include "resources/Formats.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

struct SRow {
    uint32_t m_Id;
    uint32_t m_Compact;
    uint32_t m_TableBits;
    SFormatViews m_Views;
};

// The interface's table: id, compact index, listed bits, resource / shader /
// typed / sRGB DXGI formats (0 where nothing is made).
const SRow s_Expected[] = {
    {0, 0, 24, {27, 28, 28, 0}},    {1, 1, 24, {27, 28, 28, 0}},   {2, 2, 32, {27, 28, 28, 29}},
    {3, 3, 32, {27, 28, 28, 0}},    {4, 4, 32, {0, 0, 0, 0}},      {5, 5, 32, {0, 0, 0, 91}},
    {6, 6, 32, {27, 28, 28, 0}},    {7, 7, 32, {27, 28, 28, 93}},  {8, 8, 16, {85, 85, 85, 0}},
    {9, 9, 16, {86, 86, 86, 0}},    {10, 10, 16, {86, 86, 86, 0}}, {11, 11, 16, {0, 56, 56, 0}},
    {12, 12, 16, {0, 56, 56, 0}},   {13, 13, 8, {65, 65, 65, 0}},  {14, 14, 8, {61, 61, 61, 0}},
    {15, 15, 16, {49, 49, 49, 0}},  {16, 16, 8, {0, 0, 0, 0}},     {17, 17, 4, {70, 71, 71, 72}},
    {19, 18, 8, {73, 74, 74, 75}},  {21, 19, 8, {76, 77, 77, 78}}, {22, 20, 16, {51, 51, 51, 0}},
    {23, 21, 16, {28, 28, 28, 0}},  {24, 22, 32, {0, 0, 0, 0}},    {25, 23, 32, {31, 31, 31, 0}},
    {26, 24, 32, {0, 0, 0, 0}},     {27, 25, 16, {56, 56, 56, 0}}, {28, 26, 32, {35, 35, 35, 0}},
    {29, 27, 64, {11, 11, 11, 0}},  {30, 28, 16, {54, 54, 54, 0}}, {31, 29, 32, {34, 34, 34, 0}},
    {32, 30, 64, {10, 10, 10, 0}},  {33, 31, 32, {41, 41, 41, 0}}, {34, 32, 64, {16, 16, 16, 0}},
    {35, 33, 128, {2, 2, 2, 0}},    {36, 34, 16, {53, 56, 55, 0}}, {37, 35, 32, {44, 46, 45, 0}},
    {38, 36, 32, {44, 46, 45, 0}},  {39, 37, 32, {39, 41, 40, 0}}, {40, 38, 16, {0, 0, 0, 0}},
    {41, 39, 32, {0, 0, 0, 0}},     {42, 40, 32, {0, 0, 0, 0}},    {43, 41, 32, {0, 0, 0, 0}},
    {44, 42, 32, {0, 0, 0, 0}},     {45, 43, 32, {0, 0, 0, 0}},    {46, 44, 32, {0, 0, 0, 0}},
    {47, 45, 0, {0, 0, 0, 0}},      {48, 46, 0, {0, 0, 0, 0}},     {49, 47, 0, {0, 0, 0, 0}},
    {50, 48, 0, {0, 0, 0, 0}},      {51, 49, 0, {0, 0, 0, 0}},     {52, 50, 0, {0, 0, 0, 0}},
    {53, 51, 0, {0, 0, 0, 0}},      {54, 52, 0, {24, 24, 24, 0}},  {55, 53, 0, {0, 0, 0, 0}},
    {62, 54, 32, {27, 29, 29, 0}},  {63, 55, 32, {0, 0, 0, 0}},    {64, 56, 32, {0, 0, 0, 0}},
    {65, 57, 32, {0, 0, 0, 0}},     {66, 58, 64, {6, 6, 6, 0}},    {67, 59, 32, {26, 26, 26, 0}},
    {68, 60, 128, {1, 3, 3, 0}},    {69, 61, 128, {1, 4, 4, 0}},   {70, 62, 64, {9, 12, 12, 0}},
    {71, 63, 64, {9, 13, 13, 0}},   {72, 64, 64, {9, 14, 14, 0}},  {73, 65, 64, {15, 17, 17, 0}},
    {74, 66, 64, {15, 18, 18, 0}},  {75, 67, 32, {23, 24, 24, 0}}, {76, 68, 32, {23, 25, 25, 0}},
    {77, 69, 32, {27, 30, 30, 0}},  {78, 70, 32, {27, 31, 31, 0}}, {79, 71, 32, {27, 32, 32, 0}},
    {80, 72, 32, {33, 36, 36, 0}},  {81, 73, 32, {33, 37, 37, 0}}, {82, 74, 32, {33, 38, 38, 0}},
    {83, 75, 32, {39, 42, 42, 0}},  {84, 76, 32, {39, 43, 43, 0}}, {85, 77, 16, {48, 49, 49, 0}},
    {86, 78, 16, {48, 50, 50, 0}},  {87, 79, 16, {48, 51, 51, 0}}, {88, 80, 16, {48, 52, 52, 0}},
    {89, 81, 16, {53, 56, 56, 0}},  {90, 82, 16, {53, 57, 57, 0}}, {91, 83, 16, {53, 58, 58, 0}},
    {92, 84, 16, {53, 59, 59, 0}},  {93, 85, 8, {60, 61, 61, 0}},  {94, 86, 8, {60, 62, 62, 0}},
    {95, 87, 8, {60, 63, 63, 0}},   {96, 88, 8, {60, 64, 64, 0}},  {97, 89, 0, {82, 84, 84, 0}},
    {98, 90, 64, {19, 21, 21, 0}},  {99, 91, 64, {19, 22, 22, 0}}, {100, 92, 32, {44, 47, 47, 0}},
    {101, 93, 64, {19, 21, 20, 0}}, {102, 94, 0, {94, 95, 95, 0}}, {103, 95, 0, {94, 96, 96, 0}},
    {104, 96, 0, {97, 98, 98, 0}},  {105, 97, 16, {0, 0, 0, 0}},
};

TEST(FormatTest, TableMatchesTheInterfaceRowByRow)
{
    ASSERT_EQ(sizeof(s_Expected) / sizeof(s_Expected[0]), size_t(FORMAT_ROWS));
    for (const SRow& e : s_Expected) {
        const RFormatInfo& row = FormatById(e.m_Id);
        EXPECT_EQ(row.m_Id, e.m_Id);
        EXPECT_EQ(row.m_Compact, e.m_Compact) << "id " << e.m_Id;
        EXPECT_EQ(row.m_TableBits, e.m_TableBits) << "id " << e.m_Id;
        EXPECT_EQ(FormatByCompact(e.m_Compact).m_Id, e.m_Id);
        const SFormatViews v = FormatViews(e.m_Id);
        EXPECT_EQ(v.m_Resource, e.m_Views.m_Resource) << "id " << e.m_Id;
        EXPECT_EQ(v.m_ShaderView, e.m_Views.m_ShaderView) << "id " << e.m_Id;
        EXPECT_EQ(v.m_TypedView, e.m_Views.m_TypedView) << "id " << e.m_Id;
        EXPECT_EQ(v.m_SrgbView, e.m_Views.m_SrgbView) << "id " << e.m_Id;
        // Every DXGI format the table names has a Vulkan format.
        for (uint32_t dxgi : {v.m_Resource, v.m_ShaderView, v.m_TypedView, v.m_SrgbView}) {
            if (dxgi != 0) {
                EXPECT_NE(DxgiToVk(dxgi).m_Format, VK_FORMAT_UNDEFINED) << "DXGI " << dxgi;
            }
        }
    }
    for (uint32_t missing : {18u, 20u, 56u, 57u, 58u, 59u, 60u, 61u, 106u, 254u, 255u}) {
        EXPECT_EQ(FormatById(missing).m_Id, FORMAT_UNKNOWN) << missing;
        EXPECT_EQ(FormatById(missing).m_Bits, 0u);
    }
    EXPECT_EQ(FormatByCompact(98).m_Id, FORMAT_UNKNOWN);
}

TEST(FormatTest, SurfaceSizes)
{
    struct SCase {
        uint32_t m_Format, m_Width, m_Height, m_Level, m_Bytes;
    };
    const SCase cases[] = {
        {17, 1, 1, 0, 8},    // DXT1 1x1: one 4x4 block
        {2, 3, 5, 0, 60},    // A8R8G8B8
        {2, 256, 128, 8, 4}, // 1x1 at level 8
        {21, 64, 64, 5, 16}, // DXT5 level 5 is one block
        {17, 6, 6, 0, 32},   // DXT1 6x6 takes 2x2 blocks
        {0, 10, 10, 0, 300}, // R8G8B8: the source's 24 bits
        {47, 16, 16, 0, 0},  // cannot be created: 0
        {55, 16, 16, 0, 0},
        {200, 16, 16, 0, 0}, // no row
        // Sizes the interface's table gets wrong come from the real texel size.
        {66, 2, 2, 0, 48},  // three 32-bit floats
        {54, 2, 2, 0, 16},  // A2R10G10B10
        {97, 4, 4, 0, 16},  // BC5_SNORM block
        {102, 8, 4, 0, 32}, // BC6H_UF16
        {103, 4, 4, 0, 16},
        {104, 4, 8, 0, 32},       // BC7_UNORM
        {35, 65536, 65536, 0, 0}, // beyond 32 bits: refused
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RGetSurfaceLevelSize(c.m_Format, c.m_Width, c.m_Height, c.m_Level), c.m_Bytes)
            << "format " << c.m_Format << " " << c.m_Width << "x" << c.m_Height << " level " << c.m_Level;
    EXPECT_EQ(RGetSurfaceSize(2, 3, 5), 60u);
}

TEST(FormatTest, ReverseMapAndDxgiBits)
{
    const std::map<uint32_t, uint32_t> reverse = {{2, 35},  {6, 66},  {11, 29}, {20, 101}, {24, 54},  {29, 2},
                                                  {40, 39}, {46, 37}, {55, 36}, {56, 27},  {65, 13},  {72, 17},
                                                  {84, 49}, {85, 8},  {91, 2},  {93, 3},   {95, 255}, {0, 255}};
    for (const auto& [dxgi, id] : reverse)
        EXPECT_EQ(DxgiToTextureFormat(dxgi), id) << "DXGI " << dxgi;
    const std::map<uint32_t, uint32_t> bits = {{0, 0},  {1, 128}, {6, 96}, {20, 64}, {28, 32}, {49, 16}, {61, 8},
                                               {66, 1}, {71, 4},  {77, 8}, {85, 16}, {98, 8},  {100, 0}};
    for (const auto& [dxgi, b] : bits)
        EXPECT_EQ(DxgiBitsPerPixel(dxgi), b) << "DXGI " << dxgi;
}

TEST_F(DeviceTest, FormatSupportByCompactIndex)
{
    uint32_t support = 0xDEAD, texture = 0, target = 0;
    Ops().RGetFormatSupport(98, 0, &support, &texture, &target);
    EXPECT_EQ(support, 0u);
    EXPECT_EQ(texture, 255u);
    EXPECT_EQ(target, 255u);

    Ops().RGetFormatSupport(2, 0, &support, &texture, &target); // A8R8G8B8
    EXPECT_EQ(support & 0x1A, 0x1Au) << support;                // 2D, cube, render target
    EXPECT_EQ(texture, 2u);
    EXPECT_EQ(target, 2u);
    Ops().RGetFormatSupport(35, 0, &support, &texture, &target); // D24S8
    EXPECT_NE(support & 0x20, 0u);
    EXPECT_EQ(target, 255u);
    EXPECT_TRUE(Ops().RCheckFormatSupport(2, 0, 1));
    EXPECT_FALSE(Ops().RCheckFormatSupport(11, 0, 0)); // A4R4G4B4 is never made
}

} // namespace
