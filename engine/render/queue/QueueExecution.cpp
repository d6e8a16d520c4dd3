// Executing a batched queue on a render context: in place, or split into
// chunks recorded on deferred contexts by render jobs.
#include "crashdump/CrashDumpGlobals.h"
#include "enginecore/kernel/JobManager.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/queue/BatchedRenderQueue.h"
#include "enginecore/render/queue/Entity.h"
#include "enginecore/render/queue/RecordedRQs.h"
#include "enginecore/render/shadows/ShadowMaps.h"
#include "enginecore/render/vars/RenderScript.h"
#include "QueueSplit.h"

#include "vfsys/Log.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

/// Instances one entity draw may take.
constexpr uint32_t INSTANCE_LIMIT = 1024;
/// The render jobs' group and the step values of the back end's submission
/// (slot 161): 3 closes the immediate context's recording so far into the
/// frame's list, 4 empties it.
constexpr uint32_t JOB_GROUP = 3;

const SRendererAPIOps* Ops() { return g_RendererAPI != nullptr ? g_RendererAPI->m_Ops : nullptr; }

bool BackEndHasDeferredContexts()
{
    const SRendererAPIOps* ops = Ops();
    if (ops == nullptr || ops->RGetDeviceCaps == nullptr)
        return false;
    const SDeviceCaps* caps = ops->RGetDeviceCaps();
    return caps != nullptr && (caps->m_Flags & FDeviceCaps::DEFERRED_CONTEXTS) != 0;
}

void PreparePhase(CJobManager* jobs)
{
    if (jobs != nullptr)
        jobs->SyncGroup(JOB_GROUP, 4, 0);
}

} // namespace

bool HasCallbacks(IRenderQueueView* view, int32_t index) { return view != nullptr && view->HasListCallbacks(index); }

// ---- items

void ExecuteQueueItems(CRenderContext& context, SRenderItemSort* first, uint32_t count)
{
    while (count > 0) {
        SRenderItem* item = first->m_Item;
        context.m_ItemKey = first->m_Key;
        context.m_OverrideMask = 0;
        uint32_t used = 1;
        if (item != nullptr && item->m_Entity != nullptr) {
            CEntity* entity = item->m_Entity;
            const uint32_t flags = item->m_Pass != nullptr ? item->m_Pass->GetFlags() : 0;
            const uint32_t surfaceFlags = item->m_Surface != nullptr ? item->m_Surface->m_Flags : 0;
            const bool base = (surfaceFlags & FSurface::BASE_DECLARATION) != 0;
            const uint32_t limited = std::min(INSTANCE_LIMIT, count);
            if (flags & FMaterialPass::BATCH) {
                used = entity->DrawBatch(&context, first, limited) & 0xFFFF;
            }
            else if (flags & FMaterialPass::INSTANCE_DATA) {
                if (base) {
                    const int32_t previous = context.m_InstancingMode;
                    context.m_InstancingMode = 2;
                    used = entity->DrawInstanced(&context, first, limited) & 0xFFFF;
                    context.m_InstancingMode = previous;
                }
            }
            else if ((surfaceFlags & FSurface::HAS_DRAW_STREAM) != 0 && !base) {
                used = entity->SetupDynRendering(&context, first, count);
            }
            else if ((flags & FMaterialPass::INSTANCED) == 0) {
                used = entity->Draw(&context, first, count) & 0xFFFF;
            }
            else {
                used = entity->DrawInstanced(&context, first, limited) & 0xFFFF;
            }
        }
        // An entity that answers 0 would never move on, one that answers
        // more than is left would walk past the list: take one, or the rest.
        used = std::clamp<uint32_t>(used, 1, count);
        first += used;
        count -= used;
    }
}

// ---- capture and restore

void CRenderContext::CaptureState(SCapturedState& state)
{
    state.m_ViewFlags = 0;
    state.m_Jitter = 0;
    std::memcpy(state.m_Textures, m_Textures, sizeof state.m_Textures);
    std::memcpy(state.m_ResourceViews, m_ResourceViews, sizeof state.m_ResourceViews);
    state.m_Camera = m_Camera;
    state.m_Targets = m_Targets;
    state.m_VariantB = (m_Variants & 2) != 0 ? 1 : 0;
    state.m_ShaderOverrideMode = m_ShaderOverrideMode;
    for (int i = 0; i < 4; ++i)
        state.m_Viewport[i] = int32_t(m_Viewport[i]);
    state.m_ViewportDepth[0] = m_ViewportDepth[0];
    state.m_ViewportDepth[1] = m_ViewportDepth[1];
    state.m_VariableSet = m_VariableSet;
    state.m_Queue = m_OwnerQueue;
    state.m_HasViewport = true;
}

