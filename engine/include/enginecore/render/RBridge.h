#pragma once
// Renderer start-up and shut-down, and the process-wide pointers through
// which every module reaches the renderer.
//
// The real renderer binds the back-end library librenderdx.so, loaded by
// absolute path from the executable's folder, and its two exports; null mode
// ("/norender", the conversion tools) never opens it.
//
// Threads: start and stop are main-thread calls made before the first frame
// job and after the last; afterwards other threads only read the pointers.
#include "enginecore/Export.h"
#include "enginecore/render/RendererApi.h"

#include <cstdint>

class IHLRenderer;
class CRenderer;
class CVarMgr;

/// What the caller hands to r_Initialize.
struct SRendererInitParams {
    uint32_t m_DisplayIndex = 0; ///< display output the device is created on
    uint32_t m_Reserved = 0;     ///< not read
    bool m_NullMode = false;     ///< use the null renderer, never load the back end
    int32_t m_Status = -1;       ///< written by r_Initialize
};

namespace ERendererStatus {
enum TYPE : int32_t {
    READY = 1,
    DEVICE_UNAVAILABLE = 0, ///< the machine cannot create the graphics device
    BACK_END_FAILED = -2,
    NOT_BOUND = -3,
};
} // namespace ERendererStatus

ENGINE_API extern SRendererAPI* g_RendererAPI;
ENGINE_API extern void* g_RendererDll;
ENGINE_API extern PFN_CreateRenderer g_pfnCreateRenderer;
ENGINE_API extern PFN_DestroyRenderer g_pfnDestroyRenderer;
ENGINE_API extern bool g_NullRendererMode;
ENGINE_API extern IHLRenderer* g_Renderer;
ENGINE_API extern CRenderer* g_RendererImpl;

/// Starts the renderer; the result is params.m_Status (ERendererStatus).
ENGINE_API void r_Initialize(SRendererInitParams& params);
/// Stops it; safe after a failed or partial start.
ENGINE_API void r_Shutdown();

/// Binds the back end and creates its renderer object.
ENGINE_API bool rbridge_Load();
/// Destroys the renderer object and forgets the library (which stays mapped).
ENGINE_API void rbridge_Unload();

/// The file the back end is loaded from: librenderdx.so in the executable's
/// folder unless a test names another (null puts the default back).
ENGINE_API void rbridge_SetLibraryPath(const char* path);
ENGINE_API const char* rbridge_GetLibraryPath();

/// Back-end operations, called through the table of g_RendererAPI.
inline const SRendererAPIOps* RApi() { return g_RendererAPI->m_Ops; }
