// What render contexts record: cached state, topologies and counts,
// viewports, scissors, clears, constant buffers and render-target sets.
#include "DeviceFixture.h"

#include "context/ConstantBuffers.h"
#include "frame/CommandList.h"
#include "frame/RenderContext.h"
#include "resources/Textures.h"
#include "shaders/Shaders.h"
#include "window/Windows.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

struct SCommand {
    uint32_t m_Opcode;
    const uint8_t* m_At;
};

std::vector<SCommand> Commands(const SRenderContext* context)
{
    std::vector<SCommand> list;
    const uint8_t* at = context->m_List->m_Storage;
    while (at < context->m_List->m_Write) {
        list.push_back({Get<uint32_t>(at, 4), at});
        at += Get<uint32_t>(at, 0);
    }
    return list;
}

std::vector<SCommand> Only(const std::vector<SCommand>& all, uint32_t opcode)
{
    std::vector<SCommand> out;
    for (const SCommand& c : all)
        if (c.m_Opcode == opcode)
            out.push_back(c);
    return out;
}

/// A context with recorded-only shaders: nothing here reaches the device.
class ContextTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_Context = Ops().RCreateRenderContext();
        ASSERT_NE(m_Context, nullptr);
        for (uint32_t stage = 0; stage < 6; ++stage) {
            m_Shaders[stage].m_Stage = stage;
            m_Shaders[stage].m_Module = reinterpret_cast<RShaderModule*>(uintptr_t(0x1000 + stage * 0x10));
        }
        const RVertexElement elements[2] = {{1, 0, 0, 0, 0, 0}, {1, 5, 0, 0, 8, 0}};
        m_Layout = Ops().RCreateVertexLayout(elements, 2);
        ASSERT_NE(m_Layout, nullptr);
    }
    void TearDown() override
    {
        for (RShader& shader : m_Shaders)
            for (auto& entry : shader.m_InputLayouts)
                delete entry.second;
        Ops().RReleaseVertexLayout(&m_Layout);
        Ops().RDestroyRenderContext(&m_Context);
        DeviceTest::TearDown();
    }
    /// Binds vertex and pixel shaders (and the others in `extra`) with the layout.
    void BindShaders(uint32_t mask = 0x3)
    {
        RShaderSet set{};
        for (uint32_t stage = 0; stage < 6; ++stage)
            if (mask & (1u << stage))
                set.m_Shaders[stage] = &m_Shaders[stage];
        Ops().RSetShaders(m_Context, &set, m_Layout, 0x3);
    }
    std::vector<SCommand> Recorded() const { return Commands(m_Context); }
    void Rewind() { CommandListRewind(m_Context->m_List); }

    SRenderContext* m_Context = nullptr;
    RShader m_Shaders[6];
    RVertexLayout* m_Layout = nullptr;
};

TEST_F(ContextTest, DrawsNeedAVertexShaderAndALayout)
{
    RShaderSet pixelOnly{};
    pixelOnly.m_Shaders[0] = &m_Shaders[0];
    Ops().RSetShaders(m_Context, &pixelOnly, m_Layout, 0x3);
    Ops().RDraw(m_Context, 3, 0, 1, 0, 0, 0);
    Ops().RDrawIndexed(m_Context, 3, nullptr, 0, 0, 0, 1, 0, 0);
    Ops().RSetShaders(m_Context, nullptr, nullptr, 0x3);
    Ops().RDraw(m_Context, 3, 0, 1, 0, 0, 0);
    EXPECT_TRUE(Only(Recorded(), ERCommand::Draw).empty());
    EXPECT_TRUE(Only(Recorded(), ERCommand::DrawIndexed).empty());

    BindShaders();
    Ops().RDraw(m_Context, 3, 0, 1, 0, 0, 0);
    EXPECT_EQ(Only(Recorded(), ERCommand::Draw).size(), 1u);
    // The shaders went in stage order vertex, pixel; the layout after them.
    const auto all = Recorded();
    EXPECT_FALSE(Only(all, ERCommand::SetVertexShader).empty());
    const auto layouts = Only(all, ERCommand::SetInputLayout);
    ASSERT_FALSE(layouts.empty());
    EXPECT_NE(Get<void*>(layouts.back().m_At, 8), nullptr);
}

