// RCreateRenderer: physical devices stand for adapters and SDL displays for
// outputs; the device gets one graphics/compute queue and Vulkan 1.3 with
// dynamic rendering.
#include "device/DeviceInfo.h"
#include "vendor/Vendor.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "vfsys/CommandLine.h"
#include "vfsys/Log.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace rdx {

namespace {

struct SMemorySplit {
    uint64_t m_Dedicated = 0; ///< device-local heaps
    uint64_t m_Shared = 0;    ///< the other heaps
};

SMemorySplit MemorySplit(VkPhysicalDevice device)
{
    VkPhysicalDeviceMemoryProperties props{};
    vkGetPhysicalDeviceMemoryProperties(device, &props);
    SMemorySplit split;
    for (uint32_t i = 0; i < props.memoryHeapCount; ++i) {
        if (props.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT)
            split.m_Dedicated += props.memoryHeaps[i].size;
        else
            split.m_Shared += props.memoryHeaps[i].size;
    }
    return split;
}

bool HasDeviceExtension(VkPhysicalDevice device, const char* name)
{
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> list(count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, list.data());
    for (const VkExtensionProperties& e : list)
        if (std::strcmp(e.extensionName, name) == 0)
            return true;
    return false;
}

/// Free device-local memory in bytes from the memory budget.
uint64_t FreeDeviceLocalBytes(VkPhysicalDevice device)
{
    VkPhysicalDeviceMemoryBudgetPropertiesEXT budgets{};
    budgets.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_BUDGET_PROPERTIES_EXT;
    VkPhysicalDeviceMemoryProperties2 props{};
    props.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PROPERTIES_2;
    props.pNext = &budgets;
    vkGetPhysicalDeviceMemoryProperties2(device, &props);
    uint64_t free = 0;
    for (uint32_t i = 0; i < props.memoryProperties.memoryHeapCount; ++i)
        if ((props.memoryProperties.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) &&
            budgets.heapBudget[i] > budgets.heapUsage[i])
            free += budgets.heapBudget[i] - budgets.heapUsage[i];
    return free;
}

/// Free device-local memory in MiB kept to 16 bits, or -1 when unknown.
int64_t FreeTextureMemoryMB(VkPhysicalDevice device, bool budget)
{
    if (!budget)
        return -1;
    return static_cast<int64_t>((FreeDeviceLocalBytes(device) >> 20) & 0xFFFF);
}

void FillDisplayModes(SDeviceCaps& caps, int display)
{
    caps.m_ModeCount = 0;
    if (display < 0) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "No display device, cannot determine display modes!\n");
        return;
    }
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode sdl{};
        if (SDL_GetDisplayMode(display, i, &sdl) != 0)
            continue;
        SDisplayMode mode{};
        if (!ModeFormat(sdl.format, mode.m_Format, mode.m_BitsPerPixel))
            continue;
        mode.m_Width = static_cast<uint32_t>(sdl.w);
        mode.m_Height = static_cast<uint32_t>(sdl.h);
        mode.m_RefreshNumerator = static_cast<uint32_t>(sdl.refresh_rate);
        mode.m_RefreshDenominator = 1;
        AppendDisplayMode(caps, mode);
    }
}

int32_t Fail(const char* text, int32_t result)
{
    LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RCreateRenderer", "%s", text);
    return result;
}

} // namespace

