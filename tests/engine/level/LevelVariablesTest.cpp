// The level's engine variables: the required list, ranges, wind, ocean and
// the saved values, and the level's variable script.
#include "LevelFixture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using leveltest::LevelFixture;

namespace {
::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new leveltest::CLevelClassesEnvironment);

class LevelVariables : public LevelFixture {
protected:
    void WriteFiles() override
    {
        Write("levels/windy.scr", "VarVec3(\"v_wind_dir\", [0, 0, 2])\nVarFloat(\"f_wind_power\", 3.0)\n"
                                  "VarFloat(\"f_rain_strength\", 0.25)\n");
    }
    void SetF(const char* name, float v) { ASSERT_TRUE(g_VarMgr->SetFloat(name, v, m_Set)) << name; }
    void SetI(const char* name, int32_t v) { ASSERT_TRUE(g_VarMgr->SetInt(name, v, m_Set)) << name; }
    void SetV(const char* name, const vec3& v) { ASSERT_TRUE(g_VarMgr->SetVec3(name, v, m_Set)) << name; }
};

} // namespace

TEST_F(LevelVariables, SampleVarlistBindsEveryVariableAndReleasesThem)
{
    CVar* objects = g_VarMgr->FindVar("f_engine_visrange_objects", EVarType::FLOAT, false);
    ASSERT_NE(objects, nullptr);
    const int32_t refs = objects->m_RefCount;
    {
        std::unique_ptr<CLevel> level = MakeLevel();
        for (uint32_t i = 0; i < ELevelVar::COUNT; ++i)
            EXPECT_NE(level->GetVarHandle(ELevelVar::TYPE(i)), nullptr) << "variable " << i;
        EXPECT_EQ(objects->m_RefCount, refs + 1);
        EXPECT_EQ(level->GetVarSet(), m_Set);
    }
    EXPECT_EQ(objects->m_RefCount, refs) << "the level's reference is given back";
}

class IncompleteVarlist : public LevelVariables, public ::testing::WithParamInterface<const char*> {};

TEST_P(IncompleteVarlist, EndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* name = GetParam();
    EXPECT_EXIT(
        {
            g_VarMgr->UnregisterVar(g_VarMgr->FindVar(name, EVarType::FLOAT, false));
            CLevel level(nullptr, &m_Packs);
        },
        ::testing::ExitedWithCode(255), "");
}

// One variable of each required group.
INSTANTIATE_TEST_SUITE_P(Groups, IncompleteVarlist,
                         ::testing::Values("f_engine_simrange_fx", "f_engine_visrange_decals",
                                           "f_engine_mesh_cull_size"));

TEST_F(LevelVariables, OptionalVariablesMayBeMissing)
{
    for (CVar* var : {g_VarMgr->FindVar("v_wind_dir", EVarType::VEC3, false),
                      g_VarMgr->FindVar("i_ocean_on", EVarType::INT, false)}) {
        g_VarMgr->UnregisterVar(var);
        delete var;
    }
    std::unique_ptr<CLevel> level = MakeLevel();
    EXPECT_EQ(level->GetVarHandle(ELevelVar::WIND_DIR), nullptr);
    level->UpdateWind();
    const float* f = level->GetWind().m_Fields;
    EXPECT_FLOAT_EQ(f[SLevelWind::DIR], 1.0f) << "without the variable the wind blows along x";
    EXPECT_FLOAT_EQ(f[SLevelWind::DIR + 1], 0.0f);
    EXPECT_FALSE(level->IsOceanEnabled());
}

TEST_F(LevelVariables, LevelScriptSetsTheStartingWind)
{
    std::unique_ptr<CLevel> level = MakeLevel("levels/windy.lvl");
    const float* f = level->GetWind().m_Fields;
    EXPECT_FLOAT_EQ(f[SLevelWind::POWER], 3.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::RAIN], 0.25f);
    EXPECT_FLOAT_EQ(f[SLevelWind::DIR + 2], 1.0f) << "the direction is normalised";
    EXPECT_EQ(g_VarMgr->GetScriptLoadCount("levels/windy.scr"), 1u);

    level->DestroyObject();
    EXPECT_EQ(g_VarMgr->GetScriptLoadCount("levels/windy.scr"), 0u);
    EXPECT_FLOAT_EQ(Float("f_wind_power"), 1.0f) << "the shared list's values are read again";
}

