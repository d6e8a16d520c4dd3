// Frame-data nodes and their synchronisation through the thread-context
// manager, with and without the job manager.
#include "enginecore/kernel/JobManager.h"
#include "enginecore/kernel/ThreadContextData.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/ThreadGroupManager.h"

#include "JobsTestUtil.h"
#include "ThreadContextFixture.h"

#include "crashdump/CrashDumpGlobals.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using jobstest::CWatchdog;
using Node = CThreadContextDataNodeBase;

// A frame-data record that counts its copies and remembers who made them.
template <uint32_t Kind = 1, uint32_t Order = 0>
class CCountingData : public CThreadContextData<int, Kind, Order> {
public:
    void SyncContextData(uint32_t kind) override
    {
        const int call = m_Copies.fetch_add(1) + 1;
        m_LastKind = kind;
        m_CopiedBy = std::this_thread::get_id();
        // Writes to its own node, all made during the first copy.
        for (int i = 0; call == 1 && i < m_WritesDuringFirstCopy; ++i)
            this->Set(this->GetSimulationCopy() + 100);
        CThreadContextData<int, Kind, Order>::SyncContextData(kind);
    }

    std::atomic<int> m_Copies{0};
    uint32_t m_LastKind = 0;
    std::thread::id m_CopiedBy;
    int m_WritesDuringFirstCopy = 0;
};

using ThreadContext = ThreadContextFixture;

TEST_F(ThreadContext, OnlyTheRenderContextSeesTheRenderCopyAndSyncUpdatesIt)
{
    CCountingData<> data;
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_SIMULATION);
    data.Set(5);
    EXPECT_EQ(data.GetSlotWord(), 0u) << "the first registration takes table entry 0";
    data.Set(6);
    EXPECT_EQ(data.GetSlotWord(), 0u) << "a second write keeps the first entry";

    struct Case {
        uint32_t context;
        int before;
        int after;
    } cases[] = {{0, 6, 6}, {1, 6, 6}, {2, 0, 6}};
    for (const Case& c : cases) {
        CThreadContextManager::SetContextIndex(c.context);
        EXPECT_EQ(data.Get(), c.before) << "context " << c.context << " before the sync";
    }
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_NEUTRAL);
    Sync();
    for (const Case& c : cases) {
        CThreadContextManager::SetContextIndex(c.context);
        EXPECT_EQ(data.Get(), c.after) << "context " << c.context << " after the sync";
    }
    EXPECT_EQ(data.m_Copies.load(), 1);
    EXPECT_EQ(data.m_LastKind, 1u);
    EXPECT_EQ(data.GetSlotWord(), Node::STATE_CLEAN);
    EXPECT_EQ(CThreadContextManager::GetSyncedCount(m_Block, 1), 1u);
}

TEST_F(ThreadContext, ANodeWrittenDuringItsCopyIsCopiedExactlyOnceMore)
{
    struct Case {
        int writes; ///< writes to the node while its first copy runs
    } cases[] = {{1}, {3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writes);
        CCountingData<> data;
        data.Set(1);
        data.m_WritesDuringFirstCopy = c.writes;
        Sync();
        // However often it changed during the call, one repetition follows.
        EXPECT_EQ(data.m_Copies.load(), 2);
        EXPECT_EQ(data.GetSlotWord(), Node::STATE_CLEAN);
        EXPECT_EQ(data.GetRenderCopy(), 1 + 100 * c.writes) << "the repeat copies the newest value";
    }
}

