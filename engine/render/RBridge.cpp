// Renderer start-up and shut-down: binds the back-end library, or installs
// the null renderer, and owns the process-wide renderer pointers.
#include "enginecore/render/RBridge.h"

#include "enginecore/kernel/Cpuid.h"
#include "enginecore/render/NullRenderer.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/vars/VarMgr.h"

#include "vfsys/Log.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>
#include <unistd.h>

SRendererAPI* g_RendererAPI = nullptr;
void* g_RendererDll = nullptr;
PFN_CreateRenderer g_pfnCreateRenderer = nullptr;
PFN_DestroyRenderer g_pfnDestroyRenderer = nullptr;
bool g_NullRendererMode = false;
IHLRenderer* g_Renderer = nullptr;
CRenderer* g_RendererImpl = nullptr;

namespace {

const char* const LIBRARY_NAME = "librenderdx.so";

std::string s_LibraryPath;
std::string s_DefaultPath;

const std::string& DefaultLibraryPath()
{
    if (s_DefaultPath.empty()) {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        std::string folder;
        if (n > 0) {
            exe[n] = '\0';
            if (const char* slash = std::strrchr(exe, '/'))
                folder.assign(exe, static_cast<size_t>(slash - exe) + 1);
        }
        s_DefaultPath = folder + LIBRARY_NAME;
    }
    return s_DefaultPath;
}

/// The engine's callback for the back end: with a null first argument it
/// binds the current renderer's immediate context to no thread node.
void* EngineCallback(void* first)
{
    static char s_Zero = 0;
    if (first == nullptr && g_Renderer != nullptr)
        g_Renderer->GetImmediateContext(nullptr);
    return &s_Zero;
}

void ErrorLine(const char* format, const char* file)
{
    if (LOG_ENABLED(Log::ELevel::ERRR, "ERRR"))
        Log::Write(Log::ELevel::ERRR, "ERRR", "rbridge", __LINE__, format, file);
}

} // namespace

void rbridge_SetLibraryPath(const char* path) { s_LibraryPath = path != nullptr ? path : ""; }

const char* rbridge_GetLibraryPath()
{
    return s_LibraryPath.empty() ? DefaultLibraryPath().c_str() : s_LibraryPath.c_str();
}

void rbridge_Unload()
{
    if (g_RendererAPI != nullptr && g_pfnDestroyRenderer != nullptr) {
        g_pfnDestroyRenderer(g_RendererAPI);
        g_RendererAPI = nullptr;
    }
    // The library stays mapped until the process ends.
    g_RendererDll = nullptr;
    g_pfnCreateRenderer = nullptr;
    g_pfnDestroyRenderer = nullptr;
}

bool rbridge_Load()
{
    rbridge_Unload();
    const char* path = rbridge_GetLibraryPath();
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        ErrorLine("Cannot load '%s'\n", path);
        return false;
    }
    g_RendererDll = library;
    g_pfnCreateRenderer = reinterpret_cast<PFN_CreateRenderer>(::dlsym(library, "CreateRenderer"));
    g_pfnDestroyRenderer = reinterpret_cast<PFN_DestroyRenderer>(::dlsym(library, "DestroyRenderer"));
    if (g_pfnCreateRenderer == nullptr || g_pfnDestroyRenderer == nullptr) {
        ErrorLine("No valid entry points in '%s'\n", path);
        rbridge_Unload();
        return false;
    }
    SRendererAPI* api = g_pfnCreateRenderer();
    if (api == nullptr || api->m_Ops == nullptr) {
        if (LOG_ENABLED(Log::ELevel::ERRR, "ERRR"))
            Log::Write(Log::ELevel::ERRR, "ERRR", "rbridge", __LINE__, "Creating low level renderer failed\n");
        g_RendererAPI = api; // an object without operations is still handed back
        rbridge_Unload();
        return false;
    }
    g_RendererAPI = api;
    return true;
}

void r_Initialize(SRendererInitParams& params)
{
    g_NullRendererMode = params.m_NullMode;
    cpuidInitialize(false, true);
    if (g_NullRendererMode) {
        g_RendererImpl = nullptr;
        // Created once and kept until the process ends.
        static CNullRenderer* s_Null = nullptr;
        if (s_Null == nullptr)
            s_Null = new (std::align_val_t(16)) CNullRenderer();
        g_Renderer = s_Null;
    }
    else {
        if (!rbridge_Load()) {
            params.m_Status = ERendererStatus::NOT_BOUND;
            return;
        }
        LOG_FUNC(Log::ELevel::INFO, "Renderer", "r_Initialize", "Loaded from %s.\n", rbridge_GetLibraryPath());
        const SRendererAPIOps* ops = RApi();
        const int32_t initialised = ops->RInitialize(0);
        const int32_t created = initialised > 0 ? ops->RCreateRenderer(static_cast<int32_t>(params.m_DisplayIndex)) : 0;
        if (initialised <= 0 || created <= 0) {
            const bool initFailed = initialised <= 0;
            const int32_t result = initFailed ? initialised : created;
            if (LOG_ENABLED(Log::ELevel::ERRR, "ERRR"))
                Log::Write(Log::ELevel::ERRR, "ERRR", __FILE__, __LINE__,
                           initFailed ? "RInitialize failed\n" : "RCreateRenderer failed\n");
            params.m_Status = result == 0 ? ERendererStatus::BACK_END_FAILED : ERendererStatus::DEVICE_UNAVAILABLE;
            return;
        }
        SDeviceCaps* caps = ops->RGetDeviceCaps();
        const uint32_t gpuCount = caps != nullptr ? caps->m_GpuCount : 1;
        CRenderer* renderer = new (std::align_val_t(16)) CRenderer(gpuCount);
        g_RendererImpl = renderer;
        g_Renderer = renderer;
        ops->RSetEngineCallback(reinterpret_cast<void*>(&EngineCallback));
    }
    if (g_VarMgr == nullptr)
        g_VarMgr = new CVarMgr();
    params.m_Status = ERendererStatus::READY;
}

void r_Shutdown()
{
    delete g_VarMgr;
    g_VarMgr = nullptr;
    if (g_RendererImpl != nullptr) {
        g_RendererImpl->~CRenderer();
        ::operator delete(static_cast<void*>(g_RendererImpl), std::align_val_t(16));
        g_Renderer = nullptr;
        g_RendererImpl = nullptr;
    }
    if (g_NullRendererMode)
        return;
    // A start that failed before the back end was bound leaves nothing to release.
    if (g_RendererAPI == nullptr) {
        rbridge_Unload();
        return;
    }
    RApi()->RShutdown();
    rbridge_Unload();
    LOG_FUNC(Log::ELevel::INFO, "Renderer", "r_Shutdown", "Dll released\n");
}
