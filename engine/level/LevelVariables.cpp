// The level's engine variables: binding the handles, reading values from
// the level's set, the scaled and clamped visibility ranges, the shadows
// switch, small-mesh culling and the top of the world.
#include "enginecore/game/Game.h"
#include "enginecore/level/Level.h"
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"
#include "enginecore/settings/VideoSettings.h"

#include "vfsys/Log.h"

#include <algorithm>
#include <cmath>

namespace {

struct SVarBinding {
    const char* m_Name;
    uint16_t m_Type;
};

// In binding order; the index is ELevelVar.
constexpr SVarBinding BINDINGS[ELevelVar::COUNT] = {
    {"f_engine_simrange_fx", EVarType::FLOAT},
    {"f_engine_visrange_terrain", EVarType::FLOAT},
    {"f_engine_visrange_objects", EVarType::FLOAT},
    {"f_engine_visrange_fx", EVarType::FLOAT},
    {"f_engine_visrange_decals", EVarType::FLOAT},
    {"f_engine_visrange_dynlights", EVarType::FLOAT},
    {"f_engine_visrange_envprobes", EVarType::FLOAT},
    {"f_engine_mesh_cull_size", EVarType::FLOAT},
    {"f_engine_mesh_cull_dist_threshold", EVarType::FLOAT},
    {"f_engine_shadow_mesh_cull_size", EVarType::FLOAT},
    {"f_pp_engine_shadows_offset", EVarType::FLOAT},
    {"f_pp_engine_shadows_slice_size", EVarType::FLOAT},
    {"f_pp_engine_shadows_slice_mul", EVarType::FLOAT},
    {"i_pp_engine_shadows_count", EVarType::INT},
    {"i_engine_shadows_sun_on", EVarType::INT},
    {"f_rain_strength", EVarType::FLOAT},
    {"v_wind_dir", EVarType::VEC3},
    {"f_wind_power", EVarType::FLOAT},
    {"f_wind_speed", EVarType::FLOAT},
    {"f_wind_omni_power", EVarType::FLOAT},
    {"f_wind_omni_range", EVarType::FLOAT},
    {"v_wind_omni_pos", EVarType::VEC3},
    {"i_ocean_on", EVarType::INT},
    {"f_ocean_level", EVarType::FLOAT},
    {"f_ocean_wave_height", EVarType::FLOAT},
    {"f_ocean_wave_speed", EVarType::FLOAT},
    {"f_ocean_wave_length", EVarType::FLOAT},
};

/// The last index of each required group: a missing variable up to there
/// ends the process.
constexpr ELevelVar::TYPE REQUIRED_GROUP_ENDS[] = {ELevelVar::SIMRANGE_FX, ELevelVar::VISRANGE_ENVPROBES,
                                                   ELevelVar::SHADOW_MESH_CULL_SIZE};

void IncompleteVarlist() { LOG_LINE(Log::ELevel::FATL, "EXIT", "Incomplete varlist!\n"); }

} // namespace

void CLevel::BindEngineVariables()
{
    uint32_t group = 0;
    bool missing = false;
    for (uint32_t i = 0; i < ELevelVar::COUNT; ++i) {
        m_Vars[i] = g_VarMgr != nullptr ? g_VarMgr->FindVar(BINDINGS[i].m_Name, BINDINGS[i].m_Type, true) : nullptr;
        if (group < std::size(REQUIRED_GROUP_ENDS)) {
            missing = missing || m_Vars[i] == nullptr;
            if (i == uint32_t(REQUIRED_GROUP_ENDS[group])) {
                if (missing) {
                    IncompleteVarlist();
                    return;
                }
                ++group;
            }
        }
    }
}

void CLevel::ReleaseEngineVariables()
{
    if (g_VarMgr != nullptr) {
        for (CVar*& var : m_Vars)
            if (var != nullptr)
                var->Release();
    }
    for (CVar*& var : m_Vars)
        var = nullptr;
}

