// Render surfaces: stream layout, shared declarations, pooled buffers, locks,
// postponed uploads, instances, release rules, device loss and null mode.
#include "FakeBackEnd.h"
#include "LogCapture.h"
#include "RenderFixture.h"
#include "ThreadContextFixture.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/surfaces/SurfaceManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

constexpr int32_t NO_STREAM = -1;

constexpr uint32_t Desc(int32_t usage, uint32_t index, int32_t type, int32_t stream, uint32_t flags = 0)
{
    return (uint32_t(usage) & 0x1F) | (index << 5) | ((uint32_t(type) & 0x7F) << 9) |
           ((uint32_t(stream) & 0x1F) << 16) | flags;
}

constexpr int32_t POS = EVertexUsage::POSITION;
constexpr int32_t NRM = EVertexUsage::NORMAL;
constexpr int32_t TEX = EVertexUsage::TEXCOORD;
constexpr int32_t COL = EVertexUsage::COLOR;
constexpr int32_t FLOAT2 = 1;
constexpr int32_t FLOAT3 = 2;
constexpr int32_t FLOAT4 = 3;
constexpr int32_t COLOUR = 4;

class SurfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        FakeBackEnd::Get().Reset();
        m_Ops = FakeBackEnd::Get().MakeOps();
        m_Manager = std::make_unique<CSurfaceManager>(false);
        m_Manager->SetBackEnd(&m_Ops);
    }
    void TearDown() override
    {
        m_Manager.reset();
        EXPECT_EQ(FakeBackEnd::Get().m_LiveLayouts, 0);
        EXPECT_EQ(FakeBackEnd::Get().m_LiveBuffers, 0);
    }
    CSurface* Make(std::vector<uint32_t> descs, uint32_t vertices, std::vector<uint32_t> ranges = {},
                   uint32_t flags = 0)
    {
        return m_Manager->CreateSurface(5, "test", descs.data(), static_cast<uint8_t>(descs.size()), vertices,
                                        ranges.data(), static_cast<int32_t>(ranges.size()), flags);
    }
    FakeBackEnd& Fake() { return FakeBackEnd::Get(); }

    SRendererAPIOps m_Ops{};
    std::unique_ptr<CSurfaceManager> m_Manager;
};

struct SElementExpect {
    int32_t m_Usage;
    uint32_t m_Index;
    int32_t m_Stream;
    uint8_t m_Offset;
    uint8_t m_Stride;
};

TEST_F(SurfaceTest, ElementsAreOrderedAndLaidOutInStreams)
{
    struct SCase {
        const char* m_Name;
        std::vector<uint32_t> m_Descs;
        std::vector<SElementExpect> m_Expect;
    };
    const SCase cases[] = {
        {"no stream given: one stream each",
         {Desc(POS, 0, FLOAT3, NO_STREAM), Desc(NRM, 0, FLOAT3, NO_STREAM), Desc(TEX, 0, FLOAT2, NO_STREAM)},
         {{POS, 0, 0, 0, 12}, {NRM, 0, 1, 0, 12}, {TEX, 0, 2, 0, 8}}},
        {"one stream",
         {Desc(POS, 0, FLOAT3, 0), Desc(NRM, 0, FLOAT3, 0), Desc(TEX, 0, FLOAT2, 0)},
         {{POS, 0, 0, 0, 32}, {NRM, 0, 0, 12, 0}, {TEX, 0, 0, 24, 0}}},
        {"sorted by usage and index",
         {Desc(TEX, 1, FLOAT2, 0), Desc(POS, 0, FLOAT3, 0), Desc(TEX, 0, FLOAT2, 0)},
         {{POS, 0, 0, 0, 28}, {TEX, 0, 0, 12, 0}, {TEX, 1, 0, 20, 0}}},
        {"given streams move past the ungiven ones",
         {Desc(POS, 0, FLOAT3, 1), Desc(NRM, 0, FLOAT3, NO_STREAM)},
         {{NRM, 0, 0, 0, 12}, {POS, 0, 2, 0, 12}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        CSurface* s = Make(c.m_Descs, 10);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->m_ElementCount, c.m_Expect.size());
        uint32_t pooled = 0;
        for (size_t i = 0; i < c.m_Expect.size(); ++i) {
            const SSurfaceElement& e = s->m_Elements[i];
            EXPECT_EQ(VertexDesc::Usage(e.m_Desc), c.m_Expect[i].m_Usage) << i;
            EXPECT_EQ(VertexDesc::UsageIndex(e.m_Desc), c.m_Expect[i].m_Index) << i;
            EXPECT_EQ(VertexDesc::Stream(e.m_Desc), c.m_Expect[i].m_Stream) << i;
            EXPECT_EQ(e.m_Offset, c.m_Expect[i].m_Offset) << i;
            EXPECT_EQ(e.m_Stride, c.m_Expect[i].m_Stride) << i;
            EXPECT_NE(e.m_Buffer, nullptr) << i;
            pooled += e.m_Stride * 12u; // 10 vertices round up to 12
        }
        EXPECT_EQ(s->m_PooledBytes, pooled);
        // Streams follow each other in the one pool region.
        uint32_t expectOffset = s->m_Elements[0].m_BufferOffset;
        for (uint32_t h = 0; h < s->m_ElementCount; h = s->m_Elements[h].m_NextStream) {
            EXPECT_EQ(s->m_Elements[h].m_BufferOffset, expectOffset);
            expectOffset += s->m_Elements[h].m_Stride * 12u;
        }
        m_Manager->ReleaseSurface(&s, false);
        EXPECT_EQ(s, nullptr);
    }
}

TEST_F(SurfaceTest, SurfaceWithoutVerticesHasOnlyADrawStream)
{
    CSurface* s = Make({Desc(POS, 0, FLOAT3, NO_STREAM), Desc(COL, 0, COLOUR, NO_STREAM), Desc(TEX, 0, FLOAT2, 2)}, 0);
    ASSERT_NE(s, nullptr);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(s->m_Elements[i].m_Desc & FVertexElement::DRAW_STREAM);
        EXPECT_TRUE(s->m_Elements[i].m_Desc & FVertexElement::DYNAMIC);
        EXPECT_EQ(s->m_Elements[i].m_Buffer, nullptr);
    }
    EXPECT_EQ(s->m_DrawStreamStride, 24);
    EXPECT_TRUE(s->m_Flags & FSurface::HAS_DRAW_STREAM);
    EXPECT_EQ(s->m_PooledBytes, 0u);
    EXPECT_TRUE(Fake().Calls(18).empty()) << "no buffer at all";
    const uint8_t* offsets = s->m_Declaration->m_DrawStreamOffsets;
    EXPECT_EQ(offsets[0], 0);   // position
    EXPECT_EQ(offsets[3], 12);  // texture coordinate 0
    EXPECT_EQ(offsets[11], 20); // colour 0
    EXPECT_EQ(offsets[1], 24);  // normal absent: the stride
    m_Manager->ReleaseSurface(&s, false);
}

