// The texture manager: names and numbering, look-up rules, fitting to the
// device, loading by name, registration, references and the shut-down report.
#include "FakeDevice.h"

#include "LogCapture.h"
#include "enginecore/render/NullRenderer.h"
#include "imagekit/ImageKit.h"

#include <gtest/gtest.h>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

class TextureManagerTest : public testing::Test {
protected:
    CTextureManager& M() { return CTextureManager::Get(); }
};

CILImage* Image(uint32_t format, uint32_t w, uint32_t h, uint32_t levels = 1)
{
    CILImage* image = IL_CreateImage();
    EXPECT_TRUE(image->Allocate(format, w, h, 1, false, false, levels));
    return image;
}

} // namespace

TEST_F(TextureManagerTest, StartUpMakesTheBuiltInTexturesInOrder)
{
    CFakeRendererScope scope;
    EXPECT_EQ(M().GetMaxWidth(), 2048u);
    EXPECT_EQ(M().GetMaxDepth(), 256u);
    const char* names[] = {"defaulttexture_0", "normalizationcubemap_1", "stereotexture_2", "builtintex_0_3",
                           "builtintex_1_4",   "builtintex_2_5",         "builtintex_3_6"};
    for (const char* n : names)
        EXPECT_NE(M().FindTexture(n), nullptr) << n;
    CTexture* d = M().GetDefaultTexture();
    EXPECT_EQ(d->m_UsedWidth, 16u);
    EXPECT_EQ(d->GetEffectiveQuality(), 5);
    EXPECT_NE(d->m_Device, nullptr);
    EXPECT_EQ(M().GetNormalizationCubeMap()->KindBits(), uint32_t(ETextureKind::CUBE));
    CTexture* stereo = M().GetStereoTexture();
    EXPECT_EQ(stereo->m_UsedWidth, 1u);
    EXPECT_EQ(stereo->GetDeviceFormat(), 33u) << "R32F";
}

TEST_F(TextureManagerTest, NullModeRecordsTheNullLimitsAndMakesNoDeviceTextures)
{
    CNullRenderer null;
    g_Renderer = &null;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    M().Initialize(true);
    EXPECT_EQ(M().GetMaxWidth(), 1024u);
    EXPECT_EQ(M().GetMaxHeight(), 1024u);
    EXPECT_EQ(M().GetMaxDepth(), 1u);
    EXPECT_EQ(M().GetDefaultTexture()->m_Device, nullptr);
    EXPECT_NE(CLogCapture::Text().find("Max texture dimensions: 1024x1024x1"), std::string::npos);
    M().Shutdown();
    g_Renderer = nullptr;
}

TEST_F(TextureManagerTest, NamesAreNumberedLowerCasedOrUsedAsGiven)
{
    CFakeRendererScope scope;
    // The numbering counter is 7 after the seven built-in textures.
    ASSERT_EQ(M().GetNumbering(), 7u);
    CTexture* a = M().CreateTexture("Rock/Wall", 0);
    CTexture* b = M().CreateTexture("Rock/Wall", 0);
    EXPECT_EQ(a->m_Name, "rock/wall_7");
    EXPECT_EQ(b->m_Name, "rock/wall_8");
    const size_t before = M().Count();
    CTexture* c = M().CreateTexture("Bare", FTexture::SKIP_NUMBERING);
    CTexture* d = M().CreateTexture("Bare", FTexture::SKIP_NUMBERING);
    EXPECT_EQ(c->m_Name, "bare");
    EXPECT_EQ(d->m_Name, "bare");
    EXPECT_EQ(c->m_CreationFlags, 0u) << "SkipNumbering is never stored";
    EXPECT_EQ(M().Count(), before + 1) << "the second insertion is refused";
    EXPECT_EQ(M().FindTexture("bare"), c);
    EXPECT_TRUE(M().Release(d)) << "a texture outside the table is still freed";
    for (CTexture* t : {a, b, c})
        M().Release(t);
}

TEST_F(TextureManagerTest, NamesThatDoNotFitWithTheirNumberAreRefused)
{
    CFakeRendererScope scope;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    const std::string fits(250, 'a');    // "_7" still fits in 255 characters
    const std::string tooLong(254, 'a'); // "_7" does not
    CTexture* t = M().CreateTexture(fits.c_str(), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Name.size(), 252u);
    EXPECT_EQ(M().CreateTexture(tooLong.c_str(), 0), nullptr);
    EXPECT_EQ(M().CreateTexture(std::string(300, 'b').c_str(), FTexture::SKIP_NUMBERING), nullptr);
    EXPECT_NE(CLogCapture::Text().find("texture name too long"), std::string::npos);
    M().Release(t);
}

