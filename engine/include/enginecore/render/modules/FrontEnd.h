#pragma once
// Starting and stopping the renderer's front-end modules in their fixed
// order (first video mode applied / shut-down), and the back-buffer snapshot.
// Modules that are not part of the engine yet are reached through nullable
// hooks; a missing one is skipped with one DEBG line.
#include "enginecore/Export.h"

#include <cstddef>
#include <cstdint>

class CRenderer;
class CTexture;

struct SFrontEndHooks {
    bool (*m_CreateSurfaceManager)(bool nullMode) = nullptr;
    void (*m_DestroySurfaceManager)() = nullptr;
    void (*m_CreateCommonDynSurfaces)() = nullptr;
    void (*m_ReleaseCommonDynSurfaces)() = nullptr;
    void (*m_InitMaterialManager)(uint32_t mode) = nullptr;
    void (*m_DestroyMaterialManager)() = nullptr;
    void (*m_CreateMeshManager)() = nullptr;
    void (*m_DestroyMeshManager)() = nullptr;
    /// Creates and initialises the post-process manager (false fails the start).
    bool (*m_CreatePostProcess)(uint32_t editor) = nullptr;
    /// Its render loops' names, for choosing the active one.
    void (*m_SetActiveRenderLoop)() = nullptr;
    bool (*m_CreatePostProcessBuffers)() = nullptr;
    void (*m_DeletePostProcess)() = nullptr;
    void (*m_CreateAnimMixer)() = nullptr;
    void (*m_DeleteAnimMixer)() = nullptr;
    void (*m_CreateDynamicBuffers)() = nullptr;
    void (*m_ReleaseDynamicBuffers)() = nullptr;
    void (*m_CreateExtentsStencilSets)() = nullptr;
    void (*m_DestroyExtentsStencilSets)() = nullptr;
    void (*m_ReleaseDebugResources)() = nullptr;
    void (*m_ReleaseLightMaterials)() = nullptr;
};

/// The hooks the modules install as they land (a copy is kept).
ENGINE_API void SetFrontEndHooks(const SFrontEndHooks& hooks);
ENGINE_API const SFrontEndHooks& GetFrontEndHooks();

ENGINE_API bool StartFrontEnd(CRenderer* renderer, uint32_t flags);
ENGINE_API void StopFrontEnd(CRenderer* renderer);
/// The snapshot texture's generator: one black pixel while `data` points at
/// 0, otherwise a copy of the back buffer.
ENGINE_API void CaptureBackBufferSnapshot(CTexture* texture, void* data);
/// The index of the first name equal to "RenderLoop" without regard to case; -1 when none.
ENGINE_API int32_t FindActiveRenderLoop(const char* const* names, size_t count);