TEST_F(SurfaceTest, SystemOnlyElementsSortLastAndStayOutOfTheDeclaration)
{
    CSurface* s = Make(
        {Desc(TEX, 1, FLOAT3, 0, FVertexElement::SYSTEM_ONLY), Desc(POS, 0, FLOAT3, 0), Desc(NRM, 0, FLOAT3, 0)}, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(VertexDesc::Usage(s->m_Elements[2].m_Desc), TEX);
    EXPECT_TRUE(s->m_Elements[2].m_Desc & FVertexElement::SYSTEM_ONLY);
    EXPECT_EQ(s->m_Declaration->m_Used, 2u);
    EXPECT_NE(s->m_Elements[2].m_SystemCopy, nullptr);
    EXPECT_EQ(s->m_Elements[2].m_Buffer, nullptr);
    EXPECT_EQ(s->m_PooledBytes, 24u * 4u);
    // A system-only element locks straight into its copy.
    uint8_t* p = static_cast<uint8_t*>(CSurface::Lock(s, TEX, 1, 1, 1));
    EXPECT_EQ(p, s->m_Elements[2].m_SystemCopy + 12);
    CSurface::Unlock(s, TEX, 1);
    EXPECT_TRUE(Fake().Calls(22).empty());
    m_Manager->ReleaseSurface(&s, false);
}

TEST_F(SurfaceTest, EqualTablesShareOneDeclaration)
{
    const std::vector<uint32_t> descs = {Desc(POS, 0, FLOAT3, 0), Desc(TEX, 0, FLOAT2, 0)};
    CSurface* a = Make(descs, 4);
    CSurface* b = Make(descs, 8);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->m_Declaration, b->m_Declaration);
    EXPECT_EQ(a->m_BaseDeclaration, a->m_Declaration);
    EXPECT_EQ(a->m_Declaration->m_RefCount, 4u);
    EXPECT_EQ(Fake().Calls(30).size(), 1u);
    m_Manager->ReleaseSurface(&a, false);
    EXPECT_EQ(b->m_Declaration->m_RefCount, 2u);
    EXPECT_TRUE(Fake().Calls(31).empty());
    m_Manager->ReleaseSurface(&b, false);
    EXPECT_EQ(Fake().Calls(31).size(), 1u);
    EXPECT_EQ(m_Manager->GetDeclarationCount(), 0u);
}

