#include "enginecore/render/surfaces/Surface.h"

#include "../vars/VarLog.h"
#include "SurfaceLock.h"
#include "enginecore/render/RendererApi.h"
#include "enginecore/render/surfaces/SurfaceManager.h"

#include "vfsys/threads/ThreadGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

/// The stream head of element `i` (whose stride and buffer the stream uses).
const SSurfaceElement& HeadOf(const CSurface* s, uint32_t i)
{
    uint32_t head = 0;
    for (uint32_t h = 0; h < s->m_ElementCount && h <= i; h = s->m_Elements[h].m_NextStream) {
        head = h;
        if (s->m_Elements[h].m_NextStream <= h)
            break;
    }
    return s->m_Elements[head];
}

const SRendererAPIOps* BackEndOf(const CSurface* s, const CSurfaceManager* manager)
{
    return manager != nullptr ? manager->GetBackEnd() : nullptr;
}

bool UploadsLater()
{
    return CThreadContextManager::GetContextIndex() != CThreadContextManager::CONTEXT_RENDER &&
           g_ThreadContextManager != nullptr && g_ThreadContextManager->IsMultithreadedFrame();
}

} // namespace

void CSurface::CPostponeUnlockDataNode::SyncContextData(uint32_t)
{
    if (m_Owner != nullptr)
        m_Owner->FlushPendingUnlocks();
}

int32_t CSurface::FindElement(int32_t usage, uint32_t usageIndex) const
{
    for (uint32_t i = 0; i < m_ElementCount; ++i)
        if (VertexDesc::Usage(m_Elements[i].m_Desc) == usage &&
            VertexDesc::UsageIndex(m_Elements[i].m_Desc) == usageIndex)
            return static_cast<int32_t>(i);
    return -1;
}

void CSurface::SortElements(SSurfaceElement* elements, uint32_t count)
{
    // Final stream numbers are 0-16, read unsigned: system-only elements (16) sort last.
    std::stable_sort(elements, elements + count, [](const SSurfaceElement& a, const SSurfaceElement& b) {
        const uint32_t sa = (a.m_Desc >> 16) & 0x1F;
        const uint32_t sb = (b.m_Desc >> 16) & 0x1F;
        if (sa != sb)
            return sa < sb;
        if (VertexDesc::Usage(a.m_Desc) != VertexDesc::Usage(b.m_Desc))
            return VertexDesc::Usage(a.m_Desc) < VertexDesc::Usage(b.m_Desc);
        return VertexDesc::UsageIndex(a.m_Desc) < VertexDesc::UsageIndex(b.m_Desc);
    });
}

void* CSurface::Lock(CSurface* s, int32_t usage, uint32_t usageIndex, uint32_t first, uint32_t count)
{
    if (s == nullptr)
        return nullptr;
    const int32_t index = s->FindElement(usage, usageIndex);
    if (index < 0)
        return nullptr;
    SSurfaceElement& e = s->m_Elements[index];
    if (e.m_Desc & FVertexElement::DRAW_STREAM)
        return nullptr;
    if (count == 0) {
        count = s->m_VertexCount;
        first = 0;
    }
    if (uint64_t(first) + count > s->m_VertexCount) {
        VarLog("ERRR", "CSurface::Lock: vertices %u-%llu are past the surface's %u\n", first,
               static_cast<unsigned long long>(uint64_t(first) + count), s->m_VertexCount);
        return nullptr;
    }
    const uint32_t end = e.m_PendingFirst + e.m_PendingCount;
    if (first + count > end)
        e.m_PendingCount = first + count - e.m_PendingFirst;
    if (first < e.m_PendingFirst) {
        e.m_PendingCount += e.m_PendingFirst - first;
        e.m_PendingFirst = first;
    }
    const uint64_t stride = HeadOf(s, static_cast<uint32_t>(index)).m_Stride;
    if (e.m_SystemCopy != nullptr)
        return e.m_SystemCopy + first * stride + e.m_Offset;
    const SRendererAPIOps* ops = BackEndOf(s, s->m_Manager);
    if (e.m_Buffer == nullptr || ops == nullptr)
        return nullptr;
    CSurfaceRendererLock lock("CSurface::Lock");
    const bool discard =
        (e.m_Desc & FVertexElement::DYNAMIC) && count == s->m_VertexCount && !(e.m_Desc & FVertexElement::NO_BUFFER);
    e.m_LockPointer = ops->RLockVertexBuffer(e.m_Buffer, static_cast<uint32_t>(e.m_BufferOffset + first * stride),
                                             static_cast<uint32_t>(count * stride), discard ? 2 : 0);
    return e.m_LockPointer != nullptr ? static_cast<uint8_t*>(e.m_LockPointer) + e.m_Offset : nullptr;
}

