#pragma once
// Translation of command lists into the queue's Vulkan command buffer.
#include "frame/CommandList.h"
#include "window/SwapTarget.h"

#include <vulkan/vulkan.h>

#include <vector>

namespace rdx {

struct SDrawState;

struct SReplay {
    VkCommandBuffer m_Commands = VK_NULL_HANDLE;
    uint32_t m_QueueIndex = 0;
    RVkImage* m_Targets[8] = {};
    uint32_t m_TargetCount = 0;
    RVkImage* m_DepthTarget = nullptr;
    VkViewport m_Viewport{};
    VkRect2D m_Scissor{};
    std::vector<SPendingPresent> m_Presents;
    std::vector<SSwapTarget*> m_Presented; ///< targets presented in this submission
    SDrawState* m_Draw = nullptr;          ///< drawing state, while the lists are translated
};

/// Runs one command of an opcode that this file does not translate itself;
/// the drawing code installs handlers for its opcodes.
typedef void (*RReplayHandler)(SReplay& replay, const uint8_t* command);
void SetReplayHandler(uint32_t opcode, RReplayHandler handler);

/// Translates the commands of a list up to its End (or its write position).
void ReplayCommandList(const RCommandList* list, SReplay& replay);

/// The state a present leaves behind: no targets, no viewport.
void ClearReplayState(SReplay& replay);

} // namespace rdx
