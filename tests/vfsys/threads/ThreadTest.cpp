// sp_thread: start-up hand-over, stack size, the live-thread list.
#include "vfsys/threads/Thread.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

struct SProbe {
    std::atomic<int> m_GroupIndex{-100};
    std::atomic<uint32_t> m_Id{0};
    std::atomic<bool> m_WasListed{false};
    std::atomic<bool> m_Release{false};
    /// Stack left below the thread function's frame: what the thread can use.
    size_t m_StackSize = 0;
};

uint32_t Probe(void* argument, sp_thread* self)
{
    SProbe* probe = static_cast<SProbe*>(argument);
    probe->m_GroupIndex = g_ThreadGroupIndex.Get();
    probe->m_Id = sp_thread::current_id();
    probe->m_WasListed = sp_thread::is_live(self);
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        // The system keeps the top of the stack for the thread's TLS (huge
        // under a sanitizer): measure what is left below this frame.
        void* low = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attributes, &low, &size);
        const char here = 0;
        probe->m_StackSize = reinterpret_cast<uintptr_t>(&here) - reinterpret_cast<uintptr_t>(low);
        pthread_attr_destroy(&attributes);
    }
    while (!probe->m_Release.load())
        std::this_thread::yield();
    return 42;
}

TEST(Thread, RunThreadHandsOverTheCreatorsGroupIndex)
{
    const int saved = g_ThreadGroupIndex.Get();
    g_ThreadGroupIndex.Set(3);
    SProbe probe;
    sp_thread thread;
    ASSERT_TRUE(thread.run_thread(&Probe, 8192, &probe));
    // run_thread returns only once the thread runs with the group index set.
    EXPECT_NE(thread.get_id(), 0u);
    probe.m_Release = true;
    uint32_t code = 0;
    ASSERT_TRUE(thread.join(&code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(probe.m_GroupIndex.load(), 3);
    EXPECT_EQ(probe.m_Id.load(), thread.get_id());
    EXPECT_TRUE(probe.m_WasListed.load());
    EXPECT_TRUE(thread.close());
    g_ThreadGroupIndex.Set(saved);
}

TEST(Thread, StackIsAtLeastTheMinimumWhateverIsAsked)
{
    struct Case {
        uint32_t asked;
        size_t atLeast;
    } cases[] = {
        {8192, sp_thread::MIN_STACK_SIZE}, // a small request is raised
        {0, sp_thread::MIN_STACK_SIZE},    // so is none at all
        {1024u * 1024u, 1024u * 1024u},    // a large one is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        SProbe probe;
        probe.m_Release = true;
        sp_thread thread;
        ASSERT_TRUE(thread.run_thread(&Probe, c.asked, &probe));
        ASSERT_TRUE(thread.join());
        thread.close();
        EXPECT_GE(probe.m_StackSize, c.atLeast);
    }
}

TEST(Thread, CloseRemovesTheRecordFromTheLiveList)
{
    const uint32_t before = sp_thread::live_thread_count();
    EXPECT_GE(before, 1u); // the main thread's record
    SProbe probe;
    sp_thread thread;
    ASSERT_TRUE(thread.run_thread(&Probe, 0, &probe));
    EXPECT_EQ(sp_thread::live_thread_count(), before + 1);
    EXPECT_TRUE(sp_thread::is_live(&thread));
    probe.m_Release = true;
    thread.join();
    EXPECT_TRUE(thread.close());
    EXPECT_FALSE(sp_thread::is_live(&thread));
    EXPECT_EQ(sp_thread::live_thread_count(), before);
    EXPECT_FALSE(thread.is_running());
    EXPECT_FALSE(thread.close()); // a second close has nothing to do
    EXPECT_FALSE(thread.join());
}

TEST(Thread, RecordsInUseCannotStartASecondThread)
{
    SProbe probe;
    sp_thread thread;
    ASSERT_TRUE(thread.run_thread(&Probe, 0, &probe));
    EXPECT_FALSE(thread.run_thread(&Probe, 0, &probe));
    EXPECT_FALSE(thread.run_thread(nullptr, 0, &probe));
    probe.m_Release = true;
    thread.join();
    thread.close();
}

uint32_t Quick(void*, sp_thread*) { return 0; }

// Threads started and closed from many threads at once: the list stays
// consistent (this is what the lock is for; ThreadSanitizer checks it too).
TEST(Thread, LiveListSurvivesConcurrentStartsAndCloses)
{
    const uint32_t before = sp_thread::live_thread_count();
    std::vector<std::thread> starters;
    for (int t = 0; t < 8; ++t) {
        starters.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                sp_thread thread;
                if (thread.run_thread(&Quick, 0, nullptr)) {
                    thread.join();
                    thread.close();
                }
            }
        });
    }
    for (std::thread& s : starters)
        s.join();
    EXPECT_EQ(sp_thread::live_thread_count(), before);
}

TEST(Thread, LiveThreadIdsIncludeTheMainThread)
{
    uint32_t ids[64] = {};
    const uint32_t count = sp_thread::live_thread_ids(ids, 64);
    ASSERT_GE(count, 1u);
    bool found = false;
    for (uint32_t i = 0; i < count && i < 64; ++i)
        found = found || ids[i] == sp_thread::current_id();
    EXPECT_TRUE(found) << "gtest runs the tests on the thread that loaded vfsys";
}

} // namespace
