// The IO queue's worker and its request list.
//
// A request's record changes state only by atomic exchange or compare-
// exchange: the worker moves it queued -> running -> done, a cancelling thread
// exchanges any state for done. Whoever makes the move to done completes the
// record; the other side, seeing it done already, only logs (or, for a
// cancelled record, releases the waiter).
#include "vfsys/fs/IOQueue.h"

#include <atomic>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "FsLog.h"
#include "ksl/list.h"
#include "vfsys/fs/AsyncRequest.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/threads/Thread.h"

namespace {

struct SQueuedRead {
    SFsFile* m_Handle;
    uint64_t m_Offset;
    uint64_t m_Size;
    void* m_Buffer;
    SFsAsyncRequest* m_Request;
    int32_t m_Priority;
    EIORequestKind::TYPE m_Kind;
};

constexpr uint32_t kWorkerStack = 8192; // the thread layer raises it to its minimum
constexpr int kHighestPriority = 2;

// The process keeps two queue slots; every asynchronous handle uses the first.
std::atomic<IOQueue*> g_Queues[2];
std::mutex g_QueuesLock;

// Decimal with "," between groups of three digits, at most 31 characters.
const char* grouped(uint64_t value, char (&out)[32])
{
    char digits[32];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int o = 0;
    for (int i = n - 1; i >= 0; --i) {
        out[o++] = digits[i];
        if (i != 0 && i % 3 == 0)
            out[o++] = ',';
    }
    out[o] = '\0';
    return out;
}

void complete_cancelled_waiter(SFsAsyncRequest* r)
{
    // The canceller already made the record done with result cancelled; it
    // waits for the event.
    r->m_Event.Set();
    if (r->m_Callback != nullptr)
        r->m_Callback(r, r->m_UserData);
}

// Issues one read whose record the caller has just made running, and
// completes the record (or releases a canceller waiting for it).
void serve(const SQueuedRead& r)
{
    SFsAsyncRequest* req = r.m_Request;
    SFsOverlapped overlapped;
    overlapped.m_Offset = r.m_Offset;
    uint64_t count = 0;
    int32_t result = EFSOverlappedResult::FAILED;
    if (r.m_Handle != nullptr && r.m_Kind == EIORequestKind::READ)
        result = r.m_Handle->ReadOverlapped(r.m_Buffer, r.m_Size, &count, &overlapped);
    else if (r.m_Handle != nullptr && r.m_Kind == EIORequestKind::WRITE)
        result = r.m_Handle->WriteOverlapped(r.m_Buffer, r.m_Size, &count, &overlapped);
    if (result == EFSOverlappedResult::PENDING) {
        // The handles of this platform complete their reads before
        // they return; one that does not cannot be waited for here.
        FS_LOG_ERRR("IOQueue::runtime", "IO_QUEUE_ERROR: handle left a read pending: %p\n", static_cast<void*>(req));
        result = EFSOverlappedResult::FAILED;
    }

    uint32_t running = EFSAsyncState::RUNNING;
    if (result == EFSOverlappedResult::DONE) {
        if (req->m_State.compare_exchange_strong(running, EFSAsyncState::DONE, std::memory_order_acq_rel)) {
            req->Complete(EFSAsyncResult::SUCCESS, count);
        }
        else if (running == EFSAsyncState::DONE && req->GetResult() == EFSAsyncResult::CANCELLED) {
            complete_cancelled_waiter(req);
        }
        else if (running == EFSAsyncState::DONE) {
            FS_LOG_WARN("IOQueue::runtime", "IO_QUEUE_WARNING: cannot notify successful read: %d, %d!\n", int(running),
                        int(req->GetResult()));
        }
        else {
            FS_LOG_WARN("IOQueue::runtime", "IO_QUEUE_WARNING: cannot notify successful read: %d!\n", int(running));
        }
    }
    else if (result == EFSOverlappedResult::CANCELLED) {
        FS_LOG_DEBG("IOQueue::runtime", "IO_QUEUE_CANCELLED: %p\n", static_cast<void*>(req));
        // An aborted read still completes, so nobody waits for it forever.
        if (req->m_State.compare_exchange_strong(running, EFSAsyncState::DONE, std::memory_order_acq_rel))
            req->Complete(EFSAsyncResult::CANCELLED, count);
        else if (running == EFSAsyncState::DONE && req->GetResult() == EFSAsyncResult::CANCELLED)
            complete_cancelled_waiter(req);
    }
    else {
        char size[32], offset[32];
        const char* name = r.m_Handle == nullptr ? "null" : r.m_Handle->m_Name.c_str();
        FS_LOG_ERRR("IOQueue::runtime",
                    "IO_QUEUE_ERROR: read failed for file %s, memory %p, bytes %s (%" PRIX64 "), offset %s (%" PRIX64
                    ")\n",
                    name, r.m_Buffer, grouped(r.m_Size, size), r.m_Size, grouped(r.m_Offset, offset), r.m_Offset);
        if (req->m_State.compare_exchange_strong(running, EFSAsyncState::DONE, std::memory_order_acq_rel))
            req->Complete(EFSAsyncResult::FAILED, 0);
        else if (running == EFSAsyncState::DONE && req->GetResult() == EFSAsyncResult::CANCELLED)
            complete_cancelled_waiter(req);
        else
            FS_LOG_WARN("IOQueue::runtime", "IO_QUEUE_WARNING: cannot notify error during read: %d!\n", int(running));
    }
}

} // namespace