CVarSet* CLevel::GetVarSet()
{
    if (m_VarSet != nullptr || g_VarMgr == nullptr)
        return m_VarSet;
    if (m_LevelName.empty()) {
        m_VarSet = g_VarMgr->GetDefaultVarSet();
    }
    else {
        ksl::list<CVarSet*>& sets = g_VarMgr->GetSets();
        const char* base = sets.empty() ? nullptr : sets.front()->GetName();
        m_VarSet = g_VarMgr->CreateVarSet(m_LevelName.c_str(), base);
    }
    return m_VarSet;
}

float CLevel::ReadFloat(ELevelVar::TYPE index, float fallback)
{
    const CVar* var = m_Vars[index];
    if (var == nullptr || var->m_Type != EVarType::FLOAT)
        return fallback;
    return static_cast<const CVarFloat*>(var)->Read(GetVarSet());
}

int32_t CLevel::ReadInt(ELevelVar::TYPE index, int32_t fallback)
{
    const CVar* var = m_Vars[index];
    if (var == nullptr || var->m_Type != EVarType::INT)
        return fallback;
    return static_cast<const CVarInt*>(var)->Read(GetVarSet());
}

vec3 CLevel::ReadVec3(ELevelVar::TYPE index, const vec3& fallback)
{
    const CVar* var = m_Vars[index];
    if (var == nullptr || var->m_Type != EVarType::VEC3)
        return fallback;
    return static_cast<const CVarVec3*>(var)->Read(GetVarSet());
}

void CLevel::LoadLevelVariableScript()
{
    if (g_VarMgr == nullptr)
        return;
    const ksl::string script = GetLevelScriptPath();
    if (!script.empty())
        g_VarMgr->LoadScripted(GetVarSet(), script.c_str());
    SLevelWind& wind = m_FrameData.Edit().m_Wind;
    wind.m_Fields[SLevelWind::RAIN] = ReadFloat(ELevelVar::RAIN_STRENGTH, 0.0f);
    vec3 dir = ReadVec3(ELevelVar::WIND_DIR, vec3(1.0f, 0.0f, 0.0f));
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (length > 1e-6f)
        dir = vec3(dir.x / length, dir.y / length, dir.z / length);
    wind.m_Fields[SLevelWind::DIR] = dir.x;
    wind.m_Fields[SLevelWind::DIR + 1] = dir.y;
    wind.m_Fields[SLevelWind::DIR + 2] = dir.z;
    wind.m_Fields[SLevelWind::POWER] = ReadFloat(ELevelVar::WIND_POWER, 1.0f);
}

void CLevel::CopyRenderSettingsToVariables()
{
    CGame* game = CGame::GetGame();
    if (g_Renderer == nullptr || g_VarMgr == nullptr || game == nullptr)
        return;
    const CVideoSettings& video = game->GetVideoSettings();
    CVarSet* set = GetVarSet();
    g_VarMgr->SetInt("i_nvidia_features_on", 1, set);
    g_VarMgr->SetInt("i_nvidia_features_hbao", video.m_NvidiaEffects[0] ? 1 : 0, set);
    g_VarMgr->SetInt("i_nvidia_features_dof_bokeh", video.m_NvidiaEffects[1] ? 1 : 0, set);
    g_VarMgr->SetInt("i_nvidia_pcss_enabled", video.m_NvidiaEffects[2] ? 1 : 0, set);
    g_VarMgr->SetInt("i_menu_option_aa", video.m_AntiAliasing ? 1 : 0, set);
    g_VarMgr->SetInt("i_menu_option_mb", video.m_MotionBlur ? 1 : 0, set);
    g_VarMgr->SetInt("i_menu_option_ao", video.m_AmbientOcclusion ? 1 : 0, set);
}

