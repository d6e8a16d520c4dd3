// Alias evaluators of the shader-constant rows computed from renderer and
// render-context state.
#include "SemanticEvaluators.h"

#include "enginecore/math/Vec2.h"
#include "enginecore/math/Vec4.h"
#include "enginecore/render/Camera.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/RendererApi.h"
#include "enginecore/render/ShaderConstSemantics.h"

#include <cstring>

namespace {

/// The real front end; null under the null renderer (whose values are the
/// defaults).
const CRenderer* FrontEnd() { return dynamic_cast<const CRenderer*>(g_Renderer); }

template <class T, uint32_t Row>
class CRowEvaluator : public parser::extern_eval<T> {
public:
    uint32_t flags() override { return g_ShaderConstSemantics[Row].m_DirtyMask; }
};

class EvalSH_PREV_VIEW_XFORM final : public CRowEvaluator<mtx44, 49> {
public:
    void evaluate(void*, mtx44* out, int32_t, void*) override
    {
        *out = mtx44();
        if (const CRenderer* r = FrontEnd())
            std::memcpy(out->m, r->GetMainViewMatrix(), 12 * sizeof(float));
    }
};

template <uint32_t Row>
class EvalStoredProjection final : public CRowEvaluator<mtx44, Row> {
public:
    void evaluate(void*, mtx44* out, int32_t, void*) override
    {
        *out = mtx44();
        if (const CRenderer* r = FrontEnd())
            std::memcpy(out->m, Row == 43 ? r->GetMainViewProjection1() : r->GetMainViewProjection2(),
                        16 * sizeof(float));
    }
};

class EvalSH_FRUSTUM_FAR final : public CRowEvaluator<vec4, 38> {
public:
    void evaluate(void* target, vec4* out, int32_t, void*) override
    {
        if (target == nullptr)
            return;
        const CCamera* camera = static_cast<CRenderContext*>(static_cast<IHLRenderContext*>(target))->m_Camera;
        if (camera == nullptr || camera->m_Near == 0.0f || camera->m_Far == 0.0f) {
            *out = vec4{1000.0f, 1000.0f, 1000.0f, 1.0f};
            return;
        }
        const float scale = camera->m_Far / camera->m_Near;
        *out = vec4{-camera->m_Right * scale, -camera->m_Bottom * scale, camera->m_Far, 1.0f / camera->m_Far};
    }
};

class EvalSH_DISTANCE_FADE final : public CRowEvaluator<vec4, 45> {
public:
    void evaluate(void* target, vec4* out, int32_t, void*) override
    {
        if (target == nullptr)
            return;
        const float* rect = static_cast<CRenderContext*>(static_cast<IHLRenderContext*>(target))->m_ScreenRect;
        *out = vec4{rect[0], rect[1], rect[2], rect[3]};
    }
};

class EvalSH_POS_2D final : public CRowEvaluator<vec4, 46> {
public:
    void evaluate(void* target, vec4* out, int32_t, void*) override
    {
        if (target == nullptr || g_RendererAPI == nullptr)
            return;
        uint32_t width = 0;
        uint32_t height = 0;
        RApi()->RGetRenderTargetSize(static_cast<CRenderContext*>(static_cast<IHLRenderContext*>(target))->m_BackEnd,
                                     &width, &height);
        if (width == 0 || height == 0)
            return;
        const vec2 scale = g_Renderer != nullptr ? g_Renderer->GetScreenScale() : vec2{1.0f, 1.0f};
        *out = vec4{2.0f / float(width) * scale.x, -2.0f / float(height) * scale.y, -1.0f, 1.0f};
    }
};

class EvalSH_Z_RANGE_SWAP_PARAMS final : public CRowEvaluator<vec4, 52> {
public:
    void evaluate(void*, vec4* out, int32_t, void*) override
    {
        const CRenderer* r = FrontEnd();
        *out = r != nullptr && r->HasReversedDepth() ? vec4{-1.0f, 1.0f, 0.0f, 0.0f} : vec4{1.0f, 0.0f, 0.0f, 0.0f};
    }
};

class EvalSH_GLOBAL_ENVPROBE final : public CRowEvaluator<vec4, 53> {
public:
    void evaluate(void*, vec4* out, int32_t, void*) override
    {
        const CRenderer* r = FrontEnd();
        const float* p = r != nullptr ? static_cast<const float*>(r->GetMainLight()) : nullptr;
        if (p == nullptr) {
            *out = vec4{0.0f, 0.0f, 0.0f, 0.0f};
            return;
        }
        *out = vec4{p[3], p[7], p[11], 0.2125f * p[3] + 0.7154f * p[7] + 0.0721f * p[11]};
    }
};

EvalSH_PREV_VIEW_XFORM s_PrevView;
EvalStoredProjection<43> s_PrevViewProjection;
EvalStoredProjection<44> s_PrevProjection;
EvalSH_FRUSTUM_FAR s_FrustumFar;
EvalSH_DISTANCE_FADE s_DistanceFade;
EvalSH_POS_2D s_Pos2D;
EvalSH_Z_RANGE_SWAP_PARAMS s_ZRangeSwap;
EvalSH_GLOBAL_ENVPROBE s_GlobalEnvProbe;

} // namespace

void* BuiltInSemanticEvaluator(uint32_t row)
{
    switch (row) {
    case 38: return static_cast<parser::extern_eval<vec4>*>(&s_FrustumFar);
    case 43: return static_cast<parser::extern_eval<mtx44>*>(&s_PrevViewProjection);
    case 44: return static_cast<parser::extern_eval<mtx44>*>(&s_PrevProjection);
    case 45: return static_cast<parser::extern_eval<vec4>*>(&s_DistanceFade);
    case 46: return static_cast<parser::extern_eval<vec4>*>(&s_Pos2D);
    case 49: return static_cast<parser::extern_eval<mtx44>*>(&s_PrevView);
    case 52: return static_cast<parser::extern_eval<vec4>*>(&s_ZRangeSwap);
    case 53: return static_cast<parser::extern_eval<vec4>*>(&s_GlobalEnvProbe);
    default: return nullptr;
    }
}
