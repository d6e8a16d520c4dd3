// Vendor detection on lavapipe, the vendor effects slot and the vendor
// arithmetic from fixed inputs.
#include "DeviceFixture.h"

#include "vendor/Vendor.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

TEST_F(DeviceTest, NeitherVendorPathOnLavapipe)
{
    const SDeviceCaps* caps = Ops().RGetDeviceCaps();
    ASSERT_NE(caps, nullptr);
    EXPECT_NE(caps->m_VendorId, VENDOR_NVIDIA);
    EXPECT_EQ(caps->m_MultiGpuVendor, 0u);
    EXPECT_EQ(caps->m_GpuCount, 1u);
    EXPECT_EQ(caps->m_Flags & FDeviceCaps::RESERVED_3, 0u);
    EXPECT_EQ(caps->m_ValidMask & 0x800010u, 0x800010u);
    EXPECT_TRUE(m_Log->Contains("Vendor effect libraries are not present"));
    EXPECT_FALSE(m_Log->Contains("CheckSLI"));
    EXPECT_EQ(NvidiaFreeVideoMemory(), -1);
    EXPECT_GE(FreeVideoMemoryKB(), 0) << "the memory budget or the caps' memory";
}

TEST_F(DeviceTest, VendorEffectKindsAreAcceptedWithoutEffect)
{
    std::vector<uint8_t> block(608, 0);
    for (uint32_t kind = 0; kind <= 5; ++kind) {
        EXPECT_EQ(Ops().RRunVendorEffect(kind, block.data(), nullptr), 0) << kind;
        EXPECT_EQ(Ops().RRunVendorEffect(kind, nullptr, nullptr), 0) << kind;
    }
    EXPECT_EQ(m_Log->Text().find("Vendor effect 1 skipped"), m_Log->Text().rfind("Vendor effect 1 skipped"))
        << "said once";
    EXPECT_TRUE(m_Log->Contains("Vendor effect 2 skipped"));
    EXPECT_TRUE(m_Log->Contains("Vendor effect 3 skipped"));

    // Kind 4 stores light data; kind 3 hands it to the shadow request.
    struct {
        uint32_t m_Cascade;
        float m_Light[12];
        float m_Matrix[16];
    } light{2, {}, {}};
    for (int i = 0; i < 12; ++i)
        light.m_Light[i] = float(i) + 0.5f;
    for (int i = 0; i < 16; ++i)
        light.m_Matrix[i] = float(100 + i);
    Ops().RRunVendorEffect(4, &light, nullptr);
    std::vector<uint8_t> shadow(608, 0xEE);
    Ops().RRunVendorEffect(3, shadow.data(), nullptr);
    EXPECT_EQ(std::memcmp(shadow.data() + 128, light.m_Light, 48), 0);
    EXPECT_EQ(std::memcmp(shadow.data() + 176 + 2 * 64, light.m_Matrix, 64), 0);
    float identity[16] = {};
    identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
    EXPECT_EQ(std::memcmp(shadow.data() + 176 + 64, identity, 64), 0) << "other cascades keep the identity";
    EXPECT_EQ(shadow[0], 0xEE) << "the request's own fields stay";

    light.m_Cascade = 4;
    Ops().RRunVendorEffect(4, &light, nullptr);
    EXPECT_TRUE(m_Log->Contains("Shadow light data for cascade 4 refused"));
}

TEST(VendorArithmetic, SliVerdicts)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR);
    struct SCase {
        uint32_t m_Logical, m_Physical;
        uint16_t m_Count;
        const char* m_Line;
    };
    for (const SCase& c :
         {SCase{1, 2, 2, "[CheckSLI] SLI detected, num GPUs: 2\n"}, SCase{1, 1, 1, "[CheckSLI] Single GPU system\n"},
          SCase{2, 2, 1, "[CheckSLI] Multi GPU system detected, but no SLI enabled\n"}}) {
        SDeviceCaps caps{};
        ApplySliCounts(caps, c.m_Logical, c.m_Physical);
        EXPECT_EQ(caps.m_GpuCount, c.m_Count) << c.m_Line;
        EXPECT_TRUE(log.Contains(c.m_Line)) << c.m_Line;
        EXPECT_EQ(caps.m_ValidMask & 0x4000u, 0x4000u);
    }
}

TEST(VendorArithmetic, CrossfireDividesTheMemory)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR);
    SDeviceCaps caps{};
    caps.m_VideoMemoryMB = 4096;
    ApplyCrossfireCount(caps, 2);
    EXPECT_EQ(caps.m_GpuCount, 2u);
    EXPECT_EQ(caps.m_VideoMemoryMB, 2048u);
    EXPECT_EQ(caps.m_ValidMask & 0x404000u, 0x404000u);
    EXPECT_TRUE(log.Contains("AMD Crossfire detected with 2 GPU(s), memory size fixed: 2,048M\n"));

    for (int32_t reported : {0, -3}) {
        SDeviceCaps none{};
        none.m_VideoMemoryMB = 4096;
        ApplyCrossfireCount(none, reported);
        EXPECT_EQ(none.m_GpuCount, 1u) << reported;
        EXPECT_EQ(none.m_VideoMemoryMB, 4096u) << reported;
    }
    EXPECT_EQ(log.Text().find("Crossfire"), log.Text().rfind("Crossfire")) << "no line for one GPU";
}

TEST(VendorArithmetic, FreeMemoryKeepsSixtyFourMegabytesPerGigabyte)
{
    SNvidiaMemoryInfo info;
    info.m_DedicatedVideoMemory = 8u * 1024 * 1024;            // 8 GiB in KiB
    info.m_CurrentAvailableDedicatedMemory = 6u * 1024 * 1024; // 6 GiB
    EXPECT_EQ(NvidiaFreeMemoryKB(info), int64_t(6) * 1024 * 1024 - 512 * 1024);
    info.m_CurrentAvailableDedicatedMemory = 100 * 1024;
    EXPECT_EQ(NvidiaFreeMemoryKB(info), 0) << "never below 0";
    info.m_DedicatedVideoMemory = 1024 * 1024 - 1; // under a whole GiB: no reserve
    EXPECT_EQ(NvidiaFreeMemoryKB(info), 100 * 1024);
}

} // namespace
