// CJobManager through its public interface: worker counts, task groups,
// modes, exclusion masks, scratch memory, records, attached threads and the
// affinity check.
#include "enginecore/kernel/JobManager.h"

#include "JobsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using jobstest::CWatchdog;

TEST(JobManager, WorkerCountRule)
{
    struct Case {
        uint32_t processors;
        uint32_t configured;
        uint32_t workers;
    } cases[] = {
        {16, 0, 8},                                  // 12 by the three-quarter rule, then capped at 8
        {8, 0, 6},  {5, 0, 4}, {4, 0, 3}, {3, 0, 3}, // 3 >> 2 is 0
        {2, 0, 2},  {1, 0, 1}, {0, 0, 1},            // an unreadable mask still gives the main thread
        {16, 1, 1},                                  // "/nothreads"
        {8, 2, 2},                                   // a configured count below the rule wins
        {2, 6, 2},                                   // one above it does not
        {64, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.processors << " processors, configured " << c.configured);
        EXPECT_EQ(CJobManager::ComputeWorkerCount(c.processors, c.configured), c.workers);
    }
}

TEST(JobManager, ConfiguredCountFromCommandLine)
{
    struct Case {
        const char* commandLine;
        uint32_t configured;
    } cases[] = {
        {"gamehost /nothreads", 1},
        {"gamehost /NoThreads -windowed", 1}, // any case
        {"gamehost nothreads", 0},            // the slash belongs to the word
        {"gamehost", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine != nullptr ? c.commandLine : "(null)");
        EXPECT_EQ(CJobManager::ConfiguredCountFromCommandLine(c.commandLine), c.configured);
    }
}

TEST(JobManager, CreationFollowsTheRuleAndMakesTheCreatorWorkerZero)
{
    CWatchdog watchdog("creation");
    CJobManager jobs(0);
    const uint32_t expected = CJobManager::ComputeWorkerCount(jobstest::AllowedProcessors(), 0);
    EXPECT_EQ(jobs.GetActiveWorkerCount(), expected);
    EXPECT_EQ(jobs.GetDedicatedThreadCount(), CJobManager::ComputeWorkerCount(jobs.GetProcessorCount(), 0) - 1);
    EXPECT_EQ(jobs.GetWorkerIndex(), 0);

    int otherIndex = 99;
    std::thread other([&] { otherIndex = jobs.GetWorkerIndex(); });
    other.join();
    EXPECT_EQ(otherIndex, -1);
}

// ---- groups and modes -------------------------------------------------------------------

struct SOrderLog {
    std::vector<int> m_Items;
    std::vector<int> m_Workers;
    std::vector<std::thread::id> m_Threads;
};

struct SOrderItem {
    SOrderLog* m_Log;
    int m_Number;
};

void LogItem(SJobTask* task)
{
    SOrderItem* item = static_cast<SOrderItem*>(task->m_Item);
    item->m_Log->m_Items.push_back(item->m_Number);
    item->m_Log->m_Workers.push_back(task->m_Manager->GetWorkerIndex());
    item->m_Log->m_Threads.push_back(std::this_thread::get_id());
}

TEST(JobManager, WithOneWorkerAGroupsTasksAllRunInOrderOnTheCaller)
{
    CWatchdog watchdog("one worker");
    CJobManager jobs(1);
    ASSERT_EQ(jobs.GetActiveWorkerCount(), 1u);
    ASSERT_EQ(jobs.GetDedicatedThreadCount(), 0u);

    SOrderLog log;
    std::vector<SOrderItem> items(100);
    for (int i = 0; i < 100; ++i)
        items[i] = {&log, i};
    ASSERT_TRUE(jobs.SubmitTaskRange(&LogItem, items.data(), sizeof(SOrderItem), 100, 0, 5, 2, EJobMode::QUEUED));
    EXPECT_TRUE(log.m_Items.empty()) << "no worker may have run them yet";
    EXPECT_EQ(jobs.GetPendingCount(5), 100u);

    ASSERT_TRUE(jobs.SyncGroup(5, 5, 0));
    EXPECT_EQ(jobs.GetPendingCount(5), 0u);
    ASSERT_EQ(log.m_Items.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(log.m_Items[i], i);
        EXPECT_EQ(log.m_Workers[i], 0);
        EXPECT_EQ(log.m_Threads[i], std::this_thread::get_id());
    }
}

