// Vertex layouts shared by equality, shaders of each stage and their release.
#include "DeviceFixture.h"

#include "frame/FrameQueue.h"
#include "shaders/BuiltinShaders.h"
#include "shaders/Shaders.h"

#include <gtest/gtest.h>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

TEST_F(DeviceTest, LayoutsAreSharedByEquality)
{
    const RVertexElement a[3] = {{2, 0, 0, 0, 0, 0}, {1, 5, 0, 0, 12, 0}, {4, 10, 0, 0, 20, 0}};
    const RVertexElement swapped[3] = {a[1], a[0], a[2]};
    const uint32_t before = VertexLayoutCount();
    RVertexLayout* first = Ops().RCreateVertexLayout(a, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Ops().RCreateVertexLayout(a, 3), first);
    RVertexLayout* other = Ops().RCreateVertexLayout(swapped, 3);
    RVertexLayout* shorter = Ops().RCreateVertexLayout(a, 2);
    EXPECT_NE(other, first);
    EXPECT_NE(shorter, first);
    EXPECT_EQ(VertexLayoutCount(), before + 3);
    EXPECT_EQ(first->m_Elements[5].m_Type, 32u); // unused entries: type 32, semantic 14
    EXPECT_EQ(first->m_Elements[5].m_Semantic, 14u);

    // Refused: more than 16 elements, semantic codes above 14.
    RVertexElement many[17] = {};
    EXPECT_EQ(Ops().RCreateVertexLayout(many, 17), nullptr);
    const RVertexElement unknown[1] = {{0, 15, 0, 0, 0, 0}};
    EXPECT_EQ(Ops().RCreateVertexLayout(unknown, 1), nullptr);

    Ops().RReleaseVertexLayout(&first);
    Ops().RReleaseVertexLayout(&other);
    Ops().RReleaseVertexLayout(&shorter);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(VertexLayoutCount(), before);
}

TEST(ShaderTest, InputLayoutsFollowSemanticsAndTypes)
{
    RVertexLayout layout;
    layout.m_Count = 3;
    layout.m_Elements[0] = {2, 0, 0, 0, 0, 0};  // POSITION float3
    layout.m_Elements[1] = {4, 10, 1, 1, 0, 1}; // COLOR1 bytes, per instance in slot 1
    layout.m_Elements[2] = {1, 5, 2, 0, 12, 0}; // TEXCOORD2 float2
    RInputLayout* input = CreateInputLayout(&layout);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_AttributeCount, 3u);
    EXPECT_EQ(input->m_Attributes[1].location, 24u);
    EXPECT_EQ(input->m_Attributes[2].location, 9u);
    EXPECT_EQ(input->m_Attributes[2].offset, 12u);
    ASSERT_EQ(input->m_BindingCount, 2u);
    EXPECT_EQ(input->m_Bindings[1].inputRate, VK_VERTEX_INPUT_RATE_INSTANCE);
    delete input;
    layout.m_Elements[2].m_Type = 13; // no input format: no layout
    EXPECT_EQ(CreateInputLayout(&layout), nullptr);
}

TEST_F(DeviceTest, ShadersOfEachStageAndTheirRelease)
{
    const SBuiltinShader* vertex = FindBuiltinShader("quad.vert");
    const SBuiltinShader* pixel = FindBuiltinShader("textured.frag");
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(Ops().RCreateShader(6, vertex->m_Code, vertex->m_Size, "bad stage"), nullptr);
    const uint32_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Ops().RCreateShader(1, garbage, sizeof(garbage), "not SPIR-V"), nullptr);
    EXPECT_EQ(Ops().RCreateShader(1, vertex->m_Code, vertex->m_Size - 2, "cut"), nullptr);

    RShader* vs = Ops().RCreateShader(1, vertex->m_Code, vertex->m_Size, "quad");
    RShader* ps = Ops().RCreateShader(0, pixel->m_Code, pixel->m_Size, "textured");
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(vs->m_CodeSize, vertex->m_Size) << "a vertex shader keeps its code";
    EXPECT_EQ(ps->m_Code, nullptr);

    // Two layouts give the shader two input layouts; its release queues both and the module.
    RVertexLayout a, b;
    a.m_Count = b.m_Count = 1;
    a.m_Elements[0] = {1, 0, 0, 0, 0, 0};
    b.m_Elements[0] = {1, 5, 0, 0, 0, 0};
    vs->m_InputLayouts.emplace(&a, CreateInputLayout(&a));
    vs->m_InputLayouts.emplace(&b, CreateInputLayout(&b));
    RFrameQueue& queue = FrameQueue(CurrentQueueIndex());
    const size_t parked = queue.m_ReleaseA.size();
    Ops().RReleaseShader(&vs);
    EXPECT_EQ(vs, nullptr);
    EXPECT_EQ(queue.m_ReleaseA.size(), parked + 3);
    Ops().RReleaseShader(&ps);
    Ops().RReleaseShader(&ps);
    EXPECT_EQ(queue.m_ReleaseA.size(), parked + 4);
    Ops().RSubmit(2);
    EXPECT_EQ(queue.m_ReleaseA.size(), 0u);
}

} // namespace
