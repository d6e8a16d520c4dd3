// The geometry batch: bounded and unbounded ranges, flushing, refusals.
#include "DynamicFixture.h"
#include "enginecore/render/dynamic/GeometryBatch.h"

#include <cstring>

namespace {

constexpr uint32_t POSITION = 0x3F0400; // three floats, dynamic
constexpr uint32_t COLOUR = 0x3F080A;   // four bytes
constexpr uint32_t UV0 = 0x3F0205;      // two floats

class GeometryBatchTest : public DynamicFixture {
protected:
    /// Writes `count` vertices whose first float is their number.
    static void Write(CGeometryBatch& batch, uint32_t count, uint32_t first = 0)
    {
        for (uint32_t i = 0; i < count; ++i) {
            const float value = float(first + i);
            std::memcpy(batch.GetVertexPointer() + batch.GetLayout()[0], &value, 4);
            batch.NextVertex();
        }
    }
    float VertexValue(const SDrawRange& range, uint32_t stride, uint32_t i)
    {
        float f;
        std::memcpy(&f, VertexBytes() + range.m_VertexOffset + i * stride, 4);
        return f;
    }
};

TEST_F(GeometryBatchTest, BeginRefusalsReserveNothing)
{
    UseBuffers(1, 1 << 16, 1 << 12);
    CSurface* position = Make({POSITION});
    ASSERT_NE(position, nullptr);
    // A vertex wider than the staging's spill zone allows.
    std::vector<uint32_t> wide;
    for (uint32_t i = 0; i < 13; ++i)
        wide.push_back(0x3F0005 | (i << 5) | (3u << 9)); // texture coordinate i, four floats
    CSurface* wideSurface = Make(wide);
    ASSERT_NE(wideSurface, nullptr);
    ASSERT_GT(wideSurface->m_DrawStreamStride, CGeometryBatch::MAX_STRIDE);
    struct SCase {
        const char* m_Name;
        CSurface* m_Surface;
        int32_t m_Count;
        uint32_t m_VertexCount;
    };
    const SCase cases[] = {
        {"no surface", nullptr, 4, 0},
        {"zero primitives", position, 0, 0},
        {"type without vertices", position, 4, 0},
        {"stride above the limit", wideSurface, 4, 0},
        {"count past 32 bits of bytes", position, 0x7FFFFFFF, 0},
        {"more than the buffer", position, 100000, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        FakeBackEnd::Get().m_Calls.clear();
        CGeometryBatch batch;
        const uint32_t type = std::strcmp(c.m_Name, "type without vertices") == 0 ? 5 : 3;
        EXPECT_FALSE(CGeometryBatch::Begin(batch, c.m_Surface, type, c.m_Count, c.m_VertexCount));
        EXPECT_TRUE(FakeBackEnd::Get().Calls(22).empty());
        EXPECT_FALSE(CGeometryBatch::End(batch));
    }
}

TEST_F(GeometryBatchTest, BoundedBatchNeverWritesPastItsRange)
{
    UseBuffers(1, 1 << 16, 1 << 12);
    CSurface* surface = Make({POSITION, COLOUR, UV0});
    const uint32_t stride = surface->m_DrawStreamStride;
    CGeometryBatch batch;
    ASSERT_TRUE(CGeometryBatch::Begin(batch, surface, 3, 30, 0)); // 90 vertices
    const SDrawRange reserved = batch.GetRange();
    const uint32_t end = reserved.m_VertexOffset + 90 * stride;
    std::memset(VertexBytes() + end, 0xAB, 256);
    Write(batch, 120);
    EXPECT_EQ(batch.GetDropped(), 30u);
    ASSERT_TRUE(CGeometryBatch::End(batch));
    const SDrawRange range = batch.GetRange();
    EXPECT_EQ(range.m_PrimitiveCount, 30u);
    EXPECT_EQ(range.m_VertexCount, 90u);
    EXPECT_EQ(range.m_IndexOffset, -1);
    for (uint32_t i = 0; i < 90; ++i)
        ASSERT_EQ(VertexValue(range, stride, i), float(i)) << i;
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(VertexBytes()[end + i], 0xAB) << i;
}

TEST_F(GeometryBatchTest, IndexedBatchCountsPrimitivesFromIndices)
{
    UseBuffers(1, 1 << 16, 1 << 12);
    CSurface* surface = Make({POSITION});
    CGeometryBatch batch;
    ASSERT_TRUE(CGeometryBatch::Begin(batch, surface, 3, 300, 4)); // 900 indices over 4 vertices
    Write(batch, 4);
    for (uint32_t i = 0; i < 905; ++i)
        batch.AddIndex(uint16_t(i % 4));
    EXPECT_EQ(batch.GetDropped(), 5u);
    ASSERT_TRUE(CGeometryBatch::End(batch));
    const SDrawRange range = batch.GetRange();
    EXPECT_EQ(range.m_PrimitiveCount, 300u);
    ASSERT_GE(range.m_IndexOffset, 0);
    for (uint32_t i = 0; i < 900; ++i) {
        uint16_t v;
        std::memcpy(&v, IndexBytes() + range.m_IndexOffset + 2 * i, 2);
        ASSERT_EQ(v, i % 4) << i;
    }
}

TEST_F(GeometryBatchTest, UnboundedBatchReservesWhatWasWritten)
{
    UseBuffers(1, 1 << 18, 1 << 12);
    CSurface* surface = Make({POSITION, COLOUR, UV0});
    const uint32_t stride = surface->m_DrawStreamStride;
    struct SCase {
        const char* m_Name;
        uint32_t m_Vertices;
        uint32_t m_Primitives;
    };
    const SCase cases[] = {
        {"below one staging block", 3 * 10, 10},
        {"past a heap block", 3 * 1000, 1000},
        {"nothing written", 0, 0},
        {"a partial primitive", 2, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ASSERT_LT(c.m_Vertices * stride, 1u << 18);
        CGeometryBatch batch;
        ASSERT_TRUE(CGeometryBatch::Begin(batch, surface, 3, -1, 0));
        EXPECT_TRUE(batch.IsUnbounded());
        Write(batch, c.m_Vertices, 7);
        EXPECT_EQ(CGeometryBatch::End(batch), c.m_Primitives != 0);
        const SDrawRange range = batch.GetRange();
        EXPECT_EQ(range.m_PrimitiveCount, c.m_Primitives);
        if (c.m_Vertices > 0)
            for (uint32_t i = 0; i < c.m_Vertices; ++i)
                ASSERT_EQ(VertexValue(range, stride, i), float(7 + i)) << i;
        m_Buffers->Discard(nullptr, nullptr);
    }
}

TEST_F(GeometryBatchTest, FailedIndexReservationGivesTheVertexRangeBack)
{
    UseBuffers(1, 1 << 16, 64);
    CSurface* surface = Make({POSITION});
    CGeometryBatch batch;
    FakeBackEnd::Get().m_Calls.clear();
    EXPECT_FALSE(CGeometryBatch::Begin(batch, surface, 3, 100, 10));
    EXPECT_EQ(FakeBackEnd::Get().Calls(22).size(), 1u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(23).size(), 1u);
}

} // namespace
