// Textures: levels, views, level descriptions, updates, clears and read-back.
#include "DeviceFixture.h"

#include "resources/Textures.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

RTextureDesc Desc(uint32_t width, uint32_t height, uint32_t format, uint32_t levels, uint32_t kind,
                  const void* data = nullptr)
{
    RTextureDesc desc{};
    desc.m_Width = width;
    desc.m_Height = height;
    desc.m_Depth = 1;
    desc.m_LevelCount = levels;
    desc.m_Format = format;
    desc.m_Flags = kind;
    desc.m_Name = "test";
    desc.m_InitialData = data;
    return desc;
}

bool LogHas(const char* text) { return testsupport::CLogCapture::Text().find(text) != std::string::npos; }

TEST_F(DeviceTest, LevelCountsViewsAndMipFlags)
{
    struct SCase {
        uint32_t m_Asked, m_Levels;
    };
    for (const SCase& c : {SCase{0, 9}, SCase{20, 9}, SCase{3, 3}}) {
        const RTextureDesc desc = Desc(256, 128, 2, c.m_Asked, 0);
        RTexture* texture = Ops().RCreateTexture2D(&desc);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_Levels, c.m_Levels) << c.m_Asked;
        EXPECT_NE(texture->m_ShaderView, nullptr);
        EXPECT_NE(texture->m_SrgbShaderView, nullptr) << "A8R8G8B8 has an sRGB view";
        EXPECT_EQ(texture->m_CurrentColourView, texture->m_SrgbShaderView);
        EXPECT_EQ(texture->m_TargetView, nullptr);
        EXPECT_EQ(Ops().RReleaseTexture2D(&texture), 0);
        EXPECT_EQ(texture, nullptr);
    }

    const RTextureDesc depthDesc = Desc(64, 32, 37, 1, 3); // D24S8 depth-stencil
    RTexture* depth = Ops().RCreateTexture2D(&depthDesc);
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(depth->m_DepthView, nullptr);
    EXPECT_NE(depth->m_ReadOnlyDepthView, nullptr);
    ASSERT_NE(depth->m_ShaderView, nullptr);
    EXPECT_EQ(depth->m_ShaderView->m_Aspect, VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT));
    EXPECT_EQ(depth->m_TargetView, nullptr);
    EXPECT_EQ(depth->m_SrgbTargetView, nullptr);
    Ops().RReleaseTexture2D(&depth);

    for (uint32_t levels : {1u, 2u, 0u}) {
        const RTextureDesc desc = Desc(32, 32, 2, levels, 2);
        RTexture* target = Ops().RCreateTexture2D(&desc);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->m_GenerateMips, target->m_Levels > 1) << levels;
        EXPECT_NE(target->m_TargetView, nullptr);
        EXPECT_NE(target->m_SrgbTargetView, nullptr);
        Ops().RReleaseTexture2D(&target);
    }

    // Formats without a resource format cannot be made; the failure is logged.
    const RTextureDesc unmade = Desc(16, 16, 11, 1, 0);
    EXPECT_EQ(Ops().RCreateTexture2D(&unmade), nullptr);
    EXPECT_TRUE(LogHas("[SRendererAPI::RCreateTexture2D] Failed to create 2D texture"))
        << testsupport::CLogCapture::Text();

    RTextureDesc cubeDesc = Desc(16, 16, 2, 0, 0);
    RTexture* cube = Ops().RCreateTextureCube(&cubeDesc);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->m_Layers, 6u);
    RLevelDesc level{};
    Ops().RGetTextureCubeLevelDesc(&level, cube, 1);
    EXPECT_EQ(level.m_Width, 8u);
    EXPECT_EQ(level.m_Depth, 6u);
    const std::vector<uint32_t> face(16 * 16, 0xFF00FF00u);
    Ops().RUpdateTextureCube(cube, 5, 0, nullptr, face.data(), 64);
    Ops().RUpdateTextureCube(cube, 6, 0, nullptr, face.data(), 64); // no seventh face
    EXPECT_TRUE(LogHas("face 6"));
    Ops().RReleaseTextureCube(&cube);

    RTextureDesc volumeDesc = Desc(8, 8, 33, 0, 0);
    volumeDesc.m_Depth = 4;
    RTexture* volume = Ops().RCreateTexture3D(&volumeDesc);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->m_ResourceKind, 4u);
    Ops().RGetTexture3DLevelDesc(&level, volume, 1);
    EXPECT_EQ(level.m_Depth, 2u);
    EXPECT_EQ(level.m_ByteSize, 4u * 4u * 4u);
    const std::vector<float> slab(8 * 8 * 4, 1.0f);
    Ops().RUpdateTexture3D(volume, 0, nullptr, slab.data(), 32, 256);
    Ops().RReleaseTexture3D(&volume);
}

