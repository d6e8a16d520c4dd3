// A view's occlusion culling: its two buffers, the two-trigger start of the
// per-frame jobs, their finish, and the priority order of the occluders.
#include "enginecore/kernel/JobManager.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/sort/RadixSort.h"
#include "enginecore/occlusion/OcclusionBuffer.h"
#include "enginecore/views/LevelView.h"

#include "crashdump/CrashDumpGlobals.h"

#include <cfloat>
#include <cmath>
#include <cstring>

const uint8_t CLevelView::s_ShadowWeights[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

namespace {

// Product of the two half-extents other than axis i.
float cross_face(const SOccluderRecord& r, int i)
{
    return r.m_HalfExtents[(i + 1) % 3] * r.m_HalfExtents[(i + 2) % 3];
}

// Priorities are non-negative floats, whose bit patterns sort like unsigned
// integers; a NaN is sent to the bottom.
uint32_t priority_key(float priority)
{
    if (!(priority > 0.0f))
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &priority, sizeof(bits));
    return bits;
}

} // namespace

float CLevelView::MainPriority(const SOccluderRecord& r, const vec3& from)
{
    vec3 q = r.m_Centre;
    bool facing[3] = {false, false, false};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        const vec3& a = r.m_Axes[i];
        const float t = a.dot(from - r.m_Centre);
        const float e = r.m_HalfExtents[i];
        if (std::fabs(t) <= e) {
            q = q + a * t;
        }
        else {
            q = q + a * (t > 0.0f ? e : -e);
            facing[i] = true;
            any = true;
        }
    }
    if (!any)
        return FLT_MAX;
    const vec3 v = from - q;
    const float d2 = v.length_sq();
    const float k = 1.0f / (d2 * d2 * d2);
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (!facing[i])
            continue;
        const float f = cross_face(r, i) * v.dot(r.m_Axes[i]);
        sum += f * f * k;
    }
    return sum;
}

float CLevelView::ShadowPriority(const SOccluderRecord& r, const vec3& from, const vec3& dir, float nearDist,
                                 float farDist)
{
    float half = 0.0f, area = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = std::fabs(dir.dot(r.m_Axes[i]));
        half += r.m_HalfExtents[i] * d;
        area += d * cross_face(r, i);
    }
    float n = dir.dot(r.m_Centre - from) - half;
    if (n < nearDist)
        n = nearDist;
    if (n > farDist)
        n = farDist;
    return (farDist - n) * area;
}

void CLevelView::CreateOcclusion()
{
    FreeOcclusion();
    std::lock_guard<std::recursive_mutex> lock(m_OcclusionLock);
    m_Buffers[0] = COcclusionBuffer::Create(m_Edges[0], m_Edges[0], false);
    m_Buffers[1] = COcclusionBuffer::Create(m_Edges[1], m_Edges[1], true);
}

void CLevelView::FreeOcclusion()
{
    std::lock_guard<std::recursive_mutex> lock(m_OcclusionLock);
    FreeOcclusionLocked();
}

void CLevelView::FreeOcclusionLocked()
{
    if (!m_Buffers[0])
        return;
    FinishOcclusionLocked();
    COcclusionBuffer::Destroy(m_Buffers[0]);
    COcclusionBuffer::Destroy(m_Buffers[1]);
    m_Buffers[0] = m_Buffers[1] = nullptr;
}

const CCamera* CLevelView::GetOcclusionCamera() const
{
    if (CThreadContextManager::GetContextIndex() == CThreadContextManager::CONTEXT_RENDER)
        return &m_RenderCameraPtr->m_Camera;
    return m_AttachedCamera ? &m_AttachedCamera->GetCamera() : nullptr;
}

void CLevelView::StartOcclusion()
{
    std::lock_guard<std::recursive_mutex> lock(m_OcclusionLock);
    const int32_t old = m_TriggerCountdown.fetch_sub(1);
    if (old != 1 || m_InFlight.load() != 0 || !m_Buffers[0])
        return;

    const CCamera* camera;
    const SHsmFrameData* hsm;
    if (!m_Synchronous) {
        camera = m_AttachedCamera ? &m_AttachedCamera->GetCamera() : nullptr;
        hsm = &m_HsmFrameData.GetSimulationCopy();
    }
    else {
        camera = GetOcclusionCamera();
        hsm = &m_HsmFrameData.Get();
    }
    m_Buffers[0]->SetCameras(camera ? 1 : 0, &camera);
    const CCamera* cascades[SHsmFrameData::CASCADE_COUNT];
    const uint32_t n =
        hsm->m_CameraCount < SHsmFrameData::CASCADE_COUNT ? hsm->m_CameraCount : SHsmFrameData::CASCADE_COUNT;
    for (uint32_t i = 0; i < n; ++i)
        cascades[i] = &hsm->m_Cascades[i].m_Camera;
    if (m_Buffers[1])
        m_Buffers[1]->SetCameras(n, cascades);

    for (uint32_t i = 0; i < 2; ++i) {
        SOcclusionJob& job = m_Jobs[i];
        job.m_Buffer = m_Buffers[i];
        job.m_View = this;
        job.m_Budget = m_Budgets[i];
        job.m_Scale = m_Scales[i];
        job.m_Option = m_Options[i];
        job.m_Shadow = static_cast<uint8_t>(i);
    }
    void* items[2] = {&m_Jobs[0], &m_Jobs[1]};
    const uint32_t count = m_Buffers[1] ? 2u : 1u;
    if (CJobManager* jobs = g_CQJobManager) {
        jobs->SubmitTasks(&CLevelView::OcclusionStage1, items, count, 0, OCCLUSION_PHASE, 0, EJobMode::QUEUED);
        jobs->WakeWorkers();
    }
    else {
        for (uint32_t i = 0; i < count; ++i) {
            SJobTask task;
            task.m_Item = items[i];
            OcclusionStage1(&task);
        }
    }
    m_InFlight.store(1);
}