TEST(JobManager, ImmediateModeRunsBeforeSubmitReturnsAndLeavesTheGroupAlone)
{
    CWatchdog watchdog("immediate");
    CJobManager jobs(4);
    SOrderLog log;
    std::vector<SOrderItem> items(20);
    std::vector<void*> pointers;
    for (int i = 0; i < 20; ++i) {
        items[i] = {&log, i};
        pointers.push_back(&items[i]);
    }
    ASSERT_TRUE(jobs.SubmitTasks(&LogItem, pointers.data(), 20, 0xFFFFFFFFu, 9, 0, EJobMode::IMMEDIATE));
    ASSERT_EQ(log.m_Items.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(log.m_Items[i], i);
        EXPECT_EQ(log.m_Threads[i], std::this_thread::get_id());
    }
    EXPECT_EQ(jobs.GetPendingCount(9), 0u);
}

TEST(JobManager, BadSubmissionsAreRefused)
{
    CJobManager jobs(1);
    int item = 0;
    void* items[1] = {&item};
    EXPECT_FALSE(jobs.SubmitTasks(&LogItem, items, 1, 0, CJobManager::GROUP_COUNT, 0, EJobMode::QUEUED));
    EXPECT_FALSE(jobs.SubmitTasks(&LogItem, items, 1, 0, 0, CJobManager::QUEUE_COUNT, EJobMode::QUEUED));
    EXPECT_FALSE(jobs.SubmitTasks(nullptr, items, 1, 0, 0, 0, EJobMode::QUEUED));
    EXPECT_FALSE(jobs.SubmitTasks(&LogItem, nullptr, 1, 0, 0, 0, EJobMode::QUEUED));
    EXPECT_FALSE(jobs.SyncGroup(CJobManager::GROUP_COUNT, 5, 0));
    EXPECT_EQ(jobs.GetPendingCount(0), 0u);
}

struct SCounters {
    std::atomic<int> m_Runs[4096];
    std::atomic<int> m_OnWorker[CJobManager::MAX_WORKERS];
    std::atomic<int> m_OnOther{0};
};

struct SCountItem {
    SCounters* m_Counters;
    int m_Number;
};

void CountRun(SJobTask* task)
{
    SCountItem* item = static_cast<SCountItem*>(task->m_Item);
    item->m_Counters->m_Runs[item->m_Number].fetch_add(1);
    const int worker = task->m_Manager->GetWorkerIndex();
    if (worker >= 0 && worker < static_cast<int>(CJobManager::MAX_WORKERS))
        item->m_Counters->m_OnWorker[worker].fetch_add(1);
    else
        item->m_Counters->m_OnOther.fetch_add(1);
    // A little work, so that the waiting thread gets its chances too.
    std::atomic<int> spin{0};
    while (spin.load(std::memory_order_relaxed) < 2000)
        spin.fetch_add(1, std::memory_order_relaxed);
}

struct SCountFixture {
    SCounters m_Counters{};
    std::vector<SCountItem> m_Items;
    explicit SCountFixture(int count)
    {
        for (auto& r : m_Counters.m_Runs)
            r = 0;
        for (auto& w : m_Counters.m_OnWorker)
            w = 0;
        for (int i = 0; i < count; ++i)
            m_Items.push_back({&m_Counters, i});
    }
    bool EachRanOnce() const
    {
        for (size_t i = 0; i < m_Items.size(); ++i)
            if (m_Counters.m_Runs[i].load() != 1)
                return false;
        return true;
    }
};

