// The renderer's queue pool, queue recording and playback.
#include "QueueFixture.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/queue/RecordedRQs.h"

#include <cstring>

namespace {

class RecordedQueueTest : public QueueFixture {
protected:
    void SetUp() override
    {
        QueueFixture::SetUp();
        // Built without a back end: the pool and the recordings need none.
        g_RendererAPI = nullptr;
        m_Real = std::make_unique<CRenderer>(1);
        g_RendererAPI = &m_Api;
    }
    void TearDown() override
    {
        g_RendererAPI = nullptr;
        m_Real.reset();
        g_RendererAPI = &m_Api;
        QueueFixture::TearDown();
    }
    std::unique_ptr<CRenderer> m_Real;
};

TEST_F(RecordedQueueTest, PoolQueuesAreReusedOnceFinished)
{
    auto* a = static_cast<CBatchedRenderQueue*>(m_Real->GetRenderQueue("scene", 3, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetCapacity(), CBatchedRenderQueue::SMALL_CAPACITY);
    EXPECT_EQ(a->GetKind(), CBatchedRenderQueue::POOL_KIND);
    EXPECT_STREQ(a->GetName(), "scene");
    EXPECT_EQ(a->GetId(), 3u);
    auto* b = static_cast<CBatchedRenderQueue*>(m_Real->GetRenderQueue("", 4, 0));
    EXPECT_NE(a, b);
    EXPECT_EQ(b->GetName(), nullptr);
    a->SetFinished(true);
    // A large queue is never the small one.
    EXPECT_NE(m_Real->GetRenderQueue("large", 5, 1), a);
    // Same capacity and finished: handed out again with the new id and name.
    EXPECT_EQ(m_Real->GetRenderQueue("shadow", 7, 0), a);
    EXPECT_EQ(a->GetId(), 7u);
    EXPECT_FALSE(a->IsFinished());
    EXPECT_EQ(static_cast<CBatchedRenderQueue*>(m_Real->GetRenderQueue(nullptr, 8, 9))->GetCapacity(), 0u);
}

TEST_F(RecordedQueueTest, AnEmptyFrameRecordsNothing)
{
    m_Real->BeginQueueRecording();
    auto* recording = static_cast<CRecordedRQs*>(m_Real->EndQueueRecording());
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->GetQueueCount(), 0u);
    EXPECT_EQ(recording->GetFrameDataSize(), 0u);
    EXPECT_EQ(recording->GetMemorySize(), 48u);
    EXPECT_EQ(CRecordedRQs::GetActiveRecording(), nullptr);
    m_Real->DeleteQueueRecording(recording);
    m_Real->DeleteQueueRecording(nullptr);
}

TEST_F(RecordedQueueTest, RecordedQueuesDrawAgainFromTheirFrameCopy)
{
    CTestMaterial material({0});
    auto* live = static_cast<CBatchedRenderQueue*>(m_Real->GetRenderQueue("live", 12, 0));
    live->SetView(nullptr, 0);
    for (uint64_t w = 1; w <= 3; ++w)
        Add(*live, &material, w);
    m_Real->BeginQueueRecording();
    m_Context->ExecuteQueue(12, live, nullptr, 0);
    auto* recording = static_cast<CRecordedRQs*>(m_Real->EndQueueRecording());
    ASSERT_EQ(recording->GetQueueCount(), 1u);
    CBatchedRenderQueue* copy = recording->GetQueue(0);
    EXPECT_EQ(copy->GetKind(), CBatchedRenderQueue::RECORDED_KIND);
    EXPECT_EQ(recording->GetFrameDataSize(), 3u * 48u);
    EXPECT_EQ(recording->GetMemorySize(), 3u * 48u + 48u + copy->GetMemoryUsage());
    // Items point into the copy, which outlives the frame memory's reuse.
    const uint8_t* data = recording->GetFrameData();
    EXPECT_GE(reinterpret_cast<const uint8_t*>(copy->GetItems()[0].m_Item), data);
    std::memset(m_Frame, 0, 4096);
    CFrameMemory::Get().Reset();

    CCommandLog::Get().Reset();
    m_Real->SetQueuePlayback(recording);
    EXPECT_TRUE(m_Real->HasQueuePlayback());
    EXPECT_EQ(m_Real->GetRenderQueue("blocked", 1, 0), nullptr);
    CBatchedRenderQueue other(4);
    other.SetView(nullptr, 0);
    m_Context->ExecuteQueue(12, &other, nullptr, 0); // the recorded queue of id 12 draws instead
    EXPECT_EQ(CCommandLog::Get().List(IMMEDIATE), (std::vector<uint64_t>{0x10000001, 0x10000002, 0x10000003}));
    CCommandLog::Get().Reset();
    m_Context->ExecuteQueue(13, live, nullptr, 0); // no recorded queue 13: nothing
    EXPECT_TRUE(CCommandLog::Get().List(IMMEDIATE).empty());

    m_Real->DeleteQueueRecording(recording);
    EXPECT_FALSE(m_Real->HasQueuePlayback());
    EXPECT_EQ(CRecordedRQs::GetActivePlayback(), nullptr);
}

} // namespace
