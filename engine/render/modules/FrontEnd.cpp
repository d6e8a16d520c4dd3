// The front end's start and stop sequences and the back-buffer snapshot.
#include "enginecore/render/modules/FrontEnd.h"

#include "../textures/TextureBackEnd.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/queue/FrameMemory.h"
#include "enginecore/render/shadows/ShadowMaps.h"
#include "enginecore/render/surfaces/SurfaceManager.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/render/vars/VarMgr.h"

#include "imagekit/ImageKit.h"
#include "vfsys/Log.h"

#include <cstdlib>
#include <strings.h>
#include <vector>

namespace {

// Set when the start made the surface manager, so the stop deletes only its own.
bool s_OwnsSurfaceManager = false;

SFrontEndHooks s_Hooks;

#define FE_STEP(name) LOG_FUNC(Log::ELevel::DEBG, "Renderer", "StartFrontEnd", "%s\n", name)
#define FE_STOP(name) LOG_FUNC(Log::ELevel::DEBG, "Renderer", "StopFrontEnd", "%s\n", name)
#define FE_SKIP(fn, name) LOG_FUNC(Log::ELevel::DEBG, "Renderer", fn, "%s: module not built, skipped\n", name)

template <class F, class... A>
void Call(const char* fn, const char* name, F hook, A... args)
{
    if (hook != nullptr)
        hook(args...);
    else
        FE_SKIP(fn, name);
}

const uint32_t s_DefaultDepthWords[2] = {0x0177FFFFu, 0x0E000E00u};
const uint32_t s_DefaultBlendWords[4] = {0x78000021u, 0x78000021u, 0x78000021u, 0x78000021u};

} // namespace

void SetFrontEndHooks(const SFrontEndHooks& hooks) { s_Hooks = hooks; }
const SFrontEndHooks& GetFrontEndHooks() { return s_Hooks; }

int32_t FindActiveRenderLoop(const char* const* names, size_t count)
{
    for (size_t i = 0; names != nullptr && i < count; ++i)
        if (names[i] != nullptr && strcasecmp(names[i], "RenderLoop") == 0)
            return int32_t(i);
    return -1;
}

void CaptureBackBufferSnapshot(CTexture* texture, void* data)
{
    const uint8_t mode = data != nullptr ? *static_cast<uint8_t*>(data) : 0;
    if (mode == 0) {
        const uint32_t black = 0;
        CILImage* image = IL_CreateImageFromBufferBPP(1, 1, 32, &black);
        CTextureManager::Get().LoadTextureFromImage(texture, image);
        IL_DestroyImage(&image);
        return;
    }
    if (g_Renderer == nullptr)
        return;
    CTexRendererLock lock(nullptr);
    const uint32_t w = g_Renderer->GetBackBufferWidth(), h = g_Renderer->GetBackBufferHeight();
    if (w == 0 || h == 0)
        return;
    std::vector<uint8_t> pixels(size_t(w) * 4 * h);
    g_Renderer->ReadBackBuffer(w, h, 32, pixels.data(), w * 4);
    CILImage* image = IL_CreateImageFromBufferBPP(w, h, 32, pixels.data());
    CTextureManager::Get().LoadTextureFromImage(texture, image);
    IL_DestroyImage(&image);
}

