// Presentation targets: a swap chain on a window's Vulkan surface, or two
// offscreen images when there is no window or it has no Vulkan surface.
#include "window/SwapTarget.h"

#include "device/VkDevice.h"
#include "vfsys/Log.h"
#include "window/Windows.h"

#include <SDL.h>
#include <SDL_vulkan.h>

#include <algorithm>

namespace rdx {

namespace {

constexpr uint64_t ACQUIRE_TIMEOUT_NS = 1000000000ull; // a present never waits longer

VkPresentModeKHR ChoosePresentMode(VkSurfaceKHR surface, uint32_t syncInterval)
{
    if (syncInterval != 0)
        return VK_PRESENT_MODE_FIFO_KHR;
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(Vk().m_Physical, surface, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(Vk().m_Physical, surface, &count, modes.data());
    for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR})
        if (std::find(modes.begin(), modes.end(), wanted) != modes.end())
            return wanted;
    return VK_PRESENT_MODE_FIFO_KHR;
}

void DestroySwapchain(SSwapTarget& target)
{
    VkDevice device = Vk().m_Device;
    for (VkSemaphore s : target.m_Rendered)
        vkDestroySemaphore(device, s, nullptr);
    target.m_Rendered.clear();
    target.m_SwapImages.clear();
    if (target.m_Swapchain != VK_NULL_HANDLE)
        vkDestroySwapchainKHR(device, target.m_Swapchain, nullptr);
    target.m_Swapchain = VK_NULL_HANDLE;
}

bool CreateSwapchain(SSwapTarget& target, uint32_t width, uint32_t height)
{
    SVkDevice& vk = Vk();
    VkSurfaceCapabilitiesKHR caps{};
    if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(vk.m_Physical, target.m_Surface, &caps) != VK_SUCCESS)
        return false;
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(vk.m_Physical, target.m_Surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(vk.m_Physical, target.m_Surface, &count, formats.data());
    if (formats.empty() || !(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT)) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "The window's surface cannot receive copies; no swap chain.\n");
        return false;
    }
    VkSurfaceFormatKHR chosen = formats[0];
    for (const VkSurfaceFormatKHR& f : formats)
        if (f.format == VK_FORMAT_B8G8R8A8_SRGB || f.format == VK_FORMAT_R8G8B8A8_SRGB)
            chosen = f;
    VkExtent2D extent = caps.currentExtent;
    if (extent.width == UINT32_MAX) {
        extent.width = std::clamp(width, caps.minImageExtent.width, caps.maxImageExtent.width);
        extent.height = std::clamp(height, caps.minImageExtent.height, caps.maxImageExtent.height);
    }
    if (extent.width == 0 || extent.height == 0) {
        // Minimised: no swap chain until the window has a size again.
        DestroySwapchain(target);
        target.m_OutOfDate = true;
        return true;
    }
    uint32_t images = std::max(caps.minImageCount, 2u);
    if (caps.maxImageCount != 0)
        images = std::min(images, caps.maxImageCount);

    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = target.m_Surface;
    info.minImageCount = images;
    info.imageFormat = chosen.format;
    info.imageColorSpace = chosen.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    if (!(caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR))
        info.compositeAlpha = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    info.presentMode = ChoosePresentMode(target.m_Surface, target.m_SyncInterval);
    info.clipped = VK_TRUE;
    info.oldSwapchain = target.m_Swapchain;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    const VkResult result = vkCreateSwapchainKHR(vk.m_Device, &info, nullptr, &swapchain);
    DestroySwapchain(target);
    if (result != VK_SUCCESS)
        return false;
    target.m_Swapchain = swapchain;
    target.m_SwapFormat = chosen.format;
    target.m_SwapExtent = extent;
    vkGetSwapchainImagesKHR(vk.m_Device, swapchain, &count, nullptr);
    target.m_SwapImages.resize(count);
    vkGetSwapchainImagesKHR(vk.m_Device, swapchain, &count, target.m_SwapImages.data());
    VkSemaphoreCreateInfo sem{};
    sem.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    target.m_Rendered.resize(count, VK_NULL_HANDLE);
    for (VkSemaphore& s : target.m_Rendered)
        vkCreateSemaphore(vk.m_Device, &sem, nullptr, &s);
    target.m_OutOfDate = false;
    return true;
}