void CLevelView::OcclusionStage1(SJobTask* task)
{
    CThreadContextScope scope(CThreadContextManager::CONTEXT_RENDER);
    SOcclusionJob* job = static_cast<SOcclusionJob*>(task->m_Item);
    COcclusionBuffer* buffer = job->m_Buffer;
    if (!buffer)
        return;
    buffer->ClearResolved();
    buffer->BeginFrame(job->m_Budget, job->m_Scale, job->m_Shadow ? SHADOW_TILE_PHASE : MAIN_TILE_PHASE);
    if (job->m_Budget != 0)
        job->m_View->RasterizeOccluders(*buffer, job->m_Shadow ? MODE_SHADOW : MODE_MAIN);
    buffer->EndFrame();
    if (buffer->IsValid() && !buffer->TilesSubmitted())
        buffer->SubmitTiles();
}

void CLevelView::OcclusionStage2(SJobTask* task)
{
    CThreadContextScope scope(CThreadContextManager::CONTEXT_RENDER);
    SOcclusionJob* job = static_cast<SOcclusionJob*>(task->m_Item);
    if (job->m_Buffer)
        job->m_Buffer->Resolve(job->m_Option);
}

void CLevelView::FinishOcclusion()
{
    std::lock_guard<std::recursive_mutex> lock(m_OcclusionLock);
    FinishOcclusionLocked();
}

void CLevelView::FinishOcclusionLocked()
{
    if (m_InFlight.load() != 0) {
        void* items[2] = {&m_Jobs[0], &m_Jobs[1]};
        const uint32_t count = m_Buffers[1] ? 2u : 1u;
        if (CJobManager* jobs = g_CQJobManager) {
            jobs->SyncGroup(OCCLUSION_PHASE, CJobManager::QUEUE_COUNT - 1, 0);
            jobs->SubmitTasks(&CLevelView::OcclusionStage2, items, count, 0, OCCLUSION_PHASE, 0, EJobMode::QUEUED);
            jobs->WakeWorkers();
            jobs->SyncGroup(OCCLUSION_PHASE, CJobManager::QUEUE_COUNT - 1, 0);
        }
        else {
            for (uint32_t i = 0; i < count; ++i) {
                SJobTask task;
                task.m_Item = items[i];
                OcclusionStage2(&task);
            }
        }
        m_InFlight.store(0);
    }
    m_Synchronous = 1;
}

void CLevelView::ResetOcclusion()
{
    std::lock_guard<std::recursive_mutex> lock(m_OcclusionLock);
    FinishOcclusionLocked();
    m_TriggerCountdown.store(2);
    m_OccluderCount = 0;
    for (COcclusionBuffer* buffer : m_Buffers)
        if (buffer)
            buffer->ClearValid();
}

void CLevelView::RasterizeOccluders(COcclusionBuffer& buffer, uint32_t mode)
{
    const uint32_t count = m_OccluderCount;
    if (count == 0)
        return;
    const CCamera* camera = buffer.GetCamera(0);
    if (!camera)
        return;
    const vec3 from = camera->m_InvCameraMatrix.get_translation();
    const vec3 dir = -camera->m_InvCameraMatrix.get_axis(2);

    // One (priority, record) pair per occluder, on this task's stack.
    SRadixRecord32 pairs[MAX_OCCLUDERS];
    SRadixRecord32 scratch[MAX_OCCLUDERS];
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SOccluderRecord& r = m_Occluders[i];
        float priority;
        if (mode == MODE_MAIN) {
            if (!(r.m_Flags & EOccluder::MAIN))
                continue;
            priority = MainPriority(r, from);
        }
        else {
            const uint32_t overlap = mode & r.m_Flags & EOccluder::CASCADES;
            if (overlap == 0)
                continue;
            priority = ShadowPriority(r, from, dir, camera->m_Near, camera->m_Far) *
                       static_cast<float>(ShadowWeight(overlap >> 1));
        }
        pairs[used].key = priority_key(priority);
        pairs[used].extra = 0;
        pairs[used].value = i;
        ++used;
    }
    RadixSort32(pairs, scratch, used);
    for (uint32_t k = used; k-- > 0;) {
        const SOccluderRecord& r = m_Occluders[pairs[k].value];
        buffer.AddOccluder(r);
        IOccluderRasterizer* rasterizer = r.m_Rasterizer;
        if (!rasterizer && r.m_Owner)
            rasterizer = r.m_Owner->GetOccluderRasterizer();
        if (!rasterizer)
            continue;
        if (!rasterizer->RasterizeOccluder(buffer, r))
            break;
    }
}
