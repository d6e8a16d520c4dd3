// A render context's immediate-mode geometry: ranges, restarts and carried
// strip vertices, against real dynamic buffers in the fake back end.
#include "DynamicFixture.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/materials/Material.h"

#include <cstring>

namespace {

constexpr uint32_t POSITION = 0x3F0400; // three floats, dynamic

class CPlainPass : public IMaterialPass {
public:
    const void* GetProgram() const override { return nullptr; }
    void CommitState(CRenderContext&) override {}
};

class COnePass : public IMaterial {
public:
    IMaterialPass* GetPass(uint32_t technique) override { return technique == 0 ? &m_Pass : nullptr; }
    CPlainPass m_Pass;
};

class ImmediateGeometryTest : public DynamicFixture {
protected:
    void SetUp() override
    {
        DynamicFixture::SetUp();
        UseBuffers(1, 1 << 16, 1 << 12);
        m_Context = std::make_unique<CRenderContext>(reinterpret_cast<SRenderContext*>(uintptr_t(0x7000)), false);
        m_Surface = Make({POSITION});
        ASSERT_NE(m_Surface, nullptr);
    }
    void TearDown() override
    {
        m_Context.reset();
        DynamicFixture::TearDown();
    }
    /// Writes vertex `value` at the write pointer and moves on.
    void Vertex(float value)
    {
        uint8_t* p = m_Context->GetWritePointer();
        std::memcpy(p + m_Context->GetVertexLayout()[0], &value, 4);
        m_Context->NextVertex();
    }
    /// The draws sent: {primitive type, primitive count} and the vertex data
    /// each one drew (from the stream binding before it).
    struct SDraw {
        uint64_t m_Type;
        uint64_t m_Count;
        std::vector<float> m_Values;
    };
    std::vector<SDraw> Draws(uint32_t verticesPerPrimitive, uint32_t extra)
    {
        std::vector<SDraw> out;
        uint64_t offset = 0;
        for (const SFakeCall& c : FakeBackEnd::Get().m_Calls) {
            if (c.m_Slot == 101)
                offset = c.m_Args[2];
            if (c.m_Slot != 124)
                continue;
            SDraw d{c.m_Args[0], c.m_Args[2], {}};
            const uint64_t n = d.m_Count * verticesPerPrimitive + extra;
            for (uint64_t i = 0; i < n; ++i) {
                float f;
                std::memcpy(&f, VertexBytes() + offset + i * m_Surface->m_DrawStreamStride, 4);
                d.m_Values.push_back(f);
            }
            out.push_back(d);
        }
        return out;
    }
    std::unique_ptr<CRenderContext> m_Context;
    CSurface* m_Surface = nullptr;
    COnePass m_Material;
};

TEST_F(ImmediateGeometryTest, BeginRefusals)
{
    struct SCase {
        const char* m_Name;
        IMaterial* m_Material;
        uint32_t m_Type;
        uint32_t m_Count;
    };
    COnePass noPass;
    const SCase cases[] = {
        {"zero primitives", &m_Material, 3, 0},
        {"no material", nullptr, 3, 2},
        {"type that draws nothing", &m_Material, 5, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        FakeBackEnd::Get().m_Calls.clear();
        EXPECT_FALSE(m_Context->BeginVerticesWithMaterial(m_Surface, c.m_Material, c.m_Type, c.m_Count));
        EXPECT_TRUE(FakeBackEnd::Get().Calls(22).empty());
    }
    m_Context->SetPassIndex(4);
    EXPECT_FALSE(m_Context->BeginVerticesWithMaterial(m_Surface, &noPass, 3, 2));
}

TEST_F(ImmediateGeometryTest, ATriangleListRestartsWithThePendingVertex)
{
    // Two triangles reserve eight vertices; the seventh vertex draws the
    // first six and opens a new range.
    ASSERT_TRUE(m_Context->BeginVerticesWithMaterial(m_Surface, &m_Material, 3, 2));
    EXPECT_EQ(FakeBackEnd::Get().Calls(22)[0].m_Args[1], 8u * m_Surface->m_DrawStreamStride);
    for (int i = 0; i < 9; ++i)
        Vertex(float(i));
    m_Context->EndVertices();
    const auto draws = Draws(3, 0);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].m_Type, 3u);
    EXPECT_EQ(draws[0].m_Count, 2u);
    EXPECT_EQ(draws[0].m_Values, (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(draws[1].m_Count, 1u);
    EXPECT_EQ(draws[1].m_Values, (std::vector<float>{6, 7, 8}));
    EXPECT_EQ(FakeBackEnd::Get().Calls(23).size(), 2u);
}

TEST_F(ImmediateGeometryTest, ATriangleStripCarriesItsLastTwoVertices)
{
    // A strip of 10 vertices in ranges of 8 goes on from the last two.
    ASSERT_TRUE(m_Context->BeginVerticesWithMaterial(m_Surface, &m_Material, 4, 4));
    for (int i = 0; i < 10; ++i)
        Vertex(float(i));
    m_Context->EndVertices();
    const auto draws = Draws(1, 2);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].m_Values, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(draws[1].m_Type, 4u);
    EXPECT_EQ(draws[1].m_Values, (std::vector<float>{6, 7, 8, 9}));
}

TEST_F(ImmediateGeometryTest, ALineStripCarriesItsLastVertexAndRestartsOnMultiplesOfEight)
{
    ASSERT_TRUE(m_Context->BeginVerticesWithMaterial(m_Surface, &m_Material, 2, 3)); // 4 vertices, range of 8
    for (int i = 0; i < 20; ++i)
        Vertex(float(i));
    m_Context->EndVertices();
    const auto draws = Draws(1, 1);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].m_Values, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(draws[1].m_Values, (std::vector<float>{7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(draws[2].m_Values, (std::vector<float>{14, 15, 16, 17, 18, 19}));
}

TEST_F(ImmediateGeometryTest, IndicesRestartAfterTheirMaximum)
{
    ASSERT_TRUE(m_Context->BeginIndicesWithMaterial(m_Surface, &m_Material, 3, 2)); // 6 indices, 64 reserved
    EXPECT_EQ(FakeBackEnd::Get().Calls(28)[0].m_Args[1], 128u);
    for (uint16_t i = 0; i < 9; ++i)
        m_Context->AddIndex(uint16_t(100 + i));
    m_Context->EndIndices();
    const auto indexed = FakeBackEnd::Get().Calls(125);
    ASSERT_EQ(indexed.size(), 2u);
    EXPECT_EQ(indexed[0].m_Args[5], 2u); // triangles
    EXPECT_EQ(indexed[1].m_Args[5], 1u);
    const uint64_t second = indexed[1].m_Args[4] * 2;
    uint16_t v[3];
    std::memcpy(v, IndexBytes() + second, 6);
    EXPECT_EQ(v[0], 106);
    EXPECT_EQ(v[2], 108);
}

TEST_F(ImmediateGeometryTest, WritesWithoutARangeStayInTheContext)
{
    EXPECT_EQ(m_Context->NextVertex(), nullptr);
    m_Context->AddIndex(1);
    m_Context->FlushIndices();
    m_Context->EndVertices();
    m_Context->EndIndices();
    EXPECT_TRUE(FakeBackEnd::Get().Calls(124).empty());
}

} // namespace
