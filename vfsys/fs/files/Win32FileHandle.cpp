#include "files/Win32FileHandle.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FsLog.h"
#include "files/PosixIo.h"
#include "vfsys/fs/AsyncRequest.h"

Win32FileHandle::~Win32FileHandle()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

uint64_t Win32FileHandle::Read(void* buffer, uint64_t size)
{
    if (m_Fd < 0)
        return fs::INVALID_SIZE;
    const int64_t n = fs::detail::read_full(m_Fd, buffer, size);
    if (n < 0) {
        const int err = errno;
        FS_LOG_ERRR("Win32FileHandle::read", "read failed: file=%p, buffer=%p, size=%llu, error=%#x(%d) %s\n",
                    static_cast<void*>(this), buffer, (unsigned long long)size, err, err, std::strerror(err));
        return fs::INVALID_SIZE;
    }
    return uint64_t(n);
}

bool Win32FileHandle::ReadAt(void* buffer, uint64_t offset, uint64_t size, SFsAsyncRequest* request, int32_t)
{
    if (request != nullptr) {
        request->MarkQueued();
        request->m_State.store(EFSAsyncState::RUNNING, std::memory_order_release);
    }
    int64_t n = -1;
    if (m_Fd >= 0 && ::lseek(m_Fd, off_t(offset), SEEK_SET) != off_t(-1))
        n = fs::detail::read_full(m_Fd, buffer, size);
    if (request != nullptr) {
        uint32_t running = EFSAsyncState::RUNNING;
        if (request->m_State.compare_exchange_strong(running, EFSAsyncState::DONE, std::memory_order_acq_rel)) {
            if (n >= 0)
                request->Complete(EFSAsyncResult::SUCCESS, uint64_t(n));
            else
                request->Complete(EFSAsyncResult::FAILED, 0);
        }
    }
    return n >= 0 && uint64_t(n) == size;
}

uint64_t Win32FileHandle::Write(const void* buffer, uint64_t size)
{
    if (m_Fd < 0)
        return fs::INVALID_SIZE;
    const int64_t n = fs::detail::write_full(m_Fd, buffer, size);
    return n < 0 ? fs::INVALID_SIZE : uint64_t(n);
}

bool Win32FileHandle::Seek(int64_t offset, EFSSeek::TYPE origin)
{
    if (m_Fd < 0)
        return false;
    int whence;
    switch (origin) {
    case EFSSeek::BEGIN: whence = SEEK_SET; break;
    case EFSSeek::CURRENT: whence = SEEK_CUR; break;
    case EFSSeek::END: whence = SEEK_END; break;
    default: return false;
    }
    return ::lseek(m_Fd, off_t(offset), whence) != off_t(-1);
}

uint64_t Win32FileHandle::Length()
{
    struct stat st;
    if (m_Fd < 0 || ::fstat(m_Fd, &st) != 0)
        return fs::INVALID_SIZE;
    return uint64_t(st.st_size);
}

uint64_t Win32FileHandle::Tell()
{
    if (m_Fd < 0)
        return fs::INVALID_SIZE;
    const off_t pos = ::lseek(m_Fd, 0, SEEK_CUR);
    return pos == off_t(-1) ? fs::INVALID_SIZE : uint64_t(pos);
}

bool Win32FileHandle::SetEof()
{
    if (m_Fd < 0)
        return false;
    const off_t pos = ::lseek(m_Fd, 0, SEEK_CUR);
    return pos != off_t(-1) && ::ftruncate(m_Fd, pos) == 0;
}

namespace fs::detail {

Win32FileHandle* open_listed_handle(CFSSource* source, const char* name, int openFlags)
{
    if (name == nullptr || name[0] == '\0' || openFlags < 0)
        return nullptr;
    int fd;
    do {
        fd = ::open(name, openFlags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    Win32FileHandle* h = new Win32FileHandle(fd);
    h->m_Source = source;
    return h;
}

Win32FileHandle* open_native_handle(CFSSource* source, const char* name, int openFlags)
{
    const int fd = open_file(name, openFlags);
    if (fd < 0)
        return nullptr;
    Win32FileHandle* h = new Win32FileHandle(fd);
    h->m_Source = source;
    return h;
}

int native_open_flags(EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    const int sync = (flags & FFSOpenFlags::WRITE_THROUGH) ? O_DSYNC : 0;
    const bool create = (flags & FFSOpenFlags::CREATE) != 0;
    switch (mode) {
    case EFSMode::READ: return O_RDONLY | sync;
    case EFSMode::WRITE: return O_WRONLY | O_TRUNC | (create ? O_CREAT : 0) | sync;
    case EFSMode::APPEND: return O_WRONLY | sync;
    case EFSMode::READ_WRITE: return O_RDWR | (create ? O_CREAT | O_TRUNC : 0) | sync;
    default: return -1;
    }
}

} // namespace fs::detail
