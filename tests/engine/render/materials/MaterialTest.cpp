// The material handle over its record, the null material and the vertex
// attribute check.
#include "../dynamic/DynamicFixture.h"
#include "enginecore/render/NullRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/surfaces/SurfaceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

/// A record of passes with the given techniques and a template.
struct SRecordFixture {
    SRecordFixture(std::vector<uint8_t> techniques, uint8_t fallback)
    {
        entry.m_Name = "pack_name";
        record.m_Entry = &entry;
        record.m_Template = &tmpl;
        record.m_PassCount = uint8_t(techniques.size());
        for (size_t i = 0; i < techniques.size(); ++i)
            record.m_Techniques[i] = techniques[i];
        record.m_Fallback = fallback;
        record.m_TextureCount = 2;
        material.m_Record = &record;
    }
    SMaterialPackEntry entry;
    SMaterialTemplate tmpl;
    SMaterialRecord record;
    IMaterial material;
};

TEST(MaterialTest, PassesByTechniqueWithFallbackAndBounds)
{
    SRecordFixture f({0, 2, 2}, 1);
    IMaterial& m = f.material;
    struct SCase {
        uint32_t m_Technique;
        int m_Pass; ///< -1: null
    };
    const SCase cases[] = {{0, 0}, {2, 1}, {1, 1}, {3, -1}, {63, -1}, {64, -1}, {255, -1}, {0xFFFFFFFF, -1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Technique);
        IMaterialPass* expected = c.m_Pass < 0 ? nullptr : &f.record.m_Passes[c.m_Pass];
        EXPECT_EQ(m.GetPass(c.m_Technique), expected);
    }
    // Without a fallback, technique 1 has no pass; a fallback index past the
    // passes is none as well.
    f.record.m_Fallback = 255;
    EXPECT_EQ(m.GetPass(1), nullptr);
    f.record.m_Fallback = 7;
    EXPECT_EQ(m.GetPass(1), nullptr);
    EXPECT_EQ(m.GetFallbackPassIndex(), IMaterial::NO_FALLBACK);
    IMaterial absent;
    EXPECT_EQ(absent.GetPass(0), nullptr);
    EXPECT_EQ(absent.GetPassCount(), 0u);
}