TEST(JobManager, ManyTasksEachRunOnceAcrossTheWorkers)
{
    CWatchdog watchdog("many tasks");
    CJobManager jobs(0);
    SCountFixture fixture(4000);
    ASSERT_TRUE(
        jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 4000, 0, 11, 1, EJobMode::QUEUED));
    ASSERT_TRUE(jobs.SyncGroup(11, 5, 0));
    EXPECT_TRUE(fixture.EachRanOnce());
    EXPECT_EQ(jobs.GetPendingCount(11), 0u);
}

TEST(JobManager, ExclusionMaskOneNeverRunsOnWorkerZeroWhenWorkersExist)
{
    CWatchdog watchdog("mask 1");
    CJobManager jobs(4);
    if (jobs.GetActiveWorkerCount() < 2)
        GTEST_SKIP() << "needs a dedicated worker";
    SCountFixture fixture(400);
    ASSERT_TRUE(
        jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 400, 1u, 12, 0, EJobMode::QUEUED));
    ASSERT_TRUE(jobs.SyncGroup(12, 5, 0));
    EXPECT_TRUE(fixture.EachRanOnce());
    EXPECT_EQ(fixture.m_Counters.m_OnWorker[0].load(), 0);
}

TEST(JobManager, AMaskThatAllowsOnlyWorkerZeroRunsThere)
{
    CWatchdog watchdog("only worker 0");
    CJobManager jobs(4);
    SCountFixture fixture(100);
    ASSERT_TRUE(jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 100, 0x1FEu, 13, 0,
                                     EJobMode::QUEUED));
    ASSERT_TRUE(jobs.SyncGroup(13, 5, 0));
    EXPECT_TRUE(fixture.EachRanOnce());
    EXPECT_EQ(fixture.m_Counters.m_OnWorker[0].load(), 100);
}

// Tasks that no worker may run fall to the waiting thread: nothing hangs.
TEST(JobManager, TasksNoWorkerMayRunAreRunByTheWaitingThread)
{
    struct Case {
        const char* name;
        uint32_t configured;
        uint32_t mask;
        uint32_t queue;
        uint32_t lastQueue; ///< of the SyncGroup
    } cases[] = {
        {"mask 1 without dedicated workers", 1, 1u, 0, 5},
        {"mask excluding every worker", 4, 0x1FFu, 0, 5},
        {"mask 1, queue outside the waited range, no workers", 1, 1u, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWatchdog watchdog(c.name);
        CJobManager jobs(c.configured);
        SCountFixture fixture(50);
        ASSERT_TRUE(jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 50, c.mask, 20, c.queue,
                                         EJobMode::QUEUED));
        ASSERT_TRUE(jobs.SyncGroup(20, c.lastQueue, 0));
        EXPECT_TRUE(fixture.EachRanOnce());
    }
}

TEST(JobManager, AnAffinityDropDisablesWorkersAndTheirTasksStillRun)
{
    CWatchdog watchdog("affinity");
    CJobManager jobs(4);
    if (jobs.GetActiveWorkerCount() < 2)
        GTEST_SKIP() << "needs a dedicated worker";
    const uint32_t before = jobs.GetActiveWorkerCount();
    {
        jobstest::CPinToOneProcessor pin;
        ASSERT_TRUE(pin.IsPinned());
        jobs.UpdateAffinity();
        EXPECT_EQ(jobs.GetActiveWorkerCount(), 1u);

        // Mask 1 keeps the tasks off worker 0, and every other worker is off.
        SCountFixture fixture(50);
        ASSERT_TRUE(jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 50, 1u, 21, 0,
                                         EJobMode::QUEUED));
        ASSERT_TRUE(jobs.SyncGroup(21, 5, 0));
        EXPECT_TRUE(fixture.EachRanOnce());
    }
    jobs.UpdateAffinity();
    EXPECT_EQ(jobs.GetActiveWorkerCount(), before);
    SCountFixture fixture(200);
    ASSERT_TRUE(
        jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 200, 1u, 22, 0, EJobMode::QUEUED));
    ASSERT_TRUE(jobs.SyncGroup(22, 5, 0));
    EXPECT_TRUE(fixture.EachRanOnce());
    EXPECT_EQ(fixture.m_Counters.m_OnWorker[0].load(), 0) << "re-enabled workers take mask-1 tasks again";
}

