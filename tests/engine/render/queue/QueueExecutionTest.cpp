// Executing queues: in place, split over render jobs on deferred contexts,
// and the in-order submission of their recordings.
#include "QueueFixture.h"
#include "crashdump/CrashDumpGlobals.h"
#include "enginecore/kernel/JobManager.h"

#include "../../../../engine/render/queue/QueueSplit.h"

#include <thread>

namespace {

constexpr uint64_t ITEM = 0x10000000;
constexpr uint64_t CALLBACK = 0x40000000 + 16;

class QueueExecutionTest : public QueueFixture {
protected:
    void TearDown() override
    {
        if (m_Jobs != nullptr)
            m_Jobs->SyncGroup(3, 4, 0);
        g_CQJobManager = m_SavedJobs;
        m_Jobs.reset();
        CBatchedRenderQueue::SetRenderJobs(true);
        CBatchedRenderQueue::SetMinItemsPerJob(64);
        QueueFixture::TearDown();
    }
    void UseJobs(uint32_t workers)
    {
        m_Jobs = std::make_unique<CJobManager>(workers);
        m_SavedJobs = g_CQJobManager;
        g_CQJobManager = m_Jobs.get();
        Caps().m_Flags |= FDeviceCaps::DEFERRED_CONTEXTS;
    }
    /// A queue over `view` with `perList[i]` items in list position i, words numbered from 1.
    void Fill(CBatchedRenderQueue& q, CTestView& view, std::vector<uint32_t> perList)
    {
        q.SetView(&view, 0);
        uint64_t word = 1;
        for (size_t p = 0; p < perList.size(); ++p) {
            m_Materials.push_back(std::make_unique<CTestMaterial>(std::vector<uint8_t>{view.m_Lists[p]}));
            for (uint32_t i = 0; i < perList[p]; ++i)
                Add(q, m_Materials.back().get(), word++, i % 5);
        }
        q.Sort(1);
    }
    std::vector<uint64_t> Immediate() { return CCommandLog::Get().List(IMMEDIATE); }