TEST(TextureTest, LevelDescriptionsOfCompressedFormats)
{
    RTexture dxt1;
    dxt1.m_Width = 64;
    dxt1.m_Height = 64;
    dxt1.m_Levels = 7;
    dxt1.m_Format = 17;
    dxt1.m_DxgiFormat = 70;
    struct SCase {
        uint32_t m_Level, m_Size, m_Bytes;
    };
    for (const SCase& c : {SCase{0, 64, 2048}, SCase{4, 4, 8}, SCase{5, 4, 8}, SCase{6, 4, 8}}) {
        RLevelDesc level{};
        RGetTexture2DLevelDesc(&level, &dxt1, c.m_Level);
        EXPECT_EQ(level.m_Width, c.m_Size) << c.m_Level;
        EXPECT_EQ(level.m_Height, c.m_Size) << c.m_Level;
        EXPECT_EQ(level.m_Format, 17u);
        EXPECT_EQ(level.m_LevelCount, 7u);
        EXPECT_EQ(level.m_ByteSize, c.m_Bytes) << c.m_Level;
    }
    RLevelDesc none{1, 2, 3, 4, 5, 6};
    RGetTexture2DLevelDesc(&none, nullptr, 0);
    EXPECT_EQ(none.m_Width, 0u);
    EXPECT_EQ(none.m_ByteSize, 0u);
}

TEST(TextureTest, LevelDescriptionsOfCubesAndVolumes)
{
    // A 32x32 "DXT5" cube and a 16x8x64 "R32F" volume, described level by level.
    RTexture cube;
    cube.m_Width = cube.m_Height = 32;
    cube.m_Levels = 6;
    cube.m_Layers = 6;
    cube.m_Cube = true;
    cube.m_Format = 21;
    cube.m_DxgiFormat = 76;
    RTexture volume;
    volume.m_Width = 16;
    volume.m_Height = 8;
    volume.m_Depth = 64;
    volume.m_Levels = 7;
    volume.m_Format = 33;
    volume.m_DxgiFormat = 41;
    volume.m_ResourceKind = 4;
    struct SCase {
        bool m_Cube;
        uint32_t m_Level, m_Width, m_Height, m_Depth, m_Format, m_Bytes;
    };
    const SCase cases[] = {
        {true, 0, 32, 32, 6, 21, 1024}, {true, 3, 4, 4, 6, 21, 16}, {true, 5, 4, 4, 6, 21, 16},
        {false, 0, 16, 8, 64, 33, 512}, {false, 3, 2, 1, 8, 33, 8}, {false, 6, 1, 1, 1, 33, 4},
        {false, 40, 1, 1, 1, 33, 4},
    };
    for (const SCase& c : cases) {
        RLevelDesc level{};
        if (c.m_Cube)
            RGetTextureCubeLevelDesc(&level, &cube, c.m_Level);
        else
            RGetTexture3DLevelDesc(&level, &volume, c.m_Level);
        const std::string where = (c.m_Cube ? "cube level " : "volume level ") + std::to_string(c.m_Level);
        EXPECT_EQ(level.m_Width, c.m_Width) << where;
        EXPECT_EQ(level.m_Height, c.m_Height) << where;
        EXPECT_EQ(level.m_Depth, c.m_Depth) << where;
        EXPECT_EQ(level.m_Format, c.m_Format) << where;
        EXPECT_EQ(level.m_LevelCount, c.m_Cube ? 6u : 7u) << where;
        EXPECT_EQ(level.m_ByteSize, c.m_Bytes) << where;
    }
    RLevelDesc none{1, 2, 3, 4, 5, 6};
    RGetTexture3DLevelDesc(&none, nullptr, 2);
    EXPECT_EQ(none.m_Depth, 0u);
}

