// Drawing on the device: a textured quad and a line list into a 64x64 target,
// checked pixel by pixel after read-back.
#include "DeviceFixture.h"

#include "context/Pipelines.h"
#include "device/DeviceObjects.h"
#include "resources/Textures.h"
#include "shaders/BuiltinShaders.h"
#include "shaders/Shaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

RShader* Builtin(const SRendererAPIOps& ops, const char* name)
{
    const SBuiltinShader* shader = FindBuiltinShader(name);
    return shader != nullptr ? ops.RCreateShader(shader->m_Stage, shader->m_Code, shader->m_Size, name) : nullptr;
}

struct SQuadVertex {
    float m_X, m_Y, m_U, m_V;
};

struct SLineVertex {
    float m_X, m_Y, m_Z;
    uint8_t m_Colour[4];
};

TEST_F(DeviceTest, TexturedQuadAndLinesReachTheTarget)
{
    MakeOffscreenSwapChain(64, 64);
    const SRendererAPIOps& ops = Ops();

    RTextureDesc targetDesc{};
    targetDesc.m_Width = targetDesc.m_Height = 64;
    targetDesc.m_LevelCount = 1;
    targetDesc.m_Format = 2;
    targetDesc.m_Flags = 2;
    targetDesc.m_Name = "target";
    RTexture* target = ops.RCreateTexture2D(&targetDesc);
    ASSERT_NE(target, nullptr);

    // 2x2 texels: red, green / blue, white (bytes R, G, B, A).
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const RTextureInitialData initial{texels, 8, 16};
    RTextureDesc imageDesc = targetDesc;
    imageDesc.m_Width = imageDesc.m_Height = 2;
    imageDesc.m_Flags = 0;
    imageDesc.m_InitialData = &initial;
    imageDesc.m_Name = "checker";
    RTexture* image = ops.RCreateTexture2D(&imageDesc);
    ASSERT_NE(image, nullptr);
    void* sampler = ops.RCreateSamplerState(2 | (2 << 4) | (2 << 8)); // point, clamp
    ASSERT_NE(sampler, nullptr);

    RShader* quadVs = Builtin(ops, "quad.vert");
    RShader* texturedPs = Builtin(ops, "textured.frag");
    RShader* linesVs = Builtin(ops, "lines.vert");
    RShader* colourPs = Builtin(ops, "colour.frag");
    ASSERT_TRUE(quadVs && texturedPs && linesVs && colourPs);
    const RVertexElement quadElements[2] = {{1, 0, 0, 0, 0, 0}, {1, 5, 0, 0, 8, 0}};
    const RVertexElement lineElements[2] = {{2, 0, 0, 0, 0, 0}, {4, 10, 0, 0, 12, 0}};
    RVertexLayout* quadLayout = ops.RCreateVertexLayout(quadElements, 2);
    RVertexLayout* lineLayout = ops.RCreateVertexLayout(lineElements, 2);

    // The left half of the target, texture top-left at the top-left.
    const SQuadVertex quad[4] = {{-1, 1, 0, 0}, {0, 1, 1, 0}, {-1, -1, 0, 1}, {0, -1, 1, 1}};
    RGeometryBuffer* quadBuffer = ops.RCreateStaticVertexBuffer(sizeof(quad), quad, 0, "quad");
    // A vertical line through column 48 and a horizontal one through row 48 (right part).
    const float c = 0.515625f;
    const SLineVertex lines[4] = {{c, 1, 0, {255, 255, 0, 255}},
                                  {c, -1, 0, {255, 255, 0, 255}},
                                  {0.25f, -c, 0, {0, 255, 255, 255}},
                                  {1, -c, 0, {0, 255, 255, 255}}};
    RGeometryBuffer* lineBuffer = ops.RCreateVertexBuffer(sizeof(lines), 1, 0, 0, "lines");
    void* block = ops.RLockVertexBuffer(lineBuffer, 0, 0, 2);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, lines, sizeof(lines));
    ops.RUnlockVertexBuffer(lineBuffer, block);

    void* raster = ops.RCreateRasterizerState(0, 0);
    const uint8_t depthRecord[8] = {0, 0, 7 << 0, 0, 0, 0, 0, 0}; // depth ALWAYS, no writes
    void* depth = ops.RCreateDepthStencilState(depthRecord, 0);
    const uint32_t opaque = 1u | (1u << 5) | (0xFu << 27);
    const uint32_t blendWords[4] = {opaque, opaque, opaque, opaque};
    void* blend = ops.RCreateBlendState(blendWords);
    ASSERT_TRUE(raster && depth && blend);

    RRenderTargetSet* set = ops.RCreateRenderTarget(64, 64, 1, 0);
    ops.RSetRenderTarget(set, 0, 0, target, 0, 0);

    ASSERT_TRUE(ops.RBeginFrame(nullptr));
    SRenderContext* context = ops.RGetImmediateContext();
    ops.RSetRenderTargets(context, set, 1, 0xFF000000u, 1.0f, 0, 0);
    ops.RSetRasterizerState(context, raster);
    ops.RSetDepthStencilState(context, depth, 0, 0);
    const float factor[4] = {};
    ops.RSetBlendState(context, blend, factor);

    const float tint[4] = {1, 1, 1, 1};
    ops.RSetShaderConstants(context, 0, 0, 16, tint);
    ops.RSetShaderConstants(context, 0, 0, 0, nullptr);
    ops.RSetTextureAndSampler(context, 0, 0, sampler, 0, image, 0xC0000000u);
    ops.RCommitStageResources(context, 0, 1, 1);
    RShaderSet textured{};
    textured.m_Shaders[0] = texturedPs;
    textured.m_Shaders[1] = quadVs;
    ops.RSetShaders(context, &textured, quadLayout, 0x3);
    ops.RSetVertexBuffer(context, 0, quadBuffer, 0, sizeof(SQuadVertex));
    ops.RDraw(context, 4, 0, 2, 0, 0, 0);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ops.RSetShaderConstants(context, 1, 0, 64, identity);
    ops.RSetShaderConstants(context, 1, 0, 0, nullptr);
    RShaderSet coloured{};
    coloured.m_Shaders[0] = colourPs;
    coloured.m_Shaders[1] = linesVs;
    ops.RSetShaders(context, &coloured, lineLayout, 0x3);
    ops.RSetVertexBuffer(context, 0, lineBuffer, 0, sizeof(SLineVertex));
    ops.RDraw(context, 1, 0, 2, 0, 0, 0);

    ops.RSubmit(3);
    ops.RSubmit(2);
    ops.RSubmit(0);
    ops.RSubmit(0);
    EXPECT_EQ(PipelineCount(), 2u);

    std::vector<uint8_t> pixels(64 * 64 * 4, 0xCD);
    ASSERT_TRUE(ops.RReadTexture2D(target, pixels.data(), 64, 64, 32, 0));
    struct SPixel {
        uint32_t m_X, m_Y;
        uint8_t m_Rgba[4];
    };
    const SPixel expected[] = {
        {8, 8, {255, 0, 0, 255}},       {24, 8, {0, 255, 0, 255}},    {8, 40, {0, 0, 255, 255}},
        {24, 40, {255, 255, 255, 255}}, {40, 20, {0, 0, 0, 255}},     {48, 10, {255, 255, 0, 255}},
        {48, 60, {255, 255, 0, 255}},   {56, 48, {0, 255, 255, 255}}, {44, 48, {0, 255, 255, 255}},
        {36, 48, {0, 0, 0, 255}},       {60, 40, {0, 0, 0, 255}},
    };
    for (const SPixel& p : expected) {
        const uint8_t* at = &pixels[(p.m_Y * 64 + p.m_X) * 4];
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(at[i], p.m_Rgba[i]) << "pixel " << p.m_X << "," << p.m_Y << " channel " << i;
    }

    ops.RReleaseRenderTarget(&set);
    ops.RReleaseRasterizerState(&raster);
    ops.RReleaseDepthStencilState(&depth);
    ops.RReleaseBlendState(&blend);
    ops.RReleaseSamplerState(&sampler);
    ops.RReleaseVertexBuffer(&quadBuffer);
    ops.RReleaseVertexBuffer(&lineBuffer);
    ops.RReleaseShader(&quadVs);
    ops.RReleaseShader(&texturedPs);
    ops.RReleaseShader(&linesVs);
    ops.RReleaseShader(&colourPs);
    ops.RReleaseVertexLayout(&quadLayout);
    ops.RReleaseVertexLayout(&lineLayout);
    ops.RReleaseTexture2D(&image);
    ops.RReleaseTexture2D(&target);
}

} // namespace

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

