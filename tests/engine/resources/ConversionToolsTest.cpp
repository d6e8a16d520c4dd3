// The conversion tools' own tables and bridges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "enginecore/render/RendererTypes.h"
#include "enginecore/render/ShaderConstSemantics.h"
#include "enginecore/resources/ConversionTools.h"
#include "enginecore/resources/ResourceDataPackBuilder.h"

class ConversionToolsTest : public ::testing::Test {
protected:
    void SetUp() override { m_Tools = CreateConversionTools(); }
    void TearDown() override { delete m_Tools; }
    IConversionTools* m_Tools = nullptr;
};

TEST_F(ConversionToolsTest, EffectPrototypes)
{
    const std::string t0 = m_Tools->GetEffectDefPrototypes(0);
    EXPECT_EQ(t0.substr(0, 13), "!keyf(f,f) \r\n");
    EXPECT_NE(t0.find("!fps(f) \r\n!StandardDef() \r\n"), std::string::npos);
    EXPECT_EQ(t0.substr(t0.size() - 11), "!Meter() \r\n");
    const std::string t11 = m_Tools->GetEffectDefPrototypes(11);
    size_t line = 0;
    for (int i = 0; i < 6; ++i)
        line = t11.find("\r\n", line) + 2;
    EXPECT_EQ(t11.substr(line, 20), "!value(s)!mode(s) \r\n");
    const std::string t10 = m_Tools->GetEffectDefPrototypes(10);
    EXPECT_EQ(t10.substr(0, 13), "!keyf(f,f) \r\n");
    EXPECT_EQ(t10.find("!fps"), std::string::npos);
    EXPECT_STREQ(m_Tools->GetEffectDefPrototypes(12), "");
    EXPECT_STREQ(m_Tools->GetEffectDefPrototypes(-1), "");
}

TEST_F(ConversionToolsTest, RendererAndLightTypes)
{
    const std::pair<uint32_t, const char*> types[] = {{0, "Null"},   {1, "DX9_OBSOLETE"}, {3, "DX11"},
                                                      {9, "OpenGL"}, {10, "Null"},        {42, "Null"}};
    for (const auto& t : types)
        EXPECT_STREQ(m_Tools->GetRendererTypeInfo(t.first)->m_Name, t.second);
    EXPECT_EQ(m_Tools->GetLightTypeId("spot"), 5u);
    EXPECT_EQ(m_Tools->GetLightTypeId("envprobe"), 0u);
    EXPECT_EQ(m_Tools->GetLightTypeId("Spot"), 21u);
    EXPECT_EQ(m_Tools->GetLightTypeId("no such light"), 21u);
    EXPECT_STREQ(m_Tools->GetLightTypeName(2), "sun");
    EXPECT_STREQ(m_Tools->GetLightTypeName(21), "");
}

TEST_F(ConversionToolsTest, ShaderConstantsByName)
{
    ASSERT_EQ(m_Tools->GetShaderConstantCount(), 57u);
    const SShaderConstSemantic* table = m_Tools->GetShaderConstants();
    EXPECT_EQ(table, g_ShaderConstSemantics);
    for (uint32_t i = 0; i < 57; ++i)
        EXPECT_EQ(table[i].m_Id, i);
    const SShaderConstSemantic* const* byName = m_Tools->GetShaderConstantsByName();
    EXPECT_STREQ(byName[0]->m_Name, "BACKBUFFER_PARAMS");
    for (uint32_t i = 1; i < 57; ++i)
        EXPECT_LT(std::strcmp(byName[i - 1]->m_Name, byName[i]->m_Name), 0);
    EXPECT_STREQ(table[33].m_Alias, "RT_PARAMS");
    EXPECT_EQ(table[28].m_MaxRegisters, 1536u);
}

TEST_F(ConversionToolsTest, NumberedPatterns)
{
    const std::pair<const char*, bool> names[] = {
        {"shot_XX.wav", true}, {"shot_xx.wav", true}, {"shot_Xx.wav", false}, {"shot.wav", false}};
    for (const auto& n : names)
        EXPECT_EQ(m_Tools->HasNumberedPattern(n.first), n.second) << n.first;
    std::vector<ksl::string_base<char>> out;
    m_Tools->ExpandNumberedNames("shot_xx.wav?03", out);
    m_Tools->ExpandNumberedNames("plain.wav", out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_STREQ(out[0].c_str(), "shot_00.wav");
    EXPECT_STREQ(out[2].c_str(), "shot_02.wav");
    EXPECT_STREQ(out[3].c_str(), "plain.wav");
}

TEST_F(ConversionToolsTest, PackBuildersAndAbsentServices)
{
    CResourceDataPackBuilder* b = m_Tools->CreatePackBuilder();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetLogicalResourceCount(), 0);
    m_Tools->ReleasePackBuilder(b);
    m_Tools->ReleasePackBuilder(nullptr);
    EXPECT_STREQ(m_Tools->GetVarListFileName(), "varlist.scr");
    EXPECT_TRUE(m_Tools->IsVarMgrMissing());
    EXPECT_EQ(m_Tools->ConvertMesh(SMeshConversionDesc{}), nullptr);
    EXPECT_EQ(m_Tools->GetMeshRecord(nullptr, 100000), nullptr);
    EXPECT_EQ(m_Tools->GetMeshValue(nullptr, 7, 9), 0u);
    EXPECT_EQ(m_Tools->GetMaterialIdsForFile("a.msh", nullptr, 0), 0u);
    std::vector<uint8_t> header{1}, data{2};
    EXPECT_FALSE(m_Tools->ReadHeaderAndData("missing.anm", false, header, data));
    EXPECT_TRUE(header.empty());
    EXPECT_TRUE(data.empty());
}
