// The outside file-system cache service. It is optional, and absent on this
// platform: the mount-point listing answers as a missing service does, and
// the folder source lists (or replays) the folder itself.
#include "vfsys/fs/Win32Dir.h"

namespace fs::detail {

bool fscache_list_mount_point(CWin32_dir& source, const char* folder)
{
    (void)source;
    (void)folder;
    return false;
}

} // namespace fs::detail