TEST_F(ContextTest, PrimitiveCountsAndTopologies)
{
    struct SCase {
        uint32_t m_Type, m_Primitives, m_Count, m_Topology;
    };
    const SCase cases[] = {
        {0, 5, 5, 1}, {1, 5, 10, 2}, {2, 5, 6, 3}, {3, 10, 30, 4}, {4, 10, 12, 5}, {5, 3, 5, 5}, {9, 10, 0, 4},
    };
    BindShaders();
    for (const SCase& c : cases) {
        Rewind();
        Ops().RDraw(m_Context, c.m_Type, 7, c.m_Primitives, 0, 0, 0);
        const auto all = Recorded();
        const auto draws = Only(all, ERCommand::Draw);
        ASSERT_EQ(draws.size(), 1u) << "type " << c.m_Type;
        EXPECT_EQ(Get<uint32_t>(draws[0].m_At, 8), c.m_Count) << "type " << c.m_Type;
        EXPECT_EQ(Get<uint32_t>(draws[0].m_At, 12), 7u);
        const auto topologies = Only(all, ERCommand::SetTopology);
        ASSERT_EQ(topologies.size(), 1u) << "type " << c.m_Type;
        EXPECT_EQ(Get<uint32_t>(topologies[0].m_At, 8), c.m_Topology) << "type " << c.m_Type;
    }
    // The same type again records no topology; instanced draws carry their own counts.
    Rewind();
    Ops().RDraw(m_Context, 9, 0, 1, 4, 3, 2);
    EXPECT_TRUE(Only(Recorded(), ERCommand::SetTopology).empty());
    const auto instanced = Only(Recorded(), ERCommand::DrawInstanced);
    ASSERT_EQ(instanced.size(), 1u);
    EXPECT_EQ(Get<uint32_t>(instanced[0].m_At, 8), 4u);
    EXPECT_EQ(Get<uint32_t>(instanced[0].m_At, 12), 3u);
    EXPECT_EQ(Get<uint32_t>(instanced[0].m_At, 20), 2u);
}

TEST_F(ContextTest, TessellatedDrawsRecordThePatchTopologyOnce)
{
    BindShaders(0x1B); // pixel, vertex, hull, domain
    RGeometryBuffer indices;
    for (uint32_t type : {3u, 4u, 1u})
        Ops().RDrawIndexed(m_Context, type, &indices, 0, 0, 0, 2, 0, 0);
    const auto all = Recorded();
    const auto topologies = Only(all, ERCommand::SetTopology);
    ASSERT_EQ(topologies.size(), 1u);
    EXPECT_EQ(Get<uint32_t>(topologies[0].m_At, 8), 35u);
    EXPECT_EQ(Only(all, ERCommand::SetIndexBuffer).size(), 1u) << "the same index buffer is bound once";
    EXPECT_EQ(Only(all, ERCommand::DrawIndexed).size(), 3u);
}

TEST_F(ContextTest, BlendStateAndFactorCaching)
{
    int state = 0;
    const float factor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float other[4] = {0.5f, 0.5f, 0.5f, 0.75f};
    Ops().RSetBlendState(m_Context, &state, factor);
    Ops().RSetBlendState(m_Context, &state, factor);
    EXPECT_EQ(Only(Recorded(), ERCommand::SetBlendState).size(), 1u);
    Ops().RSetBlendState(m_Context, &state, other);
    EXPECT_EQ(Only(Recorded(), ERCommand::SetBlendState).size(), 2u);

    Ops().RSetDepthStencilState(m_Context, &state, 0, 1);
    Ops().RSetDepthStencilState(m_Context, &state, 0, 1);
    Ops().RSetDepthStencilState(m_Context, &state, 0, 2);
    EXPECT_EQ(Only(Recorded(), ERCommand::SetDepthStencilState).size(), 2u);
    Ops().RSetRasterizerState(m_Context, &state);
    Ops().RSetRasterizerState(m_Context, &state);
    EXPECT_EQ(Only(Recorded(), ERCommand::SetRasterizerState).size(), 1u);

    // A reset forgets the cache and starts a fresh list.
    Ops().RResetRenderContext(m_Context);
    Ops().RSetBlendState(m_Context, &state, other);
    EXPECT_EQ(Only(Recorded(), ERCommand::SetBlendState).size(), 1u);
}