TEST_F(SurfaceTest, PoolsHandOutRegionsAndReleaseWholeBlocks)
{
    RGeometryBuffer* h1 = nullptr;
    RGeometryBuffer* h2 = nullptr;
    uint32_t o1 = 99, o2 = 99;
    m_Manager->GetVertexBuffer(&h1, &o1, 100);
    m_Manager->GetVertexBuffer(&h2, &o2, 100);
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(o1, 0u);
    EXPECT_EQ(o2, 112u) << "100 bytes take 112";
    ASSERT_EQ(Fake().Calls(18).size(), 1u);
    EXPECT_EQ(Fake().Calls(18)[0].m_Args[0], 262144u);
    EXPECT_EQ(Fake().Calls(18)[0].m_Args[2], 63u);
    EXPECT_TRUE(m_Manager->ReleaseVertexBuffer(h1, 100));
    EXPECT_TRUE(Fake().Calls(19).empty()) << "half of the block is still out";
    EXPECT_EQ(m_Manager->GetVertexPool().front().m_GivenBack, 112u);
    EXPECT_TRUE(m_Manager->ReleaseVertexBuffer(h2, 100));
    EXPECT_EQ(Fake().Calls(19).size(), 1u);
    EXPECT_FALSE(m_Manager->ReleaseVertexBuffer(h2, 100)) << "no longer a pool block";

    RGeometryBuffer* big = nullptr;
    uint32_t bigOffset = 0;
    m_Manager->GetVertexBuffer(&big, &bigOffset, 300001);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Fake().Calls(18).back().m_Args[0], 300016u) << "a block of exactly the rounded request";
    EXPECT_TRUE(m_Manager->ReleaseVertexBuffer(big, 300001));

    RGeometryBuffer* i1 = nullptr;
    RGeometryBuffer* i2 = nullptr;
    uint32_t io1 = 0, io2 = 0;
    m_Manager->GetIndexBuffer(&i1, &io1, 10);
    m_Manager->GetIndexBuffer(&i2, &io2, 6);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(io2, 10u) << "index regions are not rounded";
    EXPECT_EQ(Fake().Calls(24).back().m_Args[0], 131072u);
    EXPECT_TRUE(m_Manager->ReleaseIndexBuffer(i1, 10));
    EXPECT_TRUE(m_Manager->ReleaseIndexBuffer(i2, 6));
    EXPECT_EQ(Fake().Calls(25).size(), 1u);
}

TEST_F(SurfaceTest, RegisteredDataIsCopiedIntoAPoolRegion)
{
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    RGeometryBuffer* h = nullptr;
    uint32_t offset = 0;
    ASSERT_TRUE(m_Manager->RegisterVertexBuffer(data, 5, &h, &offset));
    EXPECT_EQ(std::memcmp(FakeBackEnd::BufferOf(h)->m_Bytes.data() + offset, data, 5), 0);
    EXPECT_TRUE(m_Manager->ReleaseVertexBuffer(h, 5));
    Fake().m_FailMaps = true;
    EXPECT_FALSE(m_Manager->RegisterIndexBuffer(data, 5, &h, &offset));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(m_Manager->GetIndexPool().size(), 0u) << "the region went back with its block";
    Fake().m_FailMaps = false;
    // A block that wraps another owner's buffer is never allocated from and
    // leaves without a release.
    RGeometryBuffer* foreign = reinterpret_cast<RGeometryBuffer*>(uintptr_t(0x40));
    m_Manager->AddVertexBufferBlock(foreign, 4096);
    ASSERT_TRUE(m_Manager->RegisterVertexBuffer(data, 5, &h, &offset));
    EXPECT_NE(h, foreign);
    m_Manager->UnregisterVertexBuffer(foreign);
    EXPECT_EQ(m_Manager->GetVertexPool().size(), 1u);
    EXPECT_TRUE(m_Manager->ReleaseVertexBuffer(h, 5));
}

TEST_F(SurfaceTest, RequestsBeyondThirtyTwoBitsAreRefusedWithNothingLeft)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::STRIP_CR);
    struct SCase {
        const char* m_Name;
        std::vector<uint32_t> m_Descs;
        uint32_t m_Vertices;
        std::vector<uint32_t> m_Ranges;
    };
    const SCase cases[] = {
        {"stride x vertices", {Desc(POS, 0, FLOAT4, 0)}, 0x40000000u, {}},
        {"pooled sum", {Desc(POS, 0, FLOAT4, 0), Desc(NRM, 0, FLOAT4, 1)}, 0x0C000000u, {}},
        {"private buffer", {Desc(POS, 0, FLOAT4, 0, FVertexElement::PRIVATE_BUFFER)}, 0x40000000u, {}},
        {"index bytes", {Desc(POS, 0, FLOAT3, 0)}, 4, {0x80000000u, 0x80000000u}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(Make(c.m_Descs, c.m_Vertices, c.m_Ranges), nullptr);
        EXPECT_EQ(m_Manager->GetSurfaceCount(), 0u);
        EXPECT_EQ(m_Manager->GetVertexPool().size(), 0u);
        EXPECT_EQ(m_Manager->GetDeclarationCount(), 0u);
    }
    RGeometryBuffer* h = reinterpret_cast<RGeometryBuffer*>(uintptr_t(1));
    uint32_t offset = 7;
    const size_t created = Fake().Calls(18).size();
    m_Manager->GetVertexBuffer(&h, &offset, 0xFFFFFFF8u);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(Fake().Calls(18).size(), created);
    EXPECT_EQ(Fake().m_LiveBuffers, 0) << "a region taken before the refusal went back";
}

