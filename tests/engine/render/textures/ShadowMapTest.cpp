// Shadow maps: atlas sizes and viewports, cascade counts, spot numbering and
// sharing, devices without shadow maps, and the default cube map.
#include "FakeDevice.h"

#include "enginecore/render/shadows/ShadowMaps.h"

#include <gtest/gtest.h>

namespace {

class ShadowMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Scope = new CFakeRendererScope;
        CShadowMapManager::Create();
        ASSERT_TRUE(g_ShadowMapManager->Initialize());
    }
    void TearDown() override
    {
        CShadowMapManager::Destroy();
        delete m_Scope;
    }
    CFakeRendererScope* m_Scope = nullptr;
};

} // namespace

TEST_F(ShadowMapTest, AtlasSizesAndViewports)
{
    CShadowMapManager& m = *g_ShadowMapManager;
    ASSERT_TRUE(m.CreateHierarchicalShadowMap(512, true));
    ASSERT_TRUE(m.CreateHierarchicalShadowMap(1024, true));
    ASSERT_EQ(m.m_Hierarchical.size(), 1u) << "a second map replaces the first";
    CHierarchicalShadowMap* map = m.m_Hierarchical[0];
    EXPECT_EQ(map->GetKind(), 4u);
    EXPECT_EQ(map->m_Textures[0]->m_UsedWidth, 2048u);
    EXPECT_EQ(map->m_Textures[0]->m_Name, "hsm0");
    EXPECT_EQ(map->m_Textures[3], map->m_Textures[0]);
    EXPECT_EQ(map->GetSize(), 1024u);
    const float expected[4] = {1024, 1024, 1024, 1024};
    EXPECT_EQ(std::vector<float>(map->m_Viewports[3], map->m_Viewports[3] + 4),
              std::vector<float>(expected, expected + 4));
    map->SetSize(2048);
    m.ApplyShadowMapResize();
    EXPECT_EQ(map->m_Textures[0]->m_UsedWidth, 2048u);
    EXPECT_EQ(map->m_Viewports[1][0], 1024.0f);
    EXPECT_EQ(map->m_Viewports[2][3], 1024.0f);
    map->SetCascadeCount(2);
    EXPECT_EQ(map->GetCascadeCount(), 4u);
    const uint32_t flags = map->m_Textures[0]->m_CreationFlags;
    EXPECT_EQ(flags, uint32_t(FTexture::SHADOW_MAP | FTexture::DEPTH_STENCIL));
}

TEST_F(ShadowMapTest, SeparateCascadesAndMatrices)
{
    CShadowMapManager& m = *g_ShadowMapManager;
    ASSERT_TRUE(m.CreateHierarchicalShadowMap(256, false));
    CHierarchicalShadowMap* map = m.m_Hierarchical[0];
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(map->GetTexture(i)->m_Name, "hsm" + std::to_string(i));
    float in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    map->SetCascadeMatrix(1, in, true);
    float out[16];
    map->GetCascadeMatrix(out, 1);
    EXPECT_EQ(out[4], -5.0f);
    EXPECT_EQ(out[0], 1.0f);
}

TEST_F(ShadowMapTest, SpotMapsAreNumberedByCountAndShareNames)
{
    CShadowMapManager& m = *g_ShadowMapManager;
    ASSERT_TRUE(m.CreateSpotShadowMap(256));
    ASSERT_TRUE(m.CreateSpotShadowMap(256));
    EXPECT_EQ(m.m_Spots[0]->m_Texture->m_Name, "spotsm0");
    EXPECT_EQ(m.m_Spots[1]->m_Texture->m_Name, "spotsm1");
    CTexture* second = m.m_Spots[1]->m_Texture;
    m.DestroySpotShadowMap(m.m_Spots[0]);
    ASSERT_TRUE(m.CreateSpotShadowMap(256));
    EXPECT_EQ(m.m_Spots[1]->m_Texture, second) << "numbered 1 again: the surviving texture is shared";
    EXPECT_EQ(second->GetRefCount(), 2);
    m.m_Spots[0]->SetCascadeCount(2);
    EXPECT_EQ(m.m_Spots[0]->GetCascadeCount(), 2u);
    m.m_Spots[0]->SetCascadeCount(9);
    EXPECT_EQ(m.m_Spots[0]->GetCascadeCount(), 4u) << "script counts are kept within 1 to 4";
    float matrix[16];
    m.m_Spots[0]->GetCascadeMatrix(matrix, 3);
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[1], 0.0f);
}