bool CreateFrontImages(SSwapTarget& target, uint32_t width, uint32_t height)
{
    for (RVkImage& image : target.m_Front) {
        DestroyImage(image);
        if (!CreateImage(image, width, height, BACK_BUFFER_FORMAT,
                         VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                         VK_IMAGE_ASPECT_COLOR_BIT))
            return false;
        image.m_TextureFormat = 2;
    }
    return true;
}

void ReportLost(SSwapTarget& target, VkResult result, const char* what)
{
    NoteDeviceResult(result);
    if (!target.m_Lost)
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "%s failed (%d); the window needs a device restore.\n", what,
                 static_cast<int>(result));
    target.m_Lost = true;
    Windows().m_PresentFailed.store(true);
}

} // namespace

bool SwapTargetCreate(SSwapTarget& target, RWindowHandle window, uint32_t width, uint32_t height, uint32_t syncInterval)
{
    SVkDevice& vk = Vk();
    target.m_Window = window;
    target.m_SyncInterval = syncInterval;
    target.m_Width = std::max(width, 1u);
    target.m_Height = std::max(height, 1u);
    target.m_Lost = false;
    if (window != nullptr && vk.m_SurfaceSupport && vk.m_Swapchain) {
        SDL_Window* sdl = static_cast<SDL_Window*>(window);
        VkSurfaceKHR surface = VK_NULL_HANDLE;
        if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_VULKAN) &&
            SDL_Vulkan_CreateSurface(sdl, vk.m_Instance, &surface) == SDL_TRUE) {
            VkBool32 supported = VK_FALSE;
            vkGetPhysicalDeviceSurfaceSupportKHR(vk.m_Physical, vk.m_QueueFamily, surface, &supported);
            if (supported) {
                target.m_Surface = surface;
                if (!CreateSwapchain(target, target.m_Width, target.m_Height)) {
                    vkDestroySurfaceKHR(vk.m_Instance, surface, nullptr);
                    target.m_Surface = VK_NULL_HANDLE;
                    return false;
                }
            }
            else {
                vkDestroySurfaceKHR(vk.m_Instance, surface, nullptr);
            }
        }
        if (target.m_Surface == VK_NULL_HANDLE)
            LOG_LINE(Log::ELevel::DEBG, "Renderer", "Window without a Vulkan surface: it renders offscreen.\n");
    }
    if (target.m_Surface == VK_NULL_HANDLE && !CreateFrontImages(target, target.m_Width, target.m_Height))
        return false;
    VkSemaphoreCreateInfo sem{};
    sem.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    for (VkSemaphore& s : target.m_Acquired)
        if (s == VK_NULL_HANDLE)
            vkCreateSemaphore(vk.m_Device, &sem, nullptr, &s);
    return true;
}

bool SwapTargetResizePresent(SSwapTarget& target, uint32_t width, uint32_t height)
{
    target.m_Width = std::max(width, 1u);
    target.m_Height = std::max(height, 1u);
    if (target.m_Surface != VK_NULL_HANDLE)
        return CreateSwapchain(target, target.m_Width, target.m_Height);
    return CreateFrontImages(target, target.m_Width, target.m_Height);
}

bool SwapTargetCreateBackBuffer(SSwapTarget& target)
{
    DestroyImage(target.m_BackBuffer);
    if (!CreateImage(target.m_BackBuffer, target.m_Width, target.m_Height, BACK_BUFFER_FORMAT,
                     VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                         VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                     VK_IMAGE_ASPECT_COLOR_BIT))
        return false;
    target.m_BackBuffer.m_TextureFormat = 2;
    return true;
}

