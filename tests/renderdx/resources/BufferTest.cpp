// Vertex, index, instance and shader buffers: locks, uploads and late release.
#include "DeviceFixture.h"

#include "device/DeviceObjects.h"
#include "frame/FrameQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

/// The bytes of any buffer, through a host-visible copy.
std::vector<uint8_t> ReadBuffer(const RVkBuffer& buffer)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(buffer.m_Size));
    RVkBuffer staging;
    EXPECT_TRUE(CreateBuffer(staging, buffer.m_Size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true));
    {
        std::lock_guard<std::recursive_mutex> lock(DeviceLock());
        VkCommandBuffer commands = BeginOneShot();
        FullBarrier(commands);
        const VkBufferCopy region{0, 0, buffer.m_Size};
        vkCmdCopyBuffer(commands, buffer.m_Buffer, staging.m_Buffer, 1, &region);
        FullBarrier(commands);
        EXPECT_TRUE(EndOneShot(commands));
    }
    void* mapped = nullptr;
    vkMapMemory(Vk().m_Device, staging.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    std::memcpy(bytes.data(), mapped, bytes.size());
    vkUnmapMemory(Vk().m_Device, staging.m_Memory);
    DestroyBuffer(staging);
    return bytes;
}

TEST_F(DeviceTest, DynamicLocksReachTheBufferAtSubmission)
{
    RGeometryBuffer* buffer = Ops().RCreateVertexBuffer(64, 1, 0, 0, "dynamic");
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->m_Buffer.m_HostVisible);
    uint8_t* whole = static_cast<uint8_t*>(Ops().RLockVertexBuffer(buffer, 0, 0, 2));
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0x11, 64);
    Ops().RUnlockVertexBuffer(buffer, whole);
    uint8_t* first = static_cast<uint8_t*>(Ops().RLockVertexBuffer(buffer, 8, 4, 1));
    uint8_t* second = static_cast<uint8_t*>(Ops().RLockVertexBuffer(buffer, 40, 4, 1));
    std::memset(first, 0xAA, 4);
    std::memset(second, 0xBB, 4);
    EXPECT_EQ(Ops().RLockVertexBuffer(buffer, 60, 8, 1), nullptr) << "a range past the end is refused";
    Ops().RSubmit(2);
    Ops().RSubmit(0);
    Ops().RSubmit(0);
    const std::vector<uint8_t> bytes = ReadBuffer(buffer->m_Buffer);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[8], 0xAA);
    EXPECT_EQ(bytes[11], 0xAA);
    EXPECT_EQ(bytes[12], 0x11);
    EXPECT_EQ(bytes[40], 0xBB);
    Ops().RReleaseVertexBuffer(&buffer);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(DeviceTest, DefaultUsageLocksUpdateAtUnlock)
{
    std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    RGeometryBuffer* stat = Ops().RCreateStaticIndexBuffer(12, indices.data(), 0, "static");
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->m_Kind, 2u);
    EXPECT_FALSE(stat->m_Buffer.m_HostVisible);
    EXPECT_EQ(std::memcmp(ReadBuffer(stat->m_Buffer).data(), indices.data(), 12), 0);

    Ops().RUnlockIndexBuffer(stat, nullptr); // never locked: nothing
    uint16_t* block = static_cast<uint16_t*>(Ops().RLockIndexBuffer(stat, 4, 4, 1));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(OpenBufferLockCount(), 1u);
    block[0] = 7;
    block[1] = 9;
    Ops().RUnlockIndexBuffer(stat, block);
    EXPECT_EQ(OpenBufferLockCount(), 0u);
    const std::vector<uint8_t> bytes = ReadBuffer(stat->m_Buffer);
    const uint16_t* words = reinterpret_cast<const uint16_t*>(bytes.data());
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 7);
    EXPECT_EQ(words[3], 9);
    EXPECT_EQ(words[4], 1);
    Ops().RReleaseStaticIndexBuffer(&stat);
}

TEST_F(DeviceTest, ReleasesWaitForTheQueueAndHappenOnce)
{
    RGeometryBuffer* buffer = Ops().RCreateIndexBuffer(32, 0, 0, "late");
    RGeometryBuffer* instances = Ops().RCreateInstanceBuffer(4, 0, "instances");
    ASSERT_NE(instances, nullptr);
    EXPECT_EQ(instances->m_Buffer.m_Size, 64u);
    EXPECT_NE(Ops().RLockInstanceBuffer(instances), nullptr);
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    const size_t parked = queue.m_ReleaseC.size();
    Ops().RReleaseIndexBuffer(&buffer);
    Ops().RReleaseIndexBuffer(&buffer); // null now: nothing more
    Ops().RReleaseInstanceBuffer(&instances);
    EXPECT_EQ(queue.m_ReleaseC.size(), parked + 2);
    Ops().RSubmit(2);
    EXPECT_TRUE(queue.m_ReleaseC.empty());

    // A failed creation leaves a handle without a buffer; its locks give null.
    RGeometryBuffer* failed = Ops().RCreateVertexBuffer(0, 0, 0, 0, "empty");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->m_Buffer.m_Buffer, VK_NULL_HANDLE);
    EXPECT_EQ(Ops().RLockVertexBuffer(failed, 0, 4, 2), nullptr);
    Ops().RUnlockVertexBuffer(failed, nullptr);
    Ops().RReleaseVertexBuffer(&failed);
}

TEST_F(DeviceTest, ShaderBufferSizes)
{
    struct SCase {
        uint32_t m_FormatOrStride, m_Count, m_Flags;
        uint64_t m_Bytes;
        bool m_Unordered;
    };
    const SCase cases[] = {
        {32, 100, 0x1000 | 0x08, 3200, false}, // structured
        {35, 10, 0x08, 160, false},            // typed "A32B32G32R32F"
        {83, 16, 0x08 | 0x80, 64, true},       // typed R32_UINT with read-write view
    };
    for (const SCase& c : cases) {
        RShaderBuffer* buffer =
            Ops().RCreateShaderBuffer(c.m_FormatOrStride, c.m_Count, 0, c.m_Flags, 0, nullptr, 0, "data");
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->m_Buffer.m_Size, c.m_Bytes);
        EXPECT_NE(buffer->m_ShaderView, nullptr);
        EXPECT_EQ(buffer->m_UnorderedView != nullptr, c.m_Unordered);
        Ops().RReleaseShaderBuffer(&buffer);
        EXPECT_EQ(buffer, nullptr);
    }
    // Sizes beyond 32 bits and formats without a size are refused.
    EXPECT_EQ(Ops().RCreateShaderBuffer(0x10000, 0x10000, 0, 0x1000, 0, nullptr, 0, "huge"), nullptr);
    EXPECT_EQ(Ops().RCreateShaderBuffer(4, 4, 0, 0, 0, nullptr, 0, "no typed view"), nullptr);
}

} // namespace
