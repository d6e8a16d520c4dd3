// RInitProfilerMarkers and the marker slots.
#include "device/ProfilerMarkers.h"

#include "device/Slots.h"
#include "device/VkDevice.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace rdx {

namespace {

struct SMarkerFunctions {
    PFN_vkQueueBeginDebugUtilsLabelEXT m_Push = nullptr;
    PFN_vkQueueEndDebugUtilsLabelEXT m_Pop = nullptr;
    PFN_vkQueueInsertDebugUtilsLabelEXT m_Mark = nullptr;
    PFN_vkSetDebugUtilsObjectNameEXT m_NameObject = nullptr;
};

SMarkerFunctions s_Functions;
std::atomic<bool> s_Enabled{true};
std::atomic<bool> s_Bound{false};
std::atomic<uint32_t> s_Attempts{0};

PFN_vkVoidFunction InstanceFunction(const char* name)
{
    SVkDevice& vk = Vk();
    if (!vk.m_DebugUtils)
        return nullptr;
    return vkGetInstanceProcAddr(vk.m_Instance, name);
}

MarkerResolver s_Resolver = &InstanceFunction;

/// Binds the four functions once; false when the markers are off.
bool Bind()
{
    if (s_Bound.load())
        return true;
    if (!s_Enabled.load())
        return false;
    // The labels go to the device's instance: before one exists there is
    // nothing to bind to yet, which is no failed attempt.
    if (Vk().m_Instance == VK_NULL_HANDLE)
        return false;
    s_Attempts.fetch_add(1);
    SMarkerFunctions f;
    f.m_Push = reinterpret_cast<PFN_vkQueueBeginDebugUtilsLabelEXT>(s_Resolver("vkQueueBeginDebugUtilsLabelEXT"));
    f.m_Pop = reinterpret_cast<PFN_vkQueueEndDebugUtilsLabelEXT>(s_Resolver("vkQueueEndDebugUtilsLabelEXT"));
    f.m_Mark = reinterpret_cast<PFN_vkQueueInsertDebugUtilsLabelEXT>(s_Resolver("vkQueueInsertDebugUtilsLabelEXT"));
    f.m_NameObject = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(s_Resolver("vkSetDebugUtilsObjectNameEXT"));
    if (f.m_Push == nullptr || f.m_Pop == nullptr || f.m_Mark == nullptr || f.m_NameObject == nullptr) {
        s_Enabled.store(false);
        return false;
    }
    s_Functions = f;
    s_Bound.store(true);
    return true;
}

void Label(bool instant, const char* format, va_list args)
{
    if (!s_Enabled.load() || !Bind() || !HasDevice())
        return;
    char text[136];
    FormatMarkerText(text, format, args);
    VkDebugUtilsLabelEXT label{};
    label.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT;
    label.pLabelName = text;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    if (instant)
        s_Functions.m_Mark(Vk().m_Queue, &label);
    else
        s_Functions.m_Push(Vk().m_Queue, &label);
}

} // namespace

void FormatMarkerText(char out[136], const char* format, va_list args)
{
    std::memset(out, 0, 136);
    if (format != nullptr)
        std::vsnprintf(out, MARKER_TEXT_CHARACTERS + 1, format, args);
}

uint32_t ProfilerBindAttempts() { return s_Attempts.load(); }

bool ProfilerMarkersEnabled() { return s_Enabled.load(); }

void SetMarkerResolver(MarkerResolver resolver)
{
    // Another place to look is another library: its load is attempted afresh.
    s_Resolver = resolver != nullptr ? resolver : &InstanceFunction;
    s_Functions = SMarkerFunctions{};
    s_Bound.store(false);
    s_Enabled.store(true);
    s_Attempts.store(0);
}

void ResetProfilerMarkers()
{
    s_Functions = SMarkerFunctions{};
    s_Bound.store(false);
}

void RInitProfilerMarkers()
{
    if (!s_Bound.load())
        Bind();
}

void RPushProfilerMarker(SRenderContext*, uint32_t, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Label(false, format, args);
    va_end(args);
}

void RPopProfilerMarker(SRenderContext*)
{
    if (!s_Enabled.load() || !Bind() || !HasDevice())
        return;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    s_Functions.m_Pop(Vk().m_Queue);
}

void RSetProfilerMarker(SRenderContext*, uint32_t, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Label(true, format, args);
    va_end(args);
}

void RNameProfilerThread(uint32_t threadId, const char* name)
{
    if (!s_Enabled.load() || !Bind() || !HasDevice())
        return;
    // Threads are no Vulkan objects: the name is left as an instant label.
    char text[136];
    std::snprintf(text, sizeof(text), "thread %u: %s", threadId, name != nullptr ? name : "");
    VkDebugUtilsLabelEXT label{};
    label.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT;
    label.pLabelName = text;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    s_Functions.m_Mark(Vk().m_Queue, &label);
}

} // namespace rdx