TEST_F(TextureManagerTest, LookupRules)
{
    CFakeRendererScope scope;
    CTexture* plain = M().CreateTexture("plain.dds", FTexture::SKIP_NUMBERING);
    CTexture* vertex = M().CreateTexture("vt.dds", FTexture::SKIP_NUMBERING | FTexture::VERTEX_TEXTURE);
    CTexture* linear = M().CreateTexture("lin.dds", FTexture::SKIP_NUMBERING | FTexture::LINEAR);
    struct SCase {
        const char* m_Name;
        uint32_t m_Flags;
        CTexture* m_Expected;
    };
    const SCase cases[] = {
        {"plain.dds", 0, plain},
        {"plain.dds", FTexture::VERTEX_TEXTURE, plain}, // no flag the key lacks
        {"vt.dds", 0, nullptr},                         // VertexTexture differs
        {"vt.dds", FTexture::VERTEX_TEXTURE, vertex},
        {"vt.dds", FTexture::ANY, vertex},
        {"lin.dds", 0, linear}, // agrees on VertexTexture
        {"data/textures/plain.dds", 0, plain},
        {"data\\textures\\plain.dds", 0, plain},
        {"Plain.dds", 0, nullptr}, // names are case-sensitive
        {"plain", 0, nullptr},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(M().LookupTexture(c.m_Name, c.m_Flags), c.m_Expected) << c.m_Name << " " << c.m_Flags;
    for (CTexture* t : {plain, vertex, linear})
        M().Release(t);
}

TEST_F(TextureManagerTest, FitTextureTable)
{
    CFakeRendererScope scope;
    struct SCase {
        const char* m_What;
        uint32_t m_Format, m_W, m_H, m_Levels;
        uint32_t m_Quality; ///< default quality
        uint32_t m_UsedW, m_UsedH, m_Skip;
        bool m_KeepsMips;
    };
    const SCase cases[] = {
        {"too large", ImageKitFormat::A8R8G8B8, 4096, 4096, 13, 5, 2048, 2048, 1, true},
        {"quality 2", ImageKitFormat::A8R8G8B8, 256, 256, 9, 2, 64, 64, 2, true},
        {"quality 3", ImageKitFormat::A8R8G8B8, 256, 256, 9, 3, 128, 128, 1, true},
        {"below the threshold", ImageKitFormat::A8R8G8B8, 32, 32, 6, 2, 32, 32, 0, true},
        {"single level", ImageKitFormat::A8R8G8B8, 256, 256, 1, 2, 256, 256, 0, true},
        {"single level at the limit", ImageKitFormat::A8R8G8B8, 2048, 2048, 1, 2, 512, 512, 2, true},
        {"DXT1 2x2", ImageKitFormat::DXT1, 2, 2, 1, 5, 4, 4, 0, true},
        {"DXT5 6x10", ImageKitFormat::DXT5, 6, 10, 1, 5, 4, 8, 0, true},
        {"3x5", ImageKitFormat::A8R8G8B8, 3, 5, 1, 5, 3, 5, 0, false},
        {"1x1", ImageKitFormat::A8R8G8B8, 1, 1, 1, 5, 1, 1, 0, false},
    };
    for (const SCase& c : cases) {
        M().SetDefaultQuality(c.m_Quality);
        CTexture* t = M().CreateTexture("fit", 0);
        t->SetState(CTexture::STATE_MIPS, true);
        CILImage* image = Image(c.m_Format, c.m_W, c.m_H, c.m_Levels);
        M().LoadTextureFromImage(t, image);
        IL_DestroyImage(&image);
        EXPECT_EQ(t->m_UsedWidth, c.m_UsedW) << c.m_What;
        EXPECT_EQ(t->m_UsedHeight, c.m_UsedH) << c.m_What;
        EXPECT_EQ(t->m_MipSkip, c.m_Skip) << c.m_What;
        EXPECT_EQ(t->m_ImageWidth, c.m_W) << c.m_What;
        EXPECT_EQ(t->HasState(CTexture::STATE_MIPS), c.m_KeepsMips) << c.m_What;
        EXPECT_NE(t->m_Device, nullptr) << c.m_What;
        M().Release(t);
    }
}

TEST_F(TextureManagerTest, TooLargeTexturesAreScaledDownWithOneLine)
{
    CFakeRendererScope scope;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    EXPECT_TRUE(M().CheckDimensions(4096, 4096, 1));
    EXPECT_NE(CLogCapture::Text().find("(scalling down) [4096:4096:1]"), std::string::npos);
}

TEST_F(TextureManagerTest, TwentyFourBitImagesGoUpAsThirtyTwoBits)
{
    CFakeRendererScope scope;
    CTexture* t = M().CreateTexture("rgb", 0);
    CILImage* image = Image(ImageKitFormat::R8G8B8, 5, 3);
    image->GetData()[0] = 0x11, image->GetData()[1] = 0x22, image->GetData()[2] = 0x33;
    SFakeDevice::Get().m_Writes.clear();
    M().LoadTextureFromImage(t, image);
    EXPECT_EQ(image->GetFormat(), uint32_t(ImageKitFormat::R8G8B8)) << "the caller's image is unchanged";
    IL_DestroyImage(&image);
    ASSERT_EQ(SFakeDevice::Get().m_Writes.size(), 1u);
    const SFakeWrite& w = SFakeDevice::Get().m_Writes[0];
    EXPECT_EQ(w.m_Format, 3u) << "X8R8G8B8";
    EXPECT_EQ(w.m_RowPitch, 5u * 4);
    EXPECT_EQ(w.m_FirstBytes, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF})) << "alpha filled in";
    M().Release(t);
}

