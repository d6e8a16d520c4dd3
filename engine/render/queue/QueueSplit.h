#pragma once
// Splitting a queue's execution into chunks recorded on deferred contexts,
// and handing the recordings to the executing context in chunk order.
#include "enginecore/Export.h"
#include "enginecore/render/queue/RenderQueue.h"

#include <cstdint>

class CBatchedRenderQueue;
struct SJobTask;

/// One job's share: up to 10 segments of the queue's lists.
struct SQueueJobChunk {
    static constexpr uint32_t MAX_SEGMENTS = 10;
    static constexpr int32_t NO_CALLBACKS = -2;
    struct SSegment {
        uint32_t m_Begin;
        uint32_t m_End;
        int32_t m_Callbacks; ///< callback index to run first, NO_CALLBACKS for none
    };
    SSegment m_Segments[MAX_SEGMENTS];
    IRenderQueueView* m_View = nullptr;
    uint32_t m_SegmentCount = 0;
    uint32_t m_Sequence = 0;
    SCapturedState m_State;
    CRenderContext* m_Parent = nullptr;
    CBatchedRenderQueue* m_Queue = nullptr;
    bool m_Last = false;
};

/// The walk over a queue's lists that cuts it into chunks.
struct SQueueSplit {
    SCapturedState m_State;
    CBatchedRenderQueue* m_Queue = nullptr;
    CRenderContext* m_Context = nullptr;
    uint32_t m_ItemsPerJob = 1;
    uint32_t m_NextSequence = 0;
    uint32_t m_Position = 0;      ///< list position; the count itself stands for the trailing callbacks
    uint32_t m_TakenFromList = 0; ///< items of the current list already taken
    uint32_t m_ItemIndex = 0;     ///< global index of the next item
    bool m_Entered = false;       ///< the current list's callbacks were handed out
    bool m_Finished = false;

    /// The next chunk (heap-allocated, freed by its job), or null when done.
    SQueueJobChunk* NextChunk();
};

/// The render-job body: records one chunk and submits it in order.
void RenderQueueJob(SJobTask* task);
/// Submits `job` into `parent` when `sequence` is next, else parks it; then
/// submits every parked recording whose turn has come. `job` null (nothing
/// recorded) still takes its turn.
ENGINE_API void SubmitInOrder(CRenderContext* parent, CRenderContext* job, uint32_t sequence,
                              CBatchedRenderQueue* queue);
/// Hands out `count` consecutive sequence numbers; returns the first.
ENGINE_API uint32_t TakeSequenceNumbers(uint32_t count);
/// Drops parked submissions (process exit).
void FreePendingSubmissions();
/// Draws `count` items from `first` on `context` through their entities.
void ExecuteQueueItems(CRenderContext& context, SRenderItemSort* first, uint32_t count);
/// Whether the view has callbacks at callback index `index`.
bool HasCallbacks(IRenderQueueView* view, int32_t index);