void CLevel::UnloadLevelVariableScript()
{
    const ksl::string script = GetLevelScriptPath();
    if (script.empty() || g_VarMgr == nullptr)
        return;
    // The level's values go; the shared list is read again into the set so
    // the next level starts from the list's values.
    g_VarMgr->UnloadScripted(script.c_str());
    g_VarMgr->UnloadScripted("varlist.scr");
    g_VarMgr->LoadScripted(GetVarSet(), "varlist.scr");
}

SVisibilityRanges CLevel::GetVisibilityRanges()
{
    auto scaled = [this](ELevelVar::TYPE index) {
        return std::min(m_RangeClamp, m_RangeScale * ReadFloat(index, 0.0f));
    };
    SVisibilityRanges ranges;
    ranges.m_Terrain = scaled(ELevelVar::VISRANGE_TERRAIN);
    ranges.m_FX = scaled(ELevelVar::VISRANGE_FX);
    ranges.m_DynLights = scaled(ELevelVar::VISRANGE_DYNLIGHTS);
    ranges.m_Decals = scaled(ELevelVar::VISRANGE_DECALS);
    ranges.m_Objects = scaled(ELevelVar::VISRANGE_OBJECTS);
    return ranges;
}

void CLevel::SetVisibilityRanges(const SVisibilityRanges& ranges)
{
    CVarSet* set = GetVarSet();
    if (set == nullptr)
        return;
    auto write = [&](ELevelVar::TYPE index, float value) {
        if (m_Vars[index] != nullptr && m_Vars[index]->m_Type == EVarType::FLOAT)
            static_cast<const CVarFloat*>(m_Vars[index])->Write(set, value);
    };
    write(ELevelVar::VISRANGE_TERRAIN, ranges.m_Terrain);
    write(ELevelVar::VISRANGE_OBJECTS, ranges.m_Objects);
    write(ELevelVar::VISRANGE_FX, ranges.m_FX);
    write(ELevelVar::VISRANGE_DECALS, ranges.m_Decals);
    write(ELevelVar::VISRANGE_DYNLIGHTS, ranges.m_DynLights);
    set->Queue();
}

const SVisibilityRanges& CLevel::GetFrameVisibilityRanges()
{
    const SLevelFrameData& current = m_FrameData.Get();
    if (current.m_RangesCached == 0) {
        const SVisibilityRanges ranges = GetVisibilityRanges();
        SLevelFrameData& simulation = m_FrameData.Edit();
        simulation.m_RangesCached = 1;
        simulation.m_Ranges = ranges;
    }
    return m_FrameData.Get().m_Ranges;
}

float CLevel::GetObjectsVisibilityRange() { return GetVisibilityRanges().m_Objects; }
float CLevel::GetObjectsVisibilityRangeUnclamped()
{
    return m_RangeScale * ReadFloat(ELevelVar::VISRANGE_OBJECTS, 0.0f);
}
float CLevel::GetTerrainVisibilityRange() { return GetVisibilityRanges().m_Terrain; }
float CLevel::GetDecalsVisibilityRange() { return GetVisibilityRanges().m_Decals; }

float CLevel::GetMeshCullSize() { return ReadFloat(ELevelVar::MESH_CULL_SIZE, 0.0f); }
float CLevel::GetMeshCullDistThreshold() { return ReadFloat(ELevelVar::MESH_CULL_DIST_THRESHOLD, 0.0f); }

bool CLevel::IsBoxCulledBySize(uint64_t modelFlags, float size, float distSq, bool orthographic, float nearPlane,
                               float viewHeight, float cullSize, float distThreshold)
{
    if ((modelFlags & 0x400000u) != 0)
        return false;
    if (distSq < distThreshold * distThreshold)
        return false;
    // The box is too small when its projected height, in lines of a 720-line
    // screen, stays under the cull size.
    if (orthographic)
        return size * 720.0f < viewHeight * cullSize;
    return nearPlane * 720.0f * size < viewHeight * cullSize * std::sqrt(distSq);
}

float CLevel::GetWorldTopHeight()
{
    // Terrain and the object grid belong to other areas; without them the
    // world reaches the default top.
    return 1000.0f;
}
