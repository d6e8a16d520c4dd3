// Named threads on pthreads and the process's list of live threads.
//
// run_thread keeps the Windows start-up order the rest of the engine relies
// on: the new thread waits ("suspended") until its creator has stored the
// handle and listed the record, then takes over the creator's thread-group
// index, raises the started flag and only then runs its function. The creator
// returns once the flag is up, so the start record may live on its stack.
#include "vfsys/threads/Thread.h"

#include "vfsys/Log.h"
#include "vfsys/threads/ThreadGlobals.h"

#include "ksl/vector.h"

#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The start record: on the creator's stack for the duration of run_thread.
struct SThreadStart {
    sp_thread::ThreadFunction m_Function;
    void* m_Argument;
    sp_thread* m_Thread;
    int m_GroupIndex;
    uint32_t m_ThreadId = 0; ///< written by the new thread before it raises m_Started
    std::atomic<uint32_t> m_Resumed{0};
    std::atomic<uint32_t> m_Started{0};
};

// The live-thread list. It is created with the main thread's record and freed
// at exit; a record closed after that (a thread that outlives exit) finds no
// list and has nothing to remove.
std::mutex s_LiveLock;
ksl::vector<sp_thread*>* s_LiveThreads = nullptr;
bool s_LiveListClosed = false;
sp_thread* s_MainThread = nullptr;

void AddLive(sp_thread* thread)
{
    std::lock_guard<std::mutex> lock(s_LiveLock);
    if (s_LiveListClosed)
        return;
    if (s_LiveThreads == nullptr)
        s_LiveThreads = new ksl::vector<sp_thread*>(EMem::ENGINE);
    s_LiveThreads->push_back(thread);
}

void RemoveLive(sp_thread* thread)
{
    std::lock_guard<std::mutex> lock(s_LiveLock);
    if (s_LiveThreads == nullptr)
        return;

    ksl::vector<sp_thread*>& list = *s_LiveThreads;
    for (uint32_t i = 0; i < list.size(); ++i) {
        if (list[i] == thread) {
            // The last record takes the place of the removed one.
            list[i] = list[list.size() - 1];
            list.pop_back();
            return;
        }
    }
}

void CloseMainThreadAtExit()
{
    if (s_MainThread != nullptr)
        s_MainThread->close();
    std::lock_guard<std::mutex> lock(s_LiveLock);
    delete s_LiveThreads;
    s_LiveThreads = nullptr;
    s_LiveListClosed = true;
}

uint32_t SystemThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// Room for the thread descriptor, the static TLS surplus and alignment.
constexpr size_t kDescriptorReserve = 16u * 1024u;

// The part of a new thread's stack that the system keeps for itself: the C
// library places the thread's static TLS blocks and descriptor at the top of
// the stack it is given. Small in a normal build; a sanitizer's runtime keeps
// several hundred KiB of TLS, which would leave a thread asked for 256 KiB
// with half of it.
size_t StackTakenBySystem()
{
    size_t tls = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_TLS)
                    continue;
                const size_t align = header.p_align > 1 ? static_cast<size_t>(header.p_align) : 1u;
                *static_cast<size_t*>(data) += (static_cast<size_t>(header.p_memsz) + align - 1) / align * align;
            }
            return 0;
        },
        &tls);
    return tls + kDescriptorReserve;
}

// What the thread gets to use is at least the request and the minimum.
size_t StackSizeFor(uint32_t requested)
{
    size_t size = requested < sp_thread::MIN_STACK_SIZE ? sp_thread::MIN_STACK_SIZE : requested;
    if (size < static_cast<size_t>(PTHREAD_STACK_MIN))
        size = static_cast<size_t>(PTHREAD_STACK_MIN);
    size += StackTakenBySystem();
    const long page = ::sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096u;
    return (size + pageSize - 1) / pageSize * pageSize;
}

} // namespace

void* sp_thread::ThreadEntry(void* parameter)
{
    SThreadStart* start = static_cast<SThreadStart*>(parameter);
    while (start->m_Resumed.load(std::memory_order_acquire) == 0)
        sched_yield();

    const sp_thread::ThreadFunction function = start->m_Function;
    void* const argument = start->m_Argument;
    sp_thread* const thread = start->m_Thread;
    g_ThreadGroupIndex.Set(start->m_GroupIndex);
    start->m_ThreadId = SystemThreadId();
    // After this store the start record may be gone: touch it no more.
    start->m_Started.store(1, std::memory_order_release);

    const uint32_t result = function(argument, thread);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(result));
}

sp_thread::~sp_thread()
{
    if (m_Handle != 0)
        close();
}