TEST_F(TextureManagerTest, UpdateTextureChoosesTheCodeByBitDepth)
{
    CFakeRendererScope scope;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    CTexture* t = M().CreateTexture("video", 0);
    M().UpdateTexture(t, nullptr, 0, 0, 0, 0, 4, 4, 16, 32);
    EXPECT_NE(CLogCapture::Text().find("update failed! Missing low-level texture handle!"), std::string::npos);
    CILImage* image = Image(ImageKitFormat::A8R8G8B8, 8, 8);
    M().LoadTextureFromImage(t, image);
    IL_DestroyImage(&image);
    uint8_t pixels[8 * 8 * 4] = {};
    const struct {
        uint32_t m_Bits, m_Code, m_Pitch;
    } cases[] = {{8, 14, 32}, {16, 8, 32}, {32, 2, 32}, {24, 3, 16}, {12, 0, 32}};
    for (const auto& c : cases) {
        SFakeDevice::Get().m_Writes.clear();
        M().UpdateTexture(t, pixels, 0, 0, 1, 1, 4, 4, 32, c.m_Bits);
        ASSERT_EQ(SFakeDevice::Get().m_Writes.size(), 1u);
        EXPECT_EQ(SFakeDevice::Get().m_Writes[0].m_Format, c.m_Code) << c.m_Bits;
        EXPECT_EQ(SFakeDevice::Get().m_Writes[0].m_RowPitch, c.m_Pitch) << c.m_Bits;
    }
    M().Release(t);
}

TEST_F(TextureManagerTest, LoadTextureFallsBackToTheDefaultTexture)
{
    CFakeRendererScope scope;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    CTexture* d = M().GetDefaultTexture();
    const int32_t refs = d->GetRefCount();
    EXPECT_EQ(M().LoadTexture(nullptr, 1, 0, "Tester"), d);
    EXPECT_EQ(M().LoadTexture("", 1, 0, "Tester"), d);
    EXPECT_NE(
        CLogCapture::Text().find("CTextureManager::LoadTexture: invalid param: null file name ptr - offender: Tester!"),
        std::string::npos);
    EXPECT_EQ(M().LoadTexture("Data/Missing.dds", 1, 0, "Tester"), d);
    EXPECT_NE(CLogCapture::Text().find("Missing texture 'data/missing.dds' used by 'Tester'!"), std::string::npos);
    EXPECT_EQ(d->GetRefCount(), refs + 3);
    for (int i = 0; i < 3; ++i)
        M().Release(d);
}

TEST_F(TextureManagerTest, RegistrationDuplicatesAndPackTexturesWaitingAtCountZero)
{
    CFakeRendererScope scope;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    uint32_t texels[4 * 4] = {};
    STextureLevel levels[3] = {{texels, 16, 64}, {texels, 8, 16}, {texels, 4, 4}};
    CTexture* t = M().RegisterTexture("Wall.dds", 4, 4, 1, 3, ImageKitFormat::A8R8G8B8, ETextureKind::PLAIN, levels);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Name, "wall.dds");
    EXPECT_TRUE(t->HasState(CTexture::STATE_MIPS));
    EXPECT_EQ(t->GetDeviceFormat(), 2u);
    ASSERT_NE(t->m_Device, nullptr);
    EXPECT_EQ(reinterpret_cast<SFakeTexture*>(t->m_Device)->m_Desc.m_MemoryCategory, 61u);
    EXPECT_EQ(M().RegisterTexture("wall.dds", 4, 4, 1, 1, 2, ETextureKind::PLAIN, levels), nullptr);
    EXPECT_NE(CLogCapture::Text().find(".. texture 'wall.dds' is already registered [from null]"), std::string::npos);
    // Hostile sizes never reach the device.
    EXPECT_EQ(M().RegisterTexture("huge", 20000, 4, 1, 1, 2, ETextureKind::PLAIN, levels), nullptr);
    EXPECT_EQ(M().RegisterTexture("levels", 4, 4, 1, 9, 2, ETextureKind::PLAIN, levels), nullptr);
    // A pack texture waits with count 0 while packed textures are kept.
    t->m_Pack = reinterpret_cast<CResourceDataPack*>(0x10);
    EXPECT_EQ(M().SetReleasePackedTextures(false), 0u);
    EXPECT_FALSE(M().Release(t));
    EXPECT_EQ(M().FindTexture("wall.dds"), t);
    EXPECT_EQ(t->GetRefCount(), 0);
    EXPECT_EQ(M().SetReleasePackedTextures(true), 1u);
    t->m_Pack = nullptr;
    M().Destroy(t);
    EXPECT_EQ(M().FindTexture("wall.dds"), nullptr);
}