    std::unique_ptr<CJobManager> m_Jobs;
    CJobManager* m_SavedJobs = nullptr;
    std::vector<std::unique_ptr<CTestMaterial>> m_Materials;
};

TEST_F(QueueExecutionTest, EmptyQueueWithoutViewIsFinishedWithoutDrawing)
{
    CBatchedRenderQueue q(16);
    q.SetView(nullptr, 0);
    m_Context->ExecuteQueue(3, &q, nullptr, 1);
    EXPECT_TRUE(q.IsFinished());
    EXPECT_TRUE(Immediate().empty());
    EXPECT_EQ(m_Context->GetExecutingQueue(), nullptr);
    m_Context->ExecuteQueue(3, nullptr, nullptr, 1); // nothing to run
}

TEST_F(QueueExecutionTest, InPlaceRunsCallbacksBeforeEachListAndAfterTheLast)
{
    CTestView view({0, 1}, {-1, 1});
    CBatchedRenderQueue q(16);
    Fill(q, view, {2, 1});
    m_Context->ExecuteQueue(3, &q, nullptr, 0);
    EXPECT_TRUE(q.IsFinished());
    EXPECT_EQ(Immediate(), (std::vector<uint64_t>{CALLBACK - 1, ITEM + 1, ITEM + 2, ITEM + 3, CALLBACK + 1}));
}

TEST_F(QueueExecutionTest, EntityAnswersAreKeptInsideTheList)
{
    CTestView view({0}, {});
    CBatchedRenderQueue q(16);
    Fill(q, view, {4});
    struct SCase {
        int64_t m_Answer;
        size_t m_Draws;
    };
    // 0 would never move on and 1000 would walk past the list.
    for (const SCase c : {SCase{0, 4}, SCase{1000, 1}, SCase{2, 2}}) {
        SCOPED_TRACE(c.m_Answer);
        CCommandLog::Get().Reset();
        m_Entity.m_Answer = c.m_Answer;
        m_Context->ExecuteQueue(3, &q, nullptr, 0);
        EXPECT_EQ(Immediate().size(), c.m_Draws);
    }
}

TEST_F(QueueExecutionTest, SplitOnFourWorkersDrawsInTheSameOrderAsInPlace)
{
    UseJobs(4);
    ASSERT_GE(m_Jobs->GetActiveWorkerCount(), 2u);
    CBatchedRenderQueue::SetMinItemsPerJob(16);
    CTestView view({0, 1, 2, 3}, {-1, 0, 2, 3});
    CBatchedRenderQueue q(1024);
    Fill(q, view, {150, 0, 70, 9});

    CBatchedRenderQueue::SetRenderJobs(false);
    m_Context->ExecuteQueue(30, &q, nullptr, 1);
    const std::vector<uint64_t> inPlace = Immediate();
    ASSERT_EQ(inPlace.size(), 229u + 4u);
    EXPECT_TRUE(CCommandLog::Get().m_Submissions.empty());

    for (uint32_t id : {30u, 5u}) {
        SCOPED_TRACE(id);
        CCommandLog::Get().Reset();
        q.SetFinished(false);
        CBatchedRenderQueue::SetRenderJobs(true);
        m_Context->ExecuteQueue(id, &q, nullptr, 1);
        m_Jobs->SyncGroup(3, 4, 0);
        EXPECT_EQ(Immediate(), inPlace);
        EXPECT_GT(CCommandLog::Get().m_Submissions.size(), 3u);
        EXPECT_TRUE(q.IsFinished());
        EXPECT_EQ(m_Renderer.m_Acquired.load(), m_Renderer.m_Released.load());
    }
}

TEST_F(QueueExecutionTest, FewerThanTwoWorkersRunInPlace)
{
    UseJobs(1);
    ASSERT_EQ(m_Jobs->GetActiveWorkerCount(), 1u);
    CTestView view({0}, {});
    CBatchedRenderQueue q(64);
    Fill(q, view, {10});
    m_Context->ExecuteQueue(30, &q, nullptr, 1);
    EXPECT_EQ(Immediate().size(), 10u);
    EXPECT_TRUE(CCommandLog::Get().m_Submissions.empty());
    EXPECT_TRUE(CCommandLog::Get().m_Steps.empty());
    EXPECT_EQ(m_Renderer.m_Acquired.load(), 0u);
}

TEST_F(QueueExecutionTest, QueueIdsChooseTheSubmissionStepAndStateRestore)
{
    UseJobs(4);
    CTestView view({0}, {});
    struct SCase {
        uint32_t m_Id;
        uint32_t m_Step;
        bool m_Restored;
    };
    for (const SCase c : {SCase{19, 4, false}, SCase{20, 4, true}, SCase{21, 4, true}, SCase{22, 3, true}}) {
        SCOPED_TRACE(c.m_Id);
        CBatchedRenderQueue q(64);
        Fill(q, view, {10});
        CCommandLog::Get().Reset();
        m_Context->ExecuteQueue(c.m_Id, &q, nullptr, 1);
        m_Jobs->SyncGroup(3, 4, 0);
        EXPECT_EQ(CCommandLog::Get().m_Steps, std::vector<uint32_t>{c.m_Step});
        const auto& targets = CCommandLog::Get().m_Targets;
        EXPECT_EQ(std::count(targets.begin(), targets.end(), static_cast<const void*>(IMMEDIATE)) != 0, c.m_Restored);
        EXPECT_EQ(Immediate().size(), 10u);
    }
}

TEST_F(QueueExecutionTest, ChunksFinishingInReverseOrderAreSubmittedInSequence)
{
    CBatchedRenderQueue q(4);
    CRenderContext* first = m_Renderer.AcquireDeferredContext(nullptr);
    CRenderContext* second = m_Renderer.AcquireDeferredContext(nullptr);
    CCommandLog::Get().Note(first->GetDeviceContext(), 1);
    CCommandLog::Get().Note(second->GetDeviceContext(), 2);
    const void* firstHandle = first->GetDeviceContext();
    const void* secondHandle = second->GetDeviceContext();
    const uint32_t sequence = TakeSequenceNumbers(2);
    SubmitInOrder(m_Context.get(), second, sequence + 1, &q);
    EXPECT_TRUE(CCommandLog::Get().m_Submissions.empty());
    EXPECT_FALSE(q.IsFinished());
    SubmitInOrder(m_Context.get(), first, sequence, nullptr);
    EXPECT_EQ(CCommandLog::Get().m_Submissions, (std::vector<const void*>{firstHandle, secondHandle}));
    EXPECT_EQ(Immediate(), (std::vector<uint64_t>{1, 2}));
    EXPECT_TRUE(q.IsFinished());
    EXPECT_EQ(m_Renderer.m_Released.load(), 2u);
}

TEST_F(QueueExecutionTest, ManyChunksFromManyThreadsArriveInSequence)
{
    constexpr uint32_t N = 64;
    const uint32_t base = TakeSequenceNumbers(N);
    std::vector<CRenderContext*> contexts;
    for (uint32_t i = 0; i < N; ++i) {
        contexts.push_back(m_Renderer.AcquireDeferredContext(nullptr));
        CCommandLog::Get().Note(contexts.back()->GetDeviceContext(), i);
    }
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread submits its share from the highest number down.
            for (uint32_t i = N; i-- > 0;)
                if (i % 8 == t)
                    SubmitInOrder(m_Context.get(), contexts[i], base + i, nullptr);
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<uint64_t> expected;
    for (uint32_t i = 0; i < N; ++i)
        expected.push_back(i);
    EXPECT_EQ(Immediate(), expected);
}

} // namespace