void CSurface::UploadPending(SSurfaceElement& e, const char* label)
{
    const SRendererAPIOps* ops = BackEndOf(this, m_Manager);
    CSurfaceRendererLock lock(label);
    if (e.m_Buffer == nullptr || ops == nullptr || e.m_PendingCount == 0)
        return;
    const uint64_t stride = HeadOf(this, static_cast<uint32_t>(&e - m_Elements)).m_Stride;
    const bool discard = (e.m_Desc & FVertexElement::DYNAMIC) && e.m_PendingCount == m_VertexCount;
    const uint64_t bytes = e.m_PendingCount * stride;
    void* p = ops->RLockVertexBuffer(e.m_Buffer, static_cast<uint32_t>(e.m_BufferOffset + e.m_PendingFirst * stride),
                                     static_cast<uint32_t>(bytes), discard ? 2 : 0);
    if (p == nullptr)
        return;
    std::memcpy(p, e.m_SystemCopy + e.m_PendingFirst * stride, static_cast<size_t>(bytes));
    ops->RUnlockVertexBuffer(e.m_Buffer, p);
}

void CSurface::Unlock(CSurface* s, int32_t usage, uint32_t usageIndex)
{
    if (s == nullptr)
        return;
    const int32_t index = s->FindElement(usage, usageIndex);
    if (index < 0)
        return;
    SSurfaceElement& e = s->m_Elements[index];
    if (e.m_SystemCopy != nullptr) {
        if (!(e.m_Desc & FVertexElement::SYSTEM_ONLY)) {
            SThreadContextBlock* block = UploadsLater() ? CThreadContextManager::GetGroupContext() : nullptr;
            if (block != nullptr) {
                // Without a block to queue on, the upload runs now rather than never.
                e.m_Clean = 0;
                if (s->m_Node.GetSlotWord() >= CThreadContextDataNodeBase::STATE_SYNCING)
                    CThreadContextManager::RegisterNode(block, &s->m_Node, 1, 0);
                return;
            }
            s->UploadPending(e, "CSurface::Unlock");
        }
    }
    else {
        const SRendererAPIOps* ops = BackEndOf(s, s->m_Manager);
        CSurfaceRendererLock lock("CSurface::Unlock");
        if (e.m_Buffer != nullptr && ops != nullptr && e.m_LockPointer != nullptr)
            ops->RUnlockVertexBuffer(e.m_Buffer, e.m_LockPointer);
        e.m_LockPointer = nullptr;
    }
    e.m_PendingFirst = 0;
    e.m_PendingCount = 0;
    e.m_Clean = 1;
}

void CSurface::FlushPendingUnlocks()
{
    for (uint32_t i = 0; i < m_ElementCount; ++i) {
        SSurfaceElement& e = m_Elements[i];
        if (e.m_PendingCount == 0 || e.m_SystemCopy == nullptr)
            continue;
        if (!(e.m_Desc & FVertexElement::SYSTEM_ONLY))
            UploadPending(e, "CSurface::Unlock");
        e.m_PendingFirst = 0;
        e.m_PendingCount = 0;
        e.m_Clean = 1;
    }
}

uint16_t* CSurface::LockIndices(CSurface* s, uint32_t first, uint32_t count)
{
    if (s == nullptr || s->m_IndexBuffer == nullptr)
        return nullptr;
    if (count == 0)
        count = s->m_IndexCount;
    if (uint64_t(first) + count > s->m_IndexCount) {
        VarLog("ERRR", "CSurface::LockIndices: indices %u-%llu are past the surface's %u\n", first,
               static_cast<unsigned long long>(uint64_t(first) + count), s->m_IndexCount);
        return nullptr;
    }
    const SRendererAPIOps* ops = BackEndOf(s, s->m_Manager);
    if (ops == nullptr)
        return nullptr;
    CSurfaceRendererLock lock("CSurface::LockIndices");
    s->m_IndexLockPointer =
        static_cast<uint16_t*>(ops->RLockIndexBuffer(s->m_IndexBuffer, s->m_IndexOffset + 2 * first, 2 * count, 0));
    return s->m_IndexLockPointer;
}

void CSurface::UnlockIndices(CSurface* s)
{
    if (s == nullptr || s->m_IndexBuffer == nullptr)
        return;
    const SRendererAPIOps* ops = BackEndOf(s, s->m_Manager);
    CSurfaceRendererLock lock("CSurface::UnlockIndices");
    if (ops != nullptr && s->m_IndexLockPointer != nullptr)
        ops->RUnlockIndexBuffer(s->m_IndexBuffer, s->m_IndexLockPointer);
    s->m_IndexLockPointer = nullptr;
}