TEST_F(ContextTest, ViewportsScissorsAndClears)
{
    const RViewport empty{0, 0, 0, 64, 0.0f, 1.0f};
    Ops().RSetViewport(m_Context, &empty);
    EXPECT_TRUE(Recorded().empty());

    const RViewport viewport{4, 8, 32, 16, 0.0f, 1.0f};
    Ops().RSetViewport(m_Context, &viewport);
    Ops().RSetScissorRect(m_Context, nullptr);
    const auto scissors = Only(Recorded(), ERCommand::SetScissorRect);
    ASSERT_EQ(scissors.size(), 2u);
    EXPECT_EQ(Get<int32_t>(scissors[0].m_At, 16), 36);
    EXPECT_EQ(Get<int32_t>(scissors[0].m_At, 20), 24);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Get<int32_t>(scissors[1].m_At, 8 + 4 * i), i < 2 ? 0 : 16384);

    // A set with one own colour target and one back-buffer entry, and its depth.
    RVkImage colour, depth, back;
    RTexture target, depthTexture;
    target.m_TargetView = &colour;
    depthTexture.m_DepthView = &depth;
    RRenderTargetSet set;
    set.m_ColourCount = 2;
    set.m_Width = 32;
    set.m_Height = 16;
    set.m_Entries[0].m_Target = &target;
    set.m_Entries[0].m_Kind = 0;
    set.m_Entries[1].m_Kind = 1;
    set.m_Entries[4].m_Target = &depthTexture;
    set.m_Entries[4].m_Kind = 0;
    RVkImage* previous = ImmediateContext().m_BackBuffer;
    ImmediateContext().m_BackBuffer = &back;
    Rewind();
    Ops().RSetRenderTargets(m_Context, &set, 0x10001, 0x00FF0000, 0.5f, 3, 0);
    ImmediateContext().m_BackBuffer = previous;
    const auto all = Recorded();
    const auto targets = Only(all, ERCommand::SetRenderTargets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(Get<uint32_t>(targets[0].m_At, 8), 2u);
    EXPECT_EQ(Get<void*>(targets[0].m_At, 16), &depth);
    EXPECT_EQ(Get<void*>(targets[0].m_At, 24), &colour);
    EXPECT_EQ(Get<void*>(targets[0].m_At, 32), &back);
    const auto viewports = Only(all, ERCommand::SetViewport);
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(Get<float>(viewports[0].m_At, 16), 32.0f);
    const auto clears = Only(all, ERCommand::ClearRenderTarget);
    ASSERT_EQ(clears.size(), 2u);
    const float expected[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Get<float>(clears[0].m_At, 16 + 4 * i), expected[i]);
    const auto depthClears = Only(all, ERCommand::ClearDepthStencil);
    ASSERT_EQ(depthClears.size(), 1u);
    EXPECT_EQ(Get<void*>(depthClears[0].m_At, 8), &depth);
    EXPECT_EQ(Get<uint32_t>(depthClears[0].m_At, 16), 1u);
    EXPECT_EQ(Get<float>(depthClears[0].m_At, 20), 0.5f);

    uint32_t width = 0, height = 0;
    Ops().RGetRenderTargetSize(m_Context, &width, &height);
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 16u);
}

TEST_F(ContextTest, ConstantBuffersGrowAndUploadOnce)
{
    SConstantBufferSet& set = *m_Context->m_Constants;
    const uint8_t block[32] = {1, 2, 3, 4};
    Rewind();
    Ops().RSetShaderConstants(m_Context, 0, 0, 0, nullptr); // nothing written: nothing sent
    EXPECT_TRUE(Recorded().empty());

    Ops().RSetShaderConstants(m_Context, 0, 64, 16, block);
    Ops().RSetShaderConstants(m_Context, 0, 0, 0, nullptr);
    auto all = Recorded();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].m_Opcode, uint32_t(ERCommand::SetConstantBufferVS + 1)); // pixel stage
    EXPECT_EQ(all[1].m_Opcode, uint32_t(ERCommand::UpdateBuffer));
    EXPECT_EQ(Get<uint32_t>(all[1].m_At, 20), 80u);
    EXPECT_EQ(set.m_Stages[0]->m_DeviceSize, 80u);
    RUniformBuffer* first = set.m_Stages[0]->m_Device;

    Rewind();
    Ops().RSetShaderConstants(m_Context, 0, 80, 16, block);
    Ops().RSetShaderConstants(m_Context, 0, 0, 0, nullptr);
    all = Recorded();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].m_Opcode, uint32_t(ERCommand::ReleaseObject));
    EXPECT_EQ(Get<void*>(all[0].m_At, 8), first);
    EXPECT_EQ(all[1].m_Opcode, uint32_t(ERCommand::SetConstantBufferVS + 1));
    EXPECT_EQ(Get<uint32_t>(all[2].m_At, 20), 96u);
    EXPECT_EQ(set.m_Stages[0]->m_Peak, 96u);

    // Hull and domain have no buffers; writes past the shadow are refused.
    // (No rewind from here: the recorded release must run.)
    const size_t mark = Recorded().size();
    auto since = [&](uint32_t opcode) {
        const auto all = Recorded();
        return Only(std::vector<SCommand>(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()), opcode).size();
    };
    Ops().RSetShaderConstants(m_Context, 3, 0, 16, block);
    Ops().RSetShaderConstants(m_Context, 4, 0, 16, block);
    Ops().RSetShaderConstants(m_Context, 2, 60, 16, block);
    EXPECT_EQ(set.m_Stages[2]->m_Dirty, 0u);
    EXPECT_NE(testsupport::CLogCapture::Text().find("end beyond"), std::string::npos);
    Ops().RSetShaderConstants(m_Context, 2, 0, 0, nullptr);
    EXPECT_EQ(Recorded().size(), mark);

    // The same twelve floats twice as shared type 3: one upload.
    const float view[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Ops().RSetSharedConstants(m_Context, 3, view, sizeof(view));
    Ops().RSetSharedConstants(m_Context, 3, view, sizeof(view));
    EXPECT_EQ(since(ERCommand::UpdateBuffer), 1u);
    // A shared buffer is bound for the vertex, pixel and compute stages.
    EXPECT_EQ(since(ERCommand::SetConstantBufferVS), 1u);
    EXPECT_EQ(since(ERCommand::SetConstantBufferVS + 2), 1u);

    // Run the list, so that the replaced buffer is released.
    Ops().RCloseCommandList(m_Context);
    Ops().RSubmitRenderContext(Ops().RGetImmediateContext(), m_Context);
    EXPECT_EQ(m_Context->m_List, nullptr);
    Ops().RSubmit(2);
    Ops().RSubmit(0);
    Ops().RSubmit(0);
    Ops().RResetRenderContext(m_Context);
}

