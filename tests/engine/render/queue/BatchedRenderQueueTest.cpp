// Filling, sorting and merging batched render queues.
#include "QueueFixture.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

using BatchedRenderQueueTest = QueueFixture;

TEST_F(BatchedRenderQueueTest, KeysPackTheirFieldsMostSignificantFirst)
{
    const float distance = 123.5f;
    const uint64_t key = CBatchedRenderQueue::MakeKey(5, 1, 0x1ABC, 0x2345, 0x0123456789ABCDEFull, distance);
    EXPECT_EQ(key >> 58, 5u);
    EXPECT_EQ((key >> 57) & 1, 1u);
    EXPECT_EQ((key >> 44) & 0x1FFF, 0x1ABCu);
    EXPECT_EQ((key >> 30) & 0x3FFF, 0x2345u);
    const uint64_t k = 0x0123456789ABCDEFull;
    EXPECT_EQ((key >> 16) & 0x3FFF, ((k >> 32) ^ (k >> 4) ^ (k >> 18)) & 0x3FFF);
    // The distance keeps its upper bits: exact for values with few mantissa bits.
    EXPECT_EQ(CBatchedRenderQueue::KeyDistance(key), distance);
    EXPECT_EQ((CBatchedRenderQueue::MakeKey(0, 2, 0, 0, 0, 0.0f) >> 57) & 1, 0u);
    // Fields wider than their bits are cut, never spilled into the next field.
    EXPECT_EQ(CBatchedRenderQueue::MakeKey(0, 0, 0xFFFFFFFF, 0, 0, 0.0f) >> 57, 0u);
}

TEST_F(BatchedRenderQueueTest, ItemsGoToTheListsTheMaterialAndMaskAllow)
{
    CTestView view({0, 1, 2, 5}, {});
    struct SCase {
        const char* m_Name;
        std::vector<uint8_t> m_Techniques;
        uint8_t m_Fallback;
        std::vector<uint32_t> m_Flags;
        uint64_t m_Excluded;
        bool m_Force;
        uint64_t m_Lists;               ///< mask returned
        std::vector<uint32_t> m_Counts; ///< per list id 0, 1, 2, 5
    };
    const SCase cases[] = {
        {"one pass per list", {0, 2}, IMaterial::NO_FALLBACK, {}, 0, false, 0b101, {1, 0, 1, 0}},
        {"fallback pass added twice", {0, 2}, 1, {}, 0, false, 0b111, {1, 1, 1, 0}},
        {"fallback of technique 1 once", {1, 2}, 0, {}, 0, false, 0b110, {0, 1, 1, 0}},
        {"list not served", {3}, IMaterial::NO_FALLBACK, {}, 0, false, 0, {0, 0, 0, 0}},
        {"pass not queued",
         {0, 2},
         IMaterial::NO_FALLBACK,
         {0, FMaterialPass::NOT_QUEUED},
         0,
         false,
         0b1,
         {1, 0, 0, 0}},
        // An excluded pass is not added, so it does not stand in for list 1 either.
        {"excluded fallback pass", {0, 2}, 1, {}, 0b100, false, 0b001, {1, 0, 0, 0}},
        {"excluded list 1", {0, 2}, 1, {}, 0b010, false, 0b101, {1, 0, 1, 0}},
        {"every list excluded", {0, 2}, 1, {}, ~0ull, false, 0, {0, 0, 0, 0}},
        {"forced: first pass for every list", {7}, IMaterial::NO_FALLBACK, {}, 0, true, 0b100111, {1, 1, 1, 1}},
        {"more passes than lists: fallback stands in for list 1",
         {0, 2, 3, 4, 6},
         4,
         {},
         0,
         false,
         0b111,
         {1, 1, 1, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        CBatchedRenderQueue q(64);
        q.SetView(&view, 0);
        CTestMaterial material(c.m_Techniques, c.m_Fallback, c.m_Flags);
        const SAddItemResult r = Add(q, &material, 1, 0, c.m_Excluded, c.m_Force);
        EXPECT_EQ(r.m_Lists, c.m_Lists);
        EXPECT_EQ(r.m_Block, nullptr);
        const uint8_t ids[] = {0, 1, 2, 5};
        uint32_t total = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q.GetListItemCount(ids[i]), c.m_Counts[i]) << int(ids[i]);
            total += c.m_Counts[i];
        }
        EXPECT_EQ(q.GetItemCount(), total);
        EXPECT_EQ(q.GetListItemCount(9), 0u);
        EXPECT_EQ(q.GetListItemCount(200), 0u);
    }
}

