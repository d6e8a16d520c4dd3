// Writers of the shader-constant rows computed by the renderer, and the
// staging-area check of binding lists.
#include "enginecore/render/shaderconst/ConstantBinding.h"

#include "enginecore/math/Vec2.h"
#include "enginecore/render/Camera.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/RendererApi.h"

#include "vfsys/Log.h"

#include <cstring>

uint32_t DropOversizedBindings(SConstantBinding* bindings, uint32_t count, const char* owner)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SConstantBinding& b = bindings[i];
        if (uint64_t(b.Offset()) + b.Size() > SConstantBinding::STAGING_SIZE) {
            LOG_LINE(Log::ELevel::WARN, "Render",
                     "Constant binding of '%s' at offset %u (%u bytes) leaves the %u-byte staging area: dropped\n",
                     owner != nullptr ? owner : "", b.Offset(), b.Size(), SConstantBinding::STAGING_SIZE);
            continue;
        }
        bindings[kept++] = b;
    }
    return kept;
}

namespace {

const CRenderer* FrontEnd() { return dynamic_cast<const CRenderer*>(g_Renderer); }

CRenderContext* Context(void* context) { return static_cast<CRenderContext*>(static_cast<IHLRenderContext*>(context)); }

/// Copies `bytes` (or zeros when null) to the binding's offset, at most the
/// binding's size.
uint32_t Put(void* staging, const void* binding, const void* data, uint32_t bytes)
{
    const SConstantBinding* b = static_cast<const SConstantBinding*>(binding);
    const uint32_t n = bytes < b->Size() ? bytes : b->Size();
    uint8_t* out = static_cast<uint8_t*>(staging) + b->Offset();
    if (data != nullptr)
        std::memcpy(out, data, n);
    else
        std::memset(out, 0, n);
    return b->Size();
}

uint32_t WritePrevViewProjection(void*, uint32_t, void* staging, const void* binding)
{
    const CRenderer* r = FrontEnd();
    return Put(staging, binding, r != nullptr ? r->GetMainViewProjection1() : nullptr, 64);
}

uint32_t WritePrevProjection(void*, uint32_t, void* staging, const void* binding)
{
    const CRenderer* r = FrontEnd();
    return Put(staging, binding, r != nullptr ? r->GetMainViewProjection2() : nullptr, 64);
}

uint32_t WritePrevView(void*, uint32_t, void* staging, const void* binding)
{
    const CRenderer* r = FrontEnd();
    return Put(staging, binding, r != nullptr ? r->GetMainViewMatrix() : nullptr, 48);
}

uint32_t WriteFrustumFar(void* context, uint32_t, void* staging, const void* binding)
{
    const CCamera& c = Context(context)->m_EmbeddedCamera;
    const float scale = c.m_Near != 0.0f ? c.m_Far / c.m_Near : 0.0f;
    const float v[4] = {-c.m_Right * scale, -c.m_Bottom * scale, c.m_Far, c.m_Far != 0.0f ? 1.0f / c.m_Far : 0.0f};
    return Put(staging, binding, v, sizeof(v));
}

uint32_t WriteDistanceFade(void* context, uint32_t, void* staging, const void* binding)
{
    return Put(staging, binding, Context(context)->m_ScreenRect, 16);
}

uint32_t WritePos2D(void* context, uint32_t, void* staging, const void* binding)
{
    uint32_t w = 0, h = 0;
    if (g_RendererAPI != nullptr)
        RApi()->RGetRenderTargetSize(Context(context)->m_BackEnd, &w, &h);
    const vec2 scale = g_Renderer != nullptr ? g_Renderer->GetScreenScale() : vec2{1.0f, 1.0f};
    const float v[4] = {w != 0 ? 2.0f / float(w) * scale.x : 0.0f, h != 0 ? -2.0f / float(h) * scale.y : 0.0f, -1.0f,
                        1.0f};
    return Put(staging, binding, v, sizeof(v));
}

uint32_t WriteUv2D(void* context, uint32_t, void* staging, const void* binding)
{
    const uint32_t* vp = Context(context)->m_Viewport;
    const float v[4] = {vp[2] != 0 ? 1.0f / float(vp[2]) : 0.0f, vp[3] != 0 ? 1.0f / float(vp[3]) : 0.0f, 0.0f, 0.0f};
    return Put(staging, binding, v, sizeof(v));
}

uint32_t WriteZeros(void*, uint32_t, void* staging, const void* binding) { return Put(staging, binding, nullptr, 16); }

uint32_t WriteZRangeSwap(void*, uint32_t, void* staging, const void* binding)
{
    const CRenderer* r = FrontEnd();
    const float reversed[4] = {-1.0f, 1.0f, 0.0f, 0.0f};
    const float standard[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    return Put(staging, binding, r != nullptr && r->HasReversedDepth() ? reversed : standard, 16);
}

uint32_t WriteGlobalEnvProbe(void*, uint32_t, void* staging, const void* binding)
{
    const CRenderer* r = FrontEnd();
    return Put(staging, binding, r != nullptr ? r->GetMainLight() : nullptr, 112);
}

uint32_t WriteSubsampleIndices(void* context, uint32_t, void* staging, const void* binding)
{
    static const float ROWS[2][4] = {{1.0f, 1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f, 0.0f}};
    const CRenderContext* c = Context(context);
    if (c->m_Jitter == 0 || c->m_EmbeddedCamera.m_Orthographic != 0 || g_Renderer == nullptr)
        return Put(staging, binding, nullptr, 16);
    return Put(staging, binding, ROWS[g_Renderer->GetFrameCounter() & 1], 16);
}

} // namespace

uint32_t (*RendererSemanticWriter(uint32_t row))(void*, uint32_t, void*, const void*)
{
    switch (row) {
    case 38: return &WriteFrustumFar;
    case 43: return &WritePrevViewProjection;
    case 44: return &WritePrevProjection;
    case 45: return &WriteDistanceFade;
    case 46: return &WritePos2D;
    case 47: return &WriteUv2D;
    case 48: return &WriteZeros;
    case 49: return &WritePrevView;
    case 52: return &WriteZRangeSwap;
    case 53: return &WriteGlobalEnvProbe;
    case 56: return &WriteSubsampleIndices;
    default: return nullptr;
    }
}
