// RReadBackBuffer: the current back buffer through a host-visible buffer.
#include "window/ReadBack.h"

#include "device/DeviceObjects.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/RenderContext.h"
#include "vfsys/Log.h"
#include "window/Windows.h"

#include <algorithm>

namespace rdx {

namespace {

RVkBuffer s_Staging; // reused while the size fits

uint32_t BytesPerPixel(const RVkImage& image)
{
    switch (image.m_Format) {
    case VK_FORMAT_R8G8B8A8_SRGB:
    case VK_FORMAT_R8G8B8A8_UNORM:
    case VK_FORMAT_B8G8R8A8_SRGB:
    case VK_FORMAT_B8G8R8A8_UNORM: return 4;
    default: return 0;
    }
}

} // namespace

bool CheckReadBackGeometry(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const void* buffer,
                           uint32_t rowPitch)
{
    if (buffer == nullptr || width == 0 || height == 0) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RReadBackBuffer", "No destination (%ux%u).\n", width,
                 height);
        return false;
    }
    if (bitsPerPixel == 0 || (bitsPerPixel & 7) != 0 || bitsPerPixel > 32) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RReadBackBuffer",
                 "Unsupported destination of %u bits per pixel.\n", bitsPerPixel);
        return false;
    }
    const uint64_t rowBytes = uint64_t(width) * (bitsPerPixel / 8);
    if (rowPitch != 0 && rowPitch < rowBytes) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RReadBackBuffer",
                 "Row pitch %u is less than a row of %llu bytes.\n", rowPitch,
                 static_cast<unsigned long long>(rowBytes));
        return false;
    }
    return true;
}

void CopyReadBackPixels(const uint8_t* source, uint32_t srcWidth, uint32_t srcHeight, uint32_t srcBytes,
                        uint8_t* destination, uint32_t width, uint32_t height, uint32_t dstBytes, uint64_t rowPitch,
                        bool sourceIsBgra)
{
    const uint32_t columns = std::min(width, srcWidth);
    const uint32_t rows = std::min(height, srcHeight);
    const uint32_t bytes = std::min(srcBytes, dstBytes);
    const uint64_t pitch = rowPitch != 0 ? rowPitch : uint64_t(width) * dstBytes;
    uint16_t channel[4];
    for (uint32_t i = 0; i < 4; ++i)
        channel[i] = std::min<uint16_t>(sourceIsBgra ? static_cast<uint16_t>(i) : RGetColorChannel(i),
                                        static_cast<uint16_t>(srcBytes - 1));
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* in = source + uint64_t(y) * srcWidth * srcBytes;
        uint8_t* out = destination + uint64_t(y) * pitch;
        for (uint32_t x = 0; x < columns; ++x) {
            for (uint32_t i = 0; i < bytes; ++i)
                out[i] = in[channel[i]];
            in += srcBytes;
            out += dstBytes;
        }
    }
}

int32_t RReadBackBuffer(uint32_t width, uint32_t height, uint32_t bitsPerPixel, void* buffer, uint32_t rowPitch)
{
    if (!HasDevice())
        return -1;
    RVkImage* source = ImmediateContext().m_BackBuffer;
    if (source == nullptr && Windows().m_Main != nullptr)
        source = &Windows().m_Main->m_BackBuffer;
    if (source == nullptr || source->m_Image == VK_NULL_HANDLE)
        return -1;
    if (!CheckReadBackGeometry(width, height, bitsPerPixel, buffer, rowPitch))
        return -1;
    const uint32_t srcBytes = BytesPerPixel(*source);
    if (srcBytes == 0 || srcBytes > 4) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RReadBackBuffer",
                 "Back buffer format %d cannot be read back.\n", static_cast<int>(source->m_Format));
        return -1;
    }

    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    const uint64_t size = uint64_t(source->m_Width) * source->m_Height * srcBytes;
    if (s_Staging.m_Buffer == VK_NULL_HANDLE || s_Staging.m_Size < size) {
        DestroyBuffer(s_Staging);
        if (!CreateBuffer(s_Staging, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true))
            return static_cast<int32_t>(VK_ERROR_OUT_OF_DEVICE_MEMORY);
    }
    vkQueueWaitIdle(Vk().m_Queue);
    VkCommandBuffer commands = BeginOneShot();
    if (commands == VK_NULL_HANDLE)
        return static_cast<int32_t>(VK_ERROR_OUT_OF_HOST_MEMORY);
    TransitionImage(commands, *source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {source->m_Width, source->m_Height, 1};
    vkCmdCopyImageToBuffer(commands, source->m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, s_Staging.m_Buffer, 1,
                           &copy);
    if (!EndOneShot(commands))
        return static_cast<int32_t>(VK_ERROR_DEVICE_LOST);
    void* mapped = nullptr;
    const VkResult result = vkMapMemory(Vk().m_Device, s_Staging.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    if (result != VK_SUCCESS)
        return static_cast<int32_t>(result);
    CopyReadBackPixels(static_cast<const uint8_t*>(mapped), source->m_Width, source->m_Height, srcBytes,
                       static_cast<uint8_t*>(buffer), width, height, bitsPerPixel / 8, rowPitch,
                       source->m_Format == VK_FORMAT_B8G8R8A8_SRGB || source->m_Format == VK_FORMAT_B8G8R8A8_UNORM);
    vkUnmapMemory(Vk().m_Device, s_Staging.m_Memory);
    return 0;
}

void DestroyReadBackObjects() { DestroyBuffer(s_Staging); }

} // namespace rdx
