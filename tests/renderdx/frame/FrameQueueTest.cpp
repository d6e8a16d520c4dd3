// Frame queues: switching, submission, uploads, limits and deferred release.
#include "DeviceFixture.h"

#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"

#include "LogCapture.h"

#include <cstring>
#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

struct SCountedObject : RDeviceObject {
    explicit SCountedObject(int& releases) : m_Releases(releases) {}
    void Release() override
    {
        ++m_Releases;
        delete this;
    }
    int& m_Releases;
};

RGeometryBuffer* MakeBuffer(uint32_t size)
{
    RGeometryBuffer* buffer = new RGeometryBuffer;
    EXPECT_TRUE(CreateBuffer(buffer->m_Buffer, size, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, true));
    // New memory holds whatever was there: start from zeros so untouched bytes show.
    void* mapped = nullptr;
    if (vkMapMemory(Vk().m_Device, buffer->m_Buffer.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS) {
        std::memset(mapped, 0, size);
        vkUnmapMemory(Vk().m_Device, buffer->m_Buffer.m_Memory);
    }
    return buffer;
}

std::vector<uint8_t> ReadBuffer(RGeometryBuffer* buffer)
{
    std::vector<uint8_t> bytes(buffer->m_Buffer.m_Size);
    void* mapped = nullptr;
    EXPECT_EQ(vkMapMemory(Vk().m_Device, buffer->m_Buffer.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped), VK_SUCCESS);
    std::memcpy(bytes.data(), mapped, bytes.size());
    vkUnmapMemory(Vk().m_Device, buffer->m_Buffer.m_Memory);
    return bytes;
}

TEST_F(DeviceTest, SwitchingAndSubmittingQueues)
{
    const uint32_t start = CurrentQueueIndex();
    QueueCommandList(TakeCommandList());
    EXPECT_EQ(FrameQueue(start).m_ListCount.load(), 1u);
    // Run what is queued now, then switch twice: back where we started.
    Ops().RSubmit(2);
    Ops().RSubmit(0);
    Ops().RSubmit(0);
    EXPECT_EQ(CurrentQueueIndex(), start);
    EXPECT_EQ(FrameQueue(0).m_ListCount.load(), 0u);
    EXPECT_EQ(FrameQueue(1).m_ListCount.load(), 0u);

    // Types above 4 change nothing.
    QueueCommandList(TakeCommandList());
    for (uint32_t type : {5u, 6u, 0xFFFFFFFFu})
        Ops().RSubmit(type);
    EXPECT_EQ(CurrentQueueIndex(), start);
    EXPECT_EQ(FrameQueue(start).m_ListCount.load(), 1u);
    Ops().RSubmit(2);
}

TEST_F(DeviceTest, EmptySubmitStillReleasesAndMeasures)
{
    int releases = 0;
    DeferRelease(new SCountedObject(releases));
    SFrameStats* stats = Ops().RGetFrameStats();
    stats->m_Count = 7;
    stats->m_Extra = 2.0f;
    Ops().RSubmit(2);
    EXPECT_EQ(stats->m_Count, 0u);
    EXPECT_EQ(stats->m_Extra, 0.0f);
    EXPECT_GT(stats->m_SubmitRate, 0.0f);
    Ops().RSubmit(2); // the first submission's fence has passed by now
    EXPECT_EQ(releases, 1);
}

TEST_F(DeviceTest, DeferredObjectLivesUntilItsQueueRan)
{
    int releases = 0;
    DeferRelease(new SCountedObject(releases));
    Ops().RSubmit(1); // the other queue: not the one holding the object
    Ops().RSubmit(1);
    EXPECT_EQ(releases, 0);
    Ops().RSubmit(2);
    Ops().RSubmit(1);
    EXPECT_EQ(releases, 1);

    // A flush releases at once, and only once.
    DeferRelease(new SCountedObject(releases));
    FlushFrameQueues();
    FlushFrameQueues();
    EXPECT_EQ(releases, 2);
}

TEST_F(DeviceTest, TwoUploadsToOneBufferBothLand)
{
    RGeometryBuffer* buffer = MakeBuffer(64);
    uint8_t* first = ReserveUpload(buffer, 0, 16);
    uint8_t* second = ReserveUpload(buffer, 32, 5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::memset(first, 0x11, 16);
    std::memcpy(second, "hello", 5);
    Ops().RSubmit(2);
    EXPECT_EQ(buffer->m_Mapped, nullptr); // unmapped again after the copies
    const std::vector<uint8_t> bytes = ReadBuffer(buffer);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0x11);
    EXPECT_EQ(std::memcmp(bytes.data() + 32, "hello", 5), 0);
    EXPECT_EQ(FrameQueue(CurrentQueueIndex()).m_UploadCount.load(), 0u);
    DeferRelease(buffer);
}

TEST_F(DeviceTest, OversizedUploadGetsItsOwnBlock)
{
    const uint32_t size = STAGING_BYTES + 64;
    RGeometryBuffer* buffer = MakeBuffer(size);
    uint8_t* data = ReserveUpload(buffer, 0, static_cast<int32_t>(size));
    ASSERT_NE(data, nullptr);
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    EXPECT_EQ(queue.m_Uploads[0].m_SourceOwned, 1);
    std::memset(data, 0x5A, size);
    Ops().RSubmit(2);
    const std::vector<uint8_t> bytes = ReadBuffer(buffer);
    EXPECT_EQ(bytes.front(), 0x5A);
    EXPECT_EQ(bytes.back(), 0x5A);
    DeferRelease(buffer);
}

TEST_F(DeviceTest, UploadOutsideItsBufferIsSkipped)
{
    testsupport::CLogCapture log;
    RGeometryBuffer* buffer = MakeBuffer(16);
    uint8_t* data = ReserveUpload(buffer, 8, 16);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x77, 16);
    EXPECT_EQ(ReserveUpload(buffer, -4, 4), nullptr);
    Ops().RSubmit(2);
    const std::vector<uint8_t> bytes = ReadBuffer(buffer);
    for (uint8_t b : bytes)
        EXPECT_NE(b, 0x77);
    EXPECT_TRUE(log.Contains("lies outside its buffer"));
    DeferRelease(buffer);
}

