#pragma once
// Helpers of the job tests: a watchdog that ends the test program instead of
// letting a hung wait block the test run, a forked child for process-wide
// changes, and a way to pin the calling thread.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace jobstest {

class CWatchdog {
public:
    explicit CWatchdog(const char* what, int seconds = 30)
        : m_Thread([this, what, seconds] {
              std::unique_lock<std::mutex> lock(m_Lock);
              if (!m_Signal.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Done; })) {
                  std::fprintf(stderr, "watchdog: '%s' did not finish within %d s\n", what, seconds);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Done = true;
        }
        m_Signal.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Signal;
    bool m_Done = false;
    std::thread m_Thread;
};

/// Runs `fn` in a forked child (bounded by `seconds`); returns its exit code,
/// or -1 when it crashed or timed out.
template <class Fn>
int RunInChild(Fn&& fn, int seconds = 30)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        alarm(static_cast<unsigned>(seconds));
        const int code = fn();
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Pins the calling thread to its first allowed processor; restores on exit.
class CPinToOneProcessor {
public:
    CPinToOneProcessor()
    {
        CPU_ZERO(&m_Previous);
        m_Ok = sched_getaffinity(0, sizeof(m_Previous), &m_Previous) == 0;
        if (!m_Ok)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_Previous)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                m_Ok = sched_setaffinity(0, sizeof(one), &one) == 0;
                return;
            }
        }
    }
    ~CPinToOneProcessor()
    {
        if (m_Ok)
            sched_setaffinity(0, sizeof(m_Previous), &m_Previous);
    }
    bool IsPinned() const { return m_Ok; }

private:
    cpu_set_t m_Previous;
    bool m_Ok = false;
};

inline unsigned AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

} // namespace jobstest
