// Swap chains per window, display-mode changes, window-size changes, the
// frame's target window and the device-change callbacks.
#include "window/Windows.h"

#include "device/Slots.h"
#include "device/VkDevice.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "vfsys/Log.h"

#include <SDL.h>

#include <algorithm>

namespace rdx {

namespace {

/// Width and height of this value mean "keep the current size" (a device restore).
constexpr uint32_t KEEP_SIZE = 0xFFFFFFFFu;

const char* ModeText(bool windowed) { return windowed ? "windowed" : "fullscreen"; }

VkFormat DepthFormat()
{
    for (VkFormat format : {VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT}) {
        VkFormatProperties props{};
        vkGetPhysicalDeviceFormatProperties(Vk().m_Physical, format, &props);
        if (props.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)
            return format;
    }
    return VK_FORMAT_UNDEFINED;
}

bool SetFullscreen(RWindowHandle window, bool on)
{
    if (window == nullptr)
        return !on; // nothing to show full screen without a window
    return SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window), on ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

void ClearImmediateTargets()
{
    SRenderContext& context = ImmediateContext();
    context.m_TargetSet = nullptr;
    context.m_Window = nullptr;
    context.m_BackBuffer = nullptr;
    context.m_DepthView = nullptr;
}

/// The main back buffer and depth buffer at a size.
bool CreateBackBufferViews(uint32_t width, uint32_t height)
{
    SWindowState& w = Windows();
    SSwapTarget& main = *w.m_Main;
    main.m_Width = std::max(width, 1u);
    main.m_Height = std::max(height, 1u);
    if (!SwapTargetCreateBackBuffer(main))
        return false;
    DestroyImage(w.m_Depth);
    const VkFormat depth = DepthFormat();
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
    if (depth != VK_FORMAT_D32_SFLOAT)
        aspect |= VK_IMAGE_ASPECT_STENCIL_BIT;
    if (depth == VK_FORMAT_UNDEFINED || !CreateImage(w.m_Depth, main.m_Width, main.m_Height, depth,
                                                     VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT |
                                                         VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                                     aspect))
        return false;
    w.m_Depth.m_TextureFormat = 101;
    SRenderContext& context = ImmediateContext();
    context.m_BackBuffer = &main.m_BackBuffer;
    context.m_DepthView = &w.m_Depth;
    FlushFrameQueues();
    return true;
}

void RemoveCallback(std::vector<SDeviceChangeEntry>& list, RDeviceChangeCallback callback, uint64_t userValue)
{
    if (callback == nullptr)
        return;
    list.erase(std::remove(list.begin(), list.end(), SDeviceChangeEntry(callback, userValue)), list.end());
}

/// Rebuilds targets whose surface or device failed; false when one cannot be.
bool RestoreLostTargets()
{
    SWindowState& w = Windows();
    if (Vk().m_Lost) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "The device was lost; it cannot be restored in place.\n");
        return false;
    }
    bool ok = true;
    auto restore = [&ok](SSwapTarget* target) {
        if (target == nullptr || !target->m_Lost)
            return;
        const RWindowHandle window = target->m_Window;
        const uint32_t width = target->m_Width, height = target->m_Height, interval = target->m_SyncInterval;
        RVkImage back = target->m_BackBuffer; // kept: commands and the context point at it
        target->m_BackBuffer = RVkImage{};
        SwapTargetDestroy(*target);
        target->m_BackBuffer = back;
        if (!SwapTargetCreate(*target, window, width, height, interval))
            ok = false;
    };
    restore(w.m_Main);
    for (SRenderWindow* record : w.m_Windows)
        restore(record->m_Swap);
    return ok;
}

} // namespace

SWindowState& Windows()
{
    static SWindowState s_State;
    return s_State;
}

SRenderWindow* FindWindow(RWindowHandle handle)
{
    for (SRenderWindow* record : Windows().m_Windows)
        if (record->m_Handle == handle)
            return record;
    return nullptr;
}