TEST_F(DeviceTest, UpdatesClearsAndReadBack)
{
    // A dynamic texture takes whole levels in its own pitch only.
    const RTextureDesc dynamicDesc = Desc(4, 4, 2, 1, 1);
    RTexture* dynamic = Ops().RCreateTexture2D(&dynamicDesc);
    ASSERT_NE(dynamic, nullptr);
    std::vector<uint32_t> texels(4 * 5, 0x11223344u);
    Ops().RUpdateTexture2D(dynamic, 0, nullptr, texels.data(), 16, nullptr, 0);
    std::vector<uint32_t> out(16, 0);
    ASSERT_TRUE(Ops().RReadTexture2D(dynamic, out.data(), 4, 4, 32, 0));
    EXPECT_EQ(out[15], 0x11223344u);
    std::fill(texels.begin(), texels.end(), 0x55667788u);
    Ops().RUpdateTexture2D(dynamic, 0, nullptr, texels.data(), 20, nullptr, 0);
    ASSERT_TRUE(Ops().RReadTexture2D(dynamic, out.data(), 4, 4, 32, 0));
    EXPECT_EQ(out[0], 0x11223344u) << "another pitch copies nothing";
    // Without data the texture is cleared.
    Ops().RUpdateTexture2D(dynamic, 0, nullptr, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(Ops().RReadTexture2D(dynamic, out.data(), 4, 4, 32, 0));
    EXPECT_EQ(out[5], 0u);
    Ops().RReleaseTexture2D(&dynamic);

    // 16-bit texels read into 32-bit ones fill the first two bytes of each.
    const std::vector<uint16_t> luminance = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0x0F10};
    const RTextureInitialData initial{luminance.data(), 8, 16};
    const RTextureDesc l16Desc = Desc(4, 2, 27, 1, 0, &initial);
    RTexture* l16 = Ops().RCreateTexture2D(&l16Desc);
    ASSERT_NE(l16, nullptr);
    std::vector<uint8_t> wide(4 * 2 * 4, 0xCD);
    ASSERT_TRUE(Ops().RReadTexture2D(l16, wide.data(), 4, 2, 32, 0));
    EXPECT_EQ(wide[0], 0x02);
    EXPECT_EQ(wide[1], 0x01);
    EXPECT_EQ(wide[2], 0xCD);
    EXPECT_EQ(wide[3], 0xCD);
    EXPECT_EQ(wide[7 * 4 + 1], 0x0F);
    // A rectangle update lands inside; one outside the level is refused.
    const uint16_t patch[2] = {0xAAAA, 0xBBBB};
    const RRect inside{2, 1, 4, 2};
    Ops().RUpdateTexture2D(l16, 0, &inside, patch, 4, nullptr, 0);
    const RRect outside{3, 1, 5, 2};
    Ops().RUpdateTexture2D(l16, 0, &outside, patch, 4, nullptr, 0);
    EXPECT_TRUE(LogHas("lies outside level 0"));
    std::vector<uint16_t> narrow(8, 0);
    ASSERT_TRUE(Ops().RReadTexture2D(l16, narrow.data(), 4, 2, 16, 0));
    EXPECT_EQ(narrow[6], 0xAAAA);
    EXPECT_EQ(narrow[7], 0xBBBB);
    EXPECT_EQ(narrow[5], 0x0B0C);
    Ops().RReleaseTexture2D(&l16);

    // "R8G8B8" is made with 32-bit texels: rows shorter than width x 4 are refused.
    const RTextureDesc rgbDesc = Desc(4, 4, 0, 1, 0);
    RTexture* rgb = Ops().RCreateTexture2D(&rgbDesc);
    ASSERT_NE(rgb, nullptr);
    const std::vector<uint8_t> packed(4 * 4 * 3, 0x7F);
    Ops().RUpdateTexture2D(rgb, 0, nullptr, packed.data(), 12, nullptr, 0);
    EXPECT_TRUE(LogHas("need a row pitch of at least 16 (given 12)")) << testsupport::CLogCapture::Text();
    Ops().RReleaseTexture2D(&rgb);
}

} // namespace
