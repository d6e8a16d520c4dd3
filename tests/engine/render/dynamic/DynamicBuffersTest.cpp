// The per-frame dynamic buffers: reservations, overflow, the rewind and the
// alternating buffer sets.
#include "DynamicFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using DynamicBuffersTest = DynamicFixture;

TEST_F(DynamicBuffersTest, ReservationsAlignAndLockTheFirstRangeWithDiscard)
{
    UseBuffers(1, 4096, 1024);
    struct SCase {
        const char* m_Name;
        uint64_t m_Size;
        uint32_t m_Alignment;
        bool m_Ok;
        uint32_t m_Offset;
        uint32_t m_LockMode;
    };
    // Each reservation adds its rounded size plus its alignment to the fill.
    const SCase cases[] = {
        {"first range", 10, 16, true, 0, 2},
        {"aligned after the first", 20, 16, true, 32, 1},
        {"zero bytes", 0, 16, false, CDynamicBuffers::NO_OFFSET, 0},
        {"alignment not a power of two", 8, 12, false, CDynamicBuffers::NO_OFFSET, 0},
        {"past 32 bits", 0x100000000ull, 16, false, CDynamicBuffers::NO_OFFSET, 0},
        {"alignment 0 counts as 1", 3, 0, true, 80, 1},
        {"big alignment", 4, 256, true, 256, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        FakeBackEnd::Get().m_Calls.clear();
        uint32_t offset = 12345;
        void* p = m_Buffers->AllocVertices(&offset, c.m_Size, c.m_Alignment);
        EXPECT_EQ(p != nullptr, c.m_Ok);
        EXPECT_EQ(offset, c.m_Offset);
        const auto locks = FakeBackEnd::Get().Calls(22);
        ASSERT_EQ(locks.size(), c.m_Ok ? 1u : 0u);
        if (c.m_Ok) {
            EXPECT_EQ(locks[0].m_Args[0], c.m_Offset);
            EXPECT_EQ(locks[0].m_Args[2], c.m_LockMode);
            EXPECT_EQ(p, VertexBytes() + c.m_Offset);
        }
    }
}

TEST_F(DynamicBuffersTest, OverflowFailsKeepsTheFillAndIsReportedByTheRewind)
{
    UseBuffers(1, 256, 64);
    uint32_t offset = 0;
    ASSERT_NE(m_Buffers->AllocVertices(&offset, 200, 16), nullptr);
    EXPECT_EQ(m_Buffers->AllocVertices(&offset, 100, 16), nullptr);
    EXPECT_EQ(offset, CDynamicBuffers::NO_OFFSET);
    // The failed range still counts so the rewind sees what the frame asked for.
    EXPECT_EQ(m_Buffers->GetVertexFill(), (208u + 16u) + (112u + 16u));
    EXPECT_EQ(m_Buffers->AllocIndices(&offset, 100, 2), nullptr);
    uint32_t vertexFill = 0, indexFill = 0;
    m_Buffers->Discard(&vertexFill, &indexFill);
    EXPECT_EQ(vertexFill, 352u);
    EXPECT_EQ(indexFill, 102u);
    EXPECT_EQ(m_Buffers->GetVertexFill(), 0u);
    ASSERT_NE(m_Buffers->AllocVertices(&offset, 100, 16), nullptr);
    EXPECT_EQ(offset, 0u);
}

TEST_F(DynamicBuffersTest, ConsecutiveFramesUseDifferentBuffersWithTwoSets)
{
    for (uint32_t sets : {1u, 2u, 5u}) {
        SCOPED_TRACE(sets);
        UseBuffers(sets, 1024, 256);
        const uint32_t expected = sets < 2 ? 1 : 2;
        EXPECT_EQ(m_Buffers->GetSetCount(), expected);
        std::vector<RGeometryBuffer*> seen;
        for (int frame = 0; frame < 4; ++frame) {
            uint32_t offset = 0;
            ASSERT_NE(m_Buffers->AllocVertices(&offset, 16, 16), nullptr);
            seen.push_back(m_Buffers->GetVertexBuffer());
            m_Buffers->Discard(nullptr, nullptr);
        }
        for (int frame = 1; frame < 4; ++frame)
            EXPECT_EQ(seen[frame] != seen[frame - 1], expected == 2) << frame;
        EXPECT_EQ(seen[0], seen[2]);
        g_Renderer = m_SavedRenderer;
    }
}

TEST_F(DynamicBuffersTest, ReleaseGoesIndexBuffersFirstLastSetFirst)
{
    UseBuffers(2, 1024, 256);
    EXPECT_EQ(FakeBackEnd::Get().Calls(18).size(), 2u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(24).size(), 2u);
    FakeBackEnd::Get().m_Calls.clear();
    m_Buffers->Release();
    EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{25, 25, 19, 19}));
    EXPECT_EQ(m_Buffers->GetVertexBuffer(), nullptr);
    EXPECT_EQ(m_Buffers->AllocVertices(nullptr, 16, 16), nullptr);
}

TEST_F(DynamicBuffersTest, RangesReservedFromManyThreadsNeverOverlap)
{
    // The fake back end records calls without a lock: reserve through a
    // table whose lock answers the address only.
    m_Ops.RLockVertexBuffer = [](RGeometryBuffer* b, uint32_t offset, uint32_t, uint32_t) -> void* {
        return FakeBackEnd::BufferOf(b)->m_Bytes.data() + offset;
    };
    UseBuffers(1, 1 << 20, 1024);
    constexpr int THREADS = 8;
    constexpr int EACH = 500;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> ranges(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) {
                const uint32_t size = 4 + uint32_t((t * 7 + i) % 61);
                const uint32_t alignment = 1u << ((t + i) % 5);
                uint32_t offset = 0;
                if (m_Buffers->AllocVertices(&offset, size, alignment) != nullptr) {
                    EXPECT_EQ(offset % alignment, 0u);
                    ranges[t].push_back({offset, size});
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<std::pair<uint32_t, uint32_t>> all;
    for (const auto& r : ranges)
        all.insert(all.end(), r.begin(), r.end());
    ASSERT_EQ(all.size(), size_t(THREADS * EACH));
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LE(all[i - 1].first + all[i - 1].second, all[i].first);
}

} // namespace