bool WindowSize(RWindowHandle window, uint32_t& width, uint32_t& height)
{
    if (window == nullptr)
        return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), &w, &h);
    if (w <= 0 || h <= 0)
        return false;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

void RunDeviceChangeCallbacks(const std::vector<SDeviceChangeEntry>& list)
{
    const std::vector<SDeviceChangeEntry> snapshot = list;
    for (const SDeviceChangeEntry& entry : snapshot)
        entry.first(entry.second);
}

void DestroyWindowObjects()
{
    SWindowState& w = Windows();
    if (HasDevice())
        vkDeviceWaitIdle(Vk().m_Device);
    for (SSharedWindowTexture& entry : w.m_SharedTextures)
        entry.m_Shared->Release();
    w.m_SharedTextures.clear();
    for (SRenderWindow* record : w.m_Windows) {
        if (record->m_Texture != nullptr)
            record->m_Texture->Release();
        if (record->m_Swap != nullptr) {
            SwapTargetDestroy(*record->m_Swap);
            delete record->m_Swap;
        }
        delete record;
    }
    w.m_Windows.clear();
    if (w.m_Main != nullptr) {
        if (w.m_Fullscreen)
            SetFullscreen(w.m_Main->m_Window, false);
        SwapTargetDestroy(*w.m_Main);
        delete w.m_Main;
        w.m_Main = nullptr;
    }
    DestroyImage(w.m_Depth);
    w.m_ViewsReleased = false;
    w.m_Fullscreen = false;
    w.m_PresentFailed.store(false);
    w.m_Desc = SSwapDesc{};
    ClearImmediateTargets();
}