TEST_F(LevelVariables, WindUpdateZeroDirectionAndPointSource)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    SetV("v_wind_dir", vec3(0, 0, 0));
    SetF("f_wind_power", 2.0f);
    SetF("f_wind_omni_power", -2.0f);
    SetF("f_wind_omni_range", 5.0f);
    SetV("v_wind_omni_pos", vec3(1, 2, 3));
    level->UpdateWind();
    const float* f = level->GetWind().m_Fields;
    EXPECT_FLOAT_EQ(f[SLevelWind::DIR], 0.0f) << "a zero direction stays zero";
    EXPECT_FLOAT_EQ(f[SLevelWind::DIR + 2], 0.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::SIDE], 0.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::SIDE + 1], 1.0f) << "the side vector becomes (0, 1, 0)";
    EXPECT_FLOAT_EQ(f[SLevelWind::SIDE + 2], 0.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::OMNI_POWER], -2.0f) << "the power read is kept";
    EXPECT_FLOAT_EQ(f[SLevelWind::OMNI_RANGE_SQ], 0.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::OMNI_POS + 1], 0.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::POWER_A], 2.0f * 0.015f);
    EXPECT_FLOAT_EQ(f[SLevelWind::POWER_B], 2.0f * 0.03f);
    EXPECT_FLOAT_EQ(f[SLevelWind::WAVE_A], 22.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::TWO_PI_OVER_50], 0.12566371f);

    SetV("v_wind_dir", vec3(0, 0, 3));
    SetF("f_wind_omni_power", 0.5f);
    level->UpdateWind();
    EXPECT_FLOAT_EQ(f[SLevelWind::DIR + 2], 1.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::OMNI_RANGE_SQ], 25.0f);
    EXPECT_FLOAT_EQ(f[SLevelWind::OMNI_POS + 2], 3.0f);
    // Side vector of (0, 0, 1): normalise(-1, 0.01, 0).
    EXPECT_NEAR(f[SLevelWind::SIDE], -1.0f, 1e-4f);

    level->SetWindPower(4.0f);
    EXPECT_FLOAT_EQ(level->GetWindPower(), 4.0f);
    EXPECT_FLOAT_EQ(Float("f_wind_power"), 4.0f);
}

TEST_F(LevelVariables, VisibilityRangesAreScaledAndClamped)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    SetF("f_engine_visrange_objects", 200.0f);
    SetF("f_engine_visrange_terrain", 100.0f);
    level->SetVisibilityRangeScale(2.0f);
    level->SetVisibilityRangeClamp(300.0f);
    EXPECT_FLOAT_EQ(level->GetObjectsVisibilityRange(), 300.0f);
    EXPECT_FLOAT_EQ(level->GetObjectsVisibilityRangeUnclamped(), 400.0f);
    EXPECT_FLOAT_EQ(level->GetTerrainVisibilityRange(), 200.0f);

    const SVisibilityRanges& cached = level->GetFrameVisibilityRanges();
    EXPECT_FLOAT_EQ(cached.m_Objects, 300.0f);
    SetF("f_engine_visrange_objects", 10.0f);
    EXPECT_FLOAT_EQ(level->GetFrameVisibilityRanges().m_Objects, 300.0f) << "computed once per level";

    SVisibilityRanges ranges;
    ranges.m_Terrain = 1;
    ranges.m_FX = 2;
    ranges.m_DynLights = 3;
    ranges.m_Decals = 4;
    ranges.m_Objects = 5;
    level->SetVisibilityRanges(ranges);
    EXPECT_FLOAT_EQ(Float("f_engine_visrange_decals"), 4.0f) << "written unscaled";
    EXPECT_FLOAT_EQ(level->GetDecalsVisibilityRange(), 8.0f);
}

