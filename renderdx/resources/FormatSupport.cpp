// What the device can do with a format: RGetFormatSupport and RCheckFormatSupport.
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "resources/Formats.h"

namespace rdx {

namespace {

bool ImageSupport(VkFormat format, VkImageType type, VkImageCreateFlags flags, uint32_t layers)
{
    VkImageFormatProperties props{};
    return vkGetPhysicalDeviceImageFormatProperties(Vk().m_Physical, format, type, VK_IMAGE_TILING_OPTIMAL,
                                                    VK_IMAGE_USAGE_SAMPLED_BIT, flags, &props) == VK_SUCCESS &&
           props.maxArrayLayers >= layers;
}

} // namespace

/// What the device does with an id's typed-view format, as the interface's
/// support bits (dimensions in the low four, then targets and read-write use).
uint32_t FormatSupportBits(uint32_t id)
{
    if (!HasDevice())
        return 0;
    const VkFormat format = DxgiToVk(FormatViews(id).m_TypedView).m_Format;
    if (format == VK_FORMAT_UNDEFINED)
        return 0;
    VkFormatProperties props{};
    vkGetPhysicalDeviceFormatProperties(Vk().m_Physical, format, &props);
    const VkFormatFeatureFlags features = props.optimalTilingFeatures;
    uint32_t bits = 0;
    if (features & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) {
        if (ImageSupport(format, VK_IMAGE_TYPE_1D, 0, 1))
            bits |= 0x1;
        if (ImageSupport(format, VK_IMAGE_TYPE_2D, 0, 1))
            bits |= 0x2;
        if (ImageSupport(format, VK_IMAGE_TYPE_3D, 0, 1))
            bits |= 0x4;
        if (ImageSupport(format, VK_IMAGE_TYPE_2D, VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT, 6))
            bits |= 0x8;
    }
    if (features & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)
        bits |= 0x10;
    if (features & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)
        bits |= 0x20;
    if (features & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT)
        bits |= 0x40;
    return bits;
}

void RGetFormatSupport(uint32_t compactIndex, uint32_t, uint32_t* support, uint32_t* textureFormat,
                       uint32_t* renderTargetFormat)
{
    const uint32_t id = FormatByCompact(compactIndex).m_Id;
    const uint32_t bits = FormatSupportBits(id);
    if (support != nullptr)
        *support = bits;
    if (textureFormat != nullptr)
        *textureFormat = (bits & 0xF) != 0 ? id : FORMAT_UNKNOWN;
    if (renderTargetFormat != nullptr)
        *renderTargetFormat = (bits & 0x10) != 0 ? id : FORMAT_UNKNOWN;
}

bool RCheckFormatSupport(uint32_t format, uint32_t, uint32_t use)
{
    // Only ids with a resource format can be made at all.
    static const uint32_t bits[3] = {0x2, 0x8, 0x4}; // 2D, cube, volume
    return use <= 2 && FormatViews(format).m_Resource != 0 && (FormatSupportBits(format) & bits[use]) != 0;
}

} // namespace rdx