struct IOQueue::SImpl {
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    ksl::list<SQueuedRead> m_List{EMem::FILESYSTEM};
    sp_thread m_Worker;
    // The worker holds a read it took from the list (guarded by m_Lock).
    bool m_Busy = false;
};

IOQueue::IOQueue() : m_Impl(new SImpl) {}

IOQueue::~IOQueue() { delete m_Impl; }

bool IOQueue::CreateFirst()
{
    std::lock_guard<std::mutex> guard(g_QueuesLock);
    if (g_Queues[0].load() != nullptr)
        return true;
    IOQueue* q = new IOQueue;
    if (!q->Start()) {
        delete q;
        FS_LOG_ERRR("IOQueue::create", "The IO thread could not be started.\n");
        return false;
    }
    g_Queues[0].store(q);
    return true;
}

IOQueue* IOQueue::First() { return g_Queues[0].load(std::memory_order_acquire); }

void IOQueue::StopAll()
{
    std::lock_guard<std::mutex> guard(g_QueuesLock);
    for (std::atomic<IOQueue*>& slot : g_Queues) {
        IOQueue* q = slot.exchange(nullptr);
        if (q == nullptr)
            continue;
        q->Stop();
        delete q;
    }
}

bool IOQueue::Start()
{
    if (!m_Impl->m_Worker.run_thread(&IOQueue::Runtime, kWorkerStack, this))
        return false;
    sp_thread::set_priority(m_Impl->m_Worker.get_id(), kHighestPriority);
    return true;
}

void IOQueue::Stop()
{
    if (m_Impl->m_Worker.is_running()) {
        Submit(nullptr, 0, 0, nullptr, nullptr, 0, EIORequestKind::QUIT);
        m_Impl->m_Worker.join();
        m_Impl->m_Worker.close();
    }
    // Requests below priority 0 stay behind the quit request. They complete
    // as cancelled: their waiters must not hang.
    ksl::list<SQueuedRead> left{EMem::FILESYSTEM};
    {
        std::lock_guard<std::mutex> guard(m_Impl->m_Lock);
        left = m_Impl->m_List;
        m_Impl->m_List.clear();
    }
    for (const SQueuedRead& r : left) {
        if (r.m_Request == nullptr)
            continue;
        r.m_Request->m_Result.store(EFSAsyncResult::CANCELLED);
        const uint32_t was = r.m_Request->m_State.exchange(EFSAsyncState::DONE);
        if (was == EFSAsyncState::QUEUED)
            r.m_Request->Complete(EFSAsyncResult::CANCELLED, 0);
        r.m_Request->Release();
    }
}