TEST_F(ContextTest, DrawBatchesSendOneConstantBlockPerDraw)
{
    BindShaders();
    RGeometryBuffer indices;
    float blocks[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    Ops().RDrawIndexedBatch(m_Context, &indices, 6, 12, 0, blocks, 1, 2);
    const auto all = Recorded();
    const auto updates = Only(all, ERCommand::UpdateBuffer);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(Get<float>(updates[1].m_At, 32), 5.0f);
    const auto draws = Only(all, ERCommand::DrawIndexed);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(Get<uint32_t>(draws[0].m_At, 8), 12u);
    EXPECT_EQ(Get<uint32_t>(draws[0].m_At, 12), 6u);
    const auto topologies = Only(all, ERCommand::SetTopology);
    ASSERT_EQ(topologies.size(), 1u);
    EXPECT_EQ(Get<uint32_t>(topologies[0].m_At, 8), 4u);
}

TEST_F(DeviceTest, RenderTargetSets)
{
    MakeOffscreenSwapChain(320, 200);
    RRenderTargetSet* before = Ops().RCreateRenderTarget(0, 0, 1, 0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->m_Width, 320u);
    EXPECT_EQ(before->m_Entries[2].m_Kind, -1);
    MakeOffscreenSwapChain(640, 400);
    RRenderTargetSet* after = Ops().RCreateRenderTarget(0, 0, 1, 0);
    EXPECT_EQ(after->m_Width, 640u);
    EXPECT_EQ(after->m_Height, 400u);
    EXPECT_EQ(before->m_Width, 320u);

    RRenderTargetSet* set = Ops().RCreateRenderTarget(1024, 768, 1, 0);
    RTexture small;
    small.m_Width = 512;
    small.m_Height = 512;
    testsupport::CLogCapture warnings(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                      testsupport::FLogCapture::STRIP_CR);
    Ops().RSetRenderTarget(set, 0, 0, &small, 0, 0);
    EXPECT_NE(testsupport::CLogCapture::Text().find("Wrong size. Expected 1024x768 but was 512x512"), std::string::npos)
        << testsupport::CLogCapture::Text();
    EXPECT_EQ(set->m_Entries[0].m_Target, &small);

    RTexture colour3;
    Ops().RSetRenderTarget(set, 3, 0, &colour3, 0, 0);
    Ops().RSetRenderTarget(set, -1, 0, &small, 0, 0);
    EXPECT_EQ(set->m_Entries[4].m_Target, &small);
    EXPECT_EQ(set->m_Entries[4].m_Index, -1);
    EXPECT_EQ(set->m_Entries[3].m_Target, &colour3);
    Ops().RSetRenderTarget(set, 4, 0, &small, 0, 0);
    Ops().RSetRenderTarget(set, -2, 0, &small, 0, 0);
    EXPECT_NE(testsupport::CLogCapture::Text().find("Entry index 4"), std::string::npos);
    EXPECT_EQ(set->m_Entries[3].m_Target, &colour3);

    Ops().RReleaseRenderTarget(&set);
    Ops().RReleaseRenderTarget(&before);
    Ops().RReleaseRenderTarget(&after);
    EXPECT_EQ(set, nullptr);
}

} // namespace
