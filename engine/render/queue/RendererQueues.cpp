// The renderer's queue pool, queue recording and playback.
#include "enginecore/render/Renderer.h"
#include "enginecore/render/queue/BatchedRenderQueue.h"
#include "enginecore/render/queue/RecordedRQs.h"

IHLRenderQueue* CRenderer::GetRenderQueue(const char* name, uint32_t id, uint32_t mode)
{
    if (m_Playback != nullptr)
        return nullptr;
    const uint32_t capacity = mode == 0   ? CBatchedRenderQueue::SMALL_CAPACITY
                              : mode == 1 ? CBatchedRenderQueue::LARGE_CAPACITY
                                          : 0;
    CBatchedRenderQueue* queue = nullptr;
    for (CBatchedRenderQueue* q : m_QueuePool)
        if (q->IsFinished() && q->GetCapacity() == capacity) {
            queue = q;
            break;
        }
    if (queue == nullptr) {
        queue = new CBatchedRenderQueue(capacity);
        m_QueuePool.push_back(queue);
    }
    queue->SetId(id);
    queue->SetFinished(false);
    queue->SetName(name);
    return queue;
}

void CRenderer::DeleteQueuePool()
{
    for (CBatchedRenderQueue* q : m_QueuePool)
        delete q;
    m_QueuePool.clear();
    // A recording in progress belongs to nobody else; a playback is its
    // caller's to delete.
    DeleteQueueRecording(m_Recording);
    ClearQueuePlayback();
}

void CRenderer::BeginQueueRecording()
{
    m_Recording = new CRecordedRQs;
    CRecordedRQs::SetActiveRecording(m_Recording);
}

void* CRenderer::EndQueueRecording()
{
    CRecordedRQs* recording = m_Recording;
    if (recording != nullptr)
        recording->Finish();
    m_Recording = nullptr;
    CRecordedRQs::SetActiveRecording(nullptr);
    return recording;
}

void CRenderer::SetQueuePlayback(void* recording)
{
    m_Playback = static_cast<CRecordedRQs*>(recording);
    CRecordedRQs::SetActivePlayback(m_Playback);
}

void CRenderer::ClearQueuePlayback() { SetQueuePlayback(nullptr); }

bool CRenderer::HasQueuePlayback() { return m_Playback != nullptr; }

void CRenderer::DeleteQueueRecording(void* recording)
{
    auto* r = static_cast<CRecordedRQs*>(recording);
    if (r == nullptr)
        return;
    if (m_Recording == r) {
        m_Recording = nullptr;
        CRecordedRQs::SetActiveRecording(nullptr);
    }
    if (m_Playback == r)
        ClearQueuePlayback();
    delete r;
}