TEST(JobManager, SyncOfAnEmptyGroupReturnsAtOnce)
{
    CWatchdog watchdog("empty group");
    CJobManager jobs(2);
    EXPECT_TRUE(jobs.SyncGroup(100, 1, 0));
    EXPECT_TRUE(jobs.SyncGroup(127, 5, 0));
}

TEST(JobManager, ThreadsThatAreNoWorkersCanSubmitAndWait)
{
    CWatchdog watchdog("foreign waiters");
    CJobManager jobs(0);
    std::vector<SCountFixture*> fixtures;
    for (int t = 0; t < 4; ++t)
        fixtures.push_back(new SCountFixture(500));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&jobs, &fixtures, t] {
            SCountFixture& fixture = *fixtures[t];
            jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 500, 0, 30 + t, 1,
                                 EJobMode::QUEUED);
            jobs.SyncGroup(30 + t, 5, 0);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (SCountFixture* fixture : fixtures) {
        EXPECT_TRUE(fixture->EachRanOnce());
        delete fixture;
    }
}

// ---- queue entries and runs -------------------------------------------------------------

void ScribbleAndCount(SJobTask* task)
{
    CountRun(task);
    // The record is the running worker's copy: the next task must not see this.
    task->m_Item = nullptr;
    task->m_Function = nullptr;
    task->m_Group = CJobManager::GROUP_COUNT + 1;
}

// Lists of item pointers are copied at submission (held in the queue entry
// for a few, in a block of their own for more), and taken in runs.
TEST(JobManager, ItemListsAreCopiedAndEachTaskGetsAFreshRecord)
{
    CWatchdog watchdog("item lists");
    for (uint32_t workers : {1u, 0u}) {
        CJobManager jobs(workers);
        for (uint32_t count : {1u, 6u, 7u, 64u, 65u, 1000u}) {
            SCOPED_TRACE(testing::Message() << count << " items, configured workers " << workers);
            SCountFixture fixture(static_cast<int>(count));
            std::vector<void*> pointers;
            for (SCountItem& item : fixture.m_Items)
                pointers.push_back(&item);
            ASSERT_TRUE(jobs.SubmitTasks(&ScribbleAndCount, pointers.data(), count, 0, 70, 3, EJobMode::QUEUED));
            // The caller's array may be gone once the call returns.
            std::fill(pointers.begin(), pointers.end(), nullptr);
            ASSERT_TRUE(jobs.SyncGroup(70, 5, 0));
            EXPECT_TRUE(fixture.EachRanOnce());
            EXPECT_EQ(jobs.GetPendingCount(70), 0u);
        }
    }
}

// Entries with different masks from several submitters share one queue and
// are taken in part: every task runs once and never where its mask forbids.
TEST(JobManager, InterleavedSubmissionsWithMasksShareAQueue)
{
    CWatchdog watchdog("interleaved");
    CJobManager jobs(0);
    constexpr int SUBMITTERS = 3;
    constexpr int ROUNDS = 40;
    constexpr int PER_ROUND = 25;
    SCountFixture free(SUBMITTERS * ROUNDS * PER_ROUND);
    SCountFixture offMain(SUBMITTERS * ROUNDS * PER_ROUND);
    std::vector<std::thread> submitters;
    for (int t = 0; t < SUBMITTERS; ++t) {
        submitters.emplace_back([&, t] {
            for (int r = 0; r < ROUNDS; ++r) {
                const size_t first = static_cast<size_t>((t * ROUNDS + r) * PER_ROUND);
                jobs.SubmitTaskRange(&CountRun, &free.m_Items[first], sizeof(SCountItem), PER_ROUND, 0, 71, 4,
                                     EJobMode::QUEUED);
                jobs.SubmitTaskRange(&CountRun, &offMain.m_Items[first], sizeof(SCountItem), PER_ROUND, 1u, 72, 4,
                                     EJobMode::QUEUED);
            }
        });
    }
    for (std::thread& t : submitters)
        t.join();
    ASSERT_TRUE(jobs.SyncGroup(71, 5, 0));
    ASSERT_TRUE(jobs.SyncGroup(72, 5, 0));
    EXPECT_TRUE(free.EachRanOnce());
    EXPECT_TRUE(offMain.EachRanOnce());
    if (jobs.GetActiveWorkerCount() > 1) {
        EXPECT_EQ(offMain.m_Counters.m_OnWorker[0].load(), 0);
    }
}

