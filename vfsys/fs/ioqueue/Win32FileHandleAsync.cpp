#include "ioqueue/Win32FileHandleAsync.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FsLog.h"
#include "files/PosixIo.h"
#include "vfsys/fs/AsyncRequest.h"
#include "vfsys/fs/IOQueue.h"

namespace {
// A running read checks for cancellation between pieces of this size.
constexpr uint64_t kCancelPiece = 8u << 20;
} // namespace

Win32FileHandleAsync::Win32FileHandleAsync(IOQueue* queue, int fd, uint64_t size)
    : m_Queue(queue), m_Fd(fd), m_Size(size), m_Request(SFsAsyncRequest::Create())
{
}

Win32FileHandleAsync::~Win32FileHandleAsync()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Request->Release();
}

uint64_t Win32FileHandleAsync::Read(void* buffer, uint64_t size)
{
    if (m_Fd < 0 || m_Queue == nullptr)
        return fs::INVALID_SIZE;
    if (size == 0)
        return 0;
    const uint64_t left = m_Pos < m_Size ? m_Size - m_Pos : 0;
    const uint64_t count = size < left ? size : left;
    if (count == 0)
        return 0;
    m_Queue->SubmitAndWait(this, m_Pos, count, buffer, m_Request, 0);
    if (m_Request->GetResult() != EFSAsyncResult::SUCCESS)
        return fs::INVALID_SIZE;
    // The bytes really transferred: a file that shrank since the open gives fewer.
    const uint64_t got = m_Request->GetBytes();
    m_Pos += got;
    return got;
}

bool Win32FileHandleAsync::ReadAt(void* buffer, uint64_t offset, uint64_t size, SFsAsyncRequest* request,
                                  int32_t priority)
{
    if (request == nullptr)
        return false;
    if (size == 0) {
        request->MarkQueued();
        request->m_State.store(EFSAsyncState::DONE, std::memory_order_release);
        request->Complete(EFSAsyncResult::SUCCESS, 0);
        return true;
    }
    if (m_Queue == nullptr) {
        request->MarkQueued();
        request->m_State.store(EFSAsyncState::DONE, std::memory_order_release);
        request->Complete(EFSAsyncResult::FAILED, 0);
        return false;
    }
    m_Queue->Submit(this, offset, size, buffer, request, priority, EIORequestKind::READ);
    return true;
}

uint64_t Win32FileHandleAsync::Write(const void*, uint64_t) { return fs::INVALID_SIZE; }

bool Win32FileHandleAsync::Seek(int64_t offset, EFSSeek::TYPE origin)
{
    if (m_Fd < 0)
        return false;
    switch (origin) {
    case EFSSeek::BEGIN: m_Pos = uint64_t(offset); break;
    case EFSSeek::CURRENT: m_Pos = uint64_t(int64_t(m_Pos) + offset); break;
    case EFSSeek::END: m_Pos = uint64_t(int64_t(m_Size) + offset); break;
    default: return false;
    }
    return m_Pos <= m_Size;
}

void Win32FileHandleAsync::CancelRequest(SFsAsyncRequest* request)
{
    if (m_Queue != nullptr)
        m_Queue->Cancel(this, request);
}

bool Win32FileHandleAsync::CancelAll()
{
    m_CancelGeneration.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

int32_t Win32FileHandleAsync::ReadOverlapped(void* buffer, uint64_t size, uint64_t* count, SFsOverlapped* overlapped)
{
    *count = 0;
    if (m_Fd < 0 || overlapped == nullptr)
        return EFSOverlappedResult::FAILED;
    const uint32_t generation = m_CancelGeneration.load(std::memory_order_acquire);
    uint64_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < size) {
        if (m_CancelGeneration.load(std::memory_order_acquire) != generation) {
            *count = done;
            return EFSOverlappedResult::CANCELLED;
        }
        const uint64_t ask = (size - done) < kCancelPiece ? (size - done) : kCancelPiece;
        const int64_t n = fs::detail::pread_full(m_Fd, p + done, ask, overlapped->m_Offset + done);
        if (n < 0) {
            *count = done;
            return EFSOverlappedResult::FAILED;
        }
        done += uint64_t(n);
        if (uint64_t(n) < ask)
            break; // end of file
    }
    *count = done;
    return EFSOverlappedResult::DONE;
}

namespace fs::detail {

Win32FileHandleAsync* open_async(CFSSource* source, const char* name, bool unbuffered)
{
    (void)unbuffered; // the system cache serves unbuffered opens too
    IOQueue* queue = IOQueue::First();
    if (queue == nullptr) {
        FS_LOG_ERRR("fs::open_native", "No IO queue runs: '%s' cannot be opened for asynchronous reads.\n", name);
        return nullptr;
    }
    const int fd = open_file(name, O_RDONLY);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const uint64_t size = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    Win32FileHandleAsync* h = new Win32FileHandleAsync(queue, fd, size);
    h->m_Source = source;
    return h;
}

} // namespace fs::detail
