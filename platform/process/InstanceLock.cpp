// The single-instance lock: a file in a folder every user can write to, held
// with flock. The kernel drops the lock when the process ends however it
// ends, so a crashed instance never blocks the next start.
#include "platformprocess/Process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platformprocess {
namespace {
/// "Global\Name" names the lock of every session; the file takes the part
/// after the namespace.
std::string LockFileName(const char* name)
{
    std::string bare = name;
    const size_t slash = bare.find_last_of("\\/");
    if (slash != std::string::npos)
        bare = bare.substr(slash + 1);
    const char* folder = std::getenv("GLOAMFALL_LOCK_DIR");
    std::string path = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path + bare + ".lock";
}
} // namespace

EInstanceLock::TYPE CreateInstanceLock(const char* name, bool* hasHandle)
{
    if (hasHandle != nullptr)
        *hasHandle = false;
    if (name == nullptr || name[0] == '\0')
        return EInstanceLock::FAILED;
    const std::string path = LockFileName(name);
    // Every user must be able to open the file another user created; the
    // umask must not take that away.
    const mode_t previous = ::umask(0);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ::umask(previous);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? EInstanceLock::ACCESS_DENIED : EInstanceLock::FAILED;
    if (hasHandle != nullptr)
        *hasHandle = true;
    // The descriptor stays open (and the lock held) until the process ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EInstanceLock::ALREADY_EXISTS : EInstanceLock::FAILED;
    return EInstanceLock::CREATED;
}

} // namespace platformprocess