struct SChain {
    std::atomic<int> m_Left{0};
    std::atomic<int> m_Ran{0};
};

// Each task queues its successor: a chain of single-task submissions.
void ChainStep(SJobTask* task)
{
    SChain* chain = static_cast<SChain*>(task->m_Item);
    chain->m_Ran.fetch_add(1);
    if (chain->m_Left.fetch_sub(1) > 1) {
        void* next = chain;
        task->m_Manager->SubmitTasks(&ChainStep, &next, 1, task->m_ExclusionMask, task->m_Group, 5, EJobMode::QUEUED);
    }
}

// Workers asleep after a pause are woken for a single task. The waiter looks
// only in queues 0 to 4, so the tasks on queue 5 need a dedicated worker.
TEST(JobManager, SleepingWorkersAreWokenForSingleTasks)
{
    CWatchdog watchdog("wakes");
    CJobManager jobs(4);
    if (jobs.GetActiveWorkerCount() < 2)
        GTEST_SKIP() << "needs a dedicated worker";
    for (uint32_t mask : {0u, 1u}) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(testing::Message() << "mask " << mask << ", round " << round);
            std::this_thread::sleep_for(std::chrono::milliseconds(3)); // every worker asleep
            SChain chain;
            chain.m_Left = 50;
            void* first = &chain;
            ASSERT_TRUE(jobs.SubmitTasks(&ChainStep, &first, 1, mask, 73, 5, EJobMode::QUEUED));
            ASSERT_TRUE(jobs.SyncGroup(73, 4, 0));
            EXPECT_EQ(chain.m_Ran.load(), 50);
        }
    }
}

// A grid of tasks where node (r, c) needs (r - 1, c) and (r, c - 1) first;
// a finishing node queues each successor it was the last predecessor of, in
// its own group, from whatever worker it ran on.
struct SGrid {
    static constexpr uint32_t SIDE = 16;
    std::atomic<uint32_t> m_Waiting[SIDE * SIDE];
    std::atomic<int> m_Done[SIDE * SIDE];
    std::atomic<int> m_OutOfOrder{0};
    struct SNode {
        SGrid* m_Grid;
        uint32_t m_Index;
    } m_Nodes[SIDE * SIDE];

    SGrid()
    {
        for (uint32_t n = 0; n < SIDE * SIDE; ++n) {
            m_Waiting[n] = (n / SIDE != 0 ? 1u : 0u) + (n % SIDE != 0 ? 1u : 0u);
            m_Done[n] = 0;
            m_Nodes[n] = {this, n};
        }
    }
};

void GridNode(SJobTask* task)
{
    SGrid::SNode* node = static_cast<SGrid::SNode*>(task->m_Item);
    SGrid& grid = *node->m_Grid;
    const uint32_t n = node->m_Index;
    if ((n >= SGrid::SIDE && grid.m_Done[n - SGrid::SIDE].load() != 1) ||
        (n % SGrid::SIDE != 0 && grid.m_Done[n - 1].load() != 1))
        grid.m_OutOfOrder.fetch_add(1);
    grid.m_Done[n].fetch_add(1);
    void* ready[2];
    uint32_t count = 0;
    if (n % SGrid::SIDE + 1 < SGrid::SIDE && grid.m_Waiting[n + 1].fetch_sub(1) == 1)
        ready[count++] = &grid.m_Nodes[n + 1];
    if (n + SGrid::SIDE < SGrid::SIDE * SGrid::SIDE && grid.m_Waiting[n + SGrid::SIDE].fetch_sub(1) == 1)
        ready[count++] = &grid.m_Nodes[n + SGrid::SIDE];
    if (count != 0)
        task->m_Manager->SubmitTasks(&GridNode, ready, count, 0, task->m_Group, 0, EJobMode::QUEUED);
}