TEST(MaterialTest, ReleaseAnswersTrueOnceUnderContention)
{
    SRecordFixture f({0}, 255);
    IMaterial& m = f.material;
    EXPECT_EQ(m.GetRefCount(), 1);
    for (int i = 0; i < 799; ++i)
        m.AddRef();
    std::atomic<int> zeros{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                zeros += m.Release() ? 1 : 0;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(zeros.load(), 1);
    EXPECT_EQ(m.GetRefCount(), 0);
    IMaterial absent;
    EXPECT_FALSE(absent.Release());
    EXPECT_EQ(absent.GetRefCount(), -1);
}

TEST(MaterialTest, OnlyClonedMaterialsChangeTextures)
{
    SRecordFixture f({0}, 255);
    IMaterial& m = f.material;
    CTexture* marker = reinterpret_cast<CTexture*>(uintptr_t(0x40));
    f.record.m_Textures[0].m_Texture = marker;
    EXPECT_FALSE(m.HasOwnName());
    EXPECT_FALSE(m.SetTexture(0, nullptr));
    EXPECT_EQ(f.record.m_Textures[0].m_Texture, marker);
    EXPECT_FALSE(m.ChangeTextureByName(0, nullptr));

    f.record.m_Textures[0].m_Texture = nullptr;
    f.record.m_OwnName = "clone_1";
    EXPECT_TRUE(m.HasOwnName());
    EXPECT_STREQ(m.GetName(), "clone_1");
    EXPECT_FALSE(m.SetTexture(2, nullptr)); // past the texture count
    EXPECT_TRUE(m.SetTexture(1, nullptr));
    f.record.m_OwnName = "";
    EXPECT_STREQ(m.GetName(), "pack_name");
}

TEST(MaterialTest, TemplateValuesAndAbsentRecords)
{
    SRecordFixture f({0}, 255);
    f.tmpl.m_KeyHigh = 0x12;
    f.tmpl.m_KeyLow = 0x34;
    f.tmpl.m_LoadFlags = 0xBEEF;
    uint32_t key = 0;
    EXPECT_EQ(f.material.GetTemplateKey(&key), &key);
    EXPECT_EQ(key, 0x120034u);
    EXPECT_EQ(f.material.GetLoadFlags(), 0xBEEF);
    std::unique_ptr<IMaterialReflection> reflection(f.material.CreateReflection());
    EXPECT_NE(reflection, nullptr);

    IMaterial absent;
    EXPECT_EQ(absent.GetName(), nullptr);
    EXPECT_TRUE(absent.GetRequiredAttributes().empty());
    EXPECT_EQ(absent.CreateReflection(), nullptr);
    EXPECT_EQ(absent.GetTextureName(0), nullptr);

    INullMaterial null("n.mtl", 0x11, 77);
    key = 5;
    null.GetTemplateKey(&key);
    EXPECT_EQ(key, 0u);
    EXPECT_STREQ(null.GetName(), "n.mtl");
    EXPECT_TRUE(null.HasOwnName());
    EXPECT_EQ(null.GetKey(), 77u);
    EXPECT_FALSE(null.GetExtraFlag());
    EXPECT_TRUE(null.Release());
}

TEST(MaterialTest, UsesParameterReadsTheTemplatePassTables)
{
    SRecordFixture f({0, 1}, 255);
    const uint16_t table[] = {uint16_t((5 << 7) | 1), uint16_t((9 << 7) | 2), uint16_t((300 << 7) | 2)};
    SMaterialTemplatePass tp;
    tp.m_Tables[3] = table;
    tp.m_Counts[3] = 3;
    f.record.m_Passes[1].m_TemplateData = &tp;
    EXPECT_TRUE(f.material.UsesParameter(9));
    EXPECT_TRUE(f.material.UsesParameter(300));
    EXPECT_FALSE(f.material.UsesParameter(5)); // low bits say it is no parameter id
    EXPECT_FALSE(f.material.UsesParameter(10));
}

using VertexAttributeCheck = DynamicFixture;

TEST_F(VertexAttributeCheck, MissingAttributesAreListedThenTheMaterial)
{
    CSurface* surface = Make({0x3F0400, 0x3F0205}); // position, texture coordinate 0
    ASSERT_NE(surface, nullptr);
    SRecordFixture f({0}, 255);
    f.tmpl.m_LoadFlags = 0x2A;
    struct SCase {
        const char* m_Name;
        std::vector<uint32_t> m_Required;
        const char* m_Expected;
    };
    const SCase cases[] = {
        {"all present", {0, 5}, ""},
        {"second texture coordinate",
         {0, 5, 5 | (1 << 5)},
         "attribute missing: TexCoord1\nrequired by pack_name & 002A"},
        {"two missing, one unknown usage",
         {3, 20 | (2 << 5)},
         "attribute missing: Normal0\nattribute missing: Unknown2\nrequired by pack_name & 002A"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        f.tmpl.m_RequiredAttributes.clear();
        for (uint32_t w : c.m_Required)
            f.tmpl.m_RequiredAttributes.push_back(w);
        ksl::string result("stale");
        EXPECT_STREQ(CheckVertexAttributes(result, &f.material, surface).c_str(), c.m_Expected);
    }
    ksl::string result;
    EXPECT_STREQ(CheckVertexAttributes(result, nullptr, surface).c_str(), "NULL passed as argument!");
    EXPECT_STREQ(CheckVertexAttributes(result, &f.material, nullptr).c_str(), "NULL passed as argument!");
    CNullRenderer null;
    IHLRenderer* saved = g_Renderer;
    g_Renderer = &null;
    EXPECT_STREQ(CheckVertexAttributes(result, nullptr, nullptr).c_str(), "");
    g_Renderer = saved;
}

} // namespace
