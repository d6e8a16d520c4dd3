// Shader options: values of the renderer and its device that shader and
// material expressions read by name.
#include "enginecore/render/shaderconst/ShaderOptions.h"

#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/shadows/ShadowMaps.h"

#include "vfsys/Log.h"

#include <cstring>

bool ShaderPathOfPlatform(uint32_t platform, int32_t* path)
{
    static const int32_t PATHS[] = {5, -1, 5, 7, 4, 6, 8, 10, 9, 11};
    if (platform >= sizeof(PATHS) / sizeof(PATHS[0]) || PATHS[platform] < 0)
        return false;
    if (path != nullptr)
        *path = PATHS[platform];
    return true;
}

namespace {

/// Shader options are no frame values: nothing marks an expression stale.
template <class T>
class CShaderOption : public parser::extern_eval<T> {
};

class EvalSHADER_PATH final : public CShaderOption<int> {
public:
    void evaluate(void*, int* out, int32_t, void*) override
    {
        if (g_Renderer == nullptr)
            return;
        const uint32_t platform = g_Renderer->GetFeatureLevelKind();
        int32_t path = 0;
        // The platform number comes from the back end itself: an unknown one
        // means a build that cannot pick shaders at all.
        if (!ShaderPathOfPlatform(platform, &path))
            LOG_LINE(Log::ELevel::FATL, "EXIT", "UNDEFINED RENDER PLATFORM USED (%d)\n", int(platform));
        *out = path;
    }
};

class EvalHSM_MODE final : public CShaderOption<int> {
public:
    void evaluate(void*, int* out, int32_t, void*) override
    {
        *out = g_ShadowMapManager != nullptr ? int(g_ShadowMapManager->m_HierarchicalKind) : 0;
    }
};

class EvalSHADOW_QUALITY final : public CShaderOption<int> {
public:
    void evaluate(void*, int* out, int32_t, void*) override { *out = 2; }
};

class EvalFILTERING_16BPP final : public CShaderOption<bool> {
public:
    void evaluate(void*, bool* out, int32_t, void*) override
    {
        *out = g_Renderer != nullptr && g_Renderer->HasCapability0();
    }
};

class EvalAlwaysFalse final : public CShaderOption<bool> {
public:
    void evaluate(void*, bool* out, int32_t, void*) override { *out = false; }
};

EvalSHADER_PATH s_ShaderPath;
EvalHSM_MODE s_HsmMode;
EvalSHADOW_QUALITY s_ShadowQuality;
EvalFILTERING_16BPP s_Filtering16;
EvalAlwaysFalse s_Fetch4;
EvalAlwaysFalse s_ResPack;

} // namespace

parser::extern_eval<bool>* FindBoolShaderOption(const char* name)
{
    if (std::strcmp(name, "FETCH4") == 0)
        return &s_Fetch4;
    if (std::strcmp(name, "RESPACK") == 0)
        return &s_ResPack;
    if (std::strcmp(name, "FILTERING_16BPP") == 0)
        return &s_Filtering16;
    return nullptr;
}

parser::extern_eval<int>* FindIntShaderOption(const char* name)
{
    if (std::strcmp(name, "SHADER_PATH") == 0)
        return &s_ShaderPath;
    if (std::strcmp(name, "HSM_MODE") == 0)
        return &s_HsmMode;
    if (std::strcmp(name, "SHADOW_QUALITY") == 0)
        return &s_ShadowQuality;
    return nullptr;
}
