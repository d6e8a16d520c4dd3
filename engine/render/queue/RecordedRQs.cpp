// Recorded render queues and their frame-memory copy.
#include "enginecore/render/queue/RecordedRQs.h"

#include "enginecore/render/queue/BatchedRenderQueue.h"
#include "enginecore/render/queue/FrameMemory.h"

#include <cstdlib>
#include <cstring>

std::atomic<CRecordedRQs*> CRecordedRQs::s_Recording{nullptr};
std::atomic<CRecordedRQs*> CRecordedRQs::s_Playback{nullptr};

CRecordedRQs::CRecordedRQs() : m_Queues(EMem::TYPE(63)) {}

CRecordedRQs::~CRecordedRQs()
{
    for (CBatchedRenderQueue* q : m_Queues)
        delete q;
    std::free(m_FrameData);
}

uint64_t CRecordedRQs::GetMemorySize()
{
    uint64_t total = uint64_t(m_FrameDataSize) + OBJECT_SIZE;
    for (CBatchedRenderQueue* q : m_Queues)
        total += q->GetMemoryUsage();
    return total;
}

void CRecordedRQs::AddRecordedQueue(const CBatchedRenderQueue& queue)
{
    m_Queues.push_back(new CBatchedRenderQueue(queue));
}

void CRecordedRQs::Finish()
{
    CFrameMemory& frame = CFrameMemory::Get();
    const size_t used = frame.GetUsed();
    m_FrameDataSize = uint32_t(used);
    if (used == 0 || frame.GetBase() == nullptr)
        return;
    m_FrameData = static_cast<uint8_t*>(std::malloc(used));
    if (m_FrameData == nullptr) {
        m_FrameDataSize = 0;
        return;
    }
    std::memcpy(m_FrameData, frame.GetBase(), used);
    const intptr_t delta = reinterpret_cast<intptr_t>(m_FrameData) - reinterpret_cast<intptr_t>(frame.GetBase());
    for (CBatchedRenderQueue* q : m_Queues)
        q->RebaseItems(delta);
}

CBatchedRenderQueue* CRecordedRQs::Find(uint32_t id) const
{
    for (CBatchedRenderQueue* q : m_Queues)
        if (q->GetId() == id)
            return q;
    return nullptr;
}