TEST_F(SurfaceTest, DescriptorsOutsideTheirTablesAreRefused)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::STRIP_CR);
    const uint32_t bad[] = {
        Desc(POS, 0, FLOAT3, 20),     // stream 20
        Desc(POS, 0, 40, 0),          // type 40
        Desc(15, 0, FLOAT3, 0),       // usage 15
        Desc(POS, 0, -1, 0),          // type -1
        Desc(-3, 0, FLOAT3, 0),       // usage -3
        Desc(TEX, 0, FLOAT2, -5),     // stream read as -5
        Desc(POS, 0, FLOAT4, 0) | 0u, // (valid, checked below)
    };
    for (size_t i = 0; i + 1 < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        log.Clear();
        EXPECT_EQ(Make({Desc(NRM, 0, FLOAT3, 0), bad[i]}, 4), nullptr);
        EXPECT_TRUE(log.Contains("bad descriptor")) << CLogCapture::Text();
    }
    CSurface* ok = Make({bad[std::size(bad) - 1]}, 4);
    EXPECT_NE(ok, nullptr);
    m_Manager->ReleaseSurface(&ok, false);
    // Seventeen single-element streams would need stream 16.
    std::vector<uint32_t> many(16, Desc(TEX, 0, FLOAT2, NO_STREAM));
    many.push_back(Desc(POS, 0, FLOAT3, NO_STREAM));
    EXPECT_EQ(m_Manager->CreateSurface(0, "many", many.data(), 17, 4, nullptr, 0, 0), nullptr);
    std::vector<uint32_t> drawPastLast(14, Desc(TEX, 0, FLOAT2, NO_STREAM));
    drawPastLast.push_back(Desc(POS, 0, FLOAT3, 0, FVertexElement::DYNAMIC));
    drawPastLast.push_back(Desc(NRM, 0, FLOAT3, 1));
    EXPECT_EQ(m_Manager->CreateSurface(0, "draw", drawPastLast.data(), 16, 4, nullptr, 0, 0), nullptr)
        << "the draw stream would be stream 16";
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0u);
}

TEST_F(SurfaceTest, LockWidensThePendingRangeWithinTheSurface)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::STRIP_CR);
    CSurface* s = Make({Desc(POS, 0, FLOAT3, 0)}, 20);
    ASSERT_NE(s, nullptr);
    SSurfaceElement& e = s->m_Elements[0];
    uint8_t* p = static_cast<uint8_t*>(CSurface::Lock(s, POS, 0, 10, 5));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(e.m_PendingFirst, 0u);
    EXPECT_EQ(e.m_PendingCount, 15u);
    const SFakeCall map = Fake().Calls(22).back();
    EXPECT_EQ(map.m_Args[0], e.m_BufferOffset + 10u * 12u);
    EXPECT_EQ(map.m_Args[1], 5u * 12u);
    EXPECT_EQ(map.m_Args[2], 0u);
    EXPECT_EQ(p, FakeBackEnd::BufferOf(e.m_Buffer)->m_Bytes.data() + e.m_BufferOffset + 120);
    EXPECT_EQ(CSurface::Lock(s, POS, 0, 18, 5), nullptr) << "past vertex 20";
    EXPECT_EQ(CSurface::Lock(s, POS, 0, 0xFFFFFFF0u, 0x20), nullptr) << "a sum that wraps 32 bits";
    EXPECT_EQ(e.m_PendingCount, 15u);
    EXPECT_EQ(CSurface::Lock(s, NRM, 0, 0, 1), nullptr) << "no such element";
    CSurface::Unlock(s, POS, 0);
    EXPECT_EQ(Fake().Calls(23).size(), 1u);
    EXPECT_EQ(e.m_PendingCount, 0u);
    EXPECT_EQ(e.m_Clean, 1);
    m_Manager->ReleaseSurface(&s, false);
}

TEST_F(SurfaceTest, WholeLocksOfDynamicPrivateStreamsDiscard)
{
    CSurface* s = Make({Desc(POS, 0, FLOAT3, 0, FVertexElement::PRIVATE_BUFFER | FVertexElement::DYNAMIC)}, 8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Fake().Calls(18).back().m_Args[0], 8u * 12u);
    EXPECT_EQ(Fake().Calls(18).back().m_Args[1], 1u);
    EXPECT_EQ(Fake().Calls(18).back().m_Args[2], 5u) << "the caller's category";
    ASSERT_NE(CSurface::Lock(s, POS, 0, 0, 0), nullptr);
    EXPECT_EQ(Fake().Calls(22).back().m_Args[2], 2u);
    CSurface::Unlock(s, POS, 0);
    ASSERT_NE(CSurface::Lock(s, POS, 0, 0, 5), nullptr);
    EXPECT_EQ(Fake().Calls(22).back().m_Args[2], 0u);
    CSurface::Unlock(s, POS, 0);
    m_Manager->ReleaseSurface(&s, false);
    EXPECT_EQ(Fake().Calls(19).size(), 1u);
}

