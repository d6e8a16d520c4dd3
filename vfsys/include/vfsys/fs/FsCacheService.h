#pragma once
// The optional file-system cache service: an outside library that may already
// know a mounted folder as one of its mount points, so the folder source can
// fill its name table without walking the disk. The folder source loads it
// by absolute path from the executable's folder at each mount and frees it
// again; a missing library or any missing piece means "no service".
//
// The library exports, with C linkage, every name of FSCACHE_FUNCTIONS; the
// folder source calls only the three whose types are given below.
#include <cstdint>

/// A file of a mount point, walked in place; released by its owner.
class IFsCacheFileEnum {
public:
    virtual void Release() = 0;
    virtual void Next() = 0;
    virtual bool HasFile() = 0;
    /// Windows file attributes of the current file (not used by the client).
    virtual uint32_t GetAttributes() = 0;
    /// The current file's name relative to the mount point, "/" separated.
    virtual const char* GetName() = 0;

protected:
    ~IFsCacheFileEnum() = default;
};

class IFsCacheMountPoint {
public:
    virtual void Release() = 0;
    /// A new enumerator standing on the first file, or null.
    virtual IFsCacheFileEnum* CreateFileEnum() = 0;

protected:
    ~IFsCacheMountPoint() = default;
};

/// The service's functions in the order they are resolved; all are required.
inline constexpr const char* FSCACHE_FUNCTIONS[] = {
    "fscCreateMountPoint",
    "fscDestroyMountPoint",
    "fscGetNumMountPoints",
    "fscGetMountPoint",
    "fscCreateMountPointsChangedSemaphore",
    "fscNotifyAdd",
    "fscNotifyRemove",
    "fscNotifyRename",
    "fscInit",
    "fscGetMemStats",
    "fscCompact",
    "fscDumpBlocks",
    "fscIsServiceRunning",
    "fscServiceRunning",
};

/// The native folder (spelled as on disk, with a final "/") and a flag that
/// is always 1; null when the service does not know the folder.
using FsCacheCreateMountPoint = IFsCacheMountPoint* (*)(const char* nativeFolder, int flags);
using FsCacheInit = bool (*)();
using FsCacheIsServiceRunning = bool (*)();
