// Rasterizer, depth-stencil, blend and sampler states from packed words, the
// sampler registry and the global mip bias and range.
#include "states/States.h"

#include "device/DeviceInfo.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <vector>

namespace rdx {

namespace {

std::vector<RSamplerState*> s_Samplers;

/// A device sampler that recorded commands may still use: released with the frame queue.
struct RRetiredSampler : RDeviceObject {
    VkSampler m_Sampler;
    explicit RRetiredSampler(VkSampler sampler) : m_Sampler(sampler) {}
    void Release() override
    {
        if (Vk().m_Device != VK_NULL_HANDLE)
            vkDestroySampler(Vk().m_Device, m_Sampler, nullptr);
        delete this;
    }
};

void RetireSampler(VkSampler sampler)
{
    if (sampler == VK_NULL_HANDLE)
        return;
    if (RRetiredSampler* retired = new (std::nothrow) RRetiredSampler(sampler))
        DeferRelease(retired);
}

VkCompareOp Compare(int32_t code)
{
    static const VkCompareOp ops[8] = {VK_COMPARE_OP_NEVER,
                                       VK_COMPARE_OP_LESS,
                                       VK_COMPARE_OP_EQUAL,
                                       VK_COMPARE_OP_LESS_OR_EQUAL,
                                       VK_COMPARE_OP_GREATER,
                                       VK_COMPARE_OP_NOT_EQUAL,
                                       VK_COMPARE_OP_GREATER_OR_EQUAL,
                                       VK_COMPARE_OP_ALWAYS};
    return code >= 0 && code < 8 ? ops[code] : VK_COMPARE_OP_ALWAYS;
}

VkCompareOp Reverse(VkCompareOp op)
{
    switch (op) {
    case VK_COMPARE_OP_LESS: return VK_COMPARE_OP_GREATER;
    case VK_COMPARE_OP_GREATER: return VK_COMPARE_OP_LESS;
    case VK_COMPARE_OP_LESS_OR_EQUAL: return VK_COMPARE_OP_GREATER_OR_EQUAL;
    case VK_COMPARE_OP_GREATER_OR_EQUAL: return VK_COMPARE_OP_LESS_OR_EQUAL;
    default: return op;
    }
}

VkStencilOp StencilOp(uint32_t code)
{
    static const VkStencilOp ops[8] = {VK_STENCIL_OP_KEEP,
                                       VK_STENCIL_OP_ZERO,
                                       VK_STENCIL_OP_REPLACE,
                                       VK_STENCIL_OP_INCREMENT_AND_CLAMP,
                                       VK_STENCIL_OP_DECREMENT_AND_CLAMP,
                                       VK_STENCIL_OP_INVERT,
                                       VK_STENCIL_OP_INCREMENT_AND_WRAP,
                                       VK_STENCIL_OP_DECREMENT_AND_WRAP};
    return ops[code & 7];
}

RStencilFace Face(uint16_t word)
{
    return {StencilOp(word), StencilOp(word >> 3), StencilOp(word >> 6), Compare((word >> 9) & 7)};
}

VkBlendFactor BlendFactor(uint32_t code)
{
    static const VkBlendFactor factors[17] = {VK_BLEND_FACTOR_ZERO,
                                              VK_BLEND_FACTOR_ONE,
                                              VK_BLEND_FACTOR_SRC_COLOR,
                                              VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
                                              VK_BLEND_FACTOR_SRC_ALPHA,
                                              VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
                                              VK_BLEND_FACTOR_DST_ALPHA,
                                              VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
                                              VK_BLEND_FACTOR_DST_COLOR,
                                              VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
                                              VK_BLEND_FACTOR_SRC_ALPHA_SATURATE,
                                              VK_BLEND_FACTOR_CONSTANT_COLOR,
                                              VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
                                              VK_BLEND_FACTOR_SRC1_COLOR,
                                              VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR,
                                              VK_BLEND_FACTOR_SRC1_ALPHA,
                                              VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA};
    return code < 17 ? factors[code] : VK_BLEND_FACTOR_ZERO;
}

VkBlendOp BlendOp(uint32_t code)
{
    static const VkBlendOp ops[5] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT,
                                     VK_BLEND_OP_MIN, VK_BLEND_OP_MAX};
    return code < 5 ? ops[code] : VK_BLEND_OP_ADD;
}

/// A sign-extended bit field.
int32_t Signed(uint32_t word, uint32_t shift, uint32_t bits)
{
    const uint32_t value = (word >> shift) & ((1u << bits) - 1);
    return (value & (1u << (bits - 1))) ? static_cast<int32_t>(value) - (1 << bits) : static_cast<int32_t>(value);
}

VkSamplerAddressMode Address(int32_t code)
{
    switch (code) {
    case 1: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case 2: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case 3: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case 4: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    default: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    }
}

VkSampler MakeSampler(const RSamplerDesc& d)
{
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = d.m_Mag;
    info.minFilter = d.m_Min;
    info.mipmapMode = d.m_Mip;
    info.addressModeU = d.m_Address[0];
    info.addressModeV = d.m_Address[1];
    info.addressModeW = d.m_Address[2];
    info.mipLodBias = d.m_MipBias;
    info.anisotropyEnable = d.m_Anisotropic && DeviceFeatures().samplerAnisotropy ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = std::clamp(d.m_MaxAnisotropy, 1.0f, 16.0f);
    info.compareEnable = d.m_Compare ? VK_TRUE : VK_FALSE;
    info.compareOp = d.m_CompareOp;
    info.minLod = d.m_MinLod;
    info.maxLod = d.m_MaxLod;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    VkSampler sampler = VK_NULL_HANDLE;
    if (!HasDevice() || vkCreateSampler(Vk().m_Device, &info, nullptr, &sampler) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return sampler;
}

/// Re-creates every sampler from its stored values changed by `change`.
template <class F>
void Recreate(F change)
{
    for (RSamplerState* state : s_Samplers) {
        RSamplerDesc copy = state->m_Desc;
        change(copy);
        const VkSampler sampler = MakeSampler(copy);
        if (sampler == VK_NULL_HANDLE)
            continue;
        RetireSampler(state->m_Sampler);
        state->m_Sampler = sampler;
        state->m_Live = copy;
    }
}

} // namespace

RRasterizerState DecodeRasterizer(uint32_t word, uint32_t flags)
{
    RRasterizerState s;
    s.m_Fill = ((word >> 26) & 1) || (flags & 2) ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    static const VkCullModeFlags cull[4] = {VK_CULL_MODE_NONE, VK_CULL_MODE_BACK_BIT, VK_CULL_MODE_FRONT_BIT,
                                            VK_CULL_MODE_NONE};
    s.m_Cull = cull[(word >> 24) & 3];
    s.m_FrontFace = (flags & 1) ? VK_FRONT_FACE_CLOCKWISE : VK_FRONT_FACE_COUNTER_CLOCKWISE;
    return s;
}

RDepthStencilState DecodeDepthStencil(uint32_t word, uint16_t front, uint16_t back, uint32_t kind, bool reversedDepth)
{
    RDepthStencilState s;
    VkCompareOp depth = Compare((word >> 16) & 7);
    if (reversedDepth)
        depth = Reverse(depth);
    s.m_DepthCompare = depth;
    s.m_DepthWrite = (word >> 19) & 1;
    s.m_DepthEnable = depth != VK_COMPARE_OP_ALWAYS || s.m_DepthWrite;
    switch (kind) {
    case 0:
        s.m_StencilEnable = (word >> 23) & 1;
        s.m_ReadMask = static_cast<uint8_t>(word);
        s.m_WriteMask = static_cast<uint8_t>(word >> 8);
        s.m_Front = Face(front);
        s.m_Back = back == 0x0E00 ? s.m_Front : Face(back);
        break;
    case 1:
        s.m_StencilEnable = true;
        s.m_ReadMask = 0xFF;
        s.m_WriteMask = 0xFF;
        s.m_Front = {VK_STENCIL_OP_REPLACE, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_REPLACE, VK_COMPARE_OP_ALWAYS};
        s.m_Back = s.m_Front;
        break;
    case 2:
    case 3:
        s.m_StencilEnable = true;
        s.m_ReadMask = 0xFF;
        s.m_WriteMask = 0;
        s.m_Front = {VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP,
                     kind == 2 ? VK_COMPARE_OP_EQUAL : VK_COMPARE_OP_NOT_EQUAL};
        s.m_Back = s.m_Front;
        break;
    default:
        s.m_Front = s.m_Back = {VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS};
        break;
    }
    return s;
}

RBlendState DecodeBlend(const uint32_t words[4])
{
    RBlendState s;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t w = words[i];
        RBlendTarget& t = s.m_Targets[i];
        t.m_Source = BlendFactor(w & 31);
        t.m_SourceAlpha = BlendFactor((w >> 5) & 31);
        t.m_Destination = BlendFactor((w >> 10) & 31);
        t.m_DestinationAlpha = BlendFactor((w >> 15) & 31);
        t.m_ColourOp = BlendOp((w >> 20) & 7);
        t.m_AlphaOp = BlendOp((w >> 23) & 7);
        t.m_WriteMask = (w >> 27) & 0xF;
        // ONE, ZERO, ADD for colour and alpha is no blending at all.
        t.m_Enable = !(t.m_Source == VK_BLEND_FACTOR_ONE && t.m_Destination == VK_BLEND_FACTOR_ZERO &&
                       t.m_ColourOp == VK_BLEND_OP_ADD && t.m_SourceAlpha == VK_BLEND_FACTOR_ONE &&
                       t.m_DestinationAlpha == VK_BLEND_FACTOR_ZERO && t.m_AlphaOp == VK_BLEND_OP_ADD);
    }
    for (uint32_t i = 4; i < 8; ++i)
        s.m_Targets[i] = {false,
                          VK_BLEND_FACTOR_ONE,
                          VK_BLEND_FACTOR_ZERO,
                          VK_BLEND_FACTOR_ONE,
                          VK_BLEND_FACTOR_ZERO,
                          VK_BLEND_OP_ADD,
                          VK_BLEND_OP_ADD,
                          0};
    s.m_AlphaToCoverage = (words[0] >> 26) & 1;
    return s;
}

