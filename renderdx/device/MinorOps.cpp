// Small device queries and the operations with fixed answers.
#include "device/DeviceInfo.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "vfsys/Log.h"

#include "ksl/string.h"

namespace rdx {

namespace {
void* s_EngineCallback = nullptr;

/// Vulkan format of the ids this back end creates back buffers and targets with.
VkFormat TextureFormatToVk(uint32_t format)
{
    switch (format) {
    case 0: case 1: case 2: case 3: case 6: case 7: return VK_FORMAT_R8G8B8A8_UNORM;
    case 62: case 63: return VK_FORMAT_R8G8B8A8_SRGB;
    case 8: return VK_FORMAT_R5G6B5_UNORM_PACK16;
    case 10: case 9: return VK_FORMAT_A1R5G5B5_UNORM_PACK16;
    case 54: case 64: case 65: return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
    case 36: return VK_FORMAT_D16_UNORM;
    case 37: case 38: return VK_FORMAT_D24_UNORM_S8_UINT;
    case 39: return VK_FORMAT_D32_SFLOAT;
    case 101: return VK_FORMAT_D32_SFLOAT_S8_UINT;
    default: return VK_FORMAT_UNDEFINED;
    }
}
} // namespace

int32_t RInitialize(uint32_t)
{
    return 1;
}

SDeviceCaps* RGetDeviceCaps()
{
    return &DeviceCaps();
}

void RSetFrontBufferFormat(uint32_t format)
{
    if (format >= 62 && format <= 65)
        LOG_FUNC(Log::ELevel::DEBG, "Renderer", "SRendererAPI::RSetFrontBufferFormat",
                 "PC: Backbuffer is sRGB (if supported)\n");
}

bool RCheckFormatSupport(uint32_t format, uint32_t, uint32_t use)
{
    if (!HasDevice() || use > 2)
        return false;
    const VkFormat vkFormat = TextureFormatToVk(format);
    if (vkFormat == VK_FORMAT_UNDEFINED)
        return false;
    VkImageFormatProperties props{};
    const VkImageType type = use == 2 ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    const VkImageCreateFlags flags = use == 1 ? VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT : 0;
    const uint32_t arrayLayers = use == 1 ? 6 : 1;
    const VkResult result = vkGetPhysicalDeviceImageFormatProperties(
        Vk().m_Physical, vkFormat, type, VK_IMAGE_TILING_OPTIMAL, VK_IMAGE_USAGE_SAMPLED_BIT, flags, &props);
    return result == VK_SUCCESS && props.maxArrayLayers >= arrayLayers;
}

uint32_t RGetApiVersion()
{
    return 11;
}

void* RGetDevice()
{
    return HasDevice() ? static_cast<void*>(Vk().m_Device) : nullptr;
}

void* RGetDeviceContext()
{
    return HasDevice() ? static_cast<void*>(Vk().m_Queue) : nullptr;
}

uint32_t RSetReversedDepth(uint32_t flag)
{
    SDeviceCaps& caps = DeviceCaps();
    caps.m_Flags = (caps.m_Flags & ~uint32_t(FDeviceCaps::REVERSED_DEPTH)) | ((flag & 1) << 1);
    caps.m_ValidMask |= 0x10;
    return caps.m_Flags;
}

void RSetEngineCallback(void* callback)
{
    s_EngineCallback = callback;
}

bool RGetFeatureLevelLimits(uint32_t out[4])
{
    if (out == nullptr)
        return true;
    // Levels other than 10_0 answer as 11_0.
    const uint32_t size = Vk().m_FeatureLevel == FEATURE_LEVEL_10_0 ? 1024 : 1280;
    out[0] = size;
    out[1] = size;
    out[2] = 16;
    out[3] = 16;
    return true;
}

ksl::string_base<char>* RGetInfoText(ksl::string_base<char>* out)
{
    if (out != nullptr)
        out->assign("not implemented in vuri!");
    return out;
}

} // namespace rdx