TEST_F(SurfaceTest, IndicesLockWithinTheSurface)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::STRIP_CR);
    CSurface* s = Make({Desc(POS, 0, FLOAT3, 0)}, 4, {6, 3});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_IndexCount, 9u);
    ASSERT_EQ(s->m_RangeCount, 2);
    EXPECT_EQ(s->m_Ranges[1].m_First, 6u + s->m_IndexOffset / 2);
    EXPECT_EQ(s->m_Ranges[1].m_Buffer, s->m_IndexBuffer);
    uint16_t* p = CSurface::LockIndices(s, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Fake().Calls(28).back().m_Args[1], 18u);
    CSurface::UnlockIndices(s);
    EXPECT_EQ(CSurface::LockIndices(s, 8, 2), nullptr);
    m_Manager->ReleaseSurface(&s, false);
    EXPECT_EQ(Fake().Calls(25).size(), 1u) << "all 18 index bytes came back";
}

TEST_F(SurfaceTest, InstancesShareTheParentOrOwnTheirStreams)
{
    CSurface* plain = Make({Desc(POS, 0, FLOAT3, 0)}, 4);
    ASSERT_NE(plain, nullptr);
    CSurface* same = m_Manager->CreateInstance(plain);
    EXPECT_EQ(same, plain);
    EXPECT_EQ(plain->m_RefCount.load(), 2);
    m_Manager->ReleaseSurface(&same, false);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 1u);
    m_Manager->ReleaseSurface(&plain, false);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0u);

    CSurface* base = Make({Desc(POS, 0, FLOAT3, 0),
                           Desc(TEX, 0, FLOAT2, 1, FVertexElement::INSTANCE_STREAM | FVertexElement::SYSTEM_COPY)},
                          6);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->m_Flags & FSurface::HAS_INSTANCE_STREAMS);
    EXPECT_EQ(base->m_Elements[1].m_Buffer, nullptr) << "made per instance";
    CSurface* inst = m_Manager->CreateInstance(base);
    ASSERT_NE(inst, base);
    EXPECT_EQ(inst->m_Parent, base);
    EXPECT_EQ(inst->m_Declaration, base->m_Declaration);
    EXPECT_EQ(inst->m_Elements[0].m_Buffer, base->m_Elements[0].m_Buffer);
    const size_t created = Fake().Calls(18).size();
    m_Manager->CreateInstanceStreams(inst, "terrain block");
    m_Manager->CreateInstanceStreams(inst, "terrain block");
    ASSERT_EQ(Fake().Calls(18).size(), created + 1) << "once only";
    EXPECT_EQ(Fake().Calls(18).back().m_Args[0], 8u * 8u);
    EXPECT_EQ(Fake().Calls(18).back().m_Args[2], 74u);
    EXPECT_NE(inst->m_Elements[1].m_Buffer, nullptr);
    EXPECT_NE(inst->m_Elements[1].m_SystemCopy, nullptr);
    m_Manager->ReleaseSurface(&inst, false);
    EXPECT_EQ(base->m_RefCount.load(), 1);
    EXPECT_EQ(base->m_Declaration->m_RefCount, 2u) << "instances take no declaration reference";
    m_Manager->ReleaseSurface(&base, false);
}

TEST_F(SurfaceTest, KeepBuffersLeavesCopiesAndIndicesAlone)
{
    CSurface* s = Make({Desc(POS, 0, FLOAT3, 0, FVertexElement::SYSTEM_COPY)}, 4, {3});
    ASSERT_NE(s, nullptr);
    uint8_t* copy = s->m_Elements[0].m_SystemCopy;
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(m_Manager->GetIndexPool().size(), 1u);
    m_Manager->ReleaseSurface(&s, true);
    EXPECT_EQ(m_Manager->GetIndexPool().size(), 1u);
    EXPECT_EQ(m_Manager->GetIndexPool().front().m_GivenBack, 0u);
    copy[0] = 1; // still ours
    std::free(copy);
    // The index block goes with the manager's own clean-up of the test.
    RGeometryBuffer* ib = m_Manager->GetIndexPool().front().m_Buffer;
    EXPECT_TRUE(m_Manager->ReleaseIndexBuffer(ib, 6));
}

TEST_F(SurfaceTest, NullDeviceSurfacesAreRecordsOnly)
{
    CSurfaceManager nullManager(true);
    nullManager.SetBackEnd(&m_Ops);
    const uint32_t descs[] = {Desc(POS, 0, FLOAT3, 0, FVertexElement::SYSTEM_COPY), Desc(TEX, 0, FLOAT2, 1)};
    const uint32_t ranges[] = {6};
    CSurface* s = nullManager.CreateSurface(0, "null", descs, 2, 4, ranges, 1, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_Declaration, nullptr);
    EXPECT_EQ(s->m_Elements[0].m_Buffer, nullptr);
    EXPECT_EQ(s->m_Elements[0].m_SystemCopy, nullptr);
    EXPECT_EQ(s->m_Ranges, nullptr);
    EXPECT_EQ(CSurface::Lock(s, POS, 0, 0, 0), nullptr);
    EXPECT_EQ(CSurface::LockIndices(s, 0, 0), nullptr);
    nullManager.CreateInstanceStreams(s, "x");
    nullManager.ReleaseSurface(&s, false);
    EXPECT_TRUE(Fake().m_Calls.empty()) << "no back-end call at all";
}

