// Packed state words and the sampler registry's mip bias and range.
#include "DeviceFixture.h"

#include "device/DeviceInfo.h"
#include "states/States.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

TEST(StateTest, RasterizerWords)
{
    struct SCase {
        uint32_t m_Word, m_Flags;
        VkPolygonMode m_Fill;
        VkCullModeFlags m_Cull;
        VkFrontFace m_Front;
    };
    const SCase cases[] = {
        {0x0000000, 0, VK_POLYGON_MODE_FILL, VK_CULL_MODE_NONE, VK_FRONT_FACE_COUNTER_CLOCKWISE},
        {0x1000000, 1, VK_POLYGON_MODE_FILL, VK_CULL_MODE_BACK_BIT, VK_FRONT_FACE_CLOCKWISE},
        {0x2000000, 0, VK_POLYGON_MODE_FILL, VK_CULL_MODE_FRONT_BIT, VK_FRONT_FACE_COUNTER_CLOCKWISE},
        {0x3000000, 0, VK_POLYGON_MODE_FILL, VK_CULL_MODE_NONE, VK_FRONT_FACE_COUNTER_CLOCKWISE},
        {0x4000000, 0, VK_POLYGON_MODE_LINE, VK_CULL_MODE_NONE, VK_FRONT_FACE_COUNTER_CLOCKWISE},
        {0x0000000, 2, VK_POLYGON_MODE_LINE, VK_CULL_MODE_NONE, VK_FRONT_FACE_COUNTER_CLOCKWISE},
    };
    for (const SCase& c : cases) {
        const RRasterizerState s = DecodeRasterizer(c.m_Word, c.m_Flags);
        EXPECT_EQ(s.m_Fill, c.m_Fill) << std::hex << c.m_Word;
        EXPECT_EQ(s.m_Cull, c.m_Cull) << std::hex << c.m_Word;
        EXPECT_EQ(s.m_FrontFace, c.m_Front) << std::hex << c.m_Word;
    }
}

TEST(StateTest, DepthStencilWordsAndReversedDepth)
{
    // Read mask 0x0F, write mask 0xF0, depth LESS_EQUAL (3), depth write, stencil on;
    // front face: fail ZERO, depth-fail REPLACE, pass INCR_SAT, compare LESS_EQUAL.
    const uint32_t word = 0x0F | (0xF0 << 8) | (3u << 16) | (1u << 19) | (1u << 23);
    const uint16_t front = 1 | (2 << 3) | (3 << 6) | (3 << 9);
    const RDepthStencilState s = DecodeDepthStencil(word, front, 0x0E00, 0, false);
    EXPECT_TRUE(s.m_DepthEnable);
    EXPECT_TRUE(s.m_DepthWrite);
    EXPECT_EQ(s.m_DepthCompare, VK_COMPARE_OP_LESS_OR_EQUAL);
    EXPECT_TRUE(s.m_StencilEnable);
    EXPECT_EQ(s.m_ReadMask, 0x0F);
    EXPECT_EQ(s.m_WriteMask, 0xF0);
    EXPECT_EQ(s.m_Front.m_Fail, VK_STENCIL_OP_ZERO);
    EXPECT_EQ(s.m_Front.m_DepthFail, VK_STENCIL_OP_REPLACE);
    EXPECT_EQ(s.m_Front.m_Pass, VK_STENCIL_OP_INCREMENT_AND_CLAMP);
    EXPECT_EQ(std::memcmp(&s.m_Front, &s.m_Back, sizeof(s.m_Front)), 0) << "0x0E00 repeats the front face";

    const RDepthStencilState reversed = DecodeDepthStencil(word, front, 0x0E00, 0, true);
    EXPECT_EQ(reversed.m_DepthCompare, VK_COMPARE_OP_GREATER_OR_EQUAL);
    EXPECT_EQ(reversed.m_Front.m_Compare, VK_COMPARE_OP_LESS_OR_EQUAL) << "stencil comparisons never flip";
    EXPECT_EQ(DecodeDepthStencil(1u << 16, 0, 0, 0, true).m_DepthCompare, VK_COMPARE_OP_GREATER);

    // ALWAYS without writes turns depth off; the presets set the stencil part.
    EXPECT_FALSE(DecodeDepthStencil(7u << 16, 0, 0, 0, false).m_DepthEnable);
    const RDepthStencilState preset = DecodeDepthStencil(7u << 16, 0, 0, 3, false);
    EXPECT_TRUE(preset.m_StencilEnable);
    EXPECT_EQ(preset.m_ReadMask, 0xFF);
    EXPECT_EQ(preset.m_WriteMask, 0);
    EXPECT_EQ(preset.m_Back.m_Compare, VK_COMPARE_OP_NOT_EQUAL);
    EXPECT_FALSE(DecodeDepthStencil(0, 0, 0, 9, false).m_StencilEnable);
}