bool sp_thread::run_thread(ThreadFunction function, uint32_t stackSize, void* argument) noexcept
{
    if (function == nullptr || m_Handle != 0)
        return false;

    SThreadStart start;
    start.m_Function = function;
    start.m_Argument = argument;
    start.m_Thread = this;
    start.m_GroupIndex = g_ThreadGroupIndex.Get();

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    bool created = pthread_attr_setstacksize(&attributes, StackSizeFor(stackSize)) == 0;
    pthread_t handle{};
    if (created)
        created = pthread_create(&handle, &attributes, &ThreadEntry, &start) == 0;
    pthread_attr_destroy(&attributes);
    if (!created)
        return false;

    m_Handle = static_cast<uintptr_t>(handle);
    m_Joined = false;
    m_Main = false;
    AddLive(this);
    start.m_Resumed.store(1, std::memory_order_release);

    while (start.m_Started.load(std::memory_order_acquire) == 0)
        sched_yield();
    // Readers of the live list read ids under its lock.
    std::lock_guard<std::mutex> lock(s_LiveLock);
    m_ThreadId = start.m_ThreadId;
    return true;
}

bool sp_thread::join(uint32_t* exitCode) noexcept
{
    if (m_Handle == 0 || m_Joined || m_Main)
        return false;
    const pthread_t handle = static_cast<pthread_t>(m_Handle);
    if (pthread_equal(handle, pthread_self()))
        return false;
    void* result = nullptr;
    if (pthread_join(handle, &result) != 0)
        return false;
    m_Joined = true;
    if (exitCode != nullptr)
        *exitCode = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
    return true;
}

bool sp_thread::close() noexcept
{
    if (m_Handle == 0)
        return false;
    RemoveLive(this);
    if (!m_Joined && !m_Main)
        pthread_detach(static_cast<pthread_t>(m_Handle));
    {
        std::lock_guard<std::mutex> lock(s_LiveLock);
        m_ThreadId = 0;
    }
    m_Handle = 0;
    m_Joined = false;
    m_Main = false;
    return true;
}

void sp_thread::set_current_name(const char* name) noexcept
{
    if (name == nullptr)
        return;
#if defined(__linux__)
    char shortName[16];
    std::strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    const int error = pthread_setname_np(pthread_self(), shortName);
    if (error != 0)
        LOG_LINE(Log::ELevel::DEBG, "Threading", "Thread name '%s' refused (error %d)\n", shortName, error);
#endif
}

bool sp_thread::set_priority(uint32_t threadId, int level) noexcept
{
    // Linux threads of the normal scheduling class differ by nice value only:
    // one Windows priority step is one nice step.
    static std::atomic<bool> s_Refused{false};
    if (level > 2)
        level = 2;
    if (level < -2)
        level = -2;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), -level) == 0)
        return true;
    if (!s_Refused.exchange(true, std::memory_order_relaxed))
        LOG_LINE(Log::ELevel::DEBG, "Threading", "Thread priority %d refused by the system (errno %d)\n", level, errno);
    return false;
}

uint32_t sp_thread::current_id() noexcept { return SystemThreadId(); }

void sp_thread::RegisterMainThread() noexcept
{
    static sp_thread s_MainRecord;
    {
        std::lock_guard<std::mutex> lock(s_LiveLock);
        if (s_MainThread != nullptr || s_LiveListClosed)
            return;
        s_MainThread = &s_MainRecord;
    }
    s_MainRecord.m_Handle = static_cast<uintptr_t>(pthread_self());
    s_MainRecord.m_Main = true;
    {
        std::lock_guard<std::mutex> lock(s_LiveLock);
        s_MainRecord.m_ThreadId = SystemThreadId();
    }
    AddLive(&s_MainRecord);
    std::atexit(&CloseMainThreadAtExit);
}

uint32_t sp_thread::live_thread_count() noexcept
{
    std::lock_guard<std::mutex> lock(s_LiveLock);
    return s_LiveThreads != nullptr ? s_LiveThreads->size() : 0u;
}

bool sp_thread::is_live(const sp_thread* thread) noexcept
{
    std::lock_guard<std::mutex> lock(s_LiveLock);
    if (s_LiveThreads == nullptr)
        return false;
    for (uint32_t i = 0; i < s_LiveThreads->size(); ++i)
        if ((*s_LiveThreads)[i] == thread)
            return true;
    return false;
}

uint32_t sp_thread::live_thread_ids(uint32_t* ids, uint32_t capacity) noexcept
{
    std::lock_guard<std::mutex> lock(s_LiveLock);
    if (s_LiveThreads == nullptr)
        return 0;
    const uint32_t count = s_LiveThreads->size();
    for (uint32_t i = 0; i < count && i < capacity && ids != nullptr; ++i)
        ids[i] = (*s_LiveThreads)[i]->m_ThreadId;
    return count;
}