TEST_F(SurfaceTest, DeviceLossRebuildsDynamicStreamsFromTheirCopies)
{
    CSurface* s = Make({Desc(POS, 0, FLOAT3, 0,
                             FVertexElement::PRIVATE_BUFFER | FVertexElement::DYNAMIC | FVertexElement::SYSTEM_COPY),
                        Desc(TEX, 0, FLOAT2, 1)},
                       4);
    ASSERT_NE(s, nullptr);
    uint8_t* p = static_cast<uint8_t*>(CSurface::Lock(s, POS, 0, 0, 0));
    ASSERT_EQ(p, s->m_Elements[0].m_SystemCopy);
    for (uint32_t i = 0; i < 48; ++i)
        p[i] = static_cast<uint8_t>(i + 1);
    CSurface::Unlock(s, POS, 0);
    RGeometryBuffer* pooled = s->m_Elements[1].m_Buffer;
    m_Manager->ReleaseDeviceBuffers();
    EXPECT_EQ(s->m_Elements[0].m_Buffer, nullptr);
    EXPECT_EQ(s->m_Elements[1].m_Buffer, pooled) << "static pool data is kept";
    m_Manager->RecreateDeviceBuffers();
    ASSERT_NE(s->m_Elements[0].m_Buffer, nullptr);
    const SFakeCall create = Fake().Calls(18).back();
    EXPECT_EQ(create.m_Args[0], 48u);
    EXPECT_EQ(create.m_Args[2], 63u);
    EXPECT_EQ(Fake().Calls(22).back().m_Args[2], 2u);
    EXPECT_EQ(std::memcmp(FakeBackEnd::BufferOf(s->m_Elements[0].m_Buffer)->m_Bytes.data(), p, 48), 0);
    m_Manager->ReleaseSurface(&s, false);
}

TEST_F(SurfaceTest, PreparedBuffersAreUsedInPlace)
{
    const uint32_t counts[] = {6, 6};
    static const SDistanceBands bands{{10, 20, 30}, {100, 50, 25}};
    SSurfaceBuffersDesc d;
    d.m_IndexBuffer = reinterpret_cast<RGeometryBuffer*>(uintptr_t(0x100));
    d.m_IndexOffset = 40;
    d.m_VertexBuffer = reinterpret_cast<RGeometryBuffer*>(uintptr_t(0x200));
    d.m_StreamOffsets[0] = 1000;
    d.m_StreamOffsets[1] = 5000;
    d.m_Elements[0] = Desc(POS, 0, FLOAT3, 0, FVertexElement::EXTERNAL_BUFFER);
    d.m_Elements[1] = Desc(TEX, 0, FLOAT2, 0, FVertexElement::EXTERNAL_BUFFER);
    d.m_Elements[2] = Desc(NRM, 0, FLOAT3, 1, FVertexElement::EXTERNAL_BUFFER);
    d.m_ElementCount = 3;
    d.m_VertexCount = 8;
    d.m_IndexCounts = counts;
    d.m_RangeCount = 2;
    d.m_Bands = &bands;
    d.m_BaseVertex = static_cast<int32_t>(0x80000000u | 320); // a byte offset
    ASSERT_TRUE(m_Manager->CreateSurfaceFromBuffers(0, "mesh", d));
    CSurface* s = d.m_Surface;
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->m_Flags & FSurface::EXTERNAL_BUFFERS);
    EXPECT_EQ(s->m_Elements[1].m_Buffer, d.m_VertexBuffer);
    EXPECT_EQ(s->m_Elements[1].m_BufferOffset, 1012u) << "stream offset + offset in stream";
    EXPECT_EQ(s->m_Elements[2].m_BufferOffset, 5000u);
    EXPECT_EQ(s->m_Ranges[1].m_First, 6u + 20u);
    EXPECT_EQ(s->m_Ranges[1].m_Buffer, d.m_IndexBuffer);
    EXPECT_EQ(s->m_SummedStride, 32u);
    EXPECT_EQ(s->m_BaseVertex, 10u);
    EXPECT_EQ(s->m_Buffer, d.m_VertexBuffer);
    EXPECT_EQ(s->m_Bands, &bands);
    EXPECT_TRUE(Fake().Calls(18).empty());
    EXPECT_TRUE(Fake().Calls(24).empty());
    m_Manager->ReleaseSurface(&s, false);
    EXPECT_TRUE(Fake().Calls(19).empty());
    EXPECT_TRUE(Fake().Calls(25).empty());
}