TEST(StateTest, BlendWords)
{
    // ONE, ZERO, ADD for colour and alpha, all channels: no blending.
    const uint32_t opaque = 1u | (1u << 5) | (0xFu << 27);
    // SRC_ALPHA, INV_SRC_ALPHA, alpha ONE/ONE with MAX, red and green only, alpha to coverage.
    const uint32_t blended = 4u | (1u << 5) | (5u << 10) | (1u << 15) | (4u << 23) | (3u << 27) | (1u << 26);
    const uint32_t words[4] = {blended, opaque, 31u | (0xFu << 27), 0};
    const RBlendState s = DecodeBlend(words);
    EXPECT_TRUE(s.m_AlphaToCoverage);
    EXPECT_TRUE(s.m_Targets[0].m_Enable);
    EXPECT_EQ(s.m_Targets[0].m_Source, VK_BLEND_FACTOR_SRC_ALPHA);
    EXPECT_EQ(s.m_Targets[0].m_Destination, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(s.m_Targets[0].m_AlphaOp, VK_BLEND_OP_MAX);
    EXPECT_EQ(s.m_Targets[0].m_WriteMask, 3u);
    EXPECT_FALSE(s.m_Targets[1].m_Enable);
    EXPECT_EQ(s.m_Targets[1].m_WriteMask, 0xFu);
    EXPECT_EQ(s.m_Targets[2].m_Source, VK_BLEND_FACTOR_ZERO) << "codes above 16 are ZERO";
    EXPECT_EQ(s.m_Targets[5].m_WriteMask, 0u);
}

TEST(StateTest, SamplerWords)
{
    struct SCase {
        uint32_t m_Word;
        VkSamplerAddressMode m_U;
        VkFilter m_Min;
        VkSamplerMipmapMode m_Mip;
        bool m_Anisotropic, m_Compare;
        VkCompareOp m_CompareOp;
    };
    const SCase cases[] = {
        {0xF, VK_SAMPLER_ADDRESS_MODE_REPEAT, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, false, false,
         VK_COMPARE_OP_NEVER},
        {0x2 | (4u << 16), VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR,
         false, false, VK_COMPARE_OP_NEVER},
        {0x3 | (2u << 16) | (8u << 21), VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, VK_FILTER_LINEAR,
         VK_SAMPLER_MIPMAP_MODE_LINEAR, true, false, VK_COMPARE_OP_NEVER},
        {0x1 | (2u << 12) | (1u << 16), VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT, VK_FILTER_LINEAR,
         VK_SAMPLER_MIPMAP_MODE_NEAREST, false, true, VK_COMPARE_OP_EQUAL},
        {0x4 | (0xFu << 12) | (0x1Fu << 16), VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE, VK_FILTER_NEAREST,
         VK_SAMPLER_MIPMAP_MODE_NEAREST, false, true, VK_COMPARE_OP_ALWAYS},
    };
    for (const SCase& c : cases) {
        const RSamplerDesc d = DecodeSampler(c.m_Word);
        EXPECT_EQ(d.m_Address[0], c.m_U) << std::hex << c.m_Word;
        EXPECT_EQ(d.m_Min, c.m_Min) << std::hex << c.m_Word;
        EXPECT_EQ(d.m_Mip, c.m_Mip) << std::hex << c.m_Word;
        EXPECT_EQ(d.m_Anisotropic, c.m_Anisotropic) << std::hex << c.m_Word;
        EXPECT_EQ(d.m_Compare, c.m_Compare) << std::hex << c.m_Word;
        if (c.m_Compare) {
            EXPECT_EQ(d.m_CompareOp, c.m_CompareOp) << std::hex << c.m_Word;
        }
        EXPECT_EQ(d.m_MaxLod, FLT_MAX);
    }
    EXPECT_EQ(DecodeSampler(0x3 | (2u << 16) | (8u << 21)).m_MaxAnisotropy, 8.0f);
}

TEST_F(DeviceTest, MipBiasAndRangeApplyToTheCreationValues)
{
    void* a = Ops().RCreateSamplerState(4u << 16);
    void* b = Ops().RCreateSamplerState(1u << 26);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<RSamplerState*>(b)->m_Flag, 1);
    EXPECT_EQ(SamplerCount(), 2u);
    const VkSampler before = static_cast<RSamplerState*>(a)->m_Sampler;
    Ops().RSetSamplerMipBias(1.0f);
    Ops().RSetSamplerMipBias(1.0f);
    // The stored values stay as created; each call applies to them afresh.
    EXPECT_EQ(static_cast<RSamplerState*>(a)->m_Desc.m_MipBias, 0.0f);
    EXPECT_NE(static_cast<RSamplerState*>(a)->m_Sampler, before);
    EXPECT_EQ(static_cast<RSamplerState*>(a)->m_Live.m_MipBias, 1.0f);
    EXPECT_EQ(static_cast<RSamplerState*>(b)->m_Live.m_MipBias, 1.0f);
    Ops().RSetSamplerMipRange(1.0f, 4.0f);
    EXPECT_EQ(static_cast<RSamplerState*>(a)->m_Live.m_MinLod, 1.0f);
    EXPECT_EQ(static_cast<RSamplerState*>(a)->m_Live.m_MaxLod, 4.0f);
    EXPECT_EQ(static_cast<RSamplerState*>(a)->m_Live.m_MipBias, 0.0f)
        << "a range change starts from the creation values";
    Ops().RSetSamplerMipRange(5.0f, 2.0f);
    EXPECT_EQ(static_cast<RSamplerState*>(a)->m_Live.m_MinLod, 0.0f);
    EXPECT_EQ(static_cast<RSamplerState*>(a)->m_Live.m_MaxLod, FLT_MAX);

    Ops().RReleaseSamplerState(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(SamplerCount(), 1u);
    Ops().RReleaseSamplerState(&b);
    Ops().RReleaseSamplerState(&b); // null: nothing
    EXPECT_EQ(SamplerCount(), 0u);

    void* raster = Ops().RCreateRasterizerState(0x1000000, 0);
    ASSERT_NE(raster, nullptr);
    Ops().RReleaseRasterizerState(&raster);
    EXPECT_EQ(raster, nullptr);
}

} // namespace
