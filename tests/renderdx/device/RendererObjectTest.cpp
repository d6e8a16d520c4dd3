// The exports, the renderer object's fixed answers and its behaviour without a device.
#include "device/DeviceInfo.h"
#include "device/Slots.h"
#include "device/VkDevice.h"

#include "ksl/string.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <cstring>

namespace {

TEST(RendererObjectTest, ModuleExportsBothEntryPoints)
{
    void* module = dlopen(RENDERDX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto create = reinterpret_cast<PFN_CreateRenderer>(dlsym(module, "CreateRenderer"));
    auto destroy = reinterpret_cast<PFN_DestroyRenderer>(dlsym(module, "DestroyRenderer"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    SRendererAPI* renderer = create();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->m_Ops, nullptr);
    EXPECT_EQ(renderer->m_Ops->RInitialize(0), 1);
    renderer->m_Ops->RShutdown();
    destroy(renderer);
    dlclose(module);
}

TEST(RendererObjectTest, EveryOperationSlotIsFilled)
{
    const SRendererAPIOps& ops = rdx::OperationTable();
    void* const* slots = reinterpret_cast<void* const*>(&ops);
    for (int i = 0; i < 162; ++i)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

TEST(RendererObjectTest, InitializeAnswersOneWhateverItsArgument)
{
    for (uint32_t value : {0u, 1u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(rdx::RInitialize(value), 1) << value;
}

TEST(RendererObjectTest, ShutdownBeforeCreationAndTwiceDoesNothing)
{
    SRendererAPI* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->m_Ops->RShutdown();
    renderer->m_Ops->RShutdown();
    EXPECT_FALSE(rdx::HasDevice());
    DestroyRenderer(renderer);
}

TEST(RendererObjectTest, DestroyClearsTheObjectPointerAndSlotsFindNoDevice)
{
    SRendererAPI* renderer = CreateRenderer();
    ASSERT_EQ(rdx::RendererObject(), renderer);
    const SRendererAPIOps& ops = *renderer->m_Ops;
    ops.RShutdown();
    DestroyRenderer(renderer);
    EXPECT_EQ(rdx::RendererObject(), nullptr);

    // Every slot after shut-down finds no device and does nothing.
    uint8_t pixels[16] = {};
    EXPECT_FALSE(ops.RBeginFrame(nullptr));
    EXPECT_FALSE(ops.RPresent(nullptr, nullptr, nullptr, 0.0f));
    EXPECT_EQ(ops.REndFrame(), 0);
    for (uint32_t type = 0; type < 6; ++type)
        ops.RSubmit(type);
    EXPECT_LT(ops.RReadBackBuffer(2, 2, 32, pixels, 0), 0);
    EXPECT_TRUE(ops.RChangeDeviceState(nullptr, nullptr, 64, 64, 0, 0));
    EXPECT_TRUE(ops.RWinOnWmSize(64, 64));
    EXPECT_FALSE(ops.RIsFullscreen());
    EXPECT_FALSE(ops.RCheckFormatSupport(2, 0, 0));
    EXPECT_EQ(ops.RGetDevice(), nullptr);
    ops.RSetGamma(1.0f);
    ops.RPushProfilerMarker(nullptr, 0, "x");
    ops.RPopProfilerMarker(nullptr);
    for (uint8_t p : pixels)
        EXPECT_EQ(p, 0);
}

TEST(RendererObjectTest, ReservedSlotsAnswerNullOrFalse)
{
    const SRendererAPIOps& ops = rdx::OperationTable();
    EXPECT_EQ(ops.RReserved42(), nullptr);
    EXPECT_EQ(ops.RReserved45(), nullptr);
    EXPECT_EQ(ops.RReserved50(), nullptr);
    EXPECT_EQ(ops.RReserved55(), nullptr);
    EXPECT_FALSE(ops.RReserved77());
    EXPECT_FALSE(ops.RReserved78());
    ops.RReserved3();
    ops.RLockDevice();
    ops.RUnlockDevice();
    ops.RSetDeviceLocking(true);
    EXPECT_EQ(ops.RGetApiVersion(), 11u);
}

TEST(RendererObjectTest, InfoTextAndFeatureLevelLimits)
{
    ksl::string_base<char> text;
    EXPECT_EQ(rdx::RGetInfoText(&text), &text);
    EXPECT_STREQ(text.c_str(), "not implemented in vuri!");
    uint32_t limits[4] = {};
    EXPECT_TRUE(rdx::RGetFeatureLevelLimits(limits));
    EXPECT_EQ(limits[0], 1280u);
    EXPECT_EQ(limits[1], 1280u);
    EXPECT_EQ(limits[2], 16u);
    EXPECT_EQ(limits[3], 16u);
}

TEST(RendererObjectTest, FormatThousands)
{
    struct SCase {
        int64_t m_Value;
        const char* m_Text;
    };
    const SCase cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {-1, "-1"},
        {1234567, "1,234,567"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const SCase& c : cases) {
        char out[32];
        std::memset(out, 'x', sizeof(out));
        rdx::FormatThousands(c.m_Value, out);
        EXPECT_STREQ(out, c.m_Text) << c.m_Value;
    }
}

TEST(RendererObjectTest, VideoMemoryRoundsUpToMultiplesOf256)
{
    struct SCase {
        uint64_t m_MiB;
        uint32_t m_Reported;
    };
    const SCase cases[] = {{0, 0}, {1, 256}, {256, 256}, {4095, 4096}, {4096, 4096}, {4097, 4352}};
    for (const SCase& c : cases)
        EXPECT_EQ(rdx::RoundVideoMemoryMB(c.m_MiB << 20), c.m_Reported) << c.m_MiB;
}

TEST(RendererObjectTest, DisableZSwapClearsReversedDepth)
{
    struct SCase {
        const char* m_CommandLine;
        bool m_Reversed;
    };
    const SCase cases[] = {{"game.exe", true}, {"game.exe /disablezswap", false}, {"", true}};
    for (const SCase& c : cases) {
        SDeviceCaps caps{};
        rdx::FillAdapterInfo(caps, "adapter", 1, 2, 0, 0, c.m_CommandLine);
        EXPECT_EQ((caps.m_Flags & FDeviceCaps::REVERSED_DEPTH) != 0, c.m_Reversed) << c.m_CommandLine;
        std::free(caps.m_AdapterDescription);
    }
}

TEST(RendererObjectTest, ReversedDepthSlotSetsBitOneOnly)
{
    SDeviceCaps& caps = rdx::DeviceCaps();
    const uint32_t before = caps.m_Flags;
    EXPECT_EQ(rdx::RSetReversedDepth(3) & FDeviceCaps::REVERSED_DEPTH, uint32_t(FDeviceCaps::REVERSED_DEPTH));
    EXPECT_EQ(rdx::RSetReversedDepth(0) & FDeviceCaps::REVERSED_DEPTH, 0u);
    EXPECT_EQ(caps.m_Flags & ~uint32_t(FDeviceCaps::REVERSED_DEPTH), before & ~uint32_t(FDeviceCaps::REVERSED_DEPTH));
    EXPECT_TRUE(caps.m_ValidMask & 0x10);
}

} // namespace
