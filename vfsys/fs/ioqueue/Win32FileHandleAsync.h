#pragma once
// Win32FileHandleAsync: the read-only handle of files opened with ASYNC or
// ASYNC_UNBUFFERED. Every read goes through the IO queue; reads are
// positional (pread), so the handle's own position is only bookkeeping. A
// Read that finds the queue idle is served on the caller's thread.
// Unbuffered opens are served like buffered ones here.
#include <atomic>
#include <cstdint>

#include "vfsys/fs/FsFile.h"

class IOQueue;

struct Win32FileHandleAsync : SFsFile {
    Win32FileHandleAsync(IOQueue* queue, int fd, uint64_t size);
    ~Win32FileHandleAsync() override;

    /// Reads through the queue at priority 0 and waits for it; the count is
    /// cut to the bytes left in the file. INVALID_SIZE when the read fails.
    uint64_t Read(void* buffer, uint64_t size) override;
    /// Queues a read of size bytes at offset; size 0 completes the record at once.
    bool ReadAt(void* buffer, uint64_t offset, uint64_t size, SFsAsyncRequest* request, int32_t priority) override;
    uint64_t Write(const void* buffer, uint64_t size) override;
    /// Moves the position; true when it is at or before the end.
    bool Seek(int64_t offset, EFSSeek::TYPE origin) override;
    uint64_t Length() override { return m_Size; }
    uint64_t Tell() override { return m_Pos; }
    void CancelRequest(SFsAsyncRequest* request) override;
    /// Aborts the reads of this handle that are running now.
    bool CancelAll() override;
    int32_t ReadOverlapped(void* buffer, uint64_t size, uint64_t* count, SFsOverlapped* overlapped) override;

    IOQueue* m_Queue;
    int m_Fd;
    uint64_t m_Pos = 0;
    uint64_t m_Size;
    SFsAsyncRequest* m_Request;
    /// Raised by CancelAll: a running read that sees it change stops.
    std::atomic<uint32_t> m_CancelGeneration{0};
};

namespace fs::detail {
/// Opens name for asynchronous reads on the first IO queue; null when the
/// file cannot be opened or no queue runs.
Win32FileHandleAsync* open_async(CFSSource* source, const char* name, bool unbuffered);
} // namespace fs::detail