bool RChangeDeviceState(RWindowHandle outputWindow, RWindowHandle associationWindow, uint32_t width, uint32_t height,
                        uint32_t flags, uint64_t refreshRate)
{
    if (!HasDevice())
        return true;
    SWindowState& w = Windows();
    const bool restore = width == KEEP_SIZE || height == KEEP_SIZE;
    if (width == KEEP_SIZE)
        width = w.m_Desc.m_Width;
    if (height == KEEP_SIZE)
        height = w.m_Desc.m_Height;
    const bool fullscreen = (flags & 1) != 0;
    const uint32_t numerator = static_cast<uint32_t>(refreshRate);
    const uint32_t denominator = static_cast<uint32_t>(refreshRate >> 32);
    const uint32_t interval = (flags & 0x20) ? 1u : 0u;
    LOG_LINE(Log::ELevel::DEBG, "DXGI", "[RChangeDeviceState] %ix%i, %s, %u/%u Hz\n", static_cast<int>(width),
             static_cast<int>(height), fullscreen ? "fullscreen" : "windowed", numerator, denominator);
    LOG_LINE(Log::ELevel::DEBG, "DXGI", "                 was %ix%i, %s, %u/%u Hz\n",
             static_cast<int>(w.m_Desc.m_Width), static_cast<int>(w.m_Desc.m_Height), ModeText(w.m_Desc.m_Windowed),
             w.m_Desc.m_RefreshNumerator, w.m_Desc.m_RefreshDenominator);

    if (w.m_Main == nullptr) {
        w.m_Desc.m_Width = width;
        w.m_Desc.m_Height = height;
        w.m_Desc.m_RefreshNumerator = numerator;
        w.m_Desc.m_RefreshDenominator = denominator;
        w.m_Desc.m_OutputWindow = outputWindow;
        w.m_Desc.m_Windowed = true;
        w.m_SyncInterval = interval;
        w.m_Main = new SSwapTarget;
        if (!SwapTargetCreate(*w.m_Main, outputWindow, width, height, interval)) {
            LOG_LINE(Log::ELevel::ERRR, "ERRR", "CreateSwapChain failed 0x%x\n", 0x887A0001u);
            SwapTargetDestroy(*w.m_Main);
            delete w.m_Main;
            w.m_Main = nullptr;
            return false;
        }
        w.m_Desc.m_Windowed = !fullscreen;
        if (!SetFullscreen(outputWindow, fullscreen)) {
            LOG_LINE(Log::ELevel::DEBG, "DXGI", "SetFullscreenState failed 0x%x\n", 0x887A0001u);
            w.m_Desc.m_Windowed = true;
        }
        w.m_Fullscreen = !w.m_Desc.m_Windowed;
        if (w.m_Main->m_BackBuffer.m_Image == VK_NULL_HANDLE && !CreateBackBufferViews(width, height))
            return false;
        return true;
    }

    {
        std::lock_guard<std::recursive_mutex> lock(DeviceLock());
        vkDeviceWaitIdle(Vk().m_Device);
    }
    const bool sameMode =
        width == w.m_Desc.m_Width && height == w.m_Desc.m_Height && w.m_Desc.m_Windowed == !fullscreen;
    bool result = true;
    if (sameMode && interval != w.m_SyncInterval && !restore) {
        w.m_SyncInterval = interval;
    }
    else {
        RunDeviceChangeCallbacks(w.m_StartCallbacks);
        FlushFrameQueues();
        w.m_Desc.m_Width = width;
        w.m_Desc.m_Height = height;
        if (!restore) {
            w.m_Desc.m_RefreshNumerator = numerator;
            w.m_Desc.m_RefreshDenominator = denominator;
            w.m_SyncInterval = interval;
            w.m_Desc.m_Windowed = !fullscreen;
        }
        if (restore) {
            result = RestoreLostTargets();
            if (result)
                w.m_PresentFailed.store(false);
        }
        RWindowHandle window = w.m_Main->m_Window;
        if ((flags & 0x40) || window == nullptr) {
            // Without a window no size message follows: the buffers change here.
            RWinOnWmSize(width, height);
        }
        else {
            if (!SetFullscreen(window, !w.m_Desc.m_Windowed))
                LOG_LINE(Log::ELevel::DEBG, "DXGI", "SetFullscreenState failed 0x%x\n", 0x887A0001u);
            w.m_Fullscreen = !w.m_Desc.m_Windowed;
            SDL_SetWindowSize(static_cast<SDL_Window*>(window), static_cast<int>(width), static_cast<int>(height));
        }
        RunDeviceChangeCallbacks(w.m_EndCallbacks);
    }
    // A new present interval takes effect when the swap chain is rebuilt.
    if (w.m_Main->m_SyncInterval != w.m_SyncInterval) {
        w.m_Main->m_SyncInterval = w.m_SyncInterval;
        w.m_Main->m_OutOfDate = !IsOffscreen(*w.m_Main);
    }
    (void)associationWindow;
    return result;
}

bool RIsFullscreen()
{
    SWindowState& w = Windows();
    if (!HasDevice() || w.m_Main == nullptr || w.m_Main->m_Window == nullptr)
        return false;
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(w.m_Main->m_Window)) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool RWinOnWmSize(uint32_t width, uint32_t height)
{
    if (!HasDevice())
        return true;
    const uint32_t savedContext = CThreadContextManager::GetContextIndex();
    CThreadContextManager::SetContextIndex(0);
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    SWindowState& w = Windows();
    if (w.m_Main == nullptr) {
        CThreadContextManager::SetContextIndex(savedContext);
        return true;
    }
    bool releasedHere = false;
    if (!w.m_ViewsReleased) {
        w.m_ViewsReleased = true;
        releasedHere = true;
        ClearImmediateTargets();
        vkDeviceWaitIdle(Vk().m_Device);
        DestroyImage(w.m_Main->m_BackBuffer);
        DestroyImage(w.m_Depth);
    }
    LOG_LINE(Log::ELevel::DEBG, "DXGI", "[RWinOnWmSize] requested %ix%i\n", static_cast<int>(width),
             static_cast<int>(height));
    LOG_LINE(Log::ELevel::DEBG, "DXGI", "[RWinOnWmSize] swapchain was %ix%i %s\n", static_cast<int>(w.m_Main->m_Width),
             static_cast<int>(w.m_Main->m_Height), ModeText(w.m_Desc.m_Windowed));
    vkDeviceWaitIdle(Vk().m_Device);
    if (!SwapTargetResizePresent(*w.m_Main, width, height)) {
        if (Vk().m_Lost)
            LOG_LINE(Log::ELevel::FATL, "EXIT", "ResizeBuffers failed: device removed.\n");
        // A surface that went away is reported through the next present.
        w.m_Main->m_Lost = true;
        w.m_PresentFailed.store(true);
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "ResizeBuffers failed 0x%x\n", 0x887A0001u);
    }
    LOG_LINE(Log::ELevel::DEBG, "DXGI", "[RWinOnWmSize] swapchain changed to %ix%i %s\n",
             static_cast<int>(w.m_Main->m_Width), static_cast<int>(w.m_Main->m_Height), ModeText(w.m_Desc.m_Windowed));
    bool result = true;
    if (releasedHere) {
        result = CreateBackBufferViews(width, height);
        if (result)
            w.m_ViewsReleased = false;
    }
    CThreadContextManager::SetContextIndex(savedContext);
    return result;
}

