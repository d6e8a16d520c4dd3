#pragma once
// Named threads: engine threads start through sp_thread::run_thread. The
// child inherits its creator's thread-group index, and the call returns once
// the child is running. The process keeps a list of the live threads
// (the main thread's record included); it is changed under a lock, so threads
// may be started and closed from any thread.
//
// Linux: pthreads. A thread gets at least MIN_STACK_SIZE bytes of stack
// whatever the caller asks (a log call alone needs more than 128 KiB). Names
// and priorities are best effort: a refusal is logged at DEBG and ignored.
#include "vfsys/Export.h"

#include <cstdint>

/// A started thread; typically a member of whatever object runs it. Not
/// copyable: the live-thread list points at it.
class VFSYS_API sp_thread {
public:
    /// The thread's body: the argument given to run_thread and the thread's
    /// own record; its result is the thread's exit code.
    typedef uint32_t (*ThreadFunction)(void* argument, sp_thread* thread);

    /// Smallest stack any thread gets, whatever run_thread is asked for. It
    /// is what the thread can use: the TLS blocks and the descriptor that the
    /// C library keeps at the top of a thread's stack come on top.
    static constexpr uint32_t MIN_STACK_SIZE = 256u * 1024u;

    sp_thread() noexcept = default;
    sp_thread(const sp_thread&) = delete;
    sp_thread& operator=(const sp_thread&) = delete;
    /// A record still open is closed (removed from the live list; a thread
    /// that was not joined is detached).
    ~sp_thread();

    /// Starts `function(argument, this)` on a new thread with a stack of at
    /// least `stackSize` bytes (MIN_STACK_SIZE at least). The new thread takes
    /// the caller's g_ThreadGroupIndex. Returns only once the thread runs;
    /// false (nothing logged, nothing listed) when the thread cannot be
    /// created or this record already holds a thread.
    bool run_thread(ThreadFunction function, uint32_t stackSize, void* argument) noexcept;

    /// Waits for the thread to end; `exitCode` (may be null) receives its
    /// result. False when no thread runs on this record, it was joined
    /// already, or a thread tries to join itself.
    bool join(uint32_t* exitCode = nullptr) noexcept;

    /// Removes the record from the live list and releases the handle (a
    /// thread not joined is detached and runs on). The caller normally joins
    /// the thread first. Returns false when the record held no thread.
    bool close() noexcept;

    /// True while the record holds a thread (started and not closed).
    bool is_running() const noexcept { return m_Handle != 0; }
    /// The system thread id (gettid on Linux); 0 while no thread runs.
    uint32_t get_id() const noexcept { return m_ThreadId; }

    /// Names the calling thread for debuggers (first 15 characters on Linux);
    /// best effort.
    static void set_current_name(const char* name) noexcept;

    /// Sets the priority of the thread with system id `threadId` (0: the
    /// calling thread): 0 normal, positive above normal, negative below.
    /// Best effort: false when the system refuses (logged once at DEBG).
    static bool set_priority(uint32_t threadId, int level) noexcept;

    /// The calling thread's system id.
    static uint32_t current_id() noexcept;

    /// Enters the calling thread's record as the main thread's in the live
    /// list (done once when vfsys loads); later calls do nothing.
    static void RegisterMainThread() noexcept;

    /// Number of records in the live-thread list (the main thread included).
    static uint32_t live_thread_count() noexcept;
    /// True when `thread` is in the live-thread list.
    static bool is_live(const sp_thread* thread) noexcept;
    /// Copies up to `capacity` system thread ids of live threads to `ids`;
    /// returns how many there are in all.
    static uint32_t live_thread_ids(uint32_t* ids, uint32_t capacity) noexcept;

private:
    /// The entry given to the system: waits until the creator has listed the
    /// record, takes over the creator's group index, raises the started flag
    /// and runs the thread function.
    static void* ThreadEntry(void* startRecord);

    uintptr_t m_Handle = 0; ///< pthread_t; 0 while no thread runs
    uint32_t m_ThreadId = 0;
    bool m_Joined = false; ///< join() has collected the thread
    bool m_Main = false;   ///< the main thread's record: never joined
};