void IOQueue::Submit(SFsFile* handle, uint64_t offset, uint64_t size, void* buffer, SFsAsyncRequest* request,
                     int32_t priority, EIORequestKind::TYPE kind)
{
    const SQueuedRead read{handle, offset, size, buffer, request, priority, kind};
    {
        std::lock_guard<std::mutex> guard(m_Impl->m_Lock);
        auto it = m_Impl->m_List.begin();
        while (it != m_Impl->m_List.end() && it->m_Priority >= priority)
            ++it;
        m_Impl->m_List.insert(it, read);
        if (request != nullptr) {
            request->AddRef();
            request->MarkQueued();
        }
    }
    m_Impl->m_Wake.notify_one();
}

void IOQueue::SubmitAndWait(SFsFile* handle, uint64_t offset, uint64_t size, void* buffer, SFsAsyncRequest* request,
                            int32_t priority)
{
    if (request == nullptr)
        return;
    bool idle;
    {
        std::lock_guard<std::mutex> guard(m_Impl->m_Lock);
        idle = !m_Impl->m_Busy && m_Impl->m_List.empty();
    }
    if (!idle) {
        Submit(handle, offset, size, buffer, request, priority, EIORequestKind::READ);
        request->Wait();
        return;
    }
    // Nothing to overtake and nobody to wake: the caller is the worker. The
    // record never enters the list, so the queue takes no reference on it.
    request->MarkQueued();
    uint32_t found = EFSAsyncState::QUEUED;
    if (request->m_State.compare_exchange_strong(found, EFSAsyncState::RUNNING, std::memory_order_acq_rel)) {
        serve(SQueuedRead{handle, offset, size, buffer, request, priority, EIORequestKind::READ});
    }
    else {
        FS_LOG_WARN("IOQueue::runtime", "Resource is in state which forbids it to start async read: %d, asyncop: %p\n",
                    int(found), static_cast<void*>(request));
    }
    request->Wait();
}

void IOQueue::Cancel(SFsFile* handle, SFsAsyncRequest* request)
{
    if (handle == nullptr || request == nullptr)
        return;
    request->m_Result.store(EFSAsyncResult::CANCELLED, std::memory_order_release);
    const uint32_t was = request->m_State.exchange(EFSAsyncState::DONE, std::memory_order_acq_rel);
    if (was == EFSAsyncState::QUEUED) {
        request->m_Event.Set();
        if (request->m_Callback != nullptr)
            request->m_Callback(request, request->m_UserData);
        bool found = false;
        {
            std::lock_guard<std::mutex> guard(m_Impl->m_Lock);
            for (auto it = m_Impl->m_List.begin(); it != m_Impl->m_List.end(); ++it) {
                if (it->m_Request == request) {
                    m_Impl->m_List.erase(it);
                    found = true;
                    break;
                }
            }
        }
        if (found)
            request->Release(); // the queue's reference
    }
    else if (was == EFSAsyncState::RUNNING) {
        handle->CancelAll();
        request->Wait();
    }
}

uint32_t IOQueue::Runtime(void* argument, sp_thread*)
{
    IOQueue* self = static_cast<IOQueue*>(argument);
    SImpl& q = *self->m_Impl;
    for (;;) {
        SQueuedRead r{};
        uint32_t found = EFSAsyncState::IDLE;
        {
            std::unique_lock<std::mutex> lock(q.m_Lock);
            q.m_Busy = false;
            q.m_Wake.wait(lock, [&q] { return !q.m_List.empty(); });
            r = q.m_List.front();
            q.m_List.pop_front();
            q.m_Busy = true;
            if (r.m_Request != nullptr) {
                found = EFSAsyncState::QUEUED;
                r.m_Request->m_State.compare_exchange_strong(found, EFSAsyncState::RUNNING, std::memory_order_acq_rel);
            }
        }

        if (r.m_Request != nullptr && found == EFSAsyncState::QUEUED) {
            serve(r);
        }
        else if (r.m_Kind != EIORequestKind::QUIT) {
            FS_LOG_WARN("IOQueue::runtime",
                        "Resource is in state which forbids it to start async read: %d, asyncop: %p\n", int(found),
                        static_cast<void*>(r.m_Request));
        }
        else if (r.m_Request == nullptr) {
            return 0;
        }

        if (r.m_Request != nullptr)
            r.m_Request->Release();
    }
}
