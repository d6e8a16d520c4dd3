// The two frame queues, the command-list pool, pending uploads, deferred
// releases and the frame submission.
#include "frame/FrameQueue.h"

#include "context/Pipelines.h"
#include "device/VkDevice.h"
#include "frame/RenderContext.h"
#include "frame/Replay.h"
#include "vfsys/Log.h"
#include "window/Windows.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <new>

namespace rdx {

namespace {

struct SQueues {
    RFrameQueue m_Queues[2];
    std::atomic<uint32_t> m_Current{0};
    std::mutex m_PoolLock;
    std::deque<RCommandList*> m_Pool;
    SFrameStats m_Stats{};

    SQueues()
    {
        for (RFrameQueue& q : m_Queues)
            q.m_Staging = static_cast<uint8_t*>(std::aligned_alloc(16, STAGING_BYTES));
    }
    ~SQueues()
    {
        for (RFrameQueue& q : m_Queues) {
            const uint32_t uploads = std::min(q.m_UploadCount.load(), MAX_PENDING_UPLOADS);
            for (uint32_t i = 0; i < uploads; ++i)
                if (q.m_Uploads[i].m_SourceOwned)
                    std::free(q.m_Uploads[i].m_Source);
            std::free(q.m_Staging);
        }
        for (RCommandList* list : m_Pool)
            CommandListDestroy(list);
    }
};

SQueues& Queues()
{
    static SQueues s_Queues;
    return s_Queues;
}

void ReleaseLists(std::vector<RDeviceObject*>& a, std::vector<RGeometryBuffer*>& c, std::vector<RShaderBuffer*>& b)
{
    for (RDeviceObject* object : a)
        object->Release();
    a.clear();
    for (RGeometryBuffer* buffer : c)
        DestroyGeometryBuffer(buffer);
    c.clear();
    for (RShaderBuffer* buffer : b)
        DestroyShaderBuffer(buffer);
    b.clear();
}

/// Waits for a queue's last submission and releases what waited for it.
void RetireQueue(RFrameQueue& queue)
{
    if (queue.m_InFlight) {
        const VkResult result = vkWaitForFences(Vk().m_Device, 1, &queue.m_Fence, VK_TRUE, UINT64_MAX);
        NoteDeviceResult(result);
        queue.m_InFlight = false;
    }
    ReleaseLists(queue.m_RetiredA, queue.m_RetiredC, queue.m_RetiredB);
}

template <class T>
void MoveList(std::mutex& lock, std::vector<T*>& from, std::vector<T*>& to)
{
    std::lock_guard<std::mutex> guard(lock);
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

template <class T>
void Park(std::mutex& lock, std::vector<T*>& list, T* object)
{
    if (object == nullptr)
        return;
    std::lock_guard<std::mutex> guard(lock);
    list.push_back(object);
}

void DropUploads(RFrameQueue& queue)
{
    const uint32_t uploads = std::min(queue.m_UploadCount.load(), MAX_PENDING_UPLOADS);
    for (uint32_t i = 0; i < uploads; ++i)
        if (queue.m_Uploads[i].m_SourceOwned)
            std::free(queue.m_Uploads[i].m_Source);
    queue.m_UploadCount.store(0);
    queue.m_StagingUsed.store(0);
    queue.m_UploadOverflowLogged.store(false);
}

void ApplyUploads(RFrameQueue& queue)
{
    std::vector<RGeometryBuffer*> mapped;
    mapped.reserve(8);
    const uint32_t uploads = std::min(queue.m_UploadCount.load(), MAX_PENDING_UPLOADS);
    for (uint32_t i = 0; i < uploads; ++i) {
        RPendingUpload& upload = queue.m_Uploads[i];
        RGeometryBuffer* dest = upload.m_Destination;
        if (dest != nullptr && dest->m_Mapped == nullptr && dest->m_Buffer.m_HostVisible) {
            void* address = nullptr;
            if (vkMapMemory(Vk().m_Device, dest->m_Buffer.m_Memory, 0, VK_WHOLE_SIZE, 0, &address) == VK_SUCCESS) {
                dest->m_Mapped = address;
                mapped.push_back(dest);
            }
        }
        if (dest != nullptr && dest->m_Mapped != nullptr && upload.m_Offset >= 0 && upload.m_Count > 0 &&
            uint64_t(upload.m_Offset) + uint64_t(upload.m_Count) <= dest->m_Buffer.m_Size)
            std::memcpy(static_cast<uint8_t*>(dest->m_Mapped) + upload.m_Offset, upload.m_Source,
                        static_cast<size_t>(upload.m_Count));
        else if (dest != nullptr && dest->m_Mapped != nullptr)
            LOG_LINE(Log::ELevel::ERRR, "Renderer", "Upload of %d bytes at %d lies outside its buffer; skipped.\n",
                     upload.m_Count, upload.m_Offset);
        if (upload.m_SourceOwned)
            std::free(upload.m_Source);
    }
    queue.m_UploadCount.store(0);
    queue.m_StagingUsed.store(0);
    queue.m_UploadOverflowLogged.store(false);
    for (RGeometryBuffer* buffer : mapped) {
        vkUnmapMemory(Vk().m_Device, buffer->m_Buffer.m_Memory);
        buffer->m_Mapped = nullptr;
    }
}

void ExecuteQueue(uint32_t index)
{
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    const auto start = std::chrono::steady_clock::now();
    RFrameQueue& queue = FrameQueue(index);
    const bool device = HasDevice() && !Vk().m_Lost && queue.m_Commands != VK_NULL_HANDLE;

    // Host writes below touch buffers the GPU may still read: both queues'
    // earlier submissions finish first, which also frees what waited on them.
    if (device) {
        RetireQueue(FrameQueue(0));
        RetireQueue(FrameQueue(1));
        ApplyUploads(queue);
    }
    else {
        DropUploads(queue);
    }

    const uint32_t lists = std::min(queue.m_ListCount.load(), MAX_QUEUED_LISTS);
    if (device) {
        vkResetCommandBuffer(queue.m_Commands, 0);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(queue.m_Commands, &begin);
        SReplay replay;
        replay.m_Commands = queue.m_Commands;
        replay.m_QueueIndex = index;
        BeginDrawReplay(replay);
        for (uint32_t i = 0; i < lists; ++i)
            if (queue.m_Lists[i] != nullptr)
                ReplayCommandList(queue.m_Lists[i], replay);
        EndDrawReplay(replay);
        vkEndCommandBuffer(queue.m_Commands);

        std::vector<VkSemaphore> waits;
        std::vector<VkPipelineStageFlags> stages;
        std::vector<VkSemaphore> signals;
        for (const SPendingPresent& p : replay.m_Presents) {
            waits.push_back(p.m_Acquired);
            stages.push_back(VK_PIPELINE_STAGE_TRANSFER_BIT);
            signals.push_back(p.m_Rendered);
        }
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.waitSemaphoreCount = static_cast<uint32_t>(waits.size());
        submit.pWaitSemaphores = waits.data();
        submit.pWaitDstStageMask = stages.data();
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &queue.m_Commands;
        submit.signalSemaphoreCount = static_cast<uint32_t>(signals.size());
        submit.pSignalSemaphores = signals.data();
        vkResetFences(Vk().m_Device, 1, &queue.m_Fence);
        const VkResult result = vkQueueSubmit(Vk().m_Queue, 1, &submit, queue.m_Fence);
        NoteDeviceResult(result);
        if (result == VK_SUCCESS) {
            queue.m_InFlight = true;
            SwapTargetPresentAll(replay.m_Presents);
        }
        else {
            LOG_LINE(Log::ELevel::ERRR, "Renderer", "vkQueueSubmit failed (%d).\n", static_cast<int>(result));
            if (!replay.m_Presents.empty())
                Windows().m_PresentFailed.store(true);
        }
    }

    for (uint32_t i = 0; i < lists; ++i) {
        if (queue.m_Lists[i] != nullptr)
            ReturnCommandList(queue.m_Lists[i]);
        queue.m_Lists[i] = nullptr;
    }
    queue.m_ListOverflowLogged.store(false);

    // Released once this submission's fence has passed.
    MoveList(queue.m_ReleaseLockA, queue.m_ReleaseA, queue.m_RetiredA);
    MoveList(queue.m_ReleaseLockC, queue.m_ReleaseC, queue.m_RetiredC);
    MoveList(queue.m_ReleaseLockB, queue.m_ReleaseB, queue.m_RetiredB);
    if (!queue.m_InFlight)
        ReleaseLists(queue.m_RetiredA, queue.m_RetiredC, queue.m_RetiredB);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SFrameStats& stats = Queues().m_Stats;
    stats.m_Count = 0;
    stats.m_SubmitRate = seconds > 0.0 ? static_cast<float>(1.0 / seconds) : 0.0f;
    stats.m_Extra = 0.0f;
}

void CloseImmediate(bool queueIt)
{
    SRenderContext& context = ImmediateContext();
    if (context.m_List == nullptr)
        context.m_List = TakeCommandList();
    else if (queueIt) {
        CommandWriteEnd(context.m_List);
        QueueCommandList(context.m_List);
        context.m_List = TakeCommandList();
    }
    else {
        CommandListRewind(context.m_List);
    }
    // Constant buffers follow the list: clean shadows, bindings at its start.
    AttachCommandList(context, context.m_List);
    ForgetState(context);
}

} // namespace

RFrameQueue& FrameQueue(uint32_t index) { return Queues().m_Queues[index & 1]; }

uint32_t CurrentQueueIndex() { return Queues().m_Current.load(); }

RCommandList* TakeCommandList()
{
    SQueues& q = Queues();
    {
        std::lock_guard<std::mutex> lock(q.m_PoolLock);
        if (!q.m_Pool.empty()) {
            RCommandList* list = q.m_Pool.front();
            q.m_Pool.pop_front();
            CommandListRewind(list);
            return list;
        }
    }
    RCommandList* list = CommandListCreate();
    if (list == nullptr)
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Out of memory for a command list.\n");
    return list;
}

void ReturnCommandList(RCommandList* list)
{
    if (list == nullptr)
        return;
    SQueues& q = Queues();
    std::lock_guard<std::mutex> lock(q.m_PoolLock);
    q.m_Pool.push_back(list);
}

uint32_t PooledCommandListCount()
{
    SQueues& q = Queues();
    std::lock_guard<std::mutex> lock(q.m_PoolLock);
    return static_cast<uint32_t>(q.m_Pool.size());
}

bool QueueCommandList(RCommandList* list)
{
    if (list == nullptr)
        return false;
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    uint32_t count = queue.m_ListCount.load();
    do {
        if (count >= MAX_QUEUED_LISTS) {
            if (!queue.m_ListOverflowLogged.exchange(true))
                LOG_LINE(Log::ELevel::ERRR, "Renderer",
                         "More than %u command lists queued in one frame; further lists are refused.\n",
                         MAX_QUEUED_LISTS);
            ReturnCommandList(list);
            return false;
        }
    } while (!queue.m_ListCount.compare_exchange_weak(count, count + 1));
    // Slots are claimed by the count; the entry is written before the
    // submission reads it, which runs on the frame thread after recording.
    queue.m_Lists[count] = list;
    return true;
}

uint8_t* ReserveUpload(RGeometryBuffer* destination, int32_t offset, int32_t count)
{
    if (count < 0 || offset < 0) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Upload with offset %d and count %d refused.\n", offset, count);
        return nullptr;
    }
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    uint32_t index = queue.m_UploadCount.load();
    do {
        if (index >= MAX_PENDING_UPLOADS) {
            if (!queue.m_UploadOverflowLogged.exchange(true))
                LOG_LINE(Log::ELevel::ERRR, "Renderer",
                         "More than %u buffer uploads queued in one frame; further uploads are refused.\n",
                         MAX_PENDING_UPLOADS);
            return nullptr;
        }
    } while (!queue.m_UploadCount.compare_exchange_weak(index, index + 1));

