#pragma once
// The two frame queues: command lists queued for one submission, pending
// uploads into dynamic buffers with their staging area, and the three
// deferred-release lists, plus the command-list pool and the submission.
#include "device/DeviceObjects.h"
#include "enginecore/render/RendererApi.h"
#include "frame/CommandList.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace rdx {

constexpr uint32_t MAX_QUEUED_LISTS = 1024;
constexpr uint32_t MAX_PENDING_UPLOADS = 65536;
constexpr uint32_t STAGING_BYTES = 0x800000;

struct RPendingUpload {
    RGeometryBuffer* m_Destination;
    int32_t m_Offset;
    int32_t m_Count;
    uint8_t* m_Source;
    uint8_t m_SourceOwned; ///< 1: a separate block freed after the copy
};

struct RFrameQueue {
    RCommandList* m_Lists[MAX_QUEUED_LISTS] = {};
    std::atomic<uint32_t> m_ListCount{0};

    std::mutex m_ReleaseLockA;
    std::mutex m_ReleaseLockB;
    std::mutex m_ReleaseLockC;
    std::vector<RDeviceObject*> m_ReleaseA;
    std::vector<RShaderBuffer*> m_ReleaseB;
    std::vector<RGeometryBuffer*> m_ReleaseC;

    RPendingUpload m_Uploads[MAX_PENDING_UPLOADS] = {};
    std::atomic<uint32_t> m_UploadCount{0};
    uint8_t* m_Staging = nullptr;
    std::atomic<uint32_t> m_StagingUsed{0};

    /// One refusal line per frame for lists and for uploads.
    std::atomic<bool> m_ListOverflowLogged{false};
    std::atomic<bool> m_UploadOverflowLogged{false};

    // Vulkan side: the queue's command buffer and the fence of its last
    // submission; objects it released wait for that fence.
    VkCommandPool m_CommandPool = VK_NULL_HANDLE;
    VkCommandBuffer m_Commands = VK_NULL_HANDLE;
    VkFence m_Fence = VK_NULL_HANDLE;
    bool m_InFlight = false;
    std::vector<RDeviceObject*> m_RetiredA;
    std::vector<RShaderBuffer*> m_RetiredB;
    std::vector<RGeometryBuffer*> m_RetiredC;
};

/// Queue 0 or 1.
RFrameQueue& FrameQueue(uint32_t index);
/// Index of the queue being filled.
uint32_t CurrentQueueIndex();

/// Takes an empty list from the pool (a new one when the pool is empty).
RCommandList* TakeCommandList();
/// Gives a list back to the pool.
void ReturnCommandList(RCommandList* list);
/// Lists currently waiting in the pool.
uint32_t PooledCommandListCount();

/// Queues a closed list in the current queue; false (list back to the pool,
/// one ERRR line per frame) when the queue already holds 1,024 lists.
bool QueueCommandList(RCommandList* list);

/// Reserves an upload of `count` bytes into `destination` at `offset` in the
/// current queue and returns where the caller writes the data; null when the
/// queue already holds 65,536 uploads (one ERRR line per frame) or memory runs out.
uint8_t* ReserveUpload(RGeometryBuffer* destination, int32_t offset, int32_t count);

/// Deferred releases into the current queue.
void DeferRelease(RDeviceObject* object);
void DeferRelease(RShaderBuffer* buffer);
void DeferRelease(RGeometryBuffer* buffer);

/// Submission types of RSubmit.
void Submit(uint32_t type);

/// Drops everything queued in both queues (lists back unexecuted, uploads
/// freed) and performs every deferred release once the device is idle.
void FlushFrameQueues();

/// Vulkan objects of the queues: made with the device, destroyed before it.
bool CreateQueueObjects();
void DestroyQueueObjects();

/// The submission statistics record.
SFrameStats& FrameStats();

} // namespace rdx
