#pragma once
// The file-system monitor: an optional observer told about every file that a
// source opens or creates natively (name, mode, open flags). Installing one is
// a start-up step; the monitor must outlive its installation and be callable
// from any thread that opens files.
#include "vfsys/Export.h"
#include "vfsys/fs/FsTypes.h"

namespace fs {

class VFSYS_API IFsMonitor {
public:
    virtual ~IFsMonitor() = default;
    virtual void TouchFile(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags) = 0;
};

/// Installs a monitor (null removes it); returns the previous one.
VFSYS_API IFsMonitor* set_monitor(IFsMonitor* monitor);
/// The installed monitor, or null.
VFSYS_API IFsMonitor* get_monitor();
/// Tells the monitor, when one is installed, about an open.
VFSYS_API void monitor_notify(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags);
/// Tells the monitor about a name with mode READ and no flags.
VFSYS_API void monitor_touch_file(const char* name);

} // namespace fs