TEST(LevelCulling, SmallBoxesAreCulledBySize)
{
    // flag bit 22, closer than the threshold, orthographic and perspective.
    EXPECT_FALSE(CLevel::IsBoxCulledBySize(0x400000, 0.001f, 1e6f, false, 0.1f, 1.0f, 2.0f, 1.0f));
    EXPECT_FALSE(CLevel::IsBoxCulledBySize(0, 0.001f, 4.0f, false, 0.1f, 1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(CLevel::IsBoxCulledBySize(0, 0.001f, 100.0f, true, 0.1f, 1.0f, 2.0f, 1.0f));
    EXPECT_FALSE(CLevel::IsBoxCulledBySize(0, 1.0f, 100.0f, true, 0.1f, 1.0f, 2.0f, 1.0f));
    // near 0.1, size 0.01, distance 100: 0.1 * 720 * 0.01 = 0.72 < 1 * 2 * 100.
    EXPECT_TRUE(CLevel::IsBoxCulledBySize(0, 0.01f, 10000.0f, false, 0.1f, 1.0f, 2.0f, 1.0f));
    EXPECT_FALSE(CLevel::IsBoxCulledBySize(0, 10.0f, 100.0f, false, 0.1f, 1.0f, 2.0f, 1.0f));
}

TEST_F(LevelVariables, OceanSurface)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    const vec3 p(10.0f, 0.0f, 20.0f);
    SetI("i_ocean_on", 0);
    SetF("f_ocean_level", 5.0f);
    EXPECT_FLOAT_EQ(level->ComputeOceanLevel(p, true), -1e7f);
    EXPECT_FLOAT_EQ(level->GetMaxOceanLevel(), -1e7f);
    EXPECT_FALSE(level->IsOceanEnabled());

    SetI("i_ocean_on", 1);
    EXPECT_TRUE(level->IsOceanEnabled());
    EXPECT_FLOAT_EQ(level->GetOceanLevel(p, false), 5.0f);
    SetF("f_ocean_wave_height", 0.0f);
    EXPECT_FLOAT_EQ(level->ComputeOceanLevel(p, true), 5.0f) << "no waves without a wave height";

    // Wave length 0: k = 1; at level time 0 the phase is 0.
    const float h = 0.5f;
    SetF("f_ocean_wave_height", h);
    SetF("f_ocean_wave_length", 0.0f);
    const float centres[4][2] = {
        {283.71979f, 644.10645f}, {643.88159f, 355.96011f}, {701.93842f, 108.92475f}, {213.53775f, 149.6707f}};
    float r[4];
    float len = 0;
    for (int i = 0; i < 4; ++i) {
        r[i] = std::hypot(p.x - centres[i][0], p.z - centres[i][1]);
        len += r[i] * r[i];
    }
    len = std::sqrt(len);
    float expected = 5.0f;
    for (int i = 0; i < 4; ++i)
        expected += h * (r[i] / len) * (1.0f + std::sin(r[i])) * 0.5f;
    EXPECT_NEAR(level->ComputeOceanLevel(p, true), expected, 1e-4f);
    EXPECT_FLOAT_EQ(level->GetMaxOceanLevel(), 5.5f);

    SetF("f_ocean_wave_length", 7.0f);
    for (float x = -1000.0f; x <= 1000.0f; x += 97.0f)
        for (float z = -1000.0f; z <= 1000.0f; z += 89.0f) {
            const float y = level->ComputeOceanLevel(vec3(x, 0, z), true);
            EXPECT_GE(y, 5.0f);
            EXPECT_LE(y, 5.0f + 2.0f * h + 1e-4f);
        }
}

TEST_F(LevelVariables, SavedValuesLoadBackAndBadChunksAreBounded)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    SetF("f_wind_power", 7.5f);
    SetI("i_ocean_on", 1);
    SetV("v_wind_omni_pos", vec3(1, 2, 3));
    ksl::vector<uint8_t> chunk;
    level->SaveVariables(chunk);
    // The sample list has no vec4 variables: the last group is a count of 0.
    ASSERT_GE(chunk.size(), 4u);
    uint32_t lastCount = 1;
    std::memcpy(&lastCount, chunk.data() + chunk.size() - 4, 4);
    EXPECT_EQ(lastCount, 0u);

    SetF("f_wind_power", 1.0f);
    SetI("i_ocean_on", 0);
    SetV("v_wind_omni_pos", vec3(0, 0, 0));
    EXPECT_TRUE(level->LoadVariables(chunk.data(), chunk.size()));
    EXPECT_FLOAT_EQ(Float("f_wind_power"), 7.5f);
    EXPECT_TRUE(level->IsOceanEnabled());

    // Every cut is refused without reading past the end.
    for (uint32_t cut = 0; cut < chunk.size(); cut += 7)
        EXPECT_FALSE(level->LoadVariables(chunk.data(), cut)) << "cut at " << cut;
    EXPECT_FALSE(level->LoadVariables(nullptr, 100));

    // A name the manager does not know, and one of another type, are skipped.
    ksl::vector<uint8_t> odd;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            odd.push_back(uint8_t(v >> (8 * i)));
    };
    auto text = [&](const char* s) {
        u32(uint32_t(std::strlen(s)));
        for (const char* c = s; *c; ++c)
            odd.push_back(uint8_t(*c));
    };
    u32(2);
    text("no_such_variable");
    u32(5);
    text("f_wind_power"); // a float named in the int group
    u32(9);
    u32(1); // floats
    text("f_rain_strength");
    const float rain = 0.75f;
    uint32_t rainBits = 0;
    std::memcpy(&rainBits, &rain, sizeof(rainBits));
    u32(rainBits);
    u32(0);
    u32(0);
    u32(0);
    EXPECT_TRUE(level->LoadVariables(odd.data(), odd.size()));
    EXPECT_FLOAT_EQ(Float("f_rain_strength"), 0.75f);
    EXPECT_FLOAT_EQ(Float("f_wind_power"), 7.5f);

    ksl::vector<uint8_t> huge;
    for (int i = 0; i < 4; ++i)
        huge.push_back(0xFF);
    EXPECT_FALSE(level->LoadVariables(huge.data(), huge.size())) << "a count beyond the chunk stops at its end";
}
