// Dynamic textures, device resets, resizing, quality reloads and the
// video-memory report.
#include "FakeDevice.h"

#include "LogCapture.h"
#include "FsRoot.h"
#include "imagekit/ImageKit.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

CTextureManager& M() { return CTextureManager::Get(); }

uint32_t Clears(const CTexture* t)
{
    uint32_t n = 0;
    for (const SFakeWrite& w : SFakeDevice::Get().m_Writes)
        n += w.m_Texture == reinterpret_cast<SFakeTexture*>(t->m_Device) && !w.m_HasData && w.m_Format == 255 ? 1 : 0;
    return n;
}

} // namespace

TEST(DynamicTextureTest, ShapeNamesAndSharing)
{
    CFakeRendererScope scope;
    CTexture* cube = M().DynamicTexture("Env", 256, 128, 4, true, 2, FTexture::GLOBAL_POOL, 0, 0, nullptr, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->m_UsedWidth, 256u);
    EXPECT_EQ(cube->m_UsedHeight, 256u);
    EXPECT_EQ(cube->m_UsedDepth, 1u);
    EXPECT_EQ(cube->KindBits(), uint32_t(ETextureKind::CUBE));
    EXPECT_EQ(cube->m_CreationFlags, 0u) << "GlobalPool is removed";
    EXPECT_EQ(cube->m_Name, "env_7");
    EXPECT_EQ(cube->m_AllocWidth, 256);
    EXPECT_EQ(reinterpret_cast<SFakeTexture*>(cube->m_Device)->m_Desc.m_MemoryCategory, 64u);
    EXPECT_STREQ(reinterpret_cast<SFakeTexture*>(cube->m_Device)->m_Desc.m_Name, "Env");

    const uint32_t flags = FTexture::SKIP_NUMBERING | FTexture::RENDER_TARGET | FTexture::FILL_TO_BLACK;
    CTexture* a = M().DynamicTexture("Target", 64, 64, 1, false, 2, flags, 0, 0, nullptr, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Usage, 2u);
    EXPECT_EQ(Clears(a), 1u);
    CTexture* b = M().DynamicTexture("TARGET", 64, 64, 1, false, 2, flags, 0, 0, nullptr, 0);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(Clears(a), 2u) << "FillToBlack clears the shared texture again";

    SFakeDevice::Get().m_RefuseFormats = true;
    const size_t before = M().Count();
    EXPECT_EQ(M().DynamicTexture("nope", 8, 8, 1, false, 2, 0, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(M().Count(), before);
    SFakeDevice::Get().m_RefuseFormats = false;
    for (CTexture* t : {cube, a, b})
        M().Release(t);
}

TEST(DynamicTextureTest, FormatByBitDepth)
{
    CFakeRendererScope scope;
    const struct {
        uint32_t m_Bits;
        bool m_Alpha;
        uint32_t m_Format;
    } cases[] = {{128, true, 35}, {65, false, 35}, {64, true, 32}, {33, false, 32}, {32, true, 2},
                 {24, true, 2},   {24, false, 0},  {16, true, 11}, {16, false, 8}};
    for (const auto& c : cases) {
        CTexture* t = M().DynamicTextureByBitDepth("bits", 4, 4, 1, false, c.m_Bits, c.m_Alpha, 0, 0, 0, nullptr, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetDeviceFormat(), c.m_Format) << c.m_Bits << " " << c.m_Alpha;
        M().Release(t);
    }
}

TEST(DynamicTextureTest, DeviceResetRecreatesAndClearsTargets)
{
    CFakeRendererScope scope;
    CTexture* target = M().DynamicTexture("rt", 32, 32, 1, false, 2, FTexture::RENDER_TARGET, 0, 0, nullptr, 0);
    CTexture* depth = M().DynamicTexture("ds", 32, 32, 1, false, 35, FTexture::DEPTH_STENCIL, 0, 0, nullptr, 0);
    CTexture* cpu = M().DynamicTexture("cpu", 32, 32, 1, false, 2, FTexture::DYNAMIC, 0, 0, nullptr, 0);
    CTexture* still = M().CreateTexture("static", 0);
    CILImage* image = IL_CreateImage();
    image->Allocate(ImageKitFormat::A8R8G8B8, 4, 4, 1, false, false);
    M().LoadTextureFromImage(still, image);
    IL_DestroyImage(&image);
    RTexture* stillDevice = still->m_Device;
    SFakeDevice::Get().m_Writes.clear();
    ASSERT_TRUE(scope.m_Renderer->ResetRenderer());
    for (CTexture* t : {target, depth, cpu})
        EXPECT_NE(t->m_Device, nullptr);
    EXPECT_EQ(Clears(target), 1u);
    EXPECT_EQ(Clears(depth), 1u);
    EXPECT_EQ(Clears(cpu), 0u) << "only targets are cleared";
    EXPECT_EQ(still->m_Device, stillDevice) << "static textures keep their device texture";

    M().ResizeDynamicTexture(still, 8, 8);
    EXPECT_EQ(still->m_UsedWidth, 4u) << "a static texture is not resized";
    M().ResizeDynamicTexture(target, 64, 16);
    EXPECT_EQ(target->m_UsedWidth, 64u);
    EXPECT_FLOAT_EQ(target->m_InvHeight, 1.0f / 16);
    CTexture::ResizeDynamicTexture_Apply(target);
    EXPECT_EQ(reinterpret_cast<SFakeTexture*>(target->m_Device)->m_Desc.m_Width, 64u);
    for (CTexture* t : {target, depth, cpu, still})
        M().Release(t);
}

TEST(DynamicTextureTest, QualityChangeRebuildsOnlyDefaultQualityTextures)
{
    CFakeRendererScope scope;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    int regenerated = 0;
    auto gen = [](CTexture*, void* data) { ++*static_cast<int*>(data); };
    CTexture* generated = M().CreateGeneratedTexture(nullptr, gen, &regenerated, 1, 0);
    EXPECT_EQ(generated->m_Name, "__generatedname__8");
    EXPECT_EQ(regenerated, 1);
    CTexture* loose = M().CreateTexture("loose.dds", FTexture::SKIP_NUMBERING);
    CTexture* q4 = M().CreateGeneratedTexture(nullptr, gen, &regenerated, 4, 0);
    CTexture* dynamic = M().DynamicTexture("dyn", 8, 8, 1, false, 2, 0, 0, 0, nullptr, 0);
    RTexture* dynamicDevice = dynamic->m_Device;
    scope.m_Renderer->SetTextureQuality(3);
    EXPECT_TRUE(M().GetFlags() & CTextureManager::FLAG_RELOAD_PENDING);
    scope.m_Renderer->ApplyTextureQuality();
    EXPECT_EQ(regenerated, 2) << "the quality-4 texture is not rebuilt";
    EXPECT_NE(CLogCapture::Text().find("cannot reload texture: loose.dds"), std::string::npos);
    EXPECT_FALSE(loose->HasState(CTexture::STATE_RELOAD_PENDING));
    EXPECT_EQ(dynamic->m_Device, dynamicDevice);
    scope.m_Renderer->ApplyTextureQuality();
    EXPECT_EQ(regenerated, 2) << "nothing is pending any more";
    for (CTexture* t : {generated, loose, q4, dynamic})
        M().Release(t);
}

TEST(DynamicTextureTest, VideoMemoryReportOrderAndSummary)
{
    CFakeRendererScope scope(false);
    M().Initialize(false);
    // Only the two textures of the case: drop the built-in ones from view.
    M().Shutdown();
    SFakeDevice::Get().Install();
    CTexture* small = M().DynamicTexture("small", 5, 5, 1, false, 2, FTexture::SKIP_NUMBERING, 0, 0, nullptr, 0);
    CTexture* big = M().DynamicTexture("big", 25, 40, 1, false, 2, FTexture::SKIP_NUMBERING, 0, 0, nullptr, 0);
    CTexture* none = M().CreateTexture("none", FTexture::SKIP_NUMBERING);
    fstest::CFsRoot root;
    ASSERT_TRUE(root.Start());
    M().DumpVideoMemory("vram.txt");
    const std::string path = root.Root() + "vram.txt";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // 25x40x4 = 4,000 bytes, 5x5x4 = 100 bytes, no device texture: 0 bytes.
    const size_t bigAt = s.find("| big "), smallAt = s.find("| small "), noneAt = s.find("| none ");
    ASSERT_NE(bigAt, std::string::npos) << s;
    EXPECT_LT(bigAt, smallAt);
    EXPECT_LT(smallAt, noneAt);
    EXPECT_NE(s.find("4,000"), std::string::npos);
    EXPECT_NE(s.find("R8G8B8 "), std::string::npos) << "format name of code 0 for no device texture";
    EXPECT_NE(s.find("Summary video mem usage: 8,192 (4,100 expected = 49.95% slack)"), std::string::npos) << s;
    for (CTexture* t : {small, big, none})
        M().Release(t);
    M().DumpVideoMemory("vram.txt");
    std::ifstream again(path);
    std::stringstream empty;
    empty << again.rdbuf();
    EXPECT_NE(empty.str().find("Summary video mem usage: 0 (0 expected = 0.00% slack)"), std::string::npos);
}