RSamplerDesc DecodeSampler(uint32_t word)
{
    RSamplerDesc d{};
    for (uint32_t i = 0; i < 3; ++i)
        d.m_Address[i] = Address(Signed(word, 4 * i, 4));
    const int32_t compare = Signed(word, 12, 4);
    d.m_Compare = compare != 0;
    d.m_CompareOp = Compare(compare);
    const int32_t filter = Signed(word, 16, 5);
    d.m_Min = d.m_Mag = VK_FILTER_NEAREST;
    d.m_Mip = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    switch (filter) {
    case 1:
    case 3: d.m_Min = d.m_Mag = VK_FILTER_LINEAR; break;
    case 2:
    case 5:
    case 6:
        d.m_Min = d.m_Mag = VK_FILTER_LINEAR;
        d.m_Mip = VK_SAMPLER_MIPMAP_MODE_LINEAR;
        d.m_Anisotropic = true;
        break;
    case 4:
        d.m_Min = d.m_Mag = VK_FILTER_LINEAR;
        d.m_Mip = VK_SAMPLER_MIPMAP_MODE_LINEAR;
        break;
    case 8: d.m_Mip = VK_SAMPLER_MIPMAP_MODE_LINEAR; break;
    default: break;
    }
    d.m_MaxAnisotropy = static_cast<float>((word >> 21) & 31);
    d.m_MipBias = 0.0f;
    d.m_MinLod = 0.0f;
    d.m_MaxLod = FLT_MAX;
    return d;
}