    RPendingUpload& upload = queue.m_Uploads[index];
    const uint32_t rounded = (static_cast<uint32_t>(count) + 15u) & ~15u;
    const uint32_t at = queue.m_StagingUsed.fetch_add(rounded);
    uint8_t* source = nullptr;
    uint8_t owned = 0;
    if (queue.m_Staging != nullptr && uint64_t(at) + rounded <= STAGING_BYTES) {
        source = queue.m_Staging + at;
    }
    else {
        source = static_cast<uint8_t*>(std::aligned_alloc(16, rounded == 0 ? 16 : rounded));
        owned = 1;
    }
    upload.m_Destination = source != nullptr ? destination : nullptr;
    upload.m_Offset = offset;
    upload.m_Count = source != nullptr ? count : 0;
    upload.m_Source = source;
    upload.m_SourceOwned = source != nullptr ? owned : 0;
    if (source == nullptr)
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Out of memory for an upload of %d bytes.\n", count);
    return source;
}

void DeferRelease(RDeviceObject* object)
{
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    Park(queue.m_ReleaseLockA, queue.m_ReleaseA, object);
}

void DeferRelease(RShaderBuffer* buffer)
{
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    Park(queue.m_ReleaseLockB, queue.m_ReleaseB, buffer);
}

void DeferRelease(RGeometryBuffer* buffer)
{
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    Park(queue.m_ReleaseLockC, queue.m_ReleaseC, buffer);
}

void Submit(uint32_t type)
{
    SQueues& q = Queues();
    switch (type) {
    case 0: {
        const uint32_t next = q.m_Current.load() ^ 1;
        q.m_Current.store(next);
        FrameQueue(next).m_ListCount.store(0);
        FrameQueue(next).m_ListOverflowLogged.store(false);
        break;
    }
    case 1: ExecuteQueue(q.m_Current.load() ^ 1); break;
    case 2: ExecuteQueue(q.m_Current.load()); break;
    case 3: CloseImmediate(true); break;
    case 4: CloseImmediate(false); break;
    default: break;
    }
}

void FlushFrameQueues()
{
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    if (HasDevice())
        vkDeviceWaitIdle(Vk().m_Device);
    for (uint32_t index = 0; index < 2; ++index) {
        RFrameQueue& queue = FrameQueue(index);
        DropUploads(queue);
        const uint32_t lists = std::min(queue.m_ListCount.load(), MAX_QUEUED_LISTS);
        for (uint32_t i = 0; i < lists; ++i) {
            ReturnCommandList(queue.m_Lists[i]);
            queue.m_Lists[i] = nullptr;
        }
        queue.m_ListCount.store(0);
        queue.m_ListOverflowLogged.store(false);
        queue.m_InFlight = false;
        MoveList(queue.m_ReleaseLockA, queue.m_ReleaseA, queue.m_RetiredA);
        MoveList(queue.m_ReleaseLockC, queue.m_ReleaseC, queue.m_RetiredC);
        MoveList(queue.m_ReleaseLockB, queue.m_ReleaseB, queue.m_RetiredB);
        ReleaseLists(queue.m_RetiredA, queue.m_RetiredC, queue.m_RetiredB);
    }
    SRenderContext& context = ImmediateContext();
    if (context.m_List != nullptr)
        CommandListRewind(context.m_List);
}

bool CreateQueueObjects()
{
    SVkDevice& vk = Vk();
    for (uint32_t index = 0; index < 2; ++index) {
        RFrameQueue& queue = FrameQueue(index);
        VkCommandPoolCreateInfo pool{};
        pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        pool.queueFamilyIndex = vk.m_QueueFamily;
        if (vkCreateCommandPool(vk.m_Device, &pool, nullptr, &queue.m_CommandPool) != VK_SUCCESS)
            return false;
        VkCommandBufferAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        alloc.commandPool = queue.m_CommandPool;
        alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        alloc.commandBufferCount = 1;
        if (vkAllocateCommandBuffers(vk.m_Device, &alloc, &queue.m_Commands) != VK_SUCCESS)
            return false;
        VkFenceCreateInfo fence{};
        fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        if (vkCreateFence(vk.m_Device, &fence, nullptr, &queue.m_Fence) != VK_SUCCESS)
            return false;
        queue.m_InFlight = false;
    }
    return true;
}

void DestroyQueueObjects()
{
    FlushFrameQueues();
    SVkDevice& vk = Vk();
    for (uint32_t index = 0; index < 2; ++index) {
        RFrameQueue& queue = FrameQueue(index);
        if (vk.m_Device != VK_NULL_HANDLE) {
            if (queue.m_Fence != VK_NULL_HANDLE)
                vkDestroyFence(vk.m_Device, queue.m_Fence, nullptr);
            if (queue.m_CommandPool != VK_NULL_HANDLE)
                vkDestroyCommandPool(vk.m_Device, queue.m_CommandPool, nullptr);
        }
        queue.m_Fence = VK_NULL_HANDLE;
        queue.m_CommandPool = VK_NULL_HANDLE;
        queue.m_Commands = VK_NULL_HANDLE;
        queue.m_InFlight = false;
    }
}

SFrameStats& FrameStats() { return Queues().m_Stats; }

} // namespace rdx