void CRenderContext::RestoreState(const SCapturedState& state)
{
    SetCamera(state.m_Camera);
    const SRendererAPIOps* ops = Ops();
    if (ops != nullptr)
        ops->RSetRenderTargets(m_BackEnd, state.m_Targets, 0, 0, 1.0f, 0, state.m_ViewFlags);
    m_Targets = state.m_Targets;
    RViewport v{state.m_Viewport[0], state.m_Viewport[1],      state.m_Viewport[2],
                state.m_Viewport[3], state.m_ViewportDepth[0], state.m_ViewportDepth[1]};
    if (!state.m_HasViewport) {
        uint32_t w = 0, h = 0;
        ReadTargetSize(&w, &h);
        v = RViewport{0, 0, int32_t(w), int32_t(h), 0.0f, 1.0f};
    }
    m_Viewport[0] = uint32_t(v.m_X);
    m_Viewport[1] = uint32_t(v.m_Y);
    m_Viewport[2] = uint32_t(v.m_Width);
    m_Viewport[3] = uint32_t(v.m_Height);
    m_ViewportDepth[0] = v.m_MinDepth;
    m_ViewportDepth[1] = v.m_MaxDepth;
    if (ops != nullptr)
        ops->RSetViewport(m_BackEnd, &v);
    std::memcpy(m_Textures, state.m_Textures, sizeof m_Textures);
    std::memcpy(m_ResourceViews, state.m_ResourceViews, sizeof m_ResourceViews);
    m_Variants = (m_Variants & ~2u) | (state.m_VariantB != 0 ? 2u : 0u);
    m_ShaderOverrideMode = state.m_ShaderOverrideMode;
    m_Jitter = state.m_Jitter;
    m_ExecutingQueue = nullptr;
    m_VariableSet = state.m_VariableSet;
    m_OwnerQueue = state.m_Queue;
    m_Sticky = 0;
    m_Dirty = FRenderDirty::ALL;
}

// ---- splitting

SQueueJobChunk* SQueueSplit::NextChunk()
{
    if (m_Finished)
        return nullptr;
    IRenderQueueView* view = m_Queue->GetView();
    const uint32_t lists = m_Queue->GetListCount();
    SQueueJobChunk* chunk = nullptr;
    uint32_t taken = 0;
    // Position `lists` stands for the callbacks that follow the last list.
    while (taken < m_ItemsPerJob && m_Position <= lists &&
           (chunk == nullptr || chunk->m_SegmentCount < SQueueJobChunk::MAX_SEGMENTS)) {
        const int32_t callbacks = int32_t(m_Position) - 1;
        const uint32_t items = m_Position < lists ? m_Queue->GetPositionCount(m_Position) : 0;
        const bool withCallbacks = !m_Entered && HasCallbacks(view, callbacks);
        const uint32_t left = items - m_TakenFromList;
        if (!withCallbacks && left == 0) {
            ++m_Position;
            m_TakenFromList = 0;
            m_Entered = false;
            continue;
        }
        if (chunk == nullptr) {
            chunk = new SQueueJobChunk;
            chunk->m_View = view;
            chunk->m_State = m_State;
            chunk->m_Parent = m_Context;
            chunk->m_Queue = m_Queue;
            chunk->m_Sequence = m_NextSequence++;
        }
        if (withCallbacks) {
            m_Entered = true;
            view->PrepareListCallbacks(callbacks, m_State);
            chunk->m_State = m_State;
        }
        const uint32_t share = std::min(left, m_ItemsPerJob - taken);
        chunk->m_Segments[chunk->m_SegmentCount++] = {m_ItemIndex, m_ItemIndex + share,
                                                      withCallbacks ? callbacks : SQueueJobChunk::NO_CALLBACKS};
        m_ItemIndex += share;
        m_TakenFromList += share;
        taken += share;
        if (m_TakenFromList == items) {
            ++m_Position;
            m_TakenFromList = 0;
            m_Entered = false;
        }
    }
    if (chunk == nullptr) {
        m_Finished = true;
        return nullptr;
    }
    // The chunk that ends the queue carries it, so the queue is finished
    // when that recording is submitted.
    bool more = false;
    for (uint32_t p = m_Position; p <= lists && !more; ++p) {
        const uint32_t items = p < lists ? m_Queue->GetPositionCount(p) : 0;
        const uint32_t from = p == m_Position ? m_TakenFromList : 0;
        more = items > from || ((p != m_Position || !m_Entered) && HasCallbacks(view, int32_t(p) - 1));
    }
    if (!more) {
        chunk->m_Last = true;
        m_Finished = true;
    }
    return chunk;
}