TEST(JobManager, TasksQueuedByTasksOfTheGroupAreWaitedFor)
{
    CWatchdog watchdog("grid");
    CJobManager jobs(0);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        auto grid = std::make_unique<SGrid>();
        void* root = &grid->m_Nodes[0];
        ASSERT_TRUE(jobs.SubmitTasks(&GridNode, &root, 1, 0, 74, 0, EJobMode::QUEUED));
        ASSERT_TRUE(jobs.SyncGroup(74, 5, 0));
        EXPECT_EQ(jobs.GetPendingCount(74), 0u);
        EXPECT_EQ(grid->m_OutOfOrder.load(), 0);
        for (uint32_t n = 0; n < SGrid::SIDE * SGrid::SIDE; ++n)
            ASSERT_EQ(grid->m_Done[n].load(), 1) << "node " << n << " ran before the wait ended, once";
    }
}

// ---- attached threads -------------------------------------------------------------------

TEST(JobManager, AttachThreadGivesOutEveryFreeIndexThenMinusOne)
{
    CWatchdog watchdog("attach");
    CJobManager jobs(1); // indices 1 to 15 are free
    const int freeCount = static_cast<int>(CJobManager::MAX_WORKERS) - 1;
    std::atomic<int> attached{0};
    std::atomic<bool> release{false};
    std::vector<int> indices(freeCount, -2);
    std::vector<std::thread> holders;
    for (int t = 0; t < freeCount; ++t) {
        holders.emplace_back([&, t] {
            indices[t] = jobs.AttachThread();
            EXPECT_EQ(jobs.AttachThread(), indices[t]) << "a second attach keeps the index";
            attached.fetch_add(1);
            while (!release.load())
                std::this_thread::yield();
            jobs.DetachThread();
            EXPECT_EQ(jobs.GetWorkerIndex(), -1);
        });
    }
    while (attached.load() != freeCount)
        std::this_thread::yield();

    int extra = 0;
    std::thread late([&] { extra = jobs.AttachThread(); });
    late.join();
    EXPECT_EQ(extra, -1) << "no index is left; the free stack must not be read past its end";

    std::vector<bool> seen(CJobManager::MAX_WORKERS, false);
    for (int index : indices) {
        ASSERT_GE(index, 1);
        ASSERT_LT(index, static_cast<int>(CJobManager::MAX_WORKERS));
        EXPECT_FALSE(seen[index]) << "index " << index << " handed out twice";
        seen[index] = true;
    }
    release = true;
    for (std::thread& h : holders)
        h.join();

    int again = -2;
    std::thread later([&] {
        again = jobs.AttachThread();
        jobs.DetachThread();
    });
    later.join();
    EXPECT_GE(again, 1) << "detached indices are free again";
}

TEST(JobManager, AnAttachedThreadWaitsForItsGroupAndWorks)
{
    CWatchdog watchdog("attached waiter");
    CJobManager jobs(2);
    SCountFixture fixture(300);
    std::thread loader([&] {
        const int index = jobs.AttachThread();
        EXPECT_GE(index, 2);
        jobs.SubmitTaskRange(&CountRun, fixture.m_Items.data(), sizeof(SCountItem), 300, 0x1FFu, 40, 2,
                             EJobMode::QUEUED);
        jobs.SyncGroup(40, 5, 0);
        jobs.DetachThread();
    });
    loader.join();
    EXPECT_TRUE(fixture.EachRanOnce());
}

// ---- scratch memory ----------------------------------------------------------------------

