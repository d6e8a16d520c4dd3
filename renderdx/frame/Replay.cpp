// Command translation: each command of a list becomes Vulkan commands in the
// frame queue's command buffer.
#include "frame/Replay.h"

#include "context/Pipelines.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "vfsys/Log.h"
#include "window/Windows.h"

#include <algorithm>

namespace rdx {

namespace {

RReplayHandler s_Handlers[ERCommand::COUNT] = {};

VkImageSubresourceRange WholeImage(const RVkImage& image) { return {image.m_Aspect, 0, 1, 0, 1}; }

void ClearColour(SReplay& replay, const uint8_t* c)
{
    RVkImage* image = Get<RVkImage*>(c, 8);
    if (image == nullptr || image->m_Image == VK_NULL_HANDLE)
        return;
    EndRendering(replay);
    VkClearColorValue colour{};
    std::memcpy(colour.float32, c + 16, 16);
    TransitionImage(replay.m_Commands, *image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    const VkImageSubresourceRange range = WholeImage(*image);
    vkCmdClearColorImage(replay.m_Commands, image->m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1, &range);
}

void ClearDepth(SReplay& replay, const uint8_t* c)
{
    RVkImage* image = Get<RVkImage*>(c, 8);
    const uint32_t flags = Get<uint32_t>(c, 16);
    if (image == nullptr || image->m_Image == VK_NULL_HANDLE || (flags & 3) == 0)
        return;
    VkClearDepthStencilValue value{};
    value.depth = Get<float>(c, 20);
    value.stencil = Get<uint8_t>(c, 24);
    VkImageSubresourceRange range{};
    if (flags & 1)
        range.aspectMask |= VK_IMAGE_ASPECT_DEPTH_BIT;
    if ((flags & 2) && (image->m_Aspect & VK_IMAGE_ASPECT_STENCIL_BIT))
        range.aspectMask |= VK_IMAGE_ASPECT_STENCIL_BIT;
    range.aspectMask &= image->m_Aspect;
    if (range.aspectMask == 0)
        return;
    range.levelCount = 1;
    range.layerCount = 1;
    EndRendering(replay);
    TransitionImage(replay.m_Commands, *image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    vkCmdClearDepthStencilImage(replay.m_Commands, image->m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1,
                                &range);
}

void UpdateBuffer(SReplay& replay, const uint8_t* c)
{
    RGeometryBuffer* buffer = Get<RGeometryBuffer*>(c, 8);
    const uint32_t offset = Get<uint32_t>(c, 16);
    const uint32_t count = Get<uint32_t>(c, 20);
    if (buffer == nullptr || buffer->m_Buffer.m_Buffer == VK_NULL_HANDLE)
        return;
    if (uint64_t(offset) + count > buffer->m_Buffer.m_Size) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer",
                 "Buffer update of %u bytes at %u lies outside a buffer of %llu bytes.\n", count, offset,
                 static_cast<unsigned long long>(buffer->m_Buffer.m_Size));
        return;
    }
    // In-order with the other commands: vkCmdUpdateBuffer in pieces of at
    // most 65,536 bytes; it needs 4-byte offsets and sizes.
    if ((offset & 3) != 0 || (count & 3) != 0) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Buffer update at %u of %u bytes is not 4-byte aligned; skipped.\n",
                 offset, count);
        return;
    }
    EndRendering(replay);
    FullBarrier(replay.m_Commands);
    for (uint32_t done = 0; done < count;) {
        const uint32_t piece = std::min<uint32_t>(count - done, 65536);
        vkCmdUpdateBuffer(replay.m_Commands, buffer->m_Buffer.m_Buffer, offset + done, piece, c + 32 + done);
        done += piece;
    }
    FullBarrier(replay.m_Commands);
}

