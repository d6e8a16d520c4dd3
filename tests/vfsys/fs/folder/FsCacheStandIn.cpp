// A cache service for the tests only (never shipped): it knows every folder
// and serves a fixed list of names. FSCACHE_STANDIN_MODE picks a failure
// ("no-init", "not-running", "no-mount", "no-enum"); FSCACHE_STANDIN_TRACE
// names a file that each call appends a line to, so a test sees the calls
// after the library has been unloaded. Built with FSCACHE_STANDIN_PARTIAL it
// lacks fscCompact.
#include "vfsys/fs/FsCacheService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char* const kNames[] = {
    "a.txt", "Maps/Town.msh", "sub/deeper/x.bin", "../escape.txt", "/absolute.txt", "back\\slash.txt", "sub/./dot.txt",
};

void trace(const char* format, const char* text = "", int value = 0)
{
    const char* path = std::getenv("FSCACHE_STANDIN_TRACE");
    if (path == nullptr)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, format, text, value);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

bool mode_is(const char* mode)
{
    const char* m = std::getenv("FSCACHE_STANDIN_MODE");
    return m != nullptr && std::strcmp(m, mode) == 0;
}

class CFileEnum final : public IFsCacheFileEnum {
public:
    void Release() override
    {
        trace("enum released%s");
        delete this;
    }
    void Next() override { ++m_At; }
    bool HasFile() override { return m_At < sizeof(kNames) / sizeof(kNames[0]); }
    uint32_t GetAttributes() override { return 0x80; }
    const char* GetName() override { return kNames[m_At]; }

private:
    size_t m_At = 0;
};

class CMountPoint final : public IFsCacheMountPoint {
public:
    void Release() override
    {
        trace("mount point released%s");
        delete this;
    }
    IFsCacheFileEnum* CreateFileEnum() override
    {
        trace("enum%s");
        return mode_is("no-enum") ? nullptr : new CFileEnum;
    }
};

} // namespace

STANDIN_EXPORT IFsCacheMountPoint* fscCreateMountPoint(const char* nativeFolder, int flags)
{
    trace("mount point %s %d", nativeFolder, flags);
    return mode_is("no-mount") ? nullptr : new CMountPoint;
}

STANDIN_EXPORT bool fscInit()
{
    trace("init%s");
    return !mode_is("no-init");
}

STANDIN_EXPORT bool fscIsServiceRunning()
{
    trace("running%s");
    return !mode_is("not-running");
}

// Resolved by the client, never called.
STANDIN_EXPORT void fscDestroyMountPoint() {}
STANDIN_EXPORT void fscGetNumMountPoints() {}
STANDIN_EXPORT void fscGetMountPoint() {}
STANDIN_EXPORT void fscCreateMountPointsChangedSemaphore() {}
STANDIN_EXPORT void fscNotifyAdd() {}
STANDIN_EXPORT void fscNotifyRemove() {}
STANDIN_EXPORT void fscNotifyRename() {}
STANDIN_EXPORT void fscGetMemStats() {}
#if !defined(FSCACHE_STANDIN_PARTIAL)
STANDIN_EXPORT void fscCompact() {}
#endif
STANDIN_EXPORT void fscDumpBlocks() {}
STANDIN_EXPORT void fscServiceRunning() {}
