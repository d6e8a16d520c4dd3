// Display modes, refresh rates, pixel-format names, memory classes and
// applying a video mode (which starts the front-end modules once).
#include "FakeDevice.h"

#include "LogCapture.h"
#include "enginecore/render/modules/FrontEnd.h"
#include "enginecore/render/shadows/ShadowMaps.h"

#include <gtest/gtest.h>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

SDisplayMode Mode(uint32_t w, uint32_t h, uint32_t num, uint32_t den = 1, uint32_t format = 3)
{
    return SDisplayMode{w, h, 0, num, den, format};
}

} // namespace

TEST(DisplayModeTest, FilterAndSort)
{
    const std::vector<SDisplayMode> reported = {
        Mode(800, 600, 25), Mode(800, 600, 0),          Mode(1024, 768, 60),          Mode(1024, 768, 75),
        Mode(640, 400, 60), Mode(1024, 768, 60, 1, 14), Mode(1280, 720, 60000, 1001), Mode(1024, 768, 60, 1, 8)};
    CDisplayModes modes;
    modes.Build(reported.data(), uint32_t(reported.size()));
    ASSERT_EQ(modes.GetCount(), 5u);
    const SDisplayMode* m = modes.GetModes();
    EXPECT_EQ(m[0].m_Width, 800u) << "an unknown rate is kept, 25 Hz is not";
    EXPECT_EQ(m[0].m_RefreshNumerator, 0u);
    EXPECT_EQ(m[1].m_BitsPerPixel, 16u) << "R5G6B5 sorts before the 24-bit modes";
    EXPECT_EQ(m[2].m_RefreshNumerator, 75u) << "higher rates first";
    EXPECT_EQ(m[3].m_RefreshNumerator, 60u);
    EXPECT_EQ(m[4].m_Width, 1280u);
}

TEST(DisplayModeTest, RefreshRatesCompareWithoutWrapping)
{
    // 32-bit products of these rationals wrap; 64-bit ones do not.
    EXPECT_GT(CompareRefreshRates(143999000, 1000000, 60000, 1001), 0);
    EXPECT_LT(CompareRefreshRates(60000, 1001, 143999000, 1000000), 0);
    EXPECT_EQ(CompareRefreshRates(120, 2, 60, 1), 0);
    EXPECT_LT(CompareRefreshRates(60, 0, 1, 1), 0) << "denominator 0 is unknown";
}

TEST(DisplayModeTest, ClosestModeAndRefreshPicks)
{
    const std::vector<SDisplayMode> reported = {Mode(1360, 768, 60), Mode(1366, 768, 50), Mode(1366, 768, 60),
                                                Mode(1920, 1080, 60)};
    CDisplayModes modes;
    modes.Build(reported.data(), uint32_t(reported.size()));
    SVideoMode request;
    request.m_Width = 1366, request.m_Height = 768, request.m_ColourBits = 32;
    const SDisplayMode* closest = modes.FindClosest(request);
    ASSERT_NE(closest, nullptr);
    EXPECT_EQ(closest->m_Width, 1366u);
    SVideoMode chosen = request;
    chosen.m_ColourBits = closest->m_BitsPerPixel;
    EXPECT_EQ(modes.PickHighestRefreshRateHz(&chosen).m_Numerator, 60u);
    EXPECT_EQ(modes.PickLowestRefreshRateHz(&chosen).m_Numerator, 50u);
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "Renderer", Log::ELevel::DEBG);
    SVideoMode missing;
    missing.m_Width = 800, missing.m_Height = 600, missing.m_ColourBits = 24;
    const SRefreshRate high = modes.PickHighestRefreshRateHz(&missing);
    const SRefreshRate low = modes.PickLowestRefreshRateHz(&missing);
    EXPECT_EQ(high.m_Numerator, 1000u);
    EXPECT_EQ(low.m_Numerator, 1000u);
    EXPECT_EQ(CLogCapture::Text().find("Cannot pick"), std::string::npos);
}

