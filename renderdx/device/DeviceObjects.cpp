// Creation and release of images and buffers on the module's device.
#include "device/DeviceObjects.h"

#include "device/VkDevice.h"
#include "vfsys/Log.h"

namespace rdx {

namespace {

/// Memory of the properties asked for (or, with `anyFallback`, of any type);
/// null when none can be had.
VkDeviceMemory AllocateMemory(const VkMemoryRequirements& req, VkMemoryPropertyFlags flags, bool anyFallback)
{
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex = FindMemoryType(req.memoryTypeBits, flags);
    if (alloc.memoryTypeIndex == UINT32_MAX && anyFallback)
        alloc.memoryTypeIndex = FindMemoryType(req.memoryTypeBits, 0);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (alloc.memoryTypeIndex == UINT32_MAX || vkAllocateMemory(Vk().m_Device, &alloc, nullptr, &memory) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return memory;
}

} // namespace

void RVkImage::Release()
{
    DestroyImage(*this);
    delete this;
}

bool CreateImage(RVkImage& image, uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage,
                 VkImageAspectFlags aspect)
{
    SVkDevice& vk = Vk();
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vkCreateImage(vk.m_Device, &info, nullptr, &image.m_Image) != VK_SUCCESS) {
        image.m_Image = VK_NULL_HANDLE;
        return false;
    }
    VkMemoryRequirements req{};
    vkGetImageMemoryRequirements(vk.m_Device, image.m_Image, &req);
    image.m_Memory = AllocateMemory(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, true);
    if (image.m_Memory == VK_NULL_HANDLE ||
        vkBindImageMemory(vk.m_Device, image.m_Image, image.m_Memory, 0) != VK_SUCCESS) {
        DestroyImage(image);
        return false;
    }
    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = image.m_Image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = format;
    view.subresourceRange = {aspect, 0, 1, 0, 1};
    if (vkCreateImageView(vk.m_Device, &view, nullptr, &image.m_View) != VK_SUCCESS) {
        image.m_View = VK_NULL_HANDLE;
        DestroyImage(image);
        return false;
    }
    image.m_Format = format;
    image.m_Aspect = aspect;
    image.m_Layout = VK_IMAGE_LAYOUT_UNDEFINED;
    image.m_Width = width;
    image.m_Height = height;
    return true;
}

void RResourceView::Release()
{
    if (m_View != VK_NULL_HANDLE && Vk().m_Device != VK_NULL_HANDLE)
        vkDestroyImageView(Vk().m_Device, m_View, nullptr);
    delete this;
}

void DestroyImage(RVkImage& image)
{
    VkDevice device = Vk().m_Device;
    if (image.m_Parent != nullptr) {
        if (device != VK_NULL_HANDLE && image.m_View != VK_NULL_HANDLE)
            vkDestroyImageView(device, image.m_View, nullptr);
        image.m_View = VK_NULL_HANDLE;
        image.m_Image = VK_NULL_HANDLE;
        return;
    }
    if (device != VK_NULL_HANDLE) {
        if (image.m_View != VK_NULL_HANDLE)
            vkDestroyImageView(device, image.m_View, nullptr);
        if (image.m_Image != VK_NULL_HANDLE)
            vkDestroyImage(device, image.m_Image, nullptr);
        if (image.m_Memory != VK_NULL_HANDLE)
            vkFreeMemory(device, image.m_Memory, nullptr);
    }
    image.m_View = VK_NULL_HANDLE;
    image.m_Image = VK_NULL_HANDLE;
    image.m_Memory = VK_NULL_HANDLE;
    image.m_Layout = VK_IMAGE_LAYOUT_UNDEFINED;
    image.m_Width = image.m_Height = 0;
}

void TransitionImage(VkCommandBuffer commands, RVkImage& view, VkImageLayout layout)
{
    RVkImage& image = LayoutOwner(view);
    if (image.m_Layout == layout)
        return;
    VkImageMemoryBarrier2 barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2;
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.oldLayout = image.m_Layout;
    barrier.newLayout = layout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image.m_Image;
    barrier.subresourceRange = {image.m_Aspect, 0, image.m_Levels, 0, image.m_Layers};
    VkDependencyInfo dependency{};
    dependency.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
    image.m_Layout = layout;
}

void FullBarrier(VkCommandBuffer commands)
{
    VkMemoryBarrier2 barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER_2;
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    VkDependencyInfo dependency{};
    dependency.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
}

bool CreateBuffer(RVkBuffer& buffer, uint64_t size, VkBufferUsageFlags usage, bool hostVisible)
{
    SVkDevice& vk = Vk();
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    // Buffer-update commands may target any buffer, and any may be copied
    // out for a read-back: each can be a copy target and source.
    info.usage = usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(vk.m_Device, &info, nullptr, &buffer.m_Buffer) != VK_SUCCESS) {
        buffer.m_Buffer = VK_NULL_HANDLE;
        return false;
    }
    VkMemoryRequirements req{};
    vkGetBufferMemoryRequirements(vk.m_Device, buffer.m_Buffer, &req);
    buffer.m_Memory =
        AllocateMemory(req,
                       hostVisible ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                   : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                       false);
    if (buffer.m_Memory == VK_NULL_HANDLE ||
        vkBindBufferMemory(vk.m_Device, buffer.m_Buffer, buffer.m_Memory, 0) != VK_SUCCESS) {
        DestroyBuffer(buffer);
        return false;
    }
    buffer.m_Size = size;
    buffer.m_HostVisible = hostVisible;
    return true;
}

void DestroyBuffer(RVkBuffer& buffer)
{
    VkDevice device = Vk().m_Device;
    if (device != VK_NULL_HANDLE) {
        if (buffer.m_Buffer != VK_NULL_HANDLE)
            vkDestroyBuffer(device, buffer.m_Buffer, nullptr);
        if (buffer.m_Memory != VK_NULL_HANDLE)
            vkFreeMemory(device, buffer.m_Memory, nullptr);
    }
    buffer = RVkBuffer{};
}

void DestroyGeometryBuffer(RGeometryBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    DestroyBuffer(buffer->m_Buffer);
    delete buffer;
}

void DestroyShaderBuffer(RShaderBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    VkDevice device = Vk().m_Device;
    if (device != VK_NULL_HANDLE) {
        if (buffer->m_ResourceView != VK_NULL_HANDLE)
            vkDestroyBufferView(device, buffer->m_ResourceView, nullptr);
        if (buffer->m_AccessView != VK_NULL_HANDLE)
            vkDestroyBufferView(device, buffer->m_AccessView, nullptr);
    }
    if (buffer->m_ShaderView != nullptr)
        buffer->m_ShaderView->Release();
    if (buffer->m_UnorderedView != nullptr)
        buffer->m_UnorderedView->Release();
    DestroyBuffer(buffer->m_Buffer);
    delete buffer;
}

} // namespace rdx