/// The first texel of a level, copied out through a host-visible buffer.
uint32_t FirstTexelOfLevel(RTexture* texture, uint32_t level)
{
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    RVkBuffer staging;
    if (!CreateBuffer(staging, 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true))
        return 0;
    RVkImage& image = *texture->m_Image;
    VkCommandBuffer commands = BeginOneShot();
    FullBarrier(commands);
    const VkImageLayout before = image.m_Layout;
    TransitionImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
    region.imageExtent = {1, 1, 1};
    vkCmdCopyImageToBuffer(commands, image.m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging.m_Buffer, 1, &region);
    TransitionImage(commands, image, before);
    FullBarrier(commands);
    uint32_t texel = 0;
    void* mapped = nullptr;
    if (EndOneShot(commands) &&
        vkMapMemory(Vk().m_Device, staging.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS) {
        std::memcpy(&texel, mapped, 4);
        vkUnmapMemory(Vk().m_Device, staging.m_Memory);
    }
    DestroyBuffer(staging);
    return texel;
}

TEST_F(DeviceTest, MipGenerationAfterAClearRunsOnTheDevice)
{
    MakeOffscreenSwapChain(16, 16);
    const SRendererAPIOps& ops = Ops();
    RTextureDesc desc{};
    desc.m_Width = desc.m_Height = 8;
    desc.m_LevelCount = 3;
    desc.m_Format = 2;
    desc.m_Flags = 2;
    desc.m_Name = "mips";
    RTexture* texture = ops.RCreateTexture2D(&desc);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->m_GenerateMips);
    RRenderTargetSet* set = ops.RCreateRenderTarget(8, 8, 1, 0);
    ops.RSetRenderTarget(set, 0, 0, texture, 0, 0);

    ASSERT_TRUE(ops.RBeginFrame(nullptr));
    SRenderContext* context = ops.RGetImmediateContext();
    ops.RSetRenderTargets(context, set, 1, 0xFF0000FFu, 1.0f, 0, 0); // red
    ops.RGenerateMips(context, texture);
    ops.RGenerateMips(context, nullptr); // nothing
    ops.RSubmit(3);
    ops.RSubmit(2);
    ops.RSubmit(0);
    ops.RSubmit(0);
    EXPECT_EQ(texture->m_Image->m_Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    ASSERT_TRUE(ops.RReadTexture2D(texture, pixels.data(), 8, 8, 32, 0));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[3], 255);
    // The smaller levels were made from the red level 0.
    EXPECT_EQ(FirstTexelOfLevel(texture, 1), 0xFF0000FFu);
    EXPECT_EQ(FirstTexelOfLevel(texture, 2), 0xFF0000FFu);
    ops.RReleaseRenderTarget(&set);
    ops.RReleaseTexture2D(&texture);
}

} // namespace
