#pragma once
// Profiler markers through VK_EXT_debug_utils queue labels. The functions are
// bound once; when they cannot be had the markers stay off for good.
#include <vulkan/vulkan.h>

#include <cstdarg>
#include <cstdint>

namespace rdx {

constexpr uint32_t MARKER_TEXT_CHARACTERS = 128;

/// Formats a marker text into a zeroed 136-byte buffer, at most 128 characters.
void FormatMarkerText(char out[136], const char* format, va_list args);

/// Binding attempts made since the library loaded (at most one succeeds or fails).
uint32_t ProfilerBindAttempts();
bool ProfilerMarkersEnabled();
/// Where the marker functions are looked up (null: the device's instance).
typedef PFN_vkVoidFunction (*MarkerResolver)(const char* name);
void SetMarkerResolver(MarkerResolver resolver);

/// Forgets the binding (the device that the labels go to is gone).
void ResetProfilerMarkers();

} // namespace rdx
