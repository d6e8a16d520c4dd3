// The client of the file-system cache service. Any failure (no library, a
// missing function, a service not set up or not running, an unknown folder)
// answers false without a warning: the folder source then replays or lists
// the folder itself, which is the normal case on most machines.
#include "vfsys/fs/FsCacheService.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include "FsLog.h"
#include "folder/FolderNative.h"
#include "sources/NativeNames.h"
#include "vfsys/fs/Win32Dir.h"

namespace fs::detail {

namespace {

constexpr const char* kLibraryName = "libfscache.so";
constexpr size_t kFunctionCount = sizeof(FSCACHE_FUNCTIONS) / sizeof(FSCACHE_FUNCTIONS[0]);
// Names built from the service's answers stay below the platform's path limit.
constexpr size_t kMaxName = 260;

// The service is outside input: a name must stay a relative name below the
// mount point.
bool usable_service_name(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || std::strchr(name, '\\') != nullptr)
        return false;
    for (const char* part = name; *part != '\0';) {
        const char* end = std::strchr(part, '/');
        const size_t n = end != nullptr ? size_t(end - part) : std::strlen(part);
        if (n == 0 || (n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
            return false;
        if (end == nullptr)
            break;
        part = end + 1;
    }
    return name[std::strlen(name) - 1] != '/';
}

// Adds folder + name to the table, keeping the service's spelling where it
// is not the lower-case name.
void add_service_name(CWin32_dir& source, const char* folder, const char* nativeFolder, const char* name)
{
    char full[kMaxName];
    char spelled[kMaxName];
    const int a = std::snprintf(full, sizeof(full), "%s%s", folder, name);
    const int b = std::snprintf(spelled, sizeof(spelled), "%s%s", nativeFolder, name);
    if (a <= 0 || size_t(a) >= sizeof(full) || b <= 0 || size_t(b) >= sizeof(spelled))
        return;
    lower_ascii(full);
    const char* spelling = std::strcmp(full, spelled) == 0 ? nullptr : spelled;
    char* slash = std::strrchr(full, '/');
    if (slash == nullptr) {
        source.AddName("", full, spelling);
        return;
    }
    char file[kMaxName];
    std::strcpy(file, slash + 1);
    slash[1] = '\0';
    source.AddName(full, file, spelling);
}

} // namespace

bool fscache_list_mount_point(CWin32_dir& source, const char* folder, const char* nativeFolder)
{
    const char* exeFolder = executable_folder();
    if (exeFolder[0] == '\0')
        return false;
    char library[FOLDER_NATIVE_MAX];
    const int n = std::snprintf(library, sizeof(library), "%s%s", exeFolder, kLibraryName);
    if (n <= 0 || size_t(n) >= sizeof(library))
        return false;
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        FS_LOG_DEBG("fs::fscache", "No cache service: %s\n", why != nullptr ? why : library);
        return false;
    }

    void* functions[kFunctionCount];
    for (size_t i = 0; i < kFunctionCount; ++i) {
        functions[i] = ::dlsym(handle, FSCACHE_FUNCTIONS[i]);
        if (functions[i] == nullptr) {
            FS_LOG_DEBG("fs::fscache", "'%s' lacks %s; not used.\n", library, FSCACHE_FUNCTIONS[i]);
            ::dlclose(handle);
            return false;
        }
    }
    const auto createMountPoint = reinterpret_cast<FsCacheCreateMountPoint>(functions[0]);
    const auto init = reinterpret_cast<FsCacheInit>(functions[8]);
    const auto isRunning = reinterpret_cast<FsCacheIsServiceRunning>(functions[12]);

    char native[kMaxName];
    const int m = std::snprintf(native, sizeof(native), "%s%s", source.GetNativeBase(), nativeFolder);
    IFsCacheMountPoint* mountPoint = nullptr;
    if (init() && isRunning() && m > 0 && size_t(m) < sizeof(native))
        mountPoint = createMountPoint(native, 1);
    IFsCacheFileEnum* files = mountPoint != nullptr ? mountPoint->CreateFileEnum() : nullptr;
    if (files == nullptr) {
        if (mountPoint != nullptr)
            mountPoint->Release();
        ::dlclose(handle);
        return false;
    }

    uint32_t skipped = 0;
    for (; files->HasFile(); files->Next()) {
        const char* name = files->GetName();
        if (usable_service_name(name))
            add_service_name(source, folder, nativeFolder, name);
        else
            ++skipped;
    }
    if (skipped != 0)
        FS_LOG_DEBG("fs::fscache", "%u names of '%s' lead outside it; skipped.\n", skipped, native);
    files->Release();
    mountPoint->Release();
    ::dlclose(handle);
    return true;
}

} // namespace fs::detail