uint32_t SamplerCount() { return static_cast<uint32_t>(s_Samplers.size()); }

void DestroySamplers()
{
    for (RSamplerState* state : s_Samplers) {
        if (state->m_Sampler != VK_NULL_HANDLE && Vk().m_Device != VK_NULL_HANDLE)
            vkDestroySampler(Vk().m_Device, state->m_Sampler, nullptr);
        state->m_Sampler = VK_NULL_HANDLE;
    }
    s_Samplers.clear();
}

void* RCreateRasterizerState(uint32_t stateWord, uint32_t flags)
{
    RRasterizerState* s = new (std::nothrow) RRasterizerState(DecodeRasterizer(stateWord, flags));
    return s;
}

void* RCreateDepthStencilState(const void* stateRecord, uint32_t kind)
{
    if (stateRecord == nullptr)
        return nullptr;
    uint32_t word = 0;
    uint16_t faces[2] = {};
    std::memcpy(&word, stateRecord, 4);
    std::memcpy(faces, static_cast<const uint8_t*>(stateRecord) + 4, 4);
    const bool reversed = (DeviceCaps().m_Flags & FDeviceCaps::REVERSED_DEPTH) != 0;
    return new (std::nothrow) RDepthStencilState(DecodeDepthStencil(word, faces[0], faces[1], kind, reversed));
}

void* RCreateBlendState(const uint32_t targetWords[4])
{
    if (targetWords == nullptr)
        return nullptr;
    return new (std::nothrow) RBlendState(DecodeBlend(targetWords));
}

void RReleaseState(void** state)
{
    // Recorded commands may still name the state: it goes with the frame queue.
    if (state == nullptr || *state == nullptr)
        return;
    DeferRelease(static_cast<RDeviceObject*>(*state));
    *state = nullptr;
}

void* RCreateSamplerState(uint32_t stateWord)
{
    RSamplerState* state = new (std::nothrow) RSamplerState;
    if (state == nullptr)
        return nullptr;
    state->m_Desc = DecodeSampler(stateWord);
    state->m_Flag = static_cast<uint8_t>((stateWord >> 26) & 1);
    state->m_Sampler = MakeSampler(state->m_Desc);
    state->m_Live = state->m_Desc;
    if (state->m_Sampler == VK_NULL_HANDLE) {
        delete state;
        return nullptr;
    }
    s_Samplers.push_back(state);
    return state;
}

void RReleaseSamplerState(void** state)
{
    if (state == nullptr || *state == nullptr)
        return;
    RSamplerState* record = static_cast<RSamplerState*>(*state);
    for (size_t i = 0; i < s_Samplers.size();) {
        if (s_Samplers[i] == record) {
            s_Samplers[i] = s_Samplers.back();
            s_Samplers.pop_back();
        }
        else {
            ++i;
        }
    }
    RetireSampler(record->m_Sampler);
    delete record;
    *state = nullptr;
}

void RSetSamplerMipBias(float bias)
{
    Recreate([bias](RSamplerDesc& d) { d.m_MipBias += bias; });
}

void RSetSamplerMipRange(float minimum, float maximum)
{
    if (minimum > maximum) {
        minimum = 0.0f;
        maximum = FLT_MAX;
    }
    Recreate([minimum, maximum](RSamplerDesc& d) {
        d.m_MinLod = minimum;
        d.m_MaxLod = maximum;
    });
}

} // namespace rdx