void RenderQueueJob(SJobTask* task)
{
    auto* chunk = static_cast<SQueueJobChunk*>(task->m_Item);
    const uint32_t savedIndex = CThreadContextManager::GetContextIndex();
    CThreadContextManager::SetContextIndex(2);
    CRenderContext* context = g_Renderer != nullptr ? g_Renderer->AcquireDeferredContext(nullptr) : nullptr;
    if (context == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "RenderQueueJob", "no deferred context: chunk %u not drawn\n",
                 chunk->m_Sequence);
    }
    else {
        context->m_ExecutingQueue = chunk->m_Queue;
        context->m_OwnerQueue = chunk->m_Queue;
        context->BeginRecording();
        SCapturedState& state = chunk->m_State;
        if (g_ShadowMapManager != nullptr && !g_ShadowMapManager->m_Hierarchical.empty() &&
            g_ShadowMapManager->m_Hierarchical[0] != nullptr)
            state.m_Textures[0] = g_ShadowMapManager->m_Hierarchical[0]->GetCascadeTexture(0);
        context->RestoreState(state);
        SRenderItemSort* items = chunk->m_Queue->GetItems();
        for (uint32_t s = 0; s < chunk->m_SegmentCount; ++s) {
            const SQueueJobChunk::SSegment& segment = chunk->m_Segments[s];
            if (chunk->m_View != nullptr && segment.m_Callbacks >= -1)
                chunk->m_View->RunListCallbacks(segment.m_Callbacks, context);
            ExecuteQueueItems(*context, items + segment.m_Begin, segment.m_End - segment.m_Begin);
        }
        context->EndRecording();
    }
    SubmitInOrder(chunk->m_Parent, context, chunk->m_Sequence, chunk->m_Last ? chunk->m_Queue : nullptr);
    delete chunk;
    CThreadContextManager::SetContextIndex(savedIndex);
}

// ---- in-order submission

namespace {

struct SPendingSubmission {
    CRenderContext* m_Parent;
    CRenderContext* m_Job;
    uint32_t m_Sequence;
    CBatchedRenderQueue* m_Queue;
};

std::mutex s_SubmitLock;
std::vector<SPendingSubmission>& Pending()
{
    static std::vector<SPendingSubmission> s_Pending;
    return s_Pending;
}
uint32_t s_NextToSubmit = 0; // guarded by s_SubmitLock
std::atomic<uint32_t> s_NextToHandOut{0};

void SubmitNow(const SPendingSubmission& s)
{
    if (s.m_Job != nullptr) {
        s.m_Parent->SubmitContext(s.m_Job);
        if (g_Renderer != nullptr)
            g_Renderer->ReleaseDeferredContext(s.m_Job);
    }
    ++s_NextToSubmit;
    if (s.m_Queue != nullptr)
        s.m_Queue->SetFinished(true);
}

} // namespace

uint32_t TakeSequenceNumbers(uint32_t count) { return s_NextToHandOut.fetch_add(count); }

void SubmitInOrder(CRenderContext* parent, CRenderContext* job, uint32_t sequence, CBatchedRenderQueue* queue)
{
    // Submissions reach the parent strictly in sequence order, whatever
    // order the jobs finish in; the lock also keeps two jobs from
    // submitting into the parent at once.
    std::lock_guard<std::mutex> lock(s_SubmitLock);
    std::vector<SPendingSubmission>& pending = Pending();
    pending.push_back({parent, job, sequence, queue});
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < pending.size(); ++i)
            if (pending[i].m_Sequence == s_NextToSubmit) {
                const SPendingSubmission s = pending[i];
                pending.erase(pending.begin() + std::ptrdiff_t(i));
                SubmitNow(s);
                progress = true;
                break;
            }
    }
}

