#include "vfsys/fs/AsyncRequest.h"

#include <new>

#include "ksl/heap.h"

void CFsEvent::Set()
{
    m_Signaled.store(1, std::memory_order_release);
    m_Signaled.notify_all();
}

void CFsEvent::Reset() { m_Signaled.store(0, std::memory_order_release); }

void CFsEvent::Wait() const
{
    while (m_Signaled.load(std::memory_order_acquire) == 0)
        m_Signaled.wait(0, std::memory_order_acquire);
}

SFsAsyncRequest* SFsAsyncRequest::Create(Callback callback, uint64_t userData)
{
    SFsAsyncRequest* r = new (std::nothrow) SFsAsyncRequest;
    if (r == nullptr)
        ksl::alloc_failed(sizeof(SFsAsyncRequest));
    r->m_Callback = callback;
    r->m_UserData = userData;
    return r;
}

void SFsAsyncRequest::AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

void SFsAsyncRequest::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void SFsAsyncRequest::MarkQueued()
{
    m_Bytes.store(0, std::memory_order_relaxed);
    m_Result.store(EFSAsyncResult::SUCCESS, std::memory_order_relaxed);
    m_Event.Reset();
    m_State.exchange(EFSAsyncState::QUEUED, std::memory_order_acq_rel);
}

void SFsAsyncRequest::Complete(EFSAsyncResult::TYPE result, uint64_t bytes)
{
    m_Result.store(result, std::memory_order_relaxed);
    m_Bytes.store(bytes, std::memory_order_relaxed);
    m_Event.Set();
    if (m_Callback != nullptr)
        m_Callback(this, m_UserData);
}