TEST(JobManager, ScratchMemoryIsAlignedAndReusedAfterASync)
{
    CWatchdog watchdog("scratch");
    CJobManager jobs(1);
    struct Request {
        uint32_t size;
        uint32_t alignment;
    } requests[] = {{1, 1}, {24, 8}, {100, 16}, {3, 0}, {1000, 256}, {17, 64}, {4096, 4096}};

    auto allocateAll = [&](std::vector<uint8_t*>& out) {
        out.clear();
        for (const Request& r : requests) {
            uint8_t* p = static_cast<uint8_t*>(jobs.AllocGroupMemory(50, r.size, r.alignment));
            ASSERT_NE(p, nullptr);
            const uint32_t alignment = r.alignment == 0 ? 1 : r.alignment;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << r.size << " bytes";
            std::memset(p, 0xAB, r.size);
            out.push_back(p);
        }
    };

    std::vector<uint8_t*> first;
    allocateAll(first);
    EXPECT_EQ(jobs.GetGroupMemoryCapacity(50), 0u) << "the first round overflows";
    ASSERT_TRUE(jobs.SyncGroup(50, 5, 0));
    const uint32_t capacity = jobs.GetGroupMemoryCapacity(50);
    uint32_t demand = 0;
    for (const Request& r : requests)
        demand += r.size;
    EXPECT_GE(capacity, demand) << "the buffer covers the whole demand of the last round";
    EXPECT_EQ(capacity % 256, 0u);

    std::vector<uint8_t*> second;
    allocateAll(second);
    // Now everything comes from the one buffer.
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (size_t i = 0; i < second.size(); ++i) {
        low = std::min(low, reinterpret_cast<uintptr_t>(second[i]));
        high = std::max(high, reinterpret_cast<uintptr_t>(second[i]) + requests[i].size);
    }
    EXPECT_LE(high - low, capacity);
    ASSERT_TRUE(jobs.SyncGroup(50, 5, 0));
    EXPECT_EQ(jobs.GetGroupMemoryCapacity(50), capacity) << "a buffer that was big enough is kept";

    std::vector<uint8_t*> third;
    allocateAll(third);
    EXPECT_EQ(third, second) << "after a sync the same requests reuse the same memory";
}

TEST(JobManager, ScratchMemoryRefusesBadRequestsAndHonoursTheLimit)
{
    CJobManager jobs(1);
    EXPECT_EQ(jobs.AllocGroupMemory(CJobManager::GROUP_COUNT, 16, 8), nullptr);
    EXPECT_EQ(jobs.AllocGroupMemory(1, 16, 3), nullptr) << "alignment not a power of two";
    EXPECT_EQ(jobs.AllocGroupMemory(1, CJobManager::MAX_SCRATCH_SIZE + 1u, 8), nullptr);
    EXPECT_EQ(jobs.AllocGroupMemory(1, 0xFFFFFFFFu, 1), nullptr);

    jobs.SetGroupMemoryPolicy(2, 4096, 1.0f);
    ASSERT_NE(jobs.AllocGroupMemory(2, 10000, 16), nullptr);
    ASSERT_TRUE(jobs.SyncGroup(2, 5, 0));
    EXPECT_EQ(jobs.GetGroupMemoryCapacity(2), 4096u) << "the size limit caps the new buffer";

    jobs.SetGroupMemoryPolicy(3, 0, 1.0f);
    ASSERT_NE(jobs.AllocGroupMemory(3, 1000, 1), nullptr);
    ASSERT_TRUE(jobs.SyncGroup(3, 5, 0));
    EXPECT_EQ(jobs.GetGroupMemoryCapacity(3), 2048u) << "growth factor 1 doubles the demand (1000 rounded to 256)";
}

// ---- records ------------------------------------------------------------------------------

struct SRecordLog {
    std::atomic<int> m_Calls{0};
    std::atomic<int> m_PayloadSum{0};
    std::atomic<int> m_BadHeaders{0};
    uint16_t m_ExpectedMode = 0;
    uint16_t m_ExpectedType = 0;
    uint32_t m_ExpectedValue = 0;
    uint16_t m_ExpectedGroup = 0;
};