void FreePendingSubmissions()
{
    std::lock_guard<std::mutex> lock(s_SubmitLock);
    for (const SPendingSubmission& s : Pending())
        if (s.m_Job != nullptr && g_Renderer != nullptr)
            g_Renderer->ReleaseDeferredContext(s.m_Job);
    Pending().clear();
}

// ---- the context's queue execution

void CRenderContext::ExecuteQueue(uint32_t id, IHLRenderQueue* queue, CRenderScript* script, uint32_t options)
{
    if (CRecordedRQs* playback = CRecordedRQs::GetActivePlayback())
        queue = playback->Find(id);
    if (queue == nullptr || queue->IsSkipped())
        return;
    if (script != nullptr) {
        m_ExecutingQueue = queue;
        script->Execute(this, GetVariableSet());
        m_ExecutingQueue = nullptr;
    }
    auto* q = static_cast<CBatchedRenderQueue*>(queue);
    IRenderQueueView* view = q->GetView();
    const uint32_t count = q->GetItemCount();
    if (count == 0 && view == nullptr) {
        q->SetFinished(true);
        return;
    }
    m_OwnerQueue = queue;
    m_ItemKey = 0;
    m_OverrideMask = 0;
    SRenderItemSort* items = q->GetItems();
    if (items == nullptr) {
        q->SetFinished(true);
        m_OwnerQueue = nullptr;
        return;
    }
    items[count].m_Item = nullptr;

    CJobManager* jobs = g_CQJobManager;
    const uint32_t workers = jobs != nullptr ? jobs->GetActiveWorkerCount() : 0;
    // With fewer than two workers a split would divide by zero and gain
    // nothing: the queue runs here.
    const bool split = CBatchedRenderQueue::GetRenderJobs() && BackEndHasDeferredContexts() && jobs != nullptr &&
                       (options & 1) != 0 && view != nullptr && workers >= 2;
    if (split) {
        const uint32_t step = id <= 21 ? 4 : 3;
        if (id == 21)
            PreparePhase(jobs);
        if (const SRendererAPIOps* ops = Ops(); ops != nullptr && ops->RSubmit != nullptr)
            ops->RSubmit(step);
        SQueueSplit s;
        s.m_Queue = q;
        s.m_Context = this;
        s.m_ItemsPerJob =
            std::max((count / (workers - 1)) / 2, std::max<uint32_t>(1, CBatchedRenderQueue::GetMinItemsPerJob()));
        CaptureState(s.m_State);
        // Chunks are numbered before any is posted, so the numbers of one
        // queue are consecutive whatever else hands numbers out.
        std::vector<SQueueJobChunk*> chunks;
        while (SQueueJobChunk* chunk = s.NextChunk()) {
            if (id < 20)
                chunk->m_State.m_HasViewport = true;
            chunks.push_back(chunk);
        }
        const uint32_t first = TakeSequenceNumbers(uint32_t(chunks.size()));
        for (SQueueJobChunk* chunk : chunks) {
            chunk->m_Sequence += first;
            void* item = chunk;
            if (!jobs->SubmitTasks(&RenderQueueJob, &item, 1, 0, JOB_GROUP, m_JobPriority, EJobMode::QUEUED)) {
                SJobTask task;
                task.m_Item = chunk;
                RenderQueueJob(&task);
            }
        }
        if (id >= 20) {
            PreparePhase(jobs);
            RestoreState(s.m_State);
        }
        if (chunks.empty())
            q->SetFinished(true);
    }
    else {
        PreparePhase(jobs);
        const uint32_t lists = q->GetListCount();
        uint32_t start = 0;
        for (uint32_t p = 0; p < lists; ++p) {
            if (HasCallbacks(view, int32_t(p) - 1))
                view->RunListCallbacks(int32_t(p) - 1, this);
            const uint32_t n = q->GetPositionCount(p);
            ExecuteQueueItems(*this, items + start, n);
            start += n;
        }
        if (lists > 0 && HasCallbacks(view, int32_t(lists) - 1))
            view->RunListCallbacks(int32_t(lists) - 1, this);
        q->SetFinished(true);
    }
    m_OverrideMask = 0;
    m_OwnerQueue = nullptr;
    if (CRecordedRQs* recording = CRecordedRQs::GetActiveRecording())
        recording->AddRecordedQueue(*q);
}
