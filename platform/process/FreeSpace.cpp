// Free space of a volume through statvfs.
#include "platformprocess/Process.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platformprocess {

bool GetFreeBytes(const char* folder, uint64_t& bytes)
{
    struct statvfs info {};
    if (folder == nullptr || ::statvfs(folder, &info) != 0)
        return false;
    bytes = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
    return true;
}

bool CreateFolder(const char* folder) { return folder != nullptr && (::mkdir(folder, 0755) == 0 || errno == EEXIST); }

} // namespace platformprocess
