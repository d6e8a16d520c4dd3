#pragma once
// Module-wide Vulkan objects of the back end: instance, the chosen physical
// device ("adapter"), the logical device and its one graphics/compute queue,
// the device lock, and the validation-message count.
#include "enginecore/render/RendererApi.h"

#include <vulkan/vulkan.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace rdx {

/// Feature levels the capability record knows; a Vulkan 1.3 device counts as 11_0.
constexpr uint32_t FEATURE_LEVEL_10_0 = 0xA000;
constexpr uint32_t FEATURE_LEVEL_11_0 = 0xB000;

struct SVkDevice {
    VkInstance m_Instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT m_Messenger = VK_NULL_HANDLE;
    VkPhysicalDevice m_Physical = VK_NULL_HANDLE;
    VkDevice m_Device = VK_NULL_HANDLE;
    VkQueue m_Queue = VK_NULL_HANDLE;
    uint32_t m_QueueFamily = 0;
    VkPhysicalDeviceMemoryProperties m_MemoryProperties{};
    bool m_DebugUtils = false;     ///< VK_EXT_debug_utils enabled on the instance
    bool m_SurfaceSupport = false; ///< VK_KHR_surface enabled on the instance
    bool m_Swapchain = false;      ///< VK_KHR_swapchain enabled on the device
    bool m_Validation = false;     ///< the validation layer is on
    bool m_SdlVideo = false;       ///< this module holds SDL's video subsystem
    bool m_Lost = false;           ///< the device reported VK_ERROR_DEVICE_LOST
    bool m_PartiallyBound = false; ///< descriptors that shaders do not read may stay unwritten
    bool m_MemoryBudget = false;   ///< VK_EXT_memory_budget enabled on the device
    uint32_t m_FeatureLevel = 0;
    uint32_t m_OutputIndex = 0; ///< the chosen output within its adapter
    int m_Display = -1;         ///< SDL display of the chosen output, -1 when none
};

/// The module's device objects; null handles until RCreateRenderer.
SVkDevice& Vk();

/// The optional device features that were enabled (anisotropy, geometry and
/// tessellation stages, wire frames, dual-source blending).
VkPhysicalDeviceFeatures& DeviceFeatures();

/// True once RCreateRenderer made a device and until RShutdown.
inline bool HasDevice() { return Vk().m_Device != VK_NULL_HANDLE; }

/// Free device-local memory in KiB from the memory budget; -1 without the extension.
int64_t DeviceFreeMemoryKB();

/// The recursive device lock that guards the queue and the frame submission.
std::recursive_mutex& DeviceLock();

/// Index of a memory type with the bits asked, or UINT32_MAX.
uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags flags);

/// Notes a result that reports the loss of the device.
void NoteDeviceResult(VkResult result);

/// Validation messages (warnings and errors) received since the device was made.
uint32_t ValidationMessageCount();
void ResetValidationMessageCount();

/// Creates the instance (validation when RENDERDX_VALIDATION=1 or in Debug
/// builds); false when Vulkan is not usable.
bool CreateInstance();
/// Destroys device, messenger and instance; safe to call with nothing made.
void DestroyDeviceObjects();

/// One-shot command buffer for set-up work, run to completion under the device lock.
VkCommandBuffer BeginOneShot();
bool EndOneShot(VkCommandBuffer commands);

} // namespace rdx
