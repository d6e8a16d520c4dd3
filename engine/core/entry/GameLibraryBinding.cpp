// Finding and loading the game library by name, from the executable's folder only.
#include "enginecore/EngineEntry.h"

#include "EngineEntryState.h"

#include "vfsys/Log.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {
constexpr uint32_t LIBRARY_NAME_MAX = 260;

/// "/proc/self/exe"'s folder with its trailing slash; empty when unknown.
bool ExecutableFolder(char* out, size_t size)
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr || static_cast<size_t>(slash - path) + 2 > size)
        return false;
    const size_t length = static_cast<size_t>(slash - path) + 1;
    std::memcpy(out, path, length);
    out[length] = '\0';
    return true;
}

bool IsPlainName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
           std::strchr(name, '\\') == nullptr && std::strstr(name, "..") == nullptr;
}
} // namespace

bool GameLibraryFileName(const char* baseName, int32_t form, char* out, uint32_t size)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    if (!IsPlainName(baseName))
        return false;
    // The library form, the program form and the bare name, in that order.
    static const char* const FORMS[] = {"lib%s_x64_vuri.so", "%s_x64_vuri", "%s"};
    if (form < 0 || form >= 3)
        return false;
    const uint32_t limit = size < LIBRARY_NAME_MAX ? size : LIBRARY_NAME_MAX;
    const int n = std::snprintf(out, limit, FORMS[form], baseName);
    if (n <= 0 || static_cast<uint32_t>(n) >= limit) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void InitializeGameScript(const char* baseName, bool loadSymbolsNow)
{
    const char* shown = baseName != nullptr ? baseName : "";
    char folder[4096];
    void* module = nullptr;
    if (IsPlainName(baseName) && ExecutableFolder(folder, sizeof(folder))) {
        for (int32_t form = 0; form < 3 && module == nullptr; ++form) {
            char name[LIBRARY_NAME_MAX];
            if (!GameLibraryFileName(baseName, form, name, sizeof(name)))
                continue;
            char path[4096 + LIBRARY_NAME_MAX];
            std::snprintf(path, sizeof(path), "%s%s", folder, name);
            if (::access(path, F_OK) != 0)
                continue;
            module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                const char* why = ::dlerror();
                LOG_FUNC(Log::ELevel::ERRR, "System", "InitializeGameScript", "Cannot load '%s': %s\n", path,
                         why != nullptr ? why : "");
            }
        }
    }
    if (module == nullptr) {
        LOG_LINE(Log::ELevel::FATL, "EXIT", "Cannot find script dll '%s'", shown);
        return;
    }
    g_EngineEntry.m_GameLibrary = module;
    auto init = reinterpret_cast<TInitializeGameScriptDLL>(::dlsym(module, "InitializeGameScriptDLL"));
    auto shutdown = reinterpret_cast<TShutdownGameScriptDLL>(::dlsym(module, "ShutdownGameScriptDLL"));
    CGame::InitializeGameScript(init, shutdown, loadSymbolsNow);
}
