#pragma once
// NVIDIA and AMD extensions of the back end: multi-GPU detection at device
// creation, the free-memory query of texture streaming and the vendor
// effects of slot 150. The vendor libraries (NVAPI, the GameWorks effect
// libraries, AMD's display library) are not part of this platform: each
// binding answers as an absent library does, and every path that depends on
// one takes its "library missing" branch.
#include "enginecore/render/RendererApi.h"

#include <cstdint>

namespace rdx {

constexpr uint32_t VENDOR_NVIDIA = 0x10DE;
constexpr uint32_t VENDOR_AMD = 0x1002;

/// The driver's memory record of the first GPU, in KiB.
struct SNvidiaMemoryInfo {
    uint32_t m_Version = 0x20018;
    uint32_t m_DedicatedVideoMemory = 0;
    uint32_t m_AvailableDedicatedMemory = 0;
    uint32_t m_SystemVideoMemory = 0;
    uint32_t m_SharedSystemMemory = 0;
    uint32_t m_CurrentAvailableDedicatedMemory = 0;
};

/// The NVIDIA initialisation of device creation: true when the NVIDIA path was taken.
bool InitNvidia(SDeviceCaps& caps, const char* description, uint32_t vendorId);
/// The AMD initialisation: true when its display library loaded.
bool InitAmd(SDeviceCaps& caps, uint32_t vendorId);
/// Both, in order, and the caps' multi-GPU vendor word (validity 0x800000).
void InitVendorExtensions(SDeviceCaps& caps, const char* description, uint32_t vendorId);

/// The SLI verdict from logical and physical GPU counts (logged at INFO).
void ApplySliCounts(SDeviceCaps& caps, uint32_t logicalGpus, uint32_t physicalGpus);
/// Step 3 of the AMD initialisation: the GPU count of a successful query and the memory per GPU.
void ApplyCrossfireCount(SDeviceCaps& caps, int32_t gpuCount);
/// KiB free for textures from the driver's record: the current free memory
/// less a reserve of 64 MiB per whole GiB of video memory, at least 0.
int64_t NvidiaFreeMemoryKB(const SNvidiaMemoryInfo& info);
/// The NVIDIA query: -1 unless the NVIDIA path is active.
int64_t NvidiaFreeVideoMemory();
/// Free video memory in KiB for texture streaming: the NVIDIA query when
/// active, else the device's memory budget, else the caps' video memory; -1
/// without a device.
int64_t FreeVideoMemoryKB();

/// Slot 150.
int64_t RRunVendorEffect(uint32_t kind, void* block, void* unused);
/// The shadow object's light data (kind 4 stores it, kind 3 hands it out).
const float* ShadowLightWords();
const float* ShadowCascadeMatrix(uint32_t cascade);
/// RShutdown: the effect contexts and the shadow object go.
void ReleaseVendorExtensions();

} // namespace rdx
