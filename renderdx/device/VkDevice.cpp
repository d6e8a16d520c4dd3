// Instance, validation routing and the small services every other file of the
// back end uses.
#include "device/VkDevice.h"

#include "vfsys/Log.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace rdx {

namespace {

std::atomic<uint32_t> s_ValidationMessages{0};
VkCommandPool s_OneShotPool = VK_NULL_HANDLE;

bool ValidationWanted()
{
    const char* value = std::getenv("RENDERDX_VALIDATION");
    if (value != nullptr)
        return std::strcmp(value, "1") == 0;
#ifndef NDEBUG
    return true;
#else
    return false;
#endif
}

VKAPI_ATTR VkBool32 VKAPI_CALL OnValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*)
{
    s_ValidationMessages.fetch_add(1, std::memory_order_relaxed);
    const char* text = (data != nullptr && data->pMessage != nullptr) ? data->pMessage : "";
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Vulkan: %s\n", text);
    else
        LOG_LINE(Log::ELevel::WARN, "Renderer", "Vulkan: %s\n", text);
    return VK_FALSE;
}

VkDebugUtilsMessengerCreateInfoEXT MessengerInfo()
{
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = &OnValidationMessage;
    return info;
}

bool HasInstanceExtension(const std::vector<VkExtensionProperties>& list, const char* name)
{
    for (const VkExtensionProperties& e : list)
        if (std::strcmp(e.extensionName, name) == 0)
            return true;
    return false;
}

} // namespace

SVkDevice& Vk()
{
    static SVkDevice s_Device;
    return s_Device;
}

VkPhysicalDeviceFeatures& DeviceFeatures()
{
    static VkPhysicalDeviceFeatures s_Features{};
    return s_Features;
}

std::recursive_mutex& DeviceLock()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags flags)
{
    const VkPhysicalDeviceMemoryProperties& props = Vk().m_MemoryProperties;
    for (uint32_t i = 0; i < props.memoryTypeCount; ++i)
        if ((typeBits & (1u << i)) && (props.memoryTypes[i].propertyFlags & flags) == flags)
            return i;
    return UINT32_MAX;
}

void NoteDeviceResult(VkResult result)
{
    if (result == VK_ERROR_DEVICE_LOST && !Vk().m_Lost) {
        Vk().m_Lost = true;
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "The Vulkan device was lost.\n");
    }
}

uint32_t ValidationMessageCount() { return s_ValidationMessages.load(std::memory_order_relaxed); }

void ResetValidationMessageCount() { s_ValidationMessages.store(0, std::memory_order_relaxed); }

bool CreateInstance()
{
    SVkDevice& vk = Vk();
    uint32_t apiVersion = 0;
    if (vkEnumerateInstanceVersion(&apiVersion) != VK_SUCCESS || apiVersion < VK_API_VERSION_1_3) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Vulkan 1.3 is not available.\n");
        return false;
    }

    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> available(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());

    std::vector<const char*> extensions;
    vk.m_DebugUtils = HasInstanceExtension(available, VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (vk.m_DebugUtils)
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    vk.m_SurfaceSupport = HasInstanceExtension(available, "VK_KHR_surface");
    if (vk.m_SurfaceSupport) {
        extensions.push_back("VK_KHR_surface");
        // Whatever window system SDL runs on: every platform surface present.
        for (const char* name : {"VK_KHR_xlib_surface", "VK_KHR_xcb_surface", "VK_KHR_wayland_surface"})
            if (HasInstanceExtension(available, name))
                extensions.push_back(name);
    }

    std::vector<const char*> layers;
    vk.m_Validation = false;
    if (ValidationWanted()) {
        uint32_t layerCount = 0;
        vkEnumerateInstanceLayerProperties(&layerCount, nullptr);
        std::vector<VkLayerProperties> layerList(layerCount);
        vkEnumerateInstanceLayerProperties(&layerCount, layerList.data());
        for (const VkLayerProperties& layer : layerList)
            if (std::strcmp(layer.layerName, "VK_LAYER_KHRONOS_validation") == 0)
                vk.m_Validation = true;
        if (vk.m_Validation)
            layers.push_back("VK_LAYER_KHRONOS_validation");
        else
            LOG_LINE(Log::ELevel::WARN, "Renderer",
                     "Validation asked for, but VK_LAYER_KHRONOS_validation is missing.\n");
    }

    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "gamehost";
    app.pEngineName = "renderdx";
    app.apiVersion = VK_API_VERSION_1_3;

    VkDebugUtilsMessengerCreateInfoEXT messenger = MessengerInfo();
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pNext = vk.m_DebugUtils ? &messenger : nullptr;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    VkResult result = vkCreateInstance(&info, nullptr, &vk.m_Instance);
    if (result != VK_SUCCESS) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "vkCreateInstance failed (%d).\n", static_cast<int>(result));
        vk.m_Instance = VK_NULL_HANDLE;
        return false;
    }
    if (vk.m_DebugUtils) {
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(vk.m_Instance, "vkCreateDebugUtilsMessengerEXT"));
        if (create != nullptr)
            create(vk.m_Instance, &messenger, nullptr, &vk.m_Messenger);
    }
    return true;
}

void DestroyDeviceObjects()
{
    SVkDevice& vk = Vk();
    if (vk.m_Device != VK_NULL_HANDLE) {
        vkDeviceWaitIdle(vk.m_Device);
        if (s_OneShotPool != VK_NULL_HANDLE)
            vkDestroyCommandPool(vk.m_Device, s_OneShotPool, nullptr);
        s_OneShotPool = VK_NULL_HANDLE;
        vkDestroyDevice(vk.m_Device, nullptr);
    }
    if (vk.m_Messenger != VK_NULL_HANDLE) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(vk.m_Instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy != nullptr)
            destroy(vk.m_Instance, vk.m_Messenger, nullptr);
    }
    if (vk.m_Instance != VK_NULL_HANDLE)
        vkDestroyInstance(vk.m_Instance, nullptr);
    const bool sdl = vk.m_SdlVideo;
    vk = SVkDevice{};
    vk.m_SdlVideo = sdl;
}

VkCommandBuffer BeginOneShot()
{
    SVkDevice& vk = Vk();
    if (s_OneShotPool == VK_NULL_HANDLE) {
        VkCommandPoolCreateInfo pool{};
        pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
        pool.queueFamilyIndex = vk.m_QueueFamily;
        if (vkCreateCommandPool(vk.m_Device, &pool, nullptr, &s_OneShotPool) != VK_SUCCESS)
            return VK_NULL_HANDLE;
    }
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = s_OneShotPool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (vkAllocateCommandBuffers(vk.m_Device, &alloc, &commands) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    return commands;
}

bool EndOneShot(VkCommandBuffer commands)
{
    SVkDevice& vk = Vk();
    vkEndCommandBuffer(commands);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    VkResult result = vkQueueSubmit(vk.m_Queue, 1, &submit, VK_NULL_HANDLE);
    if (result == VK_SUCCESS)
        result = vkQueueWaitIdle(vk.m_Queue);
    NoteDeviceResult(result);
    vkFreeCommandBuffers(vk.m_Device, s_OneShotPool, 1, &commands);
    return result == VK_SUCCESS;
}

} // namespace rdx
