// The renderer's extern-value table for the expression language.
#include "enginecore/render/shaderconst/RendererVars.h"

#include "SemanticEvaluators.h"
#include "enginecore/render/ShaderConstSemantics.h"
#include "enginecore/render/shaderconst/ShaderOptions.h"
#include "enginecore/render/shaderconst/TechniquesIni.h"
#include "enginecore/render/vars/VarMgr.h"

#include <atomic>
#include <cstring>

CRendererVars g_RendererVars;

namespace {

/// A name offered for a shader-constant row, with the row it reads.
struct SAlias {
    const char* m_Name;
    uint32_t m_Row;
};

const SAlias INT_ALIASES[] = {{"INT_CONST", 30}};
const SAlias FLOAT_ALIASES[] = {{"FPS", 24}, {"TIME", 25}, {"GLOBAL_TIME", 26}};
const SAlias VEC3_ALIASES[] = {{"SH_TEX_SIZE", 42},        {"SH_TEX_SIZE_FULL", 55},    {"SH_TEX_INV_SIZE", 40},
                               {"SH_TEX_SIZE_NRM", 41},    {"SH_TEX_INV_SIZE_NRM", 39}, {"CAMERA_POS_MS", 16},
                               {"CAMERA_POS_WS", 17},      {"CAMERA_DIR_MS", 18},       {"CAMERA_DIR_WS", 19},
                               {"CAMERA_POS_PREV_MS", 20}, {"CAMERA_POS_PREV_WS", 21},  {"CAMERA_DIR_PREV_MS", 22},
                               {"CAMERA_DIR_PREV_WS", 23}};
const SAlias VEC4_ALIASES[] = {{"CONST", 29},
                               {"DISTANCE_FADE", 45},
                               {"RT_PARAMS", 33},
                               {"GAMMA", 27},
                               {"RENDER_TARGET_PARAMS_BIAS", 32},
                               {"VIEWPORT", 50},
                               {"FRUSTUM_PARAMS", 34},
                               {"SUN_DIR_ES", 15},
                               {"FRUSTUM_FAR", 38},
                               {"POS_2D", 46},
                               {"Z_RANGE_SWAP_PARAMS", 52},
                               {"GLOBAL_AMBIENT", 53}};
const SAlias MTX44_ALIASES[] = {{"MODEL_XFORM", 0},
                                {"INVMODEL_XFORM", 1},
                                {"VIEW_XFORM", 2},
                                {"INVVIEW_XFORM", 3},
                                {"MODELVIEW_XFORM", 4},
                                {"INVMODELVIEW_XFORM", 5},
                                {"VIEWPROJ_XFORM", 6},
                                {"PROJECTION_XFORM", 7},
                                {"COMBINED_XFORM", 8},
                                {"HSM_XFORM_WS", 9},
                                {"HSM_XFORM_ES", 10},
                                {"PREV_VIEWPROJ_XFORM", 43},
                                {"PREV_PROJECTION_XFORM", 44},
                                {"PREV_VIEW_XFORM", 49}};

/// Evaluators registered by the material layer, by row.
std::atomic<void*> s_Registered[SHADER_CONST_SEMANTIC_COUNT];

/// -1 when the name is none of the aliases, else the row.
template <size_t N>
int32_t FindAlias(const SAlias (&aliases)[N], const char* name)
{
    for (const SAlias& alias : aliases)
        if (std::strcmp(alias.m_Name, name) == 0)
            return int32_t(alias.m_Row);
    return -1;
}

template <class T>
parser::extern_eval<T>* RowEvaluator(int32_t row)
{
    void* registered = s_Registered[row].load(std::memory_order_acquire);
    return static_cast<parser::extern_eval<T>*>(registered != nullptr ? registered : BuiltInSemanticEvaluator(row));
}

/// The render variable of that name and type, with a reference that the
/// expression gives back through on_release.
template <class V, class T>
parser::extern_eval<T>* RenderVar(const char* name)
{
    if (g_VarMgr == nullptr)
        return nullptr;
    CVar* var = g_VarMgr->FindVar(name, V::TYPE, true);
    return var != nullptr ? static_cast<V*>(var) : nullptr;
}

/// The alias of a name when it is one, else the render variable.
template <class V, class T, size_t N>
parser::extern_eval<T>* AliasOrVar(const SAlias (&aliases)[N], const char* name)
{
    const int32_t row = FindAlias(aliases, name);
    return row >= 0 ? RowEvaluator<T>(row) : RenderVar<V, T>(name);
}

} // namespace

template <class T>
void CRendererVars::RegisterSemanticEvaluator(uint32_t row, parser::extern_eval<T>* evaluator)
{
    if (row < SHADER_CONST_SEMANTIC_COUNT)
        s_Registered[row].store(evaluator, std::memory_order_release);
}

template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<int>(uint32_t, parser::extern_eval<int>*);
template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<float>(uint32_t, parser::extern_eval<float>*);
template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<vec3>(uint32_t, parser::extern_eval<vec3>*);
template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<vec4>(uint32_t, parser::extern_eval<vec4>*);
template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<mtx44>(uint32_t, parser::extern_eval<mtx44>*);

parser::extern_eval<bool>* CRendererVars::find_bool(const char* name)
{
    return name != nullptr ? FindBoolShaderOption(name) : nullptr;
}

parser::extern_eval<int>* CRendererVars::find_int(const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (parser::extern_eval<int>* option = FindIntShaderOption(name))
        return option;
    const int32_t row = FindAlias(INT_ALIASES, name);
    if (row >= 0)
        return RowEvaluator<int>(row);
    if (m_HistogramVars && m_Techniques != nullptr)
        if (CHistogramVar* histogram = m_Techniques->FindHistogramVar(name))
            return histogram;
    return RenderVar<CVarInt, int>(name);
}

parser::extern_eval<float>* CRendererVars::find_float(const char* name)
{
    return name != nullptr ? AliasOrVar<CVarFloat, float>(FLOAT_ALIASES, name) : nullptr;
}

parser::extern_eval<vec3>* CRendererVars::find_vec3(const char* name)
{
    return name != nullptr ? AliasOrVar<CVarVec3, vec3>(VEC3_ALIASES, name) : nullptr;
}

parser::extern_eval<vec4>* CRendererVars::find_vec4(const char* name)
{
    return name != nullptr ? AliasOrVar<CVarVec4, vec4>(VEC4_ALIASES, name) : nullptr;
}

parser::extern_eval<mtx44>* CRendererVars::find_mtx44(const char* name)
{
    const int32_t row = name != nullptr ? FindAlias(MTX44_ALIASES, name) : -1;
    return row >= 0 ? RowEvaluator<mtx44>(row) : nullptr;
}

parser::extern_eval<ksl::string>* CRendererVars::find_string(const char* name)
{
    if (name == nullptr || g_VarMgr == nullptr)
        return nullptr;
    CVar* var = g_VarMgr->FindVar(name, EVarType::STRING, true);
    return var != nullptr ? static_cast<CVarString*>(var) : nullptr;
}