TEST_F(SurfaceTest, ListNodesAreKeptInBlocksAndCompacted)
{
    std::vector<CSurface*> surfaces;
    for (int i = 0; i < 40; ++i)
        surfaces.push_back(Make({Desc(POS, 0, FLOAT3, 0)}, 0));
    EXPECT_EQ(m_Manager->GetNodeBlockCount(), 2u);
    for (int i = 1; i < 40; ++i)
        m_Manager->ReleaseSurface(&surfaces[i], false);
    m_Manager->CompactSurfaceLists();
    EXPECT_EQ(m_Manager->GetNodeBlockCount(), 1u);
    EXPECT_EQ(m_Manager->GetSurfaces(), std::vector<CSurface*>{surfaces[0]});
    m_Manager->ReleaseSurface(&surfaces[0], false);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0u);
}

TEST_F(SurfaceTest, ShutdownReportsAndFreesWhatIsLeft)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    Make({Desc(POS, 0, FLOAT3, 0)}, 4);
    m_Manager->AddIndexBufferBlock(reinterpret_cast<RGeometryBuffer*>(uintptr_t(0x80)), 64);
    m_Manager.reset();
    EXPECT_TRUE(log.Contains("WARNING [~CSurfaceManager] Num nondeleted surfaces 1\n")) << CLogCapture::Text();
    EXPECT_TRUE(log.Contains("[~CSurfaceManager] Num nondeleted index buffers 1\n"));
    EXPECT_FALSE(log.Contains("nondeleted vertex buffers")) << "the surface's region came back with it";
    EXPECT_FALSE(log.Contains("nondeleted vertex declarations"));
}

// ---- uploads postponed to the thread-context synchronisation

class SurfaceUploadTest : public ThreadContextFixture {
protected:
    void SetUp() override
    {
        ThreadContextFixture::SetUp();
        FakeBackEnd::Get().Reset();
        m_Ops = FakeBackEnd::Get().MakeOps();
        m_Manager = std::make_unique<CSurfaceManager>(false);
        m_Manager->SetBackEnd(&m_Ops);
        m_Surface = m_Manager->CreateSurface(0, "upload", m_Descs, 2, 4, nullptr, 0, 0);
        ASSERT_NE(m_Surface, nullptr);
        FakeBackEnd::Get().m_Calls.clear();
    }
    void TearDown() override
    {
        m_Manager->ReleaseSurface(&m_Surface, false);
        m_Manager.reset();
        ThreadContextFixture::TearDown();
    }
    void Fill(int32_t usage, uint8_t value)
    {
        uint8_t* p = static_cast<uint8_t*>(CSurface::Lock(m_Surface, usage, 0, 0, 0));
        ASSERT_NE(p, nullptr);
        std::memset(p, value, 12);
        CSurface::Unlock(m_Surface, usage, 0);
    }
    const uint32_t m_Descs[2] = {Desc(POS, 0, FLOAT3, NO_STREAM, FVertexElement::SYSTEM_COPY),
                                 Desc(NRM, 0, FLOAT3, NO_STREAM, FVertexElement::SYSTEM_COPY)};
    SRendererAPIOps m_Ops{};
    std::unique_ptr<CSurfaceManager> m_Manager;
    CSurface* m_Surface = nullptr;
};

TEST_F(SurfaceUploadTest, UploadsAtOnceFromTheRenderContextOrWithoutSeparateContexts)
{
    const struct {
        bool m_Separate;
        uint32_t m_Context;
    } cases[] = {{false, 1}, {true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Context);
        FakeBackEnd::Get().m_Calls.clear();
        m_Contexts->SetMultithreadedFrame(c.m_Separate);
        CThreadContextManager::SetContextIndex(c.m_Context);
        Fill(POS, 7);
        EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{22, 23}));
        EXPECT_EQ(m_Surface->m_Elements[0].m_Clean, 1);
        const SSurfaceElement& e = m_Surface->m_Elements[0];
        EXPECT_EQ(FakeBackEnd::BufferOf(e.m_Buffer)->m_Bytes[e.m_BufferOffset], 7);
    }
}

TEST_F(SurfaceUploadTest, OtherContextsQueueTheSurfaceOnceAndTheSyncUploads)
{
    m_Contexts->SetMultithreadedFrame(true);
    CThreadContextManager::SetContextIndex(1);
    Fill(POS, 3);
    Fill(NRM, 4);
    EXPECT_TRUE(FakeBackEnd::Get().m_Calls.empty()) << "nothing uploaded yet";
    EXPECT_EQ(m_Surface->m_Elements[0].m_Clean, 0);
    EXPECT_EQ(m_Surface->m_Elements[1].m_Clean, 0);
    EXPECT_NE(m_Surface->m_Node.GetSlotWord(), CThreadContextDataNodeBase::STATE_CLEAN);
    Sync();
    EXPECT_EQ(CThreadContextManager::GetSyncedCount(m_Block, 1), 1u) << "queued once for both elements";
    EXPECT_EQ(FakeBackEnd::Get().Calls(22).size(), 2u);
    for (const SSurfaceElement& e : {m_Surface->m_Elements[0], m_Surface->m_Elements[1]}) {
        EXPECT_EQ(e.m_Clean, 1);
        EXPECT_EQ(e.m_PendingCount, 0u);
    }
    EXPECT_EQ(
        FakeBackEnd::BufferOf(m_Surface->m_Elements[1].m_Buffer)->m_Bytes[m_Surface->m_Elements[1].m_BufferOffset], 4);
}

