#pragma once
// Pipeline states decoded from the front end's packed words. Rasterizer,
// depth-stencil and blend states are descriptions that pipelines are built
// from; samplers are device objects kept in a registry for the global mip
// bias and range.
#include "device/DeviceObjects.h"

#include <vulkan/vulkan.h>

#include <cstdint>

namespace rdx {

struct RRasterizerState : RDeviceObject {
    VkPolygonMode m_Fill = VK_POLYGON_MODE_FILL;
    VkCullModeFlags m_Cull = VK_CULL_MODE_NONE;
    VkFrontFace m_FrontFace = VK_FRONT_FACE_CLOCKWISE;
    void Release() override { delete this; }
};

struct RStencilFace {
    VkStencilOp m_Fail;
    VkStencilOp m_DepthFail;
    VkStencilOp m_Pass;
    VkCompareOp m_Compare;
};

struct RDepthStencilState : RDeviceObject {
    bool m_DepthEnable = false;
    bool m_DepthWrite = false;
    VkCompareOp m_DepthCompare = VK_COMPARE_OP_ALWAYS;
    bool m_StencilEnable = false;
    uint8_t m_ReadMask = 0;
    uint8_t m_WriteMask = 0;
    RStencilFace m_Front{};
    RStencilFace m_Back{};
    void Release() override { delete this; }
};

struct RBlendTarget {
    bool m_Enable;
    VkBlendFactor m_Source, m_Destination, m_SourceAlpha, m_DestinationAlpha;
    VkBlendOp m_ColourOp, m_AlphaOp;
    VkColorComponentFlags m_WriteMask;
};

struct RBlendState : RDeviceObject {
    RBlendTarget m_Targets[8] = {};
    bool m_AlphaToCoverage = false;
    void Release() override { delete this; }
};

/// The sampler's creation values, kept for re-creation with another bias or range.
struct RSamplerDesc {
    VkFilter m_Min, m_Mag;
    VkSamplerMipmapMode m_Mip;
    VkSamplerAddressMode m_Address[3];
    bool m_Anisotropic;
    float m_MaxAnisotropy;
    bool m_Compare;
    VkCompareOp m_CompareOp;
    float m_MipBias;
    float m_MinLod, m_MaxLod;
};

} // namespace rdx

struct RSamplerState {
    VkSampler m_Sampler = VK_NULL_HANDLE;
    uint8_t m_Flag = 0;
    rdx::RSamplerDesc m_Desc{};
    rdx::RSamplerDesc m_Live{}; ///< the values the device sampler was made with
};

namespace rdx {

/// Decoding of the packed words (pure; used by the creation slots).
RRasterizerState DecodeRasterizer(uint32_t word, uint32_t flags);
RDepthStencilState DecodeDepthStencil(uint32_t word, uint16_t front, uint16_t back, uint32_t kind, bool reversedDepth);
RBlendState DecodeBlend(const uint32_t words[4]);
RSamplerDesc DecodeSampler(uint32_t word);

/// Live samplers in creation order.
uint32_t SamplerCount();
/// Releases every sampler still registered (shut-down).
void DestroySamplers();

} // namespace rdx