TEST(DisplayModeTest, NamesClassesAndBackBufferFormats)
{
    EXPECT_STREQ(PixelFormatName(0), "R8G8B8");
    EXPECT_STREQ(PixelFormatName(65), "A2R10G10B10_GAMMA_AS16");
    EXPECT_STREQ(PixelFormatName(66), "?");
    EXPECT_STREQ(PixelFormatName(68), "R32G32B32A32_UINT");
    EXPECT_STREQ(PixelFormatName(105), "D16S8");
    EXPECT_STREQ(PixelFormatName(200), "?");
    EXPECT_STREQ(PixelFormatName(255), "UNKNOWN");
    EXPECT_EQ(VideoMemoryClass(2047), 0u);
    EXPECT_EQ(VideoMemoryClass(2048), 1u);
    EXPECT_EQ(VideoMemoryClass(2304), 1u);
    EXPECT_EQ(VideoMemoryClass(2560), 2u);
    EXPECT_EQ(BackBufferFormatForBits(0, 255), 3u);
    EXPECT_EQ(BackBufferFormatForBits(32, 255), 3u);
    EXPECT_EQ(BackBufferFormatForBits(16, 255), 8u);
    EXPECT_EQ(BackBufferFormatForBits(24, 255), 0u);
    EXPECT_EQ(BackBufferFormatForBits(30, 8), 8u) << "30 bits leave the format as it was";
}

TEST(DisplayModeTest, ApplyingModesStartsTheModulesOnceAndStopsThemInReverse)
{
    CFakeRendererScope scope(false, {Mode(1360, 768, 60), Mode(1366, 768, 75), Mode(1366, 768, 60)});
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS, "Renderer", Log::ELevel::DEBG);
    CRenderer* r = scope.m_Renderer;
    ASSERT_TRUE(r->ApplyVideoSettings(nullptr, nullptr, 1024, 600, 32, 0, false));
    EXPECT_EQ(SFakeDevice::Get().m_LastRefresh, 0u) << "windowed: refresh 0/0";
    EXPECT_EQ(r->GetWidth(), 1024u) << "windowed keeps the size";
    EXPECT_TRUE(r->m_ModulesStarted);
    EXPECT_STREQ(r->GetAdapterIdentifier(), "00-0.0.0.0-500500");
    EXPECT_EQ(r->GetColorBits() + r->GetAlphaBits(), 24u);
    ASSERT_NE(r->GetBackBufferSnapshot(), nullptr);
    EXPECT_EQ(r->GetBackBufferSnapshot()->m_Name, "backbuffersnapshot_7");
    EXPECT_EQ(r->GetBackBufferSnapshot()->m_UsedWidth, 1u) << "one black pixel";
    EXPECT_EQ(CDynCubeMapManager::Get().GetDefaultCubeMap(), CTextureManager::Get().GetNormalizationCubeMap());
    ASSERT_NE(g_ShadowMapManager, nullptr);
    const std::string started = CLogCapture::Text();
    const char* order[] = {"surface manager",    "texture manager",    "material manager", "frame scripts",
                           "shadow-map manager", "default cube map",   "frame memory",     "snapshot texture",
                           "default states",     "render-context pool"};
    size_t at = 0;
    for (const char* step : order) {
        const size_t next = started.find(step, at);
        EXPECT_NE(next, std::string::npos) << step;
        at = next;
    }
    // Full screen: the closest mode and its highest rate; no second start.
    ASSERT_TRUE(r->ApplyVideoSettings(nullptr, nullptr, 1366, 768, 32, 1, false));
    EXPECT_EQ(SFakeDevice::Get().m_LastRefresh, 75u | (uint64_t(1) << 32));
    EXPECT_EQ(SFakeDevice::Get().m_LastFlags & 1, 1u);
    ASSERT_TRUE(r->ApplyVideoSettings(nullptr, nullptr, 1366, 768, 32, 1, true));
    EXPECT_EQ(SFakeDevice::Get().m_LastRefresh, 60u | (uint64_t(1) << 32));
    EXPECT_EQ(CLogCapture::Text().find("StartFrontEnd", started.size()), std::string::npos);
    r->ShutdownFrontEnd();
    EXPECT_FALSE(r->m_ModulesStarted);
    EXPECT_EQ(g_ShadowMapManager, nullptr);
    EXPECT_EQ(CDynCubeMapManager::Get().GetDefaultCubeMap(), nullptr);
    const std::string stopped = CLogCapture::Text();
    EXPECT_LT(stopped.find("default cube map", started.size()), stopped.find("shadow-map manager", started.size()));
    EXPECT_LT(stopped.find("shadow-map manager", started.size()), stopped.find("texture manager", started.size()));
    EXPECT_EQ(stopped.find("U N R E L E A S E D"), std::string::npos) << "everything was released";
    EXPECT_EQ(SFakeDevice::Get().m_Live, 0u);
}

TEST(DisplayModeTest, ActiveRenderLoopName)
{
    const char* names[] = {"SpriteLoop", "renderloop", "RenderLoop"};
    EXPECT_EQ(FindActiveRenderLoop(names, 3), 1);
    EXPECT_EQ(FindActiveRenderLoop(names, 1), -1);
    EXPECT_EQ(FindActiveRenderLoop(nullptr, 0), -1);
}