int32_t RCreateRenderer(int32_t outputIndex)
{
    SVkDevice& vk = Vk();
    if (HasDevice()) {
        LOG_FUNC(Log::ELevel::WARN, "Renderer", "SRendererAPI::RCreateRenderer", "The device exists already.\n");
        return 1;
    }
    LOG_LINE(Log::ELevel::INFO, "Renderer", "Enumerating D3D11 video adapters:\n");
    if (!vk.m_SdlVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        vk.m_SdlVideo = true;
    if (vk.m_Instance == VK_NULL_HANDLE && !CreateInstance())
        return Fail("Failed to create device.\n", -1);

    uint32_t count = 0;
    vkEnumeratePhysicalDevices(vk.m_Instance, &count, nullptr);
    std::vector<VkPhysicalDevice> adapters(count);
    vkEnumeratePhysicalDevices(vk.m_Instance, &count, adapters.data());
    const int displays = vk.m_SdlVideo ? SDL_GetNumVideoDisplays() : 0;

    // A device made after an earlier one's shut-down describes itself afresh.
    FreeDeviceCaps();
    SDeviceCaps& caps = DeviceCaps();
    VkPhysicalDevice chosen = VK_NULL_HANDLE;
    int chosenDisplay = -1;
    int outputCounter = 0;
    for (uint32_t a = 0; a < count; ++a) {
        VkPhysicalDeviceProperties props{};
        vkGetPhysicalDeviceProperties(adapters[a], &props);
        const SMemorySplit memory = MemorySplit(adapters[a]);
        LOG_LINE(Log::ELevel::INFO, "Renderer", "Adapter %d: %s %uMB/%uMB/%uMB\n", static_cast<int>(a + 1),
                 props.deviceName, static_cast<unsigned>(memory.m_Dedicated >> 20),
                 static_cast<unsigned>(memory.m_Shared >> 20), 0u);
        // Displays are not tied to a GPU here: they all count as outputs of the first adapter.
        const int outputs = a == 0 ? (displays > 0 ? displays : 0) : 0;
        for (int o = 0; o < outputs; ++o, ++outputCounter) {
            SDL_Rect bounds{};
            SDL_GetDisplayBounds(o, &bounds);
            if (outputCounter == outputIndex) {
                chosen = adapters[a];
                chosenDisplay = o;
                caps.m_OutputLeft = bounds.x;
                caps.m_OutputTop = bounds.y;
                caps.m_OutputRight = bounds.x + bounds.w;
                caps.m_OutputBottom = bounds.y + bounds.h;
                caps.m_ValidMask |= 0x8000;
                vk.m_OutputIndex = static_cast<uint32_t>(o);
            }
            const char* name = SDL_GetDisplayName(o);
            LOG_LINE(Log::ELevel::INFO, "Renderer", "  Output %d: [%d,%d - %d,%d] %s\n", o, bounds.x, bounds.y,
                     bounds.x + bounds.w, bounds.y + bounds.h, name != nullptr ? name : "");
        }
    }
    caps.m_OutputWidth = static_cast<uint16_t>(caps.m_OutputRight - caps.m_OutputLeft);
    caps.m_OutputHeight = static_cast<uint16_t>(caps.m_OutputBottom - caps.m_OutputTop);
    caps.m_ValidMask |= 0x10000;

    if (chosen == VK_NULL_HANDLE) {
        // The default adapter: the first GPU, else the first device at all;
        // its output 0 supplies the modes.
        for (VkPhysicalDevice candidate : adapters) {
            VkPhysicalDeviceProperties props{};
            vkGetPhysicalDeviceProperties(candidate, &props);
            if (chosen == VK_NULL_HANDLE && (props.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU ||
                                             props.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU))
                chosen = candidate;
        }
        if (chosen == VK_NULL_HANDLE && !adapters.empty())
            chosen = adapters[0];
        vk.m_OutputIndex = 0;
        chosenDisplay = (!adapters.empty() && chosen == adapters[0] && displays > 0) ? 0 : -1;
    }
    if (chosen == VK_NULL_HANDLE)
        return Fail("Failed to create device.\n", -1);

    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(chosen, &props);
    if (props.apiVersion < VK_API_VERSION_1_3)
        return Fail("Failed to create device.\n", -1);
    uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(chosen, &families, nullptr);
    std::vector<VkQueueFamilyProperties> familyList(families);
    vkGetPhysicalDeviceQueueFamilyProperties(chosen, &families, familyList.data());
    uint32_t family = UINT32_MAX;
    for (uint32_t i = 0; i < families && family == UINT32_MAX; ++i)
        if ((familyList[i].queueFlags & (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) ==
            (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT))
            family = i;
    if (family == UINT32_MAX)
        return Fail("Failed to create device.\n", -1);

    std::vector<const char*> extensions;
    vk.m_Swapchain = vk.m_SurfaceSupport && HasDeviceExtension(chosen, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    if (vk.m_Swapchain)
        extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    const bool budget = HasDeviceExtension(chosen, VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);
    if (budget)
        extensions.push_back(VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    // Optional stages and states are enabled when the device has them; the
    // fixed descriptor layout needs descriptors that may stay unwritten.
    VkPhysicalDeviceVulkan12Features supported12{};
    supported12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    VkPhysicalDeviceFeatures2 supported{};
    supported.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    supported.pNext = &supported12;
    vkGetPhysicalDeviceFeatures2(chosen, &supported);
    VkPhysicalDeviceFeatures& enabled = DeviceFeatures();
    enabled = VkPhysicalDeviceFeatures{};
    enabled.samplerAnisotropy = supported.features.samplerAnisotropy;
    enabled.geometryShader = supported.features.geometryShader;
    enabled.tessellationShader = supported.features.tessellationShader;
    enabled.fillModeNonSolid = supported.features.fillModeNonSolid;
    enabled.independentBlend = supported.features.independentBlend;
    enabled.dualSrcBlend = supported.features.dualSrcBlend;
    enabled.textureCompressionBC = supported.features.textureCompressionBC;
    enabled.imageCubeArray = supported.features.imageCubeArray;
    VkPhysicalDeviceVulkan13Features features13{};
    features13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    features13.dynamicRendering = VK_TRUE;
    features13.synchronization2 = VK_TRUE;
    VkPhysicalDeviceVulkan12Features features12{};
    features12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    features12.pNext = &features13;
    features12.descriptorBindingPartiallyBound = supported12.descriptorBindingPartiallyBound;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.pNext = &features12;
    info.pEnabledFeatures = &enabled;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    if (vkCreateDevice(chosen, &info, nullptr, &vk.m_Device) != VK_SUCCESS) {
        vk.m_Device = VK_NULL_HANDLE;
        return Fail("Failed to create device.\n", -1);
    }
    vk.m_Physical = chosen;
    vk.m_PartiallyBound = features12.descriptorBindingPartiallyBound == VK_TRUE;
    vk.m_MemoryBudget = budget;
    vk.m_QueueFamily = family;
    vkGetDeviceQueue(vk.m_Device, family, 0, &vk.m_Queue);
    vkGetPhysicalDeviceMemoryProperties(chosen, &vk.m_MemoryProperties);
    vk.m_Display = chosenDisplay;
    vk.m_FeatureLevel = FEATURE_LEVEL_11_0;
    vk.m_Lost = false;
    if (!CreateQueueObjects())
        return Fail("Failed to get DXGI device interface.\n", 0);

    // FillDeviceInfo
    FillFeatureLevel(caps, vk.m_FeatureLevel);
    LOG_LINE(Log::ELevel::INFO, "Renderer", "Renderer started in DX11 mode.\n");
    FillAdapterInfo(caps, props.deviceName, props.vendorID, props.deviceID, props.driverVersion,
                    MemorySplit(chosen).m_Dedicated, CommandLine::Get());
    char freeText[32];
    FormatThousands(FreeTextureMemoryMB(chosen, budget), freeText);
    LOG_LINE(Log::ELevel::INFO, "Renderer", "DDraw reported %sM free texture memory.\n", freeText);
    InitVendorExtensions(caps, props.deviceName, props.vendorID);
    FillDisplayModes(caps, chosenDisplay);

    SRenderContext& context = ImmediateContext();
    ReturnCommandList(context.m_List);
    context.m_List = nullptr;
    CreateDrawingObjects();
    return 1;
}

int64_t DeviceFreeMemoryKB()
{
    if (!HasDevice() || !Vk().m_MemoryBudget)
        return -1;
    return static_cast<int64_t>(FreeDeviceLocalBytes(Vk().m_Physical) / 1024);
}

} // namespace rdx
