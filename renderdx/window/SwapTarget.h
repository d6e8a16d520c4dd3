#pragma once
// What a window presents through: the back buffer that commands render into,
// and either a Vulkan swap chain on the window's surface or, without a usable
// surface, two offscreen images that take turns receiving each frame.
#include "device/DeviceObjects.h"
#include "enginecore/render/RendererApi.h"

#include <cstdint>
#include <vector>

namespace rdx {

/// Format of every back buffer (R8G8B8A8 with sRGB writes).
constexpr VkFormat BACK_BUFFER_FORMAT = VK_FORMAT_R8G8B8A8_SRGB;

struct SSwapTarget {
    RWindowHandle m_Window = nullptr;
    VkSurfaceKHR m_Surface = VK_NULL_HANDLE;
    VkSwapchainKHR m_Swapchain = VK_NULL_HANDLE;
    std::vector<VkImage> m_SwapImages;
    std::vector<VkSemaphore> m_Rendered; ///< one per swap image
    VkSemaphore m_Acquired[2] = {};      ///< one per frame queue
    VkFormat m_SwapFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D m_SwapExtent{};
    uint32_t m_SyncInterval = 0;

    RVkImage m_BackBuffer;
    RVkImage m_Front[2]; ///< offscreen only
    uint32_t m_FrontIndex = 0;
    uint64_t m_Presents = 0;

    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    bool m_OutOfDate = false; ///< the swap chain must be rebuilt before the next present
    bool m_Lost = false;      ///< the surface or device failed; only a device restore clears it
};

inline bool IsOffscreen(const SSwapTarget& target) { return target.m_Surface == VK_NULL_HANDLE; }

/// Makes the target for a window (null: offscreen) at a size; a window without
/// a Vulkan surface falls back to offscreen images. False on failure.
bool SwapTargetCreate(SSwapTarget& target, RWindowHandle window, uint32_t width, uint32_t height,
                      uint32_t syncInterval);
/// Rebuilds the presentation images at a new size; the back buffer is not touched.
bool SwapTargetResizePresent(SSwapTarget& target, uint32_t width, uint32_t height);
/// Creates the back buffer at the target's size.
bool SwapTargetCreateBackBuffer(SSwapTarget& target);
void SwapTargetDestroy(SSwapTarget& target);

/// One surface present waiting for the queue submission.
struct SPendingPresent {
    SSwapTarget* m_Target;
    uint32_t m_ImageIndex;
    VkSemaphore m_Acquired;
    VkSemaphore m_Rendered;
};

/// Records the copy of the back buffer into the next presentation image.
/// Surface targets acquire an image and add a pending present to `presents`.
void SwapTargetRecordPresent(SSwapTarget& target, VkCommandBuffer commands, uint32_t queueIndex,
                             std::vector<SPendingPresent>& presents);
/// Presents what SwapTargetRecordPresent queued, after the submission.
void SwapTargetPresentAll(const std::vector<SPendingPresent>& presents);

} // namespace rdx
