// Small device queries and the operations with fixed answers.
#include "device/DeviceInfo.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "vfsys/Log.h"

#include "ksl/string.h"

namespace rdx {

namespace {
void* s_EngineCallback = nullptr;

} // namespace

int32_t RInitialize(uint32_t) { return 1; }

SDeviceCaps* RGetDeviceCaps() { return &DeviceCaps(); }

void RSetFrontBufferFormat(uint32_t format)
{
    if (format >= 62 && format <= 65)
        LOG_FUNC(Log::ELevel::DEBG, "Renderer", "SRendererAPI::RSetFrontBufferFormat",
                 "PC: Backbuffer is sRGB (if supported)\n");
}

uint32_t RGetApiVersion() { return 11; }

void* RGetDevice() { return HasDevice() ? static_cast<void*>(Vk().m_Device) : nullptr; }

void* RGetDeviceContext() { return HasDevice() ? static_cast<void*>(Vk().m_Queue) : nullptr; }

uint32_t RSetReversedDepth(uint32_t flag)
{
    SDeviceCaps& caps = DeviceCaps();
    caps.m_Flags = (caps.m_Flags & ~uint32_t(FDeviceCaps::REVERSED_DEPTH)) | ((flag & 1) << 1);
    caps.m_ValidMask |= 0x10;
    return caps.m_Flags;
}

void RSetEngineCallback(void* callback) { s_EngineCallback = callback; }

bool RGetFeatureLevelLimits(uint32_t out[4])
{
    if (out == nullptr)
        return true;
    // Levels other than 10_0 answer as 11_0.
    const uint32_t size = Vk().m_FeatureLevel == FEATURE_LEVEL_10_0 ? 1024 : 1280;
    out[0] = size;
    out[1] = size;
    out[2] = 16;
    out[3] = 16;
    return true;
}

ksl::string_base<char>* RGetInfoText(ksl::string_base<char>* out)
{
    if (out != nullptr)
        out->assign("not implemented in vuri!");
    return out;
}

} // namespace rdx
