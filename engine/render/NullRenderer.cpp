#include "enginecore/render/NullRenderer.h"

#include "enginecore/math/Vec2.h"
#include "enginecore/render/surfaces/SurfaceManager.h"
#include "enginecore/render/vars/VarMgr.h"

CNullRenderer::~CNullRenderer() = default;

bool CNullRenderer::ApplyVideoSettings(void*, void*, uint32_t, uint32_t, uint32_t, uint32_t, bool)
{
    // The texture, material and mesh managers join here as they land. A
    // repeated call keeps the modules it already made.
    if (g_SurfaceManager == nullptr)
        g_SurfaceManager = new CSurfaceManager(true);
    if (g_VarMgr != nullptr) {
        g_VarMgr->LoadFrameScript(0, "frame_script.scr");
        g_VarMgr->LoadFrameScript(1, "logic_script.scr");
        g_VarMgr->LoadFrameScript(2, "render_script.scr");
        g_VarMgr->LoadFrameScript(3, "shadow_script.scr");
    }
    return true;
}

void CNullRenderer::ShutdownFrontEnd()
{
    ResetGamma();
    delete g_SurfaceManager;
    g_SurfaceManager = nullptr;
}

int32_t CNullRenderer::GetDesktopSize(int32_t* width, int32_t* height)
{
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    return 0;
}

void CNullRenderer::GetGammaRange(float* minimum, float* maximum)
{
    if (minimum != nullptr)
        *minimum = 0.0f;
    if (maximum != nullptr)
        *maximum = 1.0f;
}

void CNullRenderer::LoadResources() {}

void CNullRenderer::ReleaseResources() {}

void CNullRenderer::AcquireRenderer(const char*)
{
    m_Users.fetch_add(1, std::memory_order_acq_rel);
    m_Lock.lock();
    m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++m_Depth;
}

void CNullRenderer::ReleaseRenderer()
{
    m_Users.fetch_sub(1, std::memory_order_acq_rel);
    // Only the holder leaves the section; a stray release changes nothing else.
    if (m_Depth > 0 && m_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        if (--m_Depth == 0)
            m_Owner.store(std::thread::id(), std::memory_order_relaxed);
        m_Lock.unlock();
    }
}

void CNullRenderer::GetDesktopRect(int32_t rect[4])
{
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = 1;
    rect[3] = 1;
}

vec2* CNullRenderer::GetTextSize(vec2* out, const char*, float)
{
    *out = vec2();
    return out;
}

vec2* CNullRenderer::GetTextSizeW(vec2* out, const char16_t*, float)
{
    *out = vec2();
    return out;
}

vec2 CNullRenderer::GetScreenScale()
{
    vec2 scale;
    scale.x = 1.0f;
    scale.y = 1.0f;
    return scale;
}