SRecordLog* g_RecordLog = nullptr;

struct STestRecord {
    SJobRecord m_Header;
    int m_Payload;
};

void RecordFunction(SJobRecord* record)
{
    SRecordLog& log = *g_RecordLog;
    log.m_Calls.fetch_add(1);
    log.m_PayloadSum.fetch_add(reinterpret_cast<STestRecord*>(record)->m_Payload);
    const bool good = record->m_Manager != nullptr && record->m_RunMode == log.m_ExpectedMode &&
                      record->m_TypeValue == log.m_ExpectedValue && record->m_Group == log.m_ExpectedGroup &&
                      (record->m_RunMode != 2 || record->m_TypeIndex == log.m_ExpectedType);
    if (!good)
        log.m_BadHeaders.fetch_add(1);
}

TEST(JobManager, DispatchRecordsRunsQueuesOrRefuses)
{
    CWatchdog watchdog("records");
    CJobManager jobs(2);
    SJobRecordType atOnce{EJobRunFlags::RUN_AT_ONCE, &RecordFunction, 0x1111, 7};
    SJobRecordType queueOnly{EJobRunFlags::QUEUE, &RecordFunction, 0x2222, 0};
    SJobRecordType both{EJobRunFlags::RUN_AT_ONCE | EJobRunFlags::QUEUE, &RecordFunction, 0x3333, 0};
    SJobRecordType noFunction{EJobRunFlags::RUN_AT_ONCE | EJobRunFlags::QUEUE, nullptr, 0x4444, 0};
    const uint32_t atOnceIndex = jobs.AddRecordType(atOnce);
    const uint32_t queueIndex = jobs.AddRecordType(queueOnly);
    const uint32_t bothIndex = jobs.AddRecordType(both);
    const uint32_t noFunctionIndex = jobs.AddRecordType(noFunction);

    struct Case {
        const char* name;
        uint32_t type;
        uint32_t allowed;
        uint32_t result;
        uint16_t mode; ///< run mode the function sees; 0 when it must not run
        uint32_t value;
    } cases[] = {
        {"run at once", atOnceIndex, 1, 0, 1, 0x1111},
        {"queued", queueIndex, 2, 0, 2, 0x2222},
        {"both allowed: queued", bothIndex, 3, 0, 2, 0x3333},
        {"only at once asked of a queue-only type", queueIndex, 1, 2, 0, 0},
        {"only queue asked of a run-at-once type", atOnceIndex, 2, 2, 0, 0},
        {"no function", noFunctionIndex, 3, 2, 0, 0},
        {"unknown type", 99, 3, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRecordLog log;
        log.m_ExpectedMode = c.mode;
        log.m_ExpectedType = static_cast<uint16_t>(c.type);
        log.m_ExpectedValue = c.value;
        log.m_ExpectedGroup = 60;
        g_RecordLog = &log;

        alignas(16) static uint8_t records[5][CJobManager::RECORD_SIZE];
        std::memset(records, 0, sizeof(records));
        for (int i = 0; i < 5; ++i)
            reinterpret_cast<STestRecord*>(records[i])->m_Payload = i + 1;
        EXPECT_EQ(jobs.DispatchRecords(c.type, records, 5, 60, 1, c.allowed), c.result);
        if (c.mode == 1) {
            EXPECT_EQ(log.m_Calls.load(), 5) << "run at once means before the call returns";
        }
        ASSERT_TRUE(jobs.SyncGroup(60, 5, 0));
        EXPECT_EQ(log.m_Calls.load(), c.mode != 0 ? 5 : 0);
        if (c.mode != 0) {
            EXPECT_EQ(log.m_PayloadSum.load(), 15);
        }
        EXPECT_EQ(log.m_BadHeaders.load(), 0);
        g_RecordLog = nullptr;
    }
}

} // namespace
