#pragma once
// The IO queue: one worker thread that issues the asynchronous reads of the
// process, most urgent first. Reads of handles opened with ASYNC or
// ASYNC_UNBUFFERED become queued requests; the worker calls the handle's
// ReadOverlapped and completes the request's record (event and callback).
//
// Submitting and cancelling are open to every thread, under the queue's lock.
// A record's callback runs on whichever thread completes it (the worker, the
// caller of a waited read served in place, or the thread that cancels a read
// still waiting in the list) and must never block on the queue.
//
// The file system creates the first queue at start-up (CreateFirst) and stops
// every queue at shut-down (StopAll): requests still queued then are served
// when their priority is 0 or more; the rest complete as cancelled, so no
// waiter hangs.
#include <cstdint>

#include "vfsys/Export.h"

struct SFsFile;
struct SFsAsyncRequest;
class sp_thread;

namespace EIORequestKind {
enum TYPE : int32_t {
    READ = 0,
    WRITE = 1,
    QUIT = 2
};
} // namespace EIORequestKind

class VFSYS_API IOQueue {
public:
    /// Creates the first queue of the process and starts its worker; true
    /// when it runs (also when it ran already).
    static bool CreateFirst();
    /// Stops the worker of every queue after the reads queued at priority 0
    /// and above, completes the rest as cancelled and destroys the queues.
    static void StopAll();
    /// The first queue, or null while none runs.
    static IOQueue* First();

    /// Queues a request: before the first queued one of lower priority. With
    /// a record, the queue holds a reference until the request is handled,
    /// and the record goes to the queued state.
    void Submit(SFsFile* handle, uint64_t offset, uint64_t size, void* buffer, SFsAsyncRequest* request,
                int32_t priority, EIORequestKind::TYPE kind);
    /// A read whose caller waits for it anyway: when nothing is queued or
    /// running it is served on the calling thread (no thread crossing),
    /// otherwise it is queued at priority and waited for. The record passes
    /// through the same states, results and notifications either way, and
    /// can be cancelled the same way.
    void SubmitAndWait(SFsFile* handle, uint64_t offset, uint64_t size, void* buffer, SFsAsyncRequest* request,
                       int32_t priority);
    /// Cancels the request of handle that carries the record: a queued one is
    /// completed as cancelled at once and never issued; a running one is
    /// aborted through the handle, and Cancel returns once the worker has
    /// completed it. Nothing for an idle or completed record.
    void Cancel(SFsFile* handle, SFsAsyncRequest* request);

    IOQueue(const IOQueue&) = delete;
    IOQueue& operator=(const IOQueue&) = delete;

private:
    struct SImpl;
    IOQueue();
    ~IOQueue();
    bool Start();
    void Stop();
    static uint32_t Runtime(void* argument, sp_thread* thread);

    SImpl* m_Impl;
};