void SetRenderTargets(SReplay& replay, const uint8_t* c)
{
    const uint32_t count = std::min<uint32_t>(Get<uint32_t>(c, 8), 8);
    TargetsChanged(replay);
    replay.m_DepthTarget = Get<RVkImage*>(c, 16);
    replay.m_TargetCount = count;
    for (uint32_t i = 0; i < count; ++i)
        replay.m_Targets[i] = Get<RVkImage*>(c, 24 + 8 * i);
}

void Present(SReplay& replay, const uint8_t* c)
{
    ClearDrawState(replay);
    RWindowHandle window = Get<RWindowHandle>(c, 8);
    SSwapTarget* target = nullptr;
    if (window == nullptr) {
        target = Windows().m_Main;
    }
    else if (SRenderWindow* record = FindWindow(window)) {
        target = record->m_Swap;
    }
    if (target != nullptr) {
        if (std::find(replay.m_Presented.begin(), replay.m_Presented.end(), target) != replay.m_Presented.end())
            LOG_LINE(Log::ELevel::DEBG, "Renderer", "Second present of one window in a submission skipped.\n");
        else {
            replay.m_Presented.push_back(target);
            SwapTargetRecordPresent(*target, replay.m_Commands, replay.m_QueueIndex, replay.m_Presents);
        }
    }
    ClearReplayState(replay);
}

} // namespace

void SetReplayHandler(uint32_t opcode, RReplayHandler handler)
{
    if (opcode < ERCommand::COUNT)
        s_Handlers[opcode] = handler;
}

void ClearReplayState(SReplay& replay)
{
    replay.m_TargetCount = 0;
    replay.m_DepthTarget = nullptr;
    replay.m_Viewport = VkViewport{};
    replay.m_Scissor = VkRect2D{};
}

void ReplayCommandList(const RCommandList* list, SReplay& replay)
{
    const uint8_t* at = list->m_Storage;
    const uint8_t* end = list->m_Write;
    while (at + 8 <= end) {
        const uint32_t size = Get<uint32_t>(at, 0);
        const uint32_t opcode = Get<uint32_t>(at, 4);
        if (opcode == ERCommand::End)
            break;
        if (size < 8 || (size & 7) != 0 || size > static_cast<uint64_t>(end - at)) {
            LOG_LINE(Log::ELevel::ERRR, "Renderer", "Corrupt command (size %u, opcode %u); rest of the list skipped.\n",
                     size, opcode);
            break;
        }
        switch (opcode) {
        case ERCommand::UpdateBuffer: UpdateBuffer(replay, at); break;
        case ERCommand::SetViewport: {
            float v[6];
            std::memcpy(v, at + 8, sizeof(v));
            replay.m_Viewport = VkViewport{v[0], v[1], v[2], v[3], v[4], v[5]};
            break;
        }
        case ERCommand::SetScissorRect: {
            const int32_t left = Get<int32_t>(at, 8), top = Get<int32_t>(at, 12);
            const int32_t right = Get<int32_t>(at, 16), bottom = Get<int32_t>(at, 20);
            replay.m_Scissor.offset = {left, top};
            replay.m_Scissor.extent = {static_cast<uint32_t>(std::max(right - left, 0)),
                                       static_cast<uint32_t>(std::max(bottom - top, 0))};
            break;
        }
        case ERCommand::ClearRenderTarget: ClearColour(replay, at); break;
        case ERCommand::ClearDepthStencil: ClearDepth(replay, at); break;
        case ERCommand::SetRenderTargets: SetRenderTargets(replay, at); break;
        case ERCommand::ReleaseObject: {
            // Still in use by the commands before it: released with the queue's fence.
            if (RDeviceObject* object = Get<RDeviceObject*>(at, 8))
                DeferRelease(object);
            break;
        }
        case ERCommand::Present: Present(replay, at); break;
        default:
            if (opcode < ERCommand::COUNT && s_Handlers[opcode] != nullptr)
                s_Handlers[opcode](replay, at);
            break;
        }
        at += size;
    }
}

} // namespace rdx