void SwapTargetDestroy(SSwapTarget& target)
{
    SVkDevice& vk = Vk();
    if (vk.m_Device == VK_NULL_HANDLE)
        return;
    DestroySwapchain(target);
    for (VkSemaphore& s : target.m_Acquired) {
        if (s != VK_NULL_HANDLE)
            vkDestroySemaphore(vk.m_Device, s, nullptr);
        s = VK_NULL_HANDLE;
    }
    if (target.m_Surface != VK_NULL_HANDLE)
        vkDestroySurfaceKHR(vk.m_Instance, target.m_Surface, nullptr);
    target.m_Surface = VK_NULL_HANDLE;
    DestroyImage(target.m_BackBuffer);
    for (RVkImage& image : target.m_Front)
        DestroyImage(image);
}

void SwapTargetRecordPresent(SSwapTarget& target, VkCommandBuffer commands, uint32_t queueIndex,
                             std::vector<SPendingPresent>& presents)
{
    if (target.m_Lost || target.m_BackBuffer.m_Image == VK_NULL_HANDLE)
        return;
    RVkImage& source = target.m_BackBuffer;
    TransitionImage(commands, source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);

    if (IsOffscreen(target)) {
        RVkImage& front = target.m_Front[target.m_FrontIndex];
        target.m_FrontIndex ^= 1;
        TransitionImage(commands, front, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkImageCopy copy{};
        copy.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.dstSubresource = copy.srcSubresource;
        copy.extent = {std::min(source.m_Width, front.m_Width), std::min(source.m_Height, front.m_Height), 1};
        vkCmdCopyImage(commands, source.m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, front.m_Image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
        ++target.m_Presents;
        return;
    }

    if (target.m_OutOfDate)
        vkQueueWaitIdle(Vk().m_Queue); // earlier presents of the old swap chain finish first
    if (target.m_OutOfDate && !CreateSwapchain(target, target.m_Width, target.m_Height)) {
        ReportLost(target, VK_ERROR_SURFACE_LOST_KHR, "vkCreateSwapchainKHR");
        return;
    }
    if (target.m_Swapchain == VK_NULL_HANDLE)
        return; // minimised: nothing shown this frame
    uint32_t imageIndex = 0;
    VkSemaphore acquired = target.m_Acquired[queueIndex & 1];
    const VkResult result = vkAcquireNextImageKHR(Vk().m_Device, target.m_Swapchain, ACQUIRE_TIMEOUT_NS, acquired,
                                                  VK_NULL_HANDLE, &imageIndex);
    if (result == VK_ERROR_OUT_OF_DATE_KHR) {
        target.m_OutOfDate = true;
        return;
    }
    if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR) {
        ReportLost(target, result, "vkAcquireNextImageKHR");
        return;
    }
    VkImage image = target.m_SwapImages[imageIndex];
    VkImageMemoryBarrier toDst{};
    toDst.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    toDst.srcAccessMask = 0;
    toDst.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toDst.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    toDst.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    toDst.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toDst.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toDst.image = image;
    toDst.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &toDst);
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.srcOffsets[1] = {static_cast<int32_t>(source.m_Width), static_cast<int32_t>(source.m_Height), 1};
    blit.dstSubresource = blit.srcSubresource;
    blit.dstOffsets[1] = {static_cast<int32_t>(target.m_SwapExtent.width),
                          static_cast<int32_t>(target.m_SwapExtent.height), 1};
    vkCmdBlitImage(commands, source.m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
    VkImageMemoryBarrier toPresent = toDst;
    toPresent.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toPresent.dstAccessMask = 0;
    toPresent.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    toPresent.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &toPresent);
    presents.push_back({&target, imageIndex, acquired, target.m_Rendered[imageIndex]});
}

void SwapTargetPresentAll(const std::vector<SPendingPresent>& presents)
{
    for (const SPendingPresent& p : presents) {
        SSwapTarget& target = *p.m_Target;
        VkPresentInfoKHR info{};
        info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        info.waitSemaphoreCount = 1;
        info.pWaitSemaphores = &p.m_Rendered;
        info.swapchainCount = 1;
        info.pSwapchains = &target.m_Swapchain;
        info.pImageIndices = &p.m_ImageIndex;
        const VkResult result = vkQueuePresentKHR(Vk().m_Queue, &info);
        if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
            target.m_OutOfDate = true;
        else if (result != VK_SUCCESS)
            ReportLost(target, result, "vkQueuePresentKHR");
        else
            ++target.m_Presents;
    }
}

} // namespace rdx
