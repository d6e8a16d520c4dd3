#pragma once
// The lock of the node and node-list pools: held for a few instructions per
// allocation, so a spin on one atomic flag is cheaper than a mutex. A waiter
// that keeps finding it taken yields, so a holder that was preempted gets to
// run.
#include <atomic>
#include <thread>

namespace parser::detail {

class pool_lock {
public:
    void lock()
    {
        for (unsigned spins = 0; m_Taken.exchange(true, std::memory_order_acquire); ++spins) {
            while (m_Taken.load(std::memory_order_relaxed)) {
                if (++spins >= 64) {
                    std::this_thread::yield();
                    spins = 0;
                }
                else {
                    relax();
                }
            }
        }
    }
    void unlock() { m_Taken.store(false, std::memory_order_release); }

private:
    static void relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<bool> m_Taken{false};
};

} // namespace parser::detail