TEST_F(BatchedRenderQueueTest, ItemsWithoutViewServeTheOneList)
{
    CBatchedRenderQueue q(16);
    q.SetView(nullptr, 2);
    CTestMaterial material({0, 2});
    EXPECT_EQ(Add(q, &material, 1).m_Lists, 0b100u);
    EXPECT_EQ(q.GetListItemCount(2), 1u);
    EXPECT_EQ(q.GetItems()[0].m_Key >> 58, 0u);
    // AddItemUnsorted: one record per served list the material has a pass for.
    q.AddItemUnsorted(&m_Surface, &material, &m_Entity, 9, 0);
    q.AddItemUnsorted(nullptr, &material, &m_Entity, 9, 0);
    EXPECT_EQ(q.GetItemCount(), 2u);
    EXPECT_EQ(q.GetItems()[1].m_Key, 0u);
    EXPECT_EQ(q.GetItems()[1].m_Item->m_Words[0], 9u);
}

TEST_F(BatchedRenderQueueTest, OneCallSharesOneAlignedBlock)
{
    CTestView view({0, 1}, {});
    CBatchedRenderQueue q(16);
    q.SetView(&view, 0);
    CTestMaterial material({0, 1});
    const SAddItemResult r = q.AddItem(nullptr, &material, &m_Entity, 0.0f, 0, 0, 0, 0, 100, 64, 0, false);
    ASSERT_NE(r.m_Block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.m_Block) % 64, 0u);
    ASSERT_EQ(q.GetItemCount(), 2u);
    EXPECT_EQ(q.GetItems()[0].m_Item->GetBlock(), r.m_Block);
    EXPECT_EQ(q.GetItems()[1].m_Item->GetBlock(), r.m_Block);
    // The first record holds its header, the block and the alignment slack.
    EXPECT_EQ(CFrameMemory::Get().GetUsed(), size_t((56 + 100 + 56 + 7) / 8 * 8 + 56));
    std::memset(r.m_Block, 0xEE, 100);
    EXPECT_EQ(q.GetItems()[1].m_Item->m_Surface, nullptr);
}

TEST_F(BatchedRenderQueueTest, FullFrameMemoryOrItemArrayAddsNothingMore)
{
    CBatchedRenderQueue q(3);
    q.SetView(nullptr, 0);
    CTestMaterial material({0});
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(Add(q, &material, i).m_Lists, 1u);
    EXPECT_EQ(Add(q, &material, 3).m_Lists, 0u);
    EXPECT_EQ(q.GetItemCount(), 3u);
    EXPECT_EQ(q.GetListItemCount(0), 3u);

    CBatchedRenderQueue roomy(64);
    roomy.SetView(nullptr, 0);
    CFrameMemory::Get().Attach(m_Frame, 100); // two 48-byte records
    uint8_t* bytes = static_cast<uint8_t*>(m_Frame);
    std::memset(bytes + 96, 0xCD, 16); // nothing may be written past the records
    EXPECT_EQ(Add(roomy, &material, 0).m_Lists, 1u);
    EXPECT_EQ(Add(roomy, &material, 1).m_Lists, 1u);
    EXPECT_EQ(Add(roomy, &material, 2).m_Lists, 0u);
    EXPECT_EQ(roomy.GetItemCount(), 2u);
    EXPECT_EQ(CFrameMemory::Get().GetUsed(), 96u);
    for (int i = 96; i < 112; ++i)
        EXPECT_EQ(bytes[i], 0xCD) << i;
}

