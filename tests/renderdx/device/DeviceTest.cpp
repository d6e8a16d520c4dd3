// Device creation on lavapipe and the capability record.
#include "DeviceFixture.h"

#include "device/DeviceInfo.h"
#include "vfsys/CommandLine.h"

#include "LogCapture.h"

#include <SDL.h>

#include <cstring>

namespace {

using rdxtest::DeviceTest;

TEST_F(DeviceTest, LavapipeDeviceFillsTheCapabilities)
{
    const SDeviceCaps& caps = *Ops().RGetDeviceCaps();
    EXPECT_EQ(caps.m_FeatureClass, 3u);
    const uint32_t set = FDeviceCaps::FILTER_16BIT | FDeviceCaps::REVERSED_DEPTH | FDeviceCaps::DEFERRED_CONTEXTS |
                         FDeviceCaps::RESERVED_4 | FDeviceCaps::RESERVED_5;
    EXPECT_EQ(caps.m_Flags & set, set);
    EXPECT_EQ(caps.m_Flags & FDeviceCaps::RESERVED_3, 0u);
    EXPECT_EQ(caps.m_MaxTextureWidth, 16384);
    EXPECT_EQ(caps.m_MaxVolumeSize, 2048);
    EXPECT_EQ(caps.m_Value1, 1280);
    EXPECT_FLOAT_EQ(caps.m_GammaMin, 0.5f);
    EXPECT_FLOAT_EQ(caps.m_GammaMax, 1.5f);
    EXPECT_EQ(caps.m_GpuCount, 1);
    ASSERT_NE(caps.m_AdapterDescription, nullptr);
    EXPECT_NE(std::strstr(caps.m_AdapterDescription, "llvmpipe"), nullptr) << caps.m_AdapterDescription;
    EXPECT_EQ(caps.m_VendorId, 0x10005u);
    EXPECT_EQ(caps.m_VideoMemoryMB % 256, 0u);
    EXPECT_GT(caps.m_VideoMemoryMB, 0u);
    EXPECT_EQ(caps.m_MultiGpuVendor, 0u);
    const uint32_t groups = 0x3F81 | 0x2407A | 0x3C0004 | 0x400000 | 0x800000 | 0x10000;
    EXPECT_EQ(caps.m_ValidMask & groups, groups);
    EXPECT_NE(Ops().RGetDevice(), nullptr);
    EXPECT_TRUE(Ops().RCheckFormatSupport(2, 0, 0));
    EXPECT_TRUE(Ops().RCheckFormatSupport(2, 0, 1));
    EXPECT_FALSE(Ops().RCheckFormatSupport(2, 0, 3));
    EXPECT_FALSE(Ops().RCheckFormatSupport(200, 0, 0));
}

TEST_F(DeviceTest, FirstOutputGivesItsRectangleAndModes)
{
    // SDL's dummy driver shows one display; it is output 0 of adapter 1.
    if (SDL_GetNumVideoDisplays() < 1)
        GTEST_SKIP() << "no display";
    const SDeviceCaps& caps = *Ops().RGetDeviceCaps();
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    EXPECT_TRUE(caps.m_ValidMask & 0x8000);
    EXPECT_EQ(caps.m_OutputRight - caps.m_OutputLeft, bounds.w);
    EXPECT_EQ(caps.m_OutputWidth, bounds.w);
    EXPECT_EQ(caps.m_OutputHeight, bounds.h);
    ASSERT_GT(caps.m_ModeCount, 0u);
    EXPECT_LE(caps.m_ModeCount, caps.m_ModeCapacity);
    for (uint32_t i = 0; i < caps.m_ModeCount; ++i)
        EXPECT_TRUE(caps.m_Modes[i].m_BitsPerPixel == 32 || caps.m_Modes[i].m_BitsPerPixel == 16);
}

TEST(DeviceOrdinalTest, OrdinalBeyondTheLastOutputUsesTheDefaultAdapter)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR,
                                 "Renderer", Log::ELevel::INFO);
    rdx::ResetValidationMessageCount();
    SRendererAPI* renderer = CreateRenderer();
    ASSERT_EQ(renderer->m_Ops->RCreateRenderer(1000), 1);
    const SDeviceCaps& caps = *renderer->m_Ops->RGetDeviceCaps();
    EXPECT_FALSE(caps.m_ValidMask & 0x8000);
    EXPECT_EQ(caps.m_OutputWidth, 0);
    EXPECT_TRUE(log.Contains("Enumerating D3D11 video adapters:\n"));
    EXPECT_TRUE(log.Contains("Adapter 1: llvmpipe"));
    EXPECT_TRUE(log.Contains("Renderer started in DX11 mode.\n"));
    EXPECT_TRUE(log.Contains("free texture memory.\n"));
    if (SDL_GetNumVideoDisplays() < 1) {
        EXPECT_TRUE(log.Contains("No display device, cannot determine display modes!\n"));
    }
    renderer->m_Ops->RShutdown();
    DestroyRenderer(renderer);
    EXPECT_EQ(rdx::ValidationMessageCount(), 0u);
}

TEST(DeviceOrdinalTest, DisableZSwapOnTheCommandLine)
{
    CommandLine::Set("gamehost /disablezswap");
    SRendererAPI* renderer = CreateRenderer();
    ASSERT_EQ(renderer->m_Ops->RCreateRenderer(0), 1);
    EXPECT_EQ(renderer->m_Ops->RGetDeviceCaps()->m_Flags & FDeviceCaps::REVERSED_DEPTH, 0u);
    renderer->m_Ops->RShutdown();
    DestroyRenderer(renderer);
    CommandLine::Set(nullptr);
}

} // namespace