bool RBeginFrame(RWindowHandle window)
{
    if (!HasDevice())
        return false;
    SWindowState& w = Windows();
    SRenderContext& context = ImmediateContext();
    if (context.m_List == nullptr)
        context.m_List = TakeCommandList();
    else
        CommandListRewind(context.m_List);
    if (context.m_List == nullptr)
        return false;
    AttachCommandList(context, context.m_List);

    SSwapTarget* main = w.m_Main;
    if (window == nullptr) {
        context.m_Window = nullptr;
        context.m_BackBuffer =
            main != nullptr && main->m_BackBuffer.m_Image != VK_NULL_HANDLE ? &main->m_BackBuffer : nullptr;
        return true;
    }
    uint32_t width = w.m_Desc.m_Width, height = w.m_Desc.m_Height;
    WindowSize(window, width, height);
    SRenderWindow* record = FindWindow(window);
    if (record != nullptr) {
        if (record->m_Swap != nullptr && (record->m_Width != width || record->m_Height != height)) {
            context.m_TargetSet = nullptr;
            vkDeviceWaitIdle(Vk().m_Device);
            if (!SwapTargetResizePresent(*record->m_Swap, width, height) ||
                !SwapTargetCreateBackBuffer(*record->m_Swap))
                return false;
            record->m_Width = width;
            record->m_Height = height;
        }
    }
    else {
        context.m_TargetSet = nullptr;
        record = new SRenderWindow;
        record->m_Handle = window;
        record->m_Swap = new SSwapTarget;
        if (!SwapTargetCreate(*record->m_Swap, window, width, height, w.m_SyncInterval) ||
            !SwapTargetCreateBackBuffer(*record->m_Swap)) {
            SwapTargetDestroy(*record->m_Swap);
            delete record->m_Swap;
            delete record;
            return false;
        }
        record->m_Width = width;
        record->m_Height = height;
        w.m_Windows.push_back(record);
    }
    context.m_Window = record;
    if (record->m_Swap != nullptr)
        context.m_BackBuffer = &record->m_Swap->m_BackBuffer;
    else if (record->m_Texture != nullptr)
        context.m_BackBuffer = record->m_Texture;
    else
        context.m_BackBuffer = main != nullptr ? &main->m_BackBuffer : nullptr;
    return true;
}

void RGetBackBufferSize(uint32_t* width, uint32_t* height)
{
    const SRenderWindow* record = ImmediateContext().m_Window;
    const SWindowState& w = Windows();
    if (width != nullptr)
        *width = record != nullptr ? record->m_Width : w.m_Desc.m_Width;
    if (height != nullptr)
        *height = record != nullptr ? record->m_Height : w.m_Desc.m_Height;
}