TEST_F(TextureManagerTest, RefusedFormatsLeaveNoDeviceTexture)
{
    CFakeRendererScope scope;
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    SFakeDevice::Get().m_RefuseFormats = true;
    uint32_t texels[16] = {};
    STextureLevel level{texels, 16, 64};
    EXPECT_EQ(M().RegisterTexture("bad.dds", 4, 4, 1, 1, 2, ETextureKind::PLAIN, &level), nullptr);
    EXPECT_NE(CLogCapture::Text().find("texture 'bad.dds' format/size/etc invalid - not created, not registered "
                                       "[size=4x4x1, format=A8R8G8B8]!"),
              std::string::npos);
    EXPECT_EQ(M().FindTexture("bad.dds"), nullptr);
    CTexture* t = M().CreateTexture("img", 0);
    CILImage* image = Image(ImageKitFormat::A8R8G8B8, 4, 4);
    M().LoadTextureFromImage(t, image);
    IL_DestroyImage(&image);
    EXPECT_EQ(t->m_Device, nullptr);
    EXPECT_EQ(t->m_UsedWidth, 4u) << "the texture keeps its sizes";
    EXPECT_NE(CLogCapture::Text().find("cannot load texture 'img_7' - cannot convert format 'UNKNOWN'"),
              std::string::npos);
    M().Release(t);
}

TEST_F(TextureManagerTest, ShutdownReportsLeakedTextures)
{
    CFakeRendererScope scope(true);
    CLogCapture log(FLogCapture::CONSOLE_ONLY, "TexMgr", Log::ELevel::DEBG);
    M().CreateTexture("leak_a", 0);
    M().CreateTexture("leak_b", 0);
    M().Shutdown();
    const std::string& text = CLogCapture::Text();
    EXPECT_NE(text.find("===== U N R E L E A S E D   T E X T U R E S [2] ====="), std::string::npos);
    EXPECT_NE(text.find(": leak_a_7, 1 ref(s)"), std::string::npos);
    EXPECT_NE(text.find(": leak_b_8, 1 ref(s)"), std::string::npos);
    EXPECT_NE(text.find("=================================================="), std::string::npos);
    EXPECT_EQ(M().Count(), 0u);
    EXPECT_EQ(SFakeDevice::Get().m_Live, 0u) << "every device texture is released";
}

TEST_F(TextureManagerTest, FlagNamesAndFormatTable)
{
    EXPECT_EQ(TextureFlagsToString(0), "None");
    EXPECT_EQ(TextureFlagsToString(0xFFFFFFFFu), "Undefined");
    EXPECT_EQ(TextureFlagsToString(FTexture::DEPTH_STENCIL | FTexture::ESRAM | FTexture::RENDER_TARGET | 0x40),
              "RenderTarget|ESRAM|DepthStencil");
    struct SCase {
        uint32_t m_Image, m_Texture, m_Bits, m_Alpha;
    };
    const SCase cases[] = {{0, 0, 24, 0},  {2, 2, 32, 8},   {17, 17, 4, 1},    {18, 19, 8, 4},
                           {19, 21, 8, 4}, {30, 32, 64, 0}, {33, 35, 128, 32}, {35, 37, 32, 0},
                           {52, 54, 0, 0}, {89, 97, 0, 0},  {97, 105, 16, 0},  {98, 255, 0, 0}};
    for (const SCase& c : cases) {
        EXPECT_EQ(TextureFormatOfImage(c.m_Image), c.m_Texture) << c.m_Image;
        EXPECT_EQ(TextureFormatRow(c.m_Texture).m_BitsPerPixel, c.m_Bits) << c.m_Image;
        EXPECT_EQ(TextureFormatRow(c.m_Texture).m_AlphaBits, c.m_Alpha) << c.m_Image;
    }
    EXPECT_EQ(TextureFormatRow(18).m_TextureFormat, 255u) << "DXT2 has no row";
    EXPECT_EQ(NullModeTextureFormat(1), 255u);
    EXPECT_EQ(NullModeTextureFormat(24), 255u);
    EXPECT_EQ(NullModeTextureFormat(97), 105u);
}