TEST_F(ThreadContext, TableOverflowGoesToTheWorkersListAndIsStillCopiedOnce)
{
    CWatchdog watchdog("overflow");
    CJobManager jobs(2);
    g_CQJobManager = &jobs;
    const uint32_t total = CThreadContextManager::KIND1_SLOTS + 2;
    std::vector<std::unique_ptr<CCountingData<>>> nodes;
    for (uint32_t i = 0; i < total; ++i) {
        nodes.push_back(std::make_unique<CCountingData<>>());
        nodes.back()->Set(static_cast<int>(i));
    }
    // The main thread is worker 0: its overflow entries are 4096 + 0 * 2 and
    // 4096 + 128 + 0 * 2.
    EXPECT_EQ(nodes[4095]->GetSlotWord(), 4095u);
    EXPECT_EQ(nodes[4096]->GetSlotWord(), 4096u);
    EXPECT_EQ(nodes[4097]->GetSlotWord(), 4224u);

    Sync(true);
    for (uint32_t i = 0; i < total; ++i) {
        ASSERT_EQ(nodes[i]->m_Copies.load(), 1) << "node " << i;
        ASSERT_EQ(nodes[i]->GetSlotWord(), Node::STATE_CLEAN);
        ASSERT_EQ(nodes[i]->GetRenderCopy(), static_cast<int>(i));
    }
    EXPECT_EQ(CThreadContextManager::GetSyncedCount(m_Block, 1), total);

    // The block is clear again: the next registration takes entry 0.
    nodes[7]->Set(70);
    EXPECT_EQ(nodes[7]->GetSlotWord(), 0u);
    Sync(true);
    EXPECT_EQ(nodes[7]->m_Copies.load(), 2);
    nodes.clear();
}

TEST_F(ThreadContext, RegistrationDuringASyncGoesToTheOverflowListEvenWithRoom)
{
    CCountingData<> early;
    CCountingData<> late;
    early.Set(1);
    m_Contexts->BeginSync(m_Block, 1, 2, false);
    late.Set(2);
    EXPECT_GE(late.GetSlotWord(), CThreadContextManager::KIND1_SLOTS);
    m_Contexts->RunSync(m_Block);
    m_Contexts->EndSync(m_Block);
    EXPECT_EQ(early.m_Copies.load(), 1);
    EXPECT_EQ(late.m_Copies.load(), 1);
    EXPECT_EQ(late.GetRenderCopy(), 2);
    EXPECT_EQ(late.GetSlotWord(), Node::STATE_CLEAN);
}

