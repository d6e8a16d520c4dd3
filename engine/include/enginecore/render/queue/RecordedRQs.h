#pragma once
// Recorded render queues: copies of every queue a render context executed
// between BeginQueueRecording and EndQueueRecording, with a copy of the frame
// memory their items point into. Set as the playback, a recorded queue
// stands in for the live queue of the same id, so a frame can be drawn again.
//
// Threads: recording and playback are switched by the main thread between
// frames; queues are added by the thread that executed them.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <atomic>
#include <cstdint>

class CBatchedRenderQueue;

class ENGINE_API IHLRecordedRQs {
public:
    virtual ~IHLRecordedRQs() = default;
    virtual uint64_t GetMemorySize() = 0;
};

class ENGINE_API CRecordedRQs : public IHLRecordedRQs {
public:
    static constexpr uint64_t OBJECT_SIZE = 48;

    CRecordedRQs();
    ~CRecordedRQs() override;
    CRecordedRQs(const CRecordedRQs&) = delete;
    CRecordedRQs& operator=(const CRecordedRQs&) = delete;

    uint64_t GetMemorySize() override;

    /// Appends a copy of a queue just executed.
    void AddRecordedQueue(const CBatchedRenderQueue& queue);
    /// Copies the used frame memory and points the items into the copy.
    void Finish();
    /// The first recorded queue with that id, or null.
    CBatchedRenderQueue* Find(uint32_t id) const;
    uint32_t GetQueueCount() const { return m_Queues.size(); }
    CBatchedRenderQueue* GetQueue(uint32_t i) const { return m_Queues[i]; }
    uint32_t GetFrameDataSize() const { return m_FrameDataSize; }
    const uint8_t* GetFrameData() const { return m_FrameData; }

    // The process's recording in progress and playback, as the render
    // contexts see them (the renderer switches them).
    static CRecordedRQs* GetActiveRecording() { return s_Recording.load(std::memory_order_acquire); }
    static CRecordedRQs* GetActivePlayback() { return s_Playback.load(std::memory_order_acquire); }
    static void SetActiveRecording(CRecordedRQs* r) { s_Recording.store(r, std::memory_order_release); }
    static void SetActivePlayback(CRecordedRQs* r) { s_Playback.store(r, std::memory_order_release); }

private:
    ksl::vector<CBatchedRenderQueue*> m_Queues;
    uint8_t* m_FrameData = nullptr;
    uint32_t m_FrameDataSize = 0;

    static std::atomic<CRecordedRQs*> s_Recording;
    static std::atomic<CRecordedRQs*> s_Playback;
};
