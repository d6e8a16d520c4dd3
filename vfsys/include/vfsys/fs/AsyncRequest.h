#pragma once
// Completion records of asynchronous reads. Whoever reads asynchronously
// creates an SFsAsyncRequest, hands it to SFsFile::ReadAt and then waits on
// its event or is called back; the IO queue holds a reference to the record
// while the read is queued or running. The record's state changes only by
// atomic exchange or compare-exchange, so the worker and a cancelling thread
// agree on who completes it.
//
// SFsOverlapped is what the IO queue hands a handle's ReadOverlapped: the file
// offset of one read (the reads themselves are positional, pread on Linux).
#include <atomic>
#include <cstdint>

#include "vfsys/Export.h"

namespace EFSAsyncState {
enum TYPE : uint32_t {
    IDLE = 0,
    QUEUED = 1,
    RUNNING = 2,
    DONE = 3
};
} // namespace EFSAsyncState

namespace EFSAsyncResult {
enum TYPE : uint32_t {
    SUCCESS = 0,
    FAILED = 1,
    CANCELLED = 2
};
} // namespace EFSAsyncResult

/// Results of SFsFile::ReadOverlapped and WriteOverlapped.
namespace EFSOverlappedResult {
enum TYPE : int32_t {
    PENDING = 0,
    DONE = 1,
    FAILED = 2,
    CANCELLED = 3
};
} // namespace EFSOverlappedResult

/// A manual-reset event: Set wakes every waiter and stays set until Reset.
class VFSYS_API CFsEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const { return m_Signaled.load(std::memory_order_acquire) != 0; }
    /// Blocks until the event is set.
    void Wait() const;

private:
    std::atomic<uint32_t> m_Signaled{0};
};

struct VFSYS_API SFsAsyncRequest {
    /// Called on completion (on the IO thread, or on the cancelling thread
    /// for a read cancelled while queued); it must not block on the queue.
    typedef void (*Callback)(SFsAsyncRequest* request, uint64_t userData);

    /// A record with one reference, state idle and its event clear.
    static SFsAsyncRequest* Create(Callback callback = nullptr, uint64_t userData = 0);
    void AddRef();
    /// Drops one reference; the last one frees the record.
    void Release();

    /// Completes a record that the caller holds running or just made done:
    /// stores result and bytes, sets the event, calls the callback.
    void Complete(EFSAsyncResult::TYPE result, uint64_t bytes);
    /// Puts a record in the queued state with bytes and result cleared and
    /// its event reset (what submitting does).
    void MarkQueued();

    EFSAsyncState::TYPE GetState() const { return EFSAsyncState::TYPE(m_State.load(std::memory_order_acquire)); }
    EFSAsyncResult::TYPE GetResult() const { return EFSAsyncResult::TYPE(m_Result.load(std::memory_order_acquire)); }
    uint64_t GetBytes() const { return m_Bytes.load(std::memory_order_acquire); }
    /// Blocks until the read has completed (or was cancelled).
    void Wait() const { m_Event.Wait(); }

    alignas(16) Callback m_Callback = nullptr; // the record is 16-byte aligned
    uint64_t m_UserData = 0;
    CFsEvent m_Event;
    std::atomic<uint32_t> m_State{EFSAsyncState::IDLE};
    std::atomic<uint32_t> m_Result{EFSAsyncResult::SUCCESS};
    std::atomic<uint64_t> m_Bytes{0};
    std::atomic<uint32_t> m_RefCount{1};

private:
    SFsAsyncRequest() = default;
    ~SFsAsyncRequest() = default;
};

/// One positional read or write issued by the IO queue.
struct SFsOverlapped {
    uint64_t m_Offset = 0;
};