// ---- a surface drawn through the renderer's immediate context

class SurfaceDrawTest : public RecordingRenderer {
protected:
    void SetUp() override
    {
        RecordingRenderer::SetUp();
        ASSERT_EQ(Start(), 1);
        FakeBackEnd::Get().Reset();
        m_Saved = g_RendererAPI;
        m_Ops = FakeBackEnd::Get().MakeOps(g_RendererAPI->m_Ops);
        m_Api.m_Ops = &m_Ops;
        g_RendererAPI = &m_Api;
    }
    void TearDown() override
    {
        g_RendererAPI = m_Saved;
        RecordingRenderer::TearDown();
    }
    SRendererAPI* m_Saved = nullptr;
    SRendererAPIOps m_Ops{};
    SRendererAPI m_Api{};
};

TEST_F(SurfaceDrawTest, FilledSurfaceDrawsThroughTheImmediateContext)
{
    CSurfaceManager manager(false);
    const uint32_t descs[] = {Desc(POS, 0, FLOAT3, 0), Desc(COL, 0, COLOUR, 0)};
    const uint32_t ranges[] = {6};
    CSurface* s = manager.CreateSurface(0, "quad", descs, 2, 4, ranges, 1, 0);
    ASSERT_NE(s, nullptr);
    uint8_t* v = static_cast<uint8_t*>(CSurface::Lock(s, POS, 0, 0, 0));
    ASSERT_NE(v, nullptr);
    for (uint32_t i = 0; i < 4 * 16; ++i)
        v[i] = static_cast<uint8_t>(i);
    CSurface::Unlock(s, POS, 0);
    uint16_t* idx = CSurface::LockIndices(s, 0, 0);
    ASSERT_NE(idx, nullptr);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, quad, sizeof(quad));
    CSurface::UnlockIndices(s);

    CRenderContext* context = g_Renderer->GetImmediateContext(nullptr);
    ASSERT_NE(context, nullptr);
    context->BindSurfaceStreams(s, false);
    EXPECT_EQ(context->DrawSurface(s, &s->m_Ranges[0], 0), 1);

    EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{30, 18, 24, 22, 23, 28, 29, 101, 125}));
    const SFakeCall bind = FakeBackEnd::Get().Calls(101)[0];
    EXPECT_EQ(bind.m_Args[0], 0u);
    EXPECT_EQ(bind.m_Args[1], uint64_t(uintptr_t(s->m_Elements[0].m_Buffer)));
    EXPECT_EQ(bind.m_Args[3], 16u);
    const SFakeCall draw = FakeBackEnd::Get().Calls(125)[0];
    EXPECT_EQ(draw.m_Args[0], 3u);
    EXPECT_EQ(draw.m_Args[1], uint64_t(uintptr_t(s->m_IndexBuffer)));
    EXPECT_EQ(draw.m_Args[3], 4u);
    EXPECT_EQ(draw.m_Args[4], s->m_Ranges[0].m_First);
    EXPECT_EQ(draw.m_Args[5], 2u) << "six indices are two triangles";
    const std::vector<uint8_t>& vb = FakeBackEnd::BufferOf(s->m_Elements[0].m_Buffer)->m_Bytes;
    EXPECT_EQ(vb[s->m_Elements[0].m_BufferOffset + 63], 63);
    const std::vector<uint8_t>& ib = FakeBackEnd::BufferOf(s->m_IndexBuffer)->m_Bytes;
    EXPECT_EQ(std::memcmp(ib.data() + s->m_IndexOffset, quad, sizeof(quad)), 0);
    manager.ReleaseSurface(&s, false);
}

} // namespace

namespace {

TEST_F(SurfaceDrawTest, DeviceChangesRebuildTheDynamicStreams)
{
    CSurfaceManager manager(false);
    g_SurfaceManager = &manager;
    const uint32_t descs[] = {Desc(POS, 0, FLOAT3, 0, FVertexElement::PRIVATE_BUFFER | FVertexElement::DYNAMIC)};
    CSurface* s = manager.CreateSurface(0, "dynamic", descs, 1, 4, nullptr, 0, 0);
    ASSERT_NE(s, nullptr);
    FakeBackEnd::Get().m_Calls.clear();
    ASSERT_TRUE(m_Saved->m_Ops->RChangeDeviceState(nullptr, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0));
    EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{19, 18}));
    EXPECT_NE(s->m_Elements[0].m_Buffer, nullptr);
    EXPECT_EQ(g_RendererImpl->GetFlags() & CRenderer::FLAG_DEVICE_LOST, 0u);
    manager.ReleaseSurface(&s, false);
    g_SurfaceManager = nullptr;
}

} // namespace
