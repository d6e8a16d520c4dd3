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

bool Win32FileHandle::KnowPosition()
{
    if (m_PosState != POS_UNKNOWN)
        return true;
    if (m_Fd < 0)
        return false;
    const off_t pos = ::lseek(m_Fd, 0, SEEK_CUR);
    if (pos == off_t(-1)) {
        m_PosState = POS_STREAM;
        return true;
    }
    m_Pos = m_FdPos = uint64_t(pos);
    m_PosState = POS_KNOWN;
    return true;
}

uint64_t Win32FileHandle::Read(void* buffer, uint64_t size)
{
    if (!KnowPosition())
        return fs::INVALID_SIZE;
    int64_t n = m_PosState == POS_STREAM ? fs::detail::read_full(m_Fd, buffer, size)
                                         : fs::detail::pread_full(m_Fd, buffer, size, m_Pos);
    if (n < 0 && errno == ESPIPE && m_PosState == POS_KNOWN) {
        // A reading open that met a pipe: it is read as a stream from now on.
        m_PosState = POS_STREAM;
        n = fs::detail::read_full(m_Fd, buffer, size);
    }
    if (n < 0) {
        const int err = errno;
        FS_LOG_ERRR("Win32FileHandle::read", "read failed: file=%p, buffer=%p, size=%llu, error=%#x(%d) %s\n",
                    static_cast<void*>(this), buffer, (unsigned long long)size, err, err, std::strerror(err));
        return fs::INVALID_SIZE;
    }
    m_Pos += uint64_t(n);
    return uint64_t(n);
}

bool Win32FileHandle::ReadAt(void* buffer, uint64_t offset, uint64_t size, SFsAsyncRequest* request, int32_t)
{
    if (request != nullptr) {
        request->MarkQueued();
        request->m_State.store(EFSAsyncState::RUNNING, std::memory_order_release);
    }
    int64_t n = -1;
    // An offset beyond what a file offset holds fails as the seek would.
    if (KnowPosition() && m_PosState == POS_KNOWN && offset <= uint64_t(INT64_MAX)) {
        n = fs::detail::pread_full(m_Fd, buffer, size, offset);
        m_Pos = offset + (n > 0 ? uint64_t(n) : 0);
    }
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
    if (!KnowPosition())
        return fs::INVALID_SIZE;
    if (m_PosState == POS_KNOWN && m_FdPos != m_Pos) {
        if (::lseek(m_Fd, off_t(m_Pos), SEEK_SET) == off_t(-1))
            return fs::INVALID_SIZE;
        m_FdPos = m_Pos;
    }
    const int64_t n = fs::detail::write_full(m_Fd, buffer, size);
    if (n < 0) {
        // Part of the request may have gone out: ask the descriptor again.
        if (m_PosState == POS_KNOWN)
            m_PosState = POS_UNKNOWN;
        return fs::INVALID_SIZE;
    }
    m_Pos += uint64_t(n);
    m_FdPos = m_Pos;
    return uint64_t(n);
}

bool Win32FileHandle::Seek(int64_t offset, EFSSeek::TYPE origin)
{
    if (!KnowPosition())
        return false;
    if (m_PosState == POS_STREAM) {
        int whence;
        switch (origin) {
        case EFSSeek::BEGIN: whence = SEEK_SET; break;
        case EFSSeek::CURRENT: whence = SEEK_CUR; break;
        case EFSSeek::END: whence = SEEK_END; break;
        default: return false;
        }
        return ::lseek(m_Fd, off_t(offset), whence) != off_t(-1);
    }
    int64_t base;
    switch (origin) {
    case EFSSeek::BEGIN: base = 0; break;
    case EFSSeek::CURRENT: base = int64_t(m_Pos); break;
    case EFSSeek::END: {
        const uint64_t length = Length();
        if (length == fs::INVALID_SIZE)
            return false;
        base = int64_t(length);
        break;
    }
    default: return false;
    }
    // Before the start or beyond what a file offset holds: refused, as by lseek.
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return false;
    m_Pos = uint64_t(target);
    return true;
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
    if (!KnowPosition())
        return fs::INVALID_SIZE;
    if (m_PosState == POS_STREAM)
        return fs::INVALID_SIZE; // as lseek answers on a pipe
    return m_Pos;
}

bool Win32FileHandle::SetEof()
{
    if (!KnowPosition() || m_PosState == POS_STREAM)
        return false;
    return ::ftruncate(m_Fd, off_t(m_Pos)) == 0;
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
    Win32FileHandle* h = new Win32FileHandle(fd, (openFlags & O_ACCMODE) == O_RDONLY);
    h->m_Source = source;
    return h;
}

Win32FileHandle* open_native_handle(CFSSource* source, const char* name, int openFlags)
{
    const int fd = open_file(name, openFlags);
    if (fd < 0)
        return nullptr;
    // Reading opens are never moved by their openers; the others may be.
    Win32FileHandle* h = new Win32FileHandle(fd, (openFlags & O_ACCMODE) == O_RDONLY);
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
