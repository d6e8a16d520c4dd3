#include "vfsys/fs/Monitor.h"

#include <atomic>

namespace fs {

namespace {
std::atomic<IFsMonitor*> g_Monitor{nullptr};
} // namespace

IFsMonitor* set_monitor(IFsMonitor* monitor) { return g_Monitor.exchange(monitor, std::memory_order_acq_rel); }

IFsMonitor* get_monitor() { return g_Monitor.load(std::memory_order_acquire); }

void monitor_notify(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    if (IFsMonitor* m = get_monitor())
        m->TouchFile(name, mode, flags);
}

void monitor_touch_file(const char* name) { monitor_notify(name, EFSMode::READ, FFSOpenFlags::NONE); }

} // namespace fs