TEST_F(ThreadContext, ReleasedNodesAreSkipped)
{
    struct Case {
        const char* name;
        uint32_t before; ///< nodes registered before the one that dies
    } cases[] = {
        {"table entry", 0},
        {"overflow entry", CThreadContextManager::KIND1_SLOTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CCountingData<>>> fillers;
        for (uint32_t i = 0; i < c.before; ++i) {
            fillers.push_back(std::make_unique<CCountingData<>>());
            fillers.back()->Set(1);
        }
        CCountingData<> survivor;
        survivor.Set(1);
        {
            // Its copy operation must never run once it is gone; the sync
            // would touch freed memory if the entry were not cleared.
            CCountingData<> doomed;
            doomed.Set(2);
            EXPECT_LE(doomed.GetSlotWord(), 0xFFFFFFFBu);
        }
        CCountingData<> untouched; // never written: releases nothing
        Sync();
        EXPECT_EQ(survivor.m_Copies.load(), 1);
        EXPECT_EQ(untouched.m_Copies.load(), 0);
        for (auto& f : fillers)
            EXPECT_EQ(f->m_Copies.load(), 1);
    }
}

TEST_F(ThreadContext, WithoutAJobManagerTheWholeSyncRunsOnTheCaller)
{
    ASSERT_EQ(g_CQJobManager, nullptr);
    std::vector<std::unique_ptr<CCountingData<>>> nodes;
    for (int i = 0; i < 5000; ++i) {
        nodes.push_back(std::make_unique<CCountingData<>>());
        nodes.back()->Set(i);
    }
    Sync(true);
    for (auto& node : nodes) {
        ASSERT_EQ(node->m_Copies.load(), 1);
        ASSERT_EQ(node->m_CopiedBy, std::this_thread::get_id());
    }
}

TEST_F(ThreadContext, WalkOrderOneIsCopiedOnlyByTheThreadThatStartsTheSync)
{
    CWatchdog watchdog("walk order 1");
    CJobManager jobs(4);
    g_CQJobManager = &jobs;
    std::vector<std::unique_ptr<CCountingData<1, 1>>> ordered;
    std::vector<std::unique_ptr<CCountingData<1, 0>>> spread;
    for (int i = 0; i < 1500; ++i) {
        ordered.push_back(std::make_unique<CCountingData<1, 1>>());
        ordered.back()->Set(i);
        spread.push_back(std::make_unique<CCountingData<1, 0>>());
        spread.back()->Set(i);
    }
    EXPECT_EQ(ordered[0]->GetSlotWord(), 0u) << "walk order 1 counts its own entries from 0";
    Sync(true);
    for (auto& node : ordered) {
        ASSERT_EQ(node->m_Copies.load(), 1);
        ASSERT_EQ(node->m_CopiedBy, std::this_thread::get_id());
    }
    for (auto& node : spread)
        ASSERT_EQ(node->m_Copies.load(), 1);
}

TEST_F(ThreadContext, KindsAreCopiedOnlyWhenTheyTakePart)
{
    CCountingData<1> frame;
    CCountingData<2> render;
    frame.Set(1);
    render.Set(2);
    m_Contexts->BeginSync(m_Block, 1, 0, false);
    m_Contexts->RunSync(m_Block);
    m_Contexts->EndSync(m_Block);
    EXPECT_EQ(frame.m_Copies.load(), 1);
    EXPECT_EQ(render.m_Copies.load(), 0);
    m_Contexts->BeginSync(m_Block, 0, 2, false);
    m_Contexts->RunSync(m_Block);
    m_Contexts->EndSync(m_Block);
    EXPECT_EQ(render.m_Copies.load(), 1);
    EXPECT_EQ(render.m_LastKind, 2u);
    EXPECT_EQ(frame.m_Copies.load(), 1);
}

// Thousands of nodes written from workers, attached threads and threads that
// are no worker at all; one parallel sync copies each exactly once.
TEST_F(ThreadContext, ThousandsOfNodesFromSeveralThreadsAreEachCopiedOnce)
{
    CWatchdog watchdog("many nodes");
    CJobManager jobs(0);
    g_CQJobManager = &jobs;
    const int perThread = 2000;
    const int threads = 6;
    std::vector<std::unique_ptr<CCountingData<>>> nodes;
    for (int i = 0; i < perThread * threads; ++i)
        nodes.push_back(std::make_unique<CCountingData<>>());

    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            // Half of the threads join the job manager for the time of their writes.
            const bool attach = (t % 2) == 0;
            if (attach) {
                EXPECT_GE(jobs.AttachThread(), 1);
            }
            CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_SIMULATION);
            for (int i = 0; i < perThread; ++i) {
                CCountingData<>& node = *nodes[t * perThread + i];
                node.Set(i);
                node.Set(i + 1); // the second write finds it registered
            }
            if (attach)
                jobs.DetachThread();
        });
    }
    for (std::thread& w : writers)
        w.join();

    Sync(true);
    uint32_t wrong = 0;
    for (int i = 0; i < perThread * threads; ++i) {
        const CCountingData<>& node = *nodes[i];
        if (node.m_Copies.load() != 1 || node.GetSlotWord() != Node::STATE_CLEAN ||
            node.GetRenderCopy() != (i % perThread) + 1)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(CThreadContextManager::GetSyncedCount(m_Block, 1), static_cast<uint32_t>(perThread * threads));

    Sync(true);
    EXPECT_EQ(CThreadContextManager::GetSyncedCount(m_Block, 1), 0u) << "nothing left registered";
}

TEST_F(ThreadContext, DestroyingTheManagerCopiesWhatTheCallersGroupHolds)
{
    CCountingData<> data;
    data.Set(9);
    m_Contexts.reset();
    g_ThreadContextManager = nullptr;
    EXPECT_EQ(data.m_Copies.load(), 1);
    EXPECT_EQ(data.GetRenderCopy(), 9);
    EXPECT_EQ(data.GetSlotWord(), Node::STATE_CLEAN);
    EXPECT_EQ(m_Groups.GetUserCount(), 0u) << "the manager left the group manager";
}

TEST_F(ThreadContext, ThreadsWithoutAGroupGetNoBlockAndRegisterNothing)
{
    std::thread outsider([] {
        g_ThreadGroupIndex.Set(-1);
        EXPECT_EQ(CThreadContextManager::GetGroupContext(), nullptr);
        CCountingData<> data;
        data.Set(3); // no block: stays clean, no crash
        EXPECT_EQ(data.GetSlotWord(), Node::STATE_CLEAN);
    });
    outsider.join();
}

} // namespace
