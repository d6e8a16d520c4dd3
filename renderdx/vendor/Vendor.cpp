// Vendor detection, the vendor free-memory query and the vendor effects.
#include "vendor/Vendor.h"

#include "device/DeviceInfo.h"
#include "device/VkDevice.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

namespace rdx {

namespace {

/// The shadow object of the shadow library: map size, buffer size and light
/// data. Its library context stays null here, so its operations do nothing.
struct SShadowRenderer {
    uint32_t m_MapWidth = 2048;
    uint32_t m_MapHeight = 2048;
    uint32_t m_BufferWidth = 800;
    uint32_t m_BufferHeight = 600;
    void* m_Context = nullptr;
    float m_Cascades[4][16] = {};
    float m_LightWords[12] = {};

    SShadowRenderer()
    {
        for (float(&matrix)[16] : m_Cascades)
            for (uint32_t i = 0; i < 4; ++i)
                matrix[i * 5] = 1.0f;
        m_LightWords[0] = m_LightWords[5] = m_LightWords[10] = 1.0f;
    }
};

struct SVendorState {
    void* m_DepthOfField = nullptr;     ///< depth-of-field library context
    void* m_AmbientOcclusion = nullptr; ///< ambient-occlusion library context
    SShadowRenderer m_Shadow;
    bool m_NvidiaActive = false;
    std::atomic<uint32_t> m_LoggedKinds{0}; ///< effect kinds already reported as skipped
};

SVendorState& State()
{
    static SVendorState s_State;
    return s_State;
}

// The vendor libraries are looked for by their own loaders on their own
// platform; on this one none of them exists.
bool NvapiInitialise() { return false; }

/// 1 loaded, 0 already loaded or failed to start, -1 entry points missing, -2 library missing.
int32_t LoadAdl() { return -2; }

constexpr uint32_t SHADOW_LIGHT_WORDS = 128;
constexpr uint32_t SHADOW_CASCADES = 176;

} // namespace

void ApplySliCounts(SDeviceCaps& caps, uint32_t logicalGpus, uint32_t physicalGpus)
{
    caps.m_ValidMask |= 0x4000;
    caps.m_GpuCount = 1;
    if (logicalGpus == 1 && physicalGpus > 1) {
        LOG_FUNC(Log::ELevel::INFO, "Renderer", "CheckSLI", "SLI detected, num GPUs: %i\n", int(physicalGpus));
        caps.m_GpuCount = static_cast<uint16_t>(std::min<uint32_t>(physicalGpus, UINT16_MAX));
    }
    else if (logicalGpus == 1) {
        LOG_FUNC(Log::ELevel::INFO, "Renderer", "CheckSLI", "Single GPU system\n");
    }
    else {
        LOG_FUNC(Log::ELevel::INFO, "Renderer", "CheckSLI", "Multi GPU system detected, but no SLI enabled\n");
    }
}

void ApplyCrossfireCount(SDeviceCaps& caps, int32_t gpuCount)
{
    const uint32_t count = gpuCount > 0 ? uint32_t(gpuCount) : 1;
    caps.m_GpuCount = static_cast<uint16_t>(std::min<uint32_t>(count, UINT16_MAX));
    caps.m_ValidMask |= 0x4000;
    if (count > 1) {
        caps.m_VideoMemoryMB /= count;
        caps.m_ValidMask |= 0x404000;
        char memory[32];
        FormatThousands(caps.m_VideoMemoryMB, memory);
        LOG_LINE(Log::ELevel::INFO, "Renderer", "AMD Crossfire detected with %d GPU(s), memory size fixed: %sM\n",
                 int(count), memory);
    }
}

bool InitNvidia(SDeviceCaps& caps, const char* description, uint32_t vendorId)
{
    SVendorState& state = State();
    std::string upper = description != nullptr ? description : "";
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The effect libraries do not exist here: their contexts stay null and
    // the effects are skipped whatever the adapter.
    state.m_DepthOfField = nullptr;
    state.m_AmbientOcclusion = nullptr;
    state.m_Shadow = SShadowRenderer{};
    state.m_LoggedKinds.store(0);
    LOG_LINE(Log::ELevel::INFO, "Renderer",
             "Vendor effect libraries are not present: depth of field, ambient occlusion and vendor shadows are "
             "off.\n");
    state.m_NvidiaActive = false;
    if ((vendorId == VENDOR_NVIDIA || upper.find("NVIDIA") != std::string::npos) && NvapiInitialise())
        state.m_NvidiaActive = true;
    caps.m_Flags &= ~uint32_t(FDeviceCaps::RESERVED_3);
    caps.m_ValidMask |= 0x10;
    return state.m_NvidiaActive;
}

bool InitAmd(SDeviceCaps& caps, uint32_t)
{
    if (LoadAdl() != 1)
        return false;
    // The display driver's escape gives the count; without the Windows
    // display functions it cannot be sent, which counts as a single GPU.
    ApplyCrossfireCount(caps, 1);
    return true;
}

void InitVendorExtensions(SDeviceCaps& caps, const char* description, uint32_t vendorId)
{
    uint32_t vendor = 0;
    if (InitNvidia(caps, description, vendorId))
        vendor = 2;
    else if (InitAmd(caps, vendorId))
        vendor = 1;
    caps.m_MultiGpuVendor = vendor;
    caps.m_ValidMask |= 0x800000;
}

int64_t NvidiaFreeMemoryKB(const SNvidiaMemoryInfo& info)
{
    const int64_t reserve = int64_t(info.m_DedicatedVideoMemory >> 20) << 16;
    return std::max<int64_t>(0, int64_t(info.m_CurrentAvailableDedicatedMemory) - reserve);
}

int64_t NvidiaFreeVideoMemory()
{
    // With the NVIDIA path active the driver's record would be read here; it
    // never is on this platform.
    return -1;
}

int64_t FreeVideoMemoryKB()
{
    if (State().m_NvidiaActive)
        return NvidiaFreeVideoMemory();
    if (!HasDevice())
        return -1;
    const int64_t budget = DeviceFreeMemoryKB();
    if (budget >= 0)
        return budget;
    return int64_t(DeviceCaps().m_VideoMemoryMB) * 1024;
}

int64_t RRunVendorEffect(uint32_t kind, void* block, void*)
{
    if (block == nullptr)
        return 0;
    SVendorState& state = State();
    SShadowRenderer& shadow = state.m_Shadow;
    switch (kind) {
    case 3: {
        uint8_t* bytes = static_cast<uint8_t*>(block);
        std::memcpy(bytes + SHADOW_LIGHT_WORDS, shadow.m_LightWords, sizeof(shadow.m_LightWords));
        std::memcpy(bytes + SHADOW_CASCADES, shadow.m_Cascades, sizeof(shadow.m_Cascades));
        [[fallthrough]];
    }
    case 1:
    case 2: {
        // Without the effect's library the request is skipped; said once per kind.
        const uint32_t bit = 1u << kind;
        if ((state.m_LoggedKinds.fetch_or(bit) & bit) == 0)
            LOG_LINE(Log::ELevel::INFO, "Renderer", "Vendor effect %u skipped: its library is not present.\n", kind);
        break;
    }
    case 4: {
        const uint8_t* bytes = static_cast<const uint8_t*>(block);
        uint32_t cascade = 0;
        std::memcpy(&cascade, bytes, 4);
        if (cascade >= 4) {
            LOG_LINE(Log::ELevel::ERRR, "Renderer", "Shadow light data for cascade %u refused (0-3).\n", cascade);
            break;
        }
        std::memcpy(shadow.m_LightWords, bytes + 4, sizeof(shadow.m_LightWords));
        std::memcpy(shadow.m_Cascades[cascade], bytes + 4 + sizeof(shadow.m_LightWords),
                    sizeof(shadow.m_Cascades[cascade]));
        break;
    }
    default:
        // Kind 0 (the SLI hint) needs NVAPI; other kinds do nothing.
        break;
    }
    return 0;
}

const float* ShadowLightWords() { return State().m_Shadow.m_LightWords; }

const float* ShadowCascadeMatrix(uint32_t cascade) { return State().m_Shadow.m_Cascades[std::min(cascade, 3u)]; }

void ReleaseVendorExtensions()
{
    SVendorState& state = State();
    state.m_DepthOfField = nullptr;
    state.m_AmbientOcclusion = nullptr;
    state.m_Shadow = SShadowRenderer{};
    state.m_NvidiaActive = false;
}

} // namespace rdx