TEST_F(DeviceTest, QueueLimitsRefuseWithOneLinePerFrame)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR);
    for (uint32_t i = 0; i < MAX_QUEUED_LISTS; ++i)
        ASSERT_TRUE(QueueCommandList(TakeCommandList()));
    EXPECT_FALSE(QueueCommandList(TakeCommandList()));
    EXPECT_FALSE(QueueCommandList(TakeCommandList()));
    EXPECT_EQ(FrameQueue(CurrentQueueIndex()).m_ListCount.load(), MAX_QUEUED_LISTS);

    RGeometryBuffer* buffer = MakeBuffer(16);
    for (uint32_t i = 0; i < MAX_PENDING_UPLOADS; ++i)
        ASSERT_NE(ReserveUpload(buffer, 0, 4), nullptr);
    EXPECT_EQ(ReserveUpload(buffer, 0, 4), nullptr);
    EXPECT_EQ(ReserveUpload(buffer, 0, 4), nullptr);

    auto count = [&](const char* text) {
        size_t n = 0;
        for (size_t at = log.Text().find(text); at != std::string::npos; at = log.Text().find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("command lists queued in one frame"), 1u);
    EXPECT_EQ(count("buffer uploads queued in one frame"), 1u);

    // The next frame may refuse again, once.
    Ops().RSubmit(2);
    Ops().RSubmit(0);
    Ops().RSubmit(0);
    for (uint32_t i = 0; i < MAX_QUEUED_LISTS; ++i)
        ASSERT_TRUE(QueueCommandList(TakeCommandList()));
    EXPECT_FALSE(QueueCommandList(TakeCommandList()));
    EXPECT_EQ(count("command lists queued in one frame"), 2u);
    Ops().RSubmit(2);
    DeferRelease(buffer);
}

TEST_F(DeviceTest, CloseAndDiscardTheImmediateList)
{
    MakeOffscreenSwapChain(32, 32);
    ASSERT_TRUE(Ops().RBeginFrame(nullptr));
    SRenderContext& context = ImmediateContext();
    context.m_Topology = 3;
    CommandWriteDraw(context.m_List, 3, 0);
    RCommandList* first = context.m_List;
    const uint32_t queued = FrameQueue(CurrentQueueIndex()).m_ListCount.load();
    Ops().RSubmit(3);
    EXPECT_EQ(FrameQueue(CurrentQueueIndex()).m_ListCount.load(), queued + 1);
    EXPECT_NE(context.m_List, first);
    EXPECT_EQ(context.m_Topology, NO_TOPOLOGY);

    CommandWriteDraw(context.m_List, 3, 0);
    context.m_Topology = 3;
    Ops().RSubmit(4);
    EXPECT_EQ(CommandListUsed(context.m_List), 0u);
    EXPECT_EQ(context.m_Topology, NO_TOPOLOGY);
    EXPECT_EQ(FrameQueue(CurrentQueueIndex()).m_ListCount.load(), queued + 1);
    Ops().RSubmit(2);
}

} // namespace

namespace {

TEST_F(DeviceTest, BufferUpdatesRunInOrderAndBadCommandsStopTheList)
{
    testsupport::CLogCapture log;
    RGeometryBuffer* buffer = MakeBuffer(32);
    RCommandList* list = TakeCommandList();
    const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t second[4] = {9, 9, 9, 9};
    CommandWriteUpdateBuffer(list, buffer, 0, first, 8, 0);
    CommandWriteUpdateBuffer(list, buffer, 4, second, 4, 1);  // overwrites bytes 4-7
    CommandWriteUpdateBuffer(list, buffer, 30, second, 4, 0); // past the end: skipped
    CommandWriteUpdateBuffer(list, buffer, 9, second, 3, 0);  // unaligned: skipped
    // A command whose size field is broken ends the translation of its list.
    uint8_t* broken = CommandListAppend(list, 16, ERCommand::Draw);
    Put<uint32_t>(broken, 0, 12);
    CommandWriteUpdateBuffer(list, buffer, 16, second, 4, 0);
    CommandWriteEnd(list);
    ASSERT_TRUE(QueueCommandList(list));
    Ops().RSubmit(2);
    Ops().RSubmit(2);

    const std::vector<uint8_t> bytes = ReadBuffer(buffer);
    const uint8_t expected[8] = {1, 2, 3, 4, 9, 9, 9, 9};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 8), 0);
    EXPECT_EQ(bytes[16], 0);
    EXPECT_TRUE(log.Contains("lies outside a buffer"));
    EXPECT_TRUE(log.Contains("not 4-byte aligned"));
    EXPECT_TRUE(log.Contains("Corrupt command"));
    DeferRelease(buffer);
}

} // namespace