uint32_t RSetSyncInterval(uint32_t interval)
{
    SWindowState& w = Windows();
    const uint32_t previous = w.m_SyncInterval;
    w.m_SyncInterval = interval;
    if (w.m_Main != nullptr && w.m_Main->m_SyncInterval != interval) {
        w.m_Main->m_SyncInterval = interval;
        w.m_Main->m_OutOfDate = !IsOffscreen(*w.m_Main);
    }
    return previous;
}

uint16_t RGetColorChannel(uint32_t channel)
{
    static const uint16_t s_Bytes[4] = {2, 1, 0, 3};
    return channel < 4 ? s_Bytes[channel] : 0;
}

void RAddDeviceChangeStartCallback(RDeviceChangeCallback callback, uint64_t userValue)
{
    if (callback != nullptr)
        Windows().m_StartCallbacks.emplace_back(callback, userValue);
}

void RRemoveDeviceChangeStartCallback(RDeviceChangeCallback callback, uint64_t userValue)
{
    RemoveCallback(Windows().m_StartCallbacks, callback, userValue);
}

void RAddDeviceChangeEndCallback(RDeviceChangeCallback callback, uint64_t userValue)
{
    if (callback != nullptr)
        Windows().m_EndCallbacks.emplace_back(callback, userValue);
}

void RRemoveDeviceChangeEndCallback(RDeviceChangeCallback callback, uint64_t userValue)
{
    RemoveCallback(Windows().m_EndCallbacks, callback, userValue);
}

void* RGetWindowSharedTexture(RWindowHandle window)
{
    if (!HasDevice() || window == nullptr)
        return nullptr;
    SWindowState& w = Windows();
    for (SSharedWindowTexture& entry : w.m_SharedTextures) {
        if (entry.m_Window->m_Handle != window)
            continue;
        std::lock_guard<std::recursive_mutex> lock(DeviceLock());
        vkQueueWaitIdle(Vk().m_Queue);
        if (VkCommandBuffer commands = BeginOneShot()) {
            RVkImage& source = *entry.m_Window->m_Texture;
            RVkImage& shared = *entry.m_Shared;
            TransitionImage(commands, source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
            TransitionImage(commands, shared, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            VkImageBlit blit{};
            blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            blit.srcOffsets[1] = {static_cast<int32_t>(source.m_Width), static_cast<int32_t>(source.m_Height), 1};
            blit.dstSubresource = blit.srcSubresource;
            blit.dstOffsets[1] = {static_cast<int32_t>(shared.m_Width), static_cast<int32_t>(shared.m_Height), 1};
            vkCmdBlitImage(commands, source.m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, shared.m_Image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_NEAREST);
            TransitionImage(commands, shared, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
            EndOneShot(commands);
        }
        return entry.m_Shared;
    }

    SRenderWindow* record = new SRenderWindow;
    record->m_Handle = window;
    record->m_Width = std::max(w.m_Desc.m_Width, 1u);
    record->m_Height = std::max(w.m_Desc.m_Height, 1u);
    w.m_Windows.push_back(record);
    // The target renders like a back buffer; the copy is what other code samples.
    RVkImage* texture = new RVkImage;
    RVkImage* shared = new RVkImage;
    const bool made =
        CreateImage(*texture, record->m_Width, record->m_Height, VK_FORMAT_B8G8R8A8_SRGB,
                    VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                        VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                    VK_IMAGE_ASPECT_COLOR_BIT) &&
        CreateImage(*shared, record->m_Width, record->m_Height, VK_FORMAT_B8G8R8A8_UNORM,
                    VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_IMAGE_ASPECT_COLOR_BIT);
    if (!made) {
        // The record stays without a target: RBeginFrame falls back to the main back buffer.
        texture->Release();
        shared->Release();
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Cannot create the shared texture of a window.\n");
        return nullptr;
    }
    texture->m_TextureFormat = 2;
    shared->m_TextureFormat = 2;
    record->m_Texture = texture;
    w.m_SharedTextures.push_back({record, shared});
    return shared;
}

} // namespace rdx
