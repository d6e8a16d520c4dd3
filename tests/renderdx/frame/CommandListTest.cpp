// Command-list storage, growth and encoding.
#include "frame/CommandList.h"
#include "frame/FrameQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace rdx;

struct SList {
    RCommandList* m_List = CommandListCreate();
    ~SList() { CommandListDestroy(m_List); }
};

TEST(CommandListTest, NewListIsEmptyAndAligned)
{
    SList l;
    ASSERT_NE(l.m_List, nullptr);
    EXPECT_EQ(l.m_List->m_Capacity, COMMAND_LIST_INITIAL_CAPACITY);
    EXPECT_EQ(l.m_List->m_Write, l.m_List->m_Storage);
    EXPECT_EQ(l.m_List->m_End, l.m_List->m_Storage + l.m_List->m_Capacity);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l.m_List->m_Storage) % 16, 0u);
}

TEST(CommandListTest, GrowthKeepsCommandsAndFollowsTheSizeRule)
{
    SList l;
    RCommandList* list = l.m_List;
    // Fill up to exactly the end: a write that would reach the end grows the list.
    const uint64_t draws = COMMAND_LIST_INITIAL_CAPACITY / 16;
    for (uint64_t i = 0; i < draws; ++i)
        CommandWriteDraw(list, static_cast<uint32_t>(i), 7);
    EXPECT_EQ(list->m_Capacity, COMMAND_LIST_INITIAL_CAPACITY + COMMAND_LIST_GROWTH);
    EXPECT_EQ(CommandListUsed(list), draws * 16);
    for (uint64_t i = 0; i < draws; i += 4099) {
        const uint8_t* c = list->m_Storage + i * 16;
        EXPECT_EQ(Get<uint32_t>(c, 0), 16u);
        EXPECT_EQ(Get<uint32_t>(c, 4), uint32_t(ERCommand::Draw));
        EXPECT_EQ(Get<uint32_t>(c, 8), static_cast<uint32_t>(i));
        EXPECT_EQ(Get<uint32_t>(c, 12), 7u);
    }

    // A data-sized command larger than the growth step grows by its own size.
    const uint64_t before = list->m_Capacity;
    const uint32_t count = 300000 + 3;
    std::vector<uint8_t> data(count, 0xAB);
    CommandWriteUpdateBuffer(list, nullptr, 0, data.data(), count, 0);
    const uint32_t size = CommandSize(32ull + count);
    EXPECT_EQ(list->m_Capacity, before + ((size + 15) & ~15u));
    const uint8_t* c = list->m_Storage + draws * 16;
    EXPECT_EQ(Get<uint32_t>(c, 0), size);
    EXPECT_EQ(size % 8, 0u);
    EXPECT_EQ(Get<uint32_t>(c, 20), count);
    EXPECT_EQ(c[32 + count - 1], 0xAB);
}

TEST(CommandListTest, CommandLayouts)
{
    struct SCase {
        uint32_t m_Opcode;
        uint32_t m_Size;
    };
    SList l;
    RCommandList* list = l.m_List;
    const float colour[4] = {1, 0, 0, 1};
    const float viewport[6] = {0, 0, 64, 48, 0, 1};
    void* views[3] = {};
    CommandWriteClearRenderTarget(list, nullptr, colour);
    CommandWriteClearDepthStencil(list, nullptr, 3, 1.0f, 0);
    CommandWriteViewport(list, viewport);
    CommandWriteScissor(list, 0, 0, 64, 48);
    CommandWriteRenderTargets(list, 3, views, nullptr);
    CommandWriteUpdateBuffer(list, nullptr, 4, colour, 5, 1);
    CommandWriteRelease(list, nullptr);
    CommandWritePresent(list, nullptr);
    CommandWriteEnd(list);
    const SCase expected[] = {
        {ERCommand::ClearRenderTarget, 40}, {ERCommand::ClearDepthStencil, 32}, {ERCommand::SetViewport, 32},
        {ERCommand::SetScissorRect, 24},    {ERCommand::SetRenderTargets, 48},  {ERCommand::UpdateBuffer, 40},
        {ERCommand::ReleaseObject, 16},     {ERCommand::Present, 16},           {ERCommand::End, 8},
    };
    const uint8_t* at = list->m_Storage;
    for (const SCase& e : expected) {
        EXPECT_EQ(Get<uint32_t>(at, 4), e.m_Opcode);
        EXPECT_EQ(Get<uint32_t>(at, 0), e.m_Size) << "opcode " << e.m_Opcode;
        at += Get<uint32_t>(at, 0);
    }
    EXPECT_EQ(at, list->m_Write);
}

TEST(CommandListTest, PoolHandsOutEmptyListsOldestFirst)
{
    RCommandList* a = TakeCommandList();
    RCommandList* b = TakeCommandList();
    CommandWriteDraw(a, 3, 0);
    const uint32_t pooled = PooledCommandListCount();
    ReturnCommandList(a);
    ReturnCommandList(b);
    EXPECT_EQ(PooledCommandListCount(), pooled + 2);
    // Lists already waiting come out before the two just returned.
    RCommandList* taken = nullptr;
    for (uint32_t i = 0; i <= pooled; ++i)
        taken = TakeCommandList();
    EXPECT_EQ(taken, a);
    EXPECT_EQ(CommandListUsed(taken), 0u);
    ReturnCommandList(taken);
}

} // namespace