TEST_F(ShadowMapTest, SizesAreClampedToTheDevice)
{
    CShadowMapManager& m = *g_ShadowMapManager;
    ASSERT_TRUE(m.CreateSpotShadowMap(100000));
    EXPECT_EQ(m.m_Spots[0]->m_Texture->m_UsedWidth, 2048u);
    ASSERT_TRUE(m.CreateHierarchicalShadowMap(4096, true));
    EXPECT_EQ(m.m_Hierarchical[0]->m_Textures[0]->m_UsedWidth, 2048u);
    EXPECT_EQ(ClampShadowMapSize(0, 2048), 1u);
    EXPECT_EQ(ClampCascadeCount(0), 1u);
}

TEST_F(ShadowMapTest, DevicesWithoutShadowMapsGetNone)
{
    SFakeDevice::Get().m_Caps.m_FeatureClass = 1;
    delete m_Scope->m_Renderer;
    m_Scope->m_Renderer = new CRenderer(1);
    g_Renderer = m_Scope->m_Renderer;
    CShadowMapManager& m = *g_ShadowMapManager;
    EXPECT_FALSE(m.CreateHierarchicalShadowMap(512, true));
    EXPECT_FALSE(m.CreateSpotShadowMap(512));
    EXPECT_TRUE(m.m_Hierarchical.empty());
    EXPECT_TRUE(m.m_Spots.empty());
    EXPECT_EQ(ShadowMapKindFor(9), 2u);
    EXPECT_EQ(ShadowMapKindFor(1), 0u);
}

TEST_F(ShadowMapTest, TargetsFollowDeviceResets)
{
    uint32_t created = 0;
    SFakeDevice::Get().m_Ops.RCreateRenderTarget = [](uint32_t, uint32_t, uint32_t, uint32_t) {
        return reinterpret_cast<RRenderTargetSet*>(new int(0));
    };
    SFakeDevice::Get().m_Ops.RReleaseRenderTarget = [](RRenderTargetSet** set) {
        delete reinterpret_cast<int*>(*set);
        *set = nullptr;
    };
    CShadowMapManager& m = *g_ShadowMapManager;
    ASSERT_TRUE(m.CreateSpotShadowMap(64));
    RRenderTargetSet* before = m.m_Spots[0]->m_Targets;
    EXPECT_NE(before, nullptr);
    ASSERT_TRUE(m_Scope->m_Renderer->ResetRenderer());
    EXPECT_NE(m.m_Spots[0]->m_Targets, nullptr);
    EXPECT_NE(m.m_Spots[0]->m_Texture->m_Device, nullptr);
    (void)created;
}

TEST_F(ShadowMapTest, DefaultCubeMapHoldsOneReference)
{
    CTexture* cube = CTextureManager::Get().GetNormalizationCubeMap();
    const int32_t refs = cube->GetRefCount();
    CDynCubeMapManager::Get().SetDefaultCubeMapTexture(cube);
    EXPECT_EQ(cube->GetRefCount(), refs + 1);
    CDynCubeMapManager::Get().SetDefaultCubeMap("missing_cube.dds");
    EXPECT_EQ(cube->GetRefCount(), refs);
    EXPECT_EQ(CDynCubeMapManager::Get().GetDefaultCubeMap(), CTextureManager::Get().GetDefaultTexture());
    CDynCubeMapManager::Get().ReleaseDefaultCubeMap();
    EXPECT_EQ(CDynCubeMapManager::Get().GetDefaultCubeMap(), nullptr);
}