TEST_F(BatchedRenderQueueTest, ConcurrentAddingAndMergingNeverPassTheCapacity)
{
    constexpr uint32_t CAPACITY = 5000;
    CBatchedRenderQueue q(CAPACITY);
    q.SetView(nullptr, 0);
    CTestMaterial material({0});
    std::vector<std::unique_ptr<CBatchedRenderQueue>> others;
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<CBatchedRenderQueue>(64));
        others.back()->SetView(nullptr, 0);
        for (uint64_t k = 0; k < 40; ++k)
            Add(*others.back(), &material, 1000000 + k);
    }
    std::atomic<uint32_t> added{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (uint64_t i = 0; i < 1000; ++i)
                if (Add(q, &material, uint64_t(t) * 10000 + i).m_Lists != 0)
                    added.fetch_add(1);
            if (t < 4)
                q.Merge(others[size_t(t)].get());
        });
    for (std::thread& t : threads)
        t.join();
    const uint32_t merged = q.GetItemCount() - added.load();
    EXPECT_EQ(merged % 40, 0u);
    EXPECT_LE(q.GetItemCount(), CAPACITY);
    EXPECT_EQ(q.GetListItemCount(0), q.GetItemCount());
    for (auto& other : others)
        EXPECT_TRUE(other->IsFinished());
    // Every item slot below the count holds a record that was really added.
    for (uint32_t i = 0; i < q.GetItemCount(); ++i)
        ASSERT_NE(q.GetItems()[i].m_Item, nullptr) << i;
}

TEST_F(BatchedRenderQueueTest, MergeWithoutRoomMergesNothingButFinishesTheOther)
{
    CTestMaterial material({0});
    CBatchedRenderQueue target(4), other(8);
    target.SetView(nullptr, 0);
    other.SetView(nullptr, 0);
    for (uint64_t i = 0; i < 3; ++i)
        Add(target, &material, i);
    for (uint64_t i = 0; i < 2; ++i)
        Add(other, &material, 10 + i);
    target.Merge(&other);
    EXPECT_EQ(target.GetItemCount(), 3u);
    EXPECT_EQ(target.GetListItemCount(0), 3u);
    EXPECT_TRUE(other.IsFinished());

    CBatchedRenderQueue roomy(8);
    roomy.SetView(nullptr, 0);
    other.SetFinished(false);
    roomy.Merge(&other);
    EXPECT_EQ(roomy.GetItemCount(), 2u);
    EXPECT_EQ(roomy.GetListItemCount(0), 2u);
    EXPECT_EQ(roomy.GetItems()[1].m_Item->m_Words[0], 11u);
    EXPECT_TRUE(other.IsFinished());
}

TEST_F(BatchedRenderQueueTest, SortOrdersByKeyAndKeepsEqualKeysInOrder)
{
    CTestView view({3, 1, 0}, {});
    CBatchedRenderQueue q(64);
    q.SetView(&view, 0);
    CTestMaterial opaque({0}), both({0, 1}), flagged({3});
    Add(q, &opaque, 1, 7);
    Add(q, &both, 2, 3);
    Add(q, &flagged, 3, 0);
    Add(q, &opaque, 4, 7);
    q.Sort(0);
    EXPECT_EQ(q.GetItems()[0].m_Item->m_Words[0], 1u); // flag 0: untouched
    q.Sort(1);
    std::vector<uint64_t> words;
    for (uint32_t i = 0; i < q.GetItemCount(); ++i)
        words.push_back(q.GetItems()[i].m_Item->m_Words[0]);
    // List order 3, 1, 0; within list 0 the sort value, then the object hash.
    EXPECT_EQ(words, (std::vector<uint64_t>{3, 2, 2, 1, 4}));
    for (uint32_t i = 1; i < q.GetItemCount(); ++i)
        EXPECT_LE(q.GetItems()[i - 1].m_Key, q.GetItems()[i].m_Key);
}

TEST_F(BatchedRenderQueueTest, SetViewEmptiesTheQueueAndRecordsPositions)
{
    CTestView view({4, 9, 1}, {});
    CBatchedRenderQueue q(8);
    q.SetView(&view, 0);
    EXPECT_EQ(q.GetListCount(), 3u);
    EXPECT_EQ(q.GetPosition(9), 1u);
    EXPECT_EQ(q.GetPosition(0), IHLRenderQueue::NOT_SERVED);
    CTestMaterial material({9});
    Add(q, &material, 1);
    EXPECT_EQ(q.GetItems()[0].m_Key >> 58, 1u);
    q.SetView(nullptr, 9);
    EXPECT_EQ(q.GetItemCount(), 0u);
    EXPECT_EQ(q.GetListItemCount(9), 0u);
    EXPECT_EQ(q.GetPosition(4), IHLRenderQueue::NOT_SERVED);
    EXPECT_EQ(q.GetPosition(9), 0u);
    EXPECT_EQ(q.GetMemoryUsage(), 8u * 16 + sizeof(CBatchedRenderQueue));
}

} // namespace
