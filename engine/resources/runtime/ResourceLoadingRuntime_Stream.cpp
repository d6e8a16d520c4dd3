// The stream thread: one read at a time from the request queue, highest
// priority first, reads of one file kept together in ascending file order.
#include "enginecore/resources/ResourceLoadingRuntime.h"

#include <thread>

#include "RuntimeLog.h"

struct CResourceLoadingRuntime::SStreamRequest {
    CResourceDataPack* m_Pack;
    void* m_Destination;
    CResourceDataPack::SPart* m_Part;
    StreamCallback m_Callback;
    void* m_User;
    StreamOp* m_Op;
    int32_t m_Priority;
    uint32_t m_Offset;
    uint32_t m_Count;
};

void CResourceLoadingRuntime::CSemaphore::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Count < 65535)
            ++m_Count;
    }
    m_Cond.notify_one();
}

void CResourceLoadingRuntime::CSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Cond.wait(lock, [this] { return m_Count != 0; });
    --m_Count;
}

namespace {
bool FromPatch(const CResourceDataPack::SPart* part)
{
    return part != nullptr && (part->m_Header.m_PartFlags & RDPResourceEntryHeader::PART_FROM_PATCH) != 0;
}
} // namespace

bool CResourceLoadingRuntime::StreamResource(StreamOp* op, CResourceDataPack* pack, CResourceDataPack::SPart* part,
                                             void* destination, StreamCallback callback, void* user, int32_t priority,
                                             uint32_t offset, uint32_t count)
{
    if (op == nullptr)
        return false;
    const int32_t previous = op->m_State.exchange(StreamOp::QUEUED);
    if (previous != StreamOp::IDLE && previous != StreamOp::DONE) {
        // Put back what was there: the refusal must not change the operation.
        op->m_State.store(previous);
        return false;
    }
    std::unique_lock<std::mutex> lock(m_RequestLock);
    if (priority == 0 && part != nullptr)
        priority = part->m_Header.Priority();
    op->AddReference();
    SStreamRequest* r = new SStreamRequest{pack, destination, part, callback, user, op, priority, offset, count};
    auto it = m_Requests.begin();
    while (it != m_Requests.end() && (*it)->m_Priority > priority)
        ++it;
    // Among equal priorities: join the run of the same file, in offset order.
    auto insertAt = m_Requests.end();
    auto lastOfRun = m_Requests.end();
    auto lastEqual = m_Requests.end();
    const uint32_t fileOffset = part != nullptr ? part->m_Header.m_Offset : 0;
    for (; it != m_Requests.end() && (*it)->m_Priority == priority; ++it) {
        lastEqual = it;
        const SStreamRequest& q = **it;
        if (q.m_Pack != pack || FromPatch(q.m_Part) != FromPatch(part))
            continue;
        lastOfRun = it;
        const uint32_t o = q.m_Part != nullptr ? q.m_Part->m_Header.m_Offset : 0;
        if (o >= fileOffset) {
            insertAt = it;
            break;
        }
    }
    if (insertAt == m_Requests.end()) {
        if (lastOfRun != m_Requests.end())
            insertAt = std::next(lastOfRun);
        else if (lastEqual != m_Requests.end())
            insertAt = std::next(lastEqual);
        else
            insertAt = it;
    }
    m_Requests.insert(insertAt, r);
    lock.unlock();
    m_RequestSemaphore.Signal();
    return true;
}

bool CResourceLoadingRuntime::CancelResource(StreamOp* op, bool wait)
{
    if (op == nullptr)
        return true;
    const int32_t previous = op->m_State.exchange(StreamOp::CANCEL);
    if (previous == StreamOp::QUEUED) {
        SStreamRequest* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_RequestLock);
            for (auto it = m_Requests.begin(); it != m_Requests.end(); ++it) {
                if ((*it)->m_Op == op) {
                    found = *it;
                    m_Requests.erase(it);
                    break;
                }
            }
        }
        if (found != nullptr) {
            op->m_State.store(StreamOp::IDLE);
            delete found;
            op->Release();
        }
        // Otherwise the stream thread has just taken it: it sees the cancel
        // and puts the state back to idle.
        return true;
    }
    if (previous == StreamOp::READING) {
        if (!wait)
            return false;
        // Waiting until resource is loaded: the read runs to its end.
        while (op->m_State.load() == StreamOp::CANCEL)
            std::this_thread::yield();
        return true;
    }
    if (previous == StreamOp::IDLE || previous == StreamOp::DONE)
        op->m_State.store(previous);
    return true;
}

uint32_t CResourceLoadingRuntime::StreamThreadMain(void* self, sp_thread*)
{
    sp_thread::set_current_name("RLR stream");
    sp_thread::set_priority(0, 2);
    static_cast<CResourceLoadingRuntime*>(self)->StreamThread();
    return 0;
}

void CResourceLoadingRuntime::StreamThread()
{
    for (;;) {
        m_RequestSemaphore.Wait();
        if (m_Quit.load())
            return;
        SStreamRequest* r = nullptr;
        int32_t previous = StreamOp::IDLE;
        {
            std::lock_guard<std::mutex> lock(m_RequestLock);
            if (!m_Requests.empty()) {
                r = m_Requests.front();
                m_Requests.pop_front();
                previous = r->m_Op->m_State.exchange(StreamOp::READING);
            }
        }
        if (r == nullptr)
            continue;
        if (previous == StreamOp::QUEUED) {
            if (r->m_Callback != nullptr) {
                SStreamDescriptor d{r->m_User, &r->m_Pack, &r->m_Part};
                r->m_Callback(&d, StreamStatus::DESCRIPTOR, 0);
                r->m_Callback(r->m_User, StreamStatus::STARTED, 0);
            }
            bool ok = false;
            uint32_t bytes = 0;
            if (r->m_Pack != nullptr && r->m_Part != nullptr && r->m_Destination != nullptr) {
                auto readLock = LockPackReads(r->m_Pack);
                ok = r->m_Pack->LoadResourcePart(r->m_Part, r->m_Destination, nullptr, r->m_Offset, r->m_Count) >= 0;
                if (ok)
                    bytes = r->m_Count != 0 ? r->m_Count : r->m_Part->m_Header.m_Size;
            }
            const int32_t before = r->m_Op->m_State.exchange(StreamOp::DONE);
            if (before == StreamOp::READING && r->m_Callback != nullptr)
                r->m_Callback(r->m_User, ok ? StreamStatus::SUCCEEDED : StreamStatus::FAILED, bytes);
        }
        else {
            r->m_Op->m_State.store(StreamOp::IDLE);
        }
        StreamOp* op = r->m_Op;
        delete r;
        op->Release();
    }
}

void CResourceLoadingRuntime::StopThreads()
{
    if (!m_ThreadsStarted)
        return;
    m_Quit.store(true);
    m_OnDemandSemaphore.Signal();
    m_OnDemandThread.join();
    m_OnDemandThread.close();
    m_RequestSemaphore.Signal();
    m_StreamThread.join();
    m_StreamThread.close();
    m_ThreadsStarted = false;
    std::lock_guard<std::mutex> lock(m_RequestLock);
    for (SStreamRequest* r : m_Requests) {
        r->m_Op->Release();
        delete r;
    }
    m_Requests.clear();
}