bool StartFrontEnd(CRenderer* r, uint32_t flags)
{
    const char* fn = "StartFrontEnd";
    const bool editor = (flags & 0x40) != 0;
    FE_STEP("surface manager");
    if (s_Hooks.m_CreateSurfaceManager != nullptr)
        s_Hooks.m_CreateSurfaceManager(false);
    else if (g_SurfaceManager == nullptr) {
        // The null renderer brings its own; a device renderer gets one here
        // and gives it back at stop.
        g_SurfaceManager = new CSurfaceManager(false);
        s_OwnsSurfaceManager = true;
    }
    Call(fn, "common dynamic surfaces", s_Hooks.m_CreateCommonDynSurfaces);
    FE_STEP("texture manager");
    CTextureManager::Get().Initialize(false);
    Call(fn, "material manager", s_Hooks.m_InitMaterialManager, editor ? 4u : 0u);
    Call(fn, "mesh manager", s_Hooks.m_CreateMeshManager);
    FE_STEP("frame scripts");
    if (g_VarMgr != nullptr) {
        g_VarMgr->LoadFrameScript(0, "frame_script.scr");
        g_VarMgr->LoadFrameScript(1, "logic_script.scr");
        g_VarMgr->LoadFrameScript(2, "render_script.scr");
        g_VarMgr->LoadFrameScript(3, "shadow_script.scr");
    }
    if (s_Hooks.m_CreatePostProcess != nullptr) {
        FE_STEP("post-process manager");
        if (!s_Hooks.m_CreatePostProcess(editor ? 1u : 0u))
            return false;
        Call(fn, "render loop", s_Hooks.m_SetActiveRenderLoop);
    }
    else {
        FE_SKIP(fn, "post-process manager");
    }
    FE_STEP("shadow-map manager");
    CShadowMapManager::Create();
    if (g_ShadowMapManager == nullptr || !g_ShadowMapManager->Initialize())
        return false;
    FE_STEP("default cube map");
    CDynCubeMapManager::Get().SetDefaultCubeMapTexture(CTextureManager::Get().GetNormalizationCubeMap());
    if (s_Hooks.m_CreatePostProcessBuffers != nullptr) {
        if (!s_Hooks.m_CreatePostProcessBuffers())
            return false;
    }
    else {
        FE_SKIP(fn, "post-process buffers");
    }
    Call(fn, "animation mixer", s_Hooks.m_CreateAnimMixer);
    FE_STEP("dynamic buffers");
    r->CreateDynamicBuffers();
    FE_STEP("frame memory");
    r->m_FrameMemory = std::aligned_alloc(16, CRenderer::FRAME_MEMORY_SIZE);
    r->m_FrameMemoryUsed = 0;
    CFrameMemory::Get().Attach(r->m_FrameMemory, r->m_FrameMemory != nullptr ? CRenderer::FRAME_MEMORY_SIZE : 0);
    r->m_FrameQueues.reserve(5);
    FE_STEP("snapshot texture");
    r->m_SnapshotData = 0;
    r->m_Snapshot = CTextureManager::Get().CreateNumberedTexture("BackBufferSnapShot");
    if (r->m_Snapshot != nullptr) {
        r->m_Snapshot->m_State = (r->m_Snapshot->m_State & 0xDF55FFFFu) | 0x00550000u;
        r->m_Snapshot->m_GeneratorData = &r->m_SnapshotData;
        r->m_Snapshot->m_Regenerate = &CaptureBackBufferSnapshot;
        CaptureBackBufferSnapshot(r->m_Snapshot, &r->m_SnapshotData);
    }
    r->m_SnapshotData = 1;
    FE_STEP("default states");
    if (const SRendererAPIOps* ops = TexOps()) {
        if (ops->RCreateRasterizerState != nullptr)
            r->m_DefaultStates[0] = ops->RCreateRasterizerState(s_DefaultDepthWords[0], 0);
        if (ops->RCreateBlendState != nullptr)
            r->m_DefaultStates[1] = ops->RCreateBlendState(s_DefaultBlendWords);
        if (ops->RCreateDepthStencilState != nullptr)
            r->m_DefaultStates[2] = ops->RCreateDepthStencilState(s_DefaultDepthWords, 0);
        if (ops->RCreateSamplerState != nullptr)
            r->m_DefaultStates[3] = ops->RCreateSamplerState(0x00200000u);
    }
    FE_STEP("render-context pool");
    r->CreateContextPool();
    Call(fn, "extents stencil sets", s_Hooks.m_CreateExtentsStencilSets);
    r->m_ModulesStarted = true;
    LOG_FUNC(Log::ELevel::DEBG, "Renderer", fn, "started\n");
    return true;
}

void StopFrontEnd(CRenderer* r)
{
    const char* fn = "StopFrontEnd";
    r->m_ModulesStarted = false;
    Call(fn, "extents stencil sets", s_Hooks.m_DestroyExtentsStencilSets);
    r->ResetGamma();
    FE_STOP("frame memory");
    CFrameMemory::Get().Attach(nullptr, 0);
    std::free(std::exchange(r->m_FrameMemory, nullptr));
    r->m_FrameMemoryUsed = 0;
    r->m_FrameQueues.clear();
    Call(fn, "debug resources", s_Hooks.m_ReleaseDebugResources);
    Call(fn, "animation mixer", s_Hooks.m_DeleteAnimMixer);
    Call(fn, "light materials", s_Hooks.m_ReleaseLightMaterials);
    FE_STOP("dynamic buffers");
    r->ReleaseDynamicBuffers();
    Call(fn, "common dynamic surfaces", s_Hooks.m_ReleaseCommonDynSurfaces);
    Call(fn, "post-process manager", s_Hooks.m_DeletePostProcess);
    FE_STOP("default cube map");
    CDynCubeMapManager::Get().ReleaseDefaultCubeMap();
    FE_STOP("shadow-map manager");
    CShadowMapManager::Destroy();
    Call(fn, "mesh manager", s_Hooks.m_DestroyMeshManager);
    Call(fn, "material manager", s_Hooks.m_DestroyMaterialManager);
    FE_STOP("texture manager");
    // The snapshot texture goes with the manager's unreleased textures
    // unless released first: it is the renderer's own.
    if (r->m_Snapshot != nullptr)
        CTextureManager::Get().Release(std::exchange(r->m_Snapshot, nullptr));
    CTextureManager::Get().Shutdown();
    FE_STOP("default states");
    if (const SRendererAPIOps* ops = TexOps()) {
        if (ops->RReleaseRasterizerState != nullptr)
            ops->RReleaseRasterizerState(&r->m_DefaultStates[0]);
        if (ops->RReleaseBlendState != nullptr)
            ops->RReleaseBlendState(&r->m_DefaultStates[1]);
        if (ops->RReleaseDepthStencilState != nullptr)
            ops->RReleaseDepthStencilState(&r->m_DefaultStates[2]);
        if (ops->RReleaseSamplerState != nullptr)
            ops->RReleaseSamplerState(&r->m_DefaultStates[3]);
    }
    for (void*& s : r->m_DefaultStates)
        s = nullptr;
    if (s_Hooks.m_DestroySurfaceManager != nullptr)
        s_Hooks.m_DestroySurfaceManager();
    else if (s_OwnsSurfaceManager) {
        delete g_SurfaceManager;
        g_SurfaceManager = nullptr;
        s_OwnsSurfaceManager = false;
    }
    LOG_FUNC(Log::ELevel::DEBG, "Renderer", fn, "stopped\n");
}
