// The render context: viewport clamping, clears, the dirty word and one-shot
// overrides, stream binding and the draw calls it sends.
#include "FakeBackEnd.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/surfaces/SurfaceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t Desc(int32_t usage, uint32_t index, int32_t type, int32_t stream, uint32_t flags = 0)
{
    return (uint32_t(usage) & 0x1F) | (index << 5) | ((uint32_t(type) & 0x7F) << 9) |
           ((uint32_t(stream) & 0x1F) << 16) | flags;
}

SRenderContext* const HANDLE = reinterpret_cast<SRenderContext*>(uintptr_t(0x7000));

/// A pass that notes what each commit hands it.
class CNotingPass : public IMaterialPass {
public:
    struct SSeen {
        uint32_t m_Dirty;
        uint16_t m_OneShotStencil;
    };
    explicit CNotingPass(const void* program) : m_Program(program) {}
    const void* GetProgram() const override { return m_Program; }
    void CommitState(CRenderContext& context) override
    {
        m_Seen.push_back({context.m_Dirty, context.m_OneShotStencilReference});
    }
    const void* m_Program;
    std::vector<SSeen> m_Seen;
};

class COnePassMaterial : public IMaterial {
public:
    explicit COnePassMaterial(IMaterialPass* pass) : m_Pass(pass) {}
    IMaterialPass* GetPass(uint32_t technique) override { return technique == 0 ? m_Pass : nullptr; }
    IMaterialPass* m_Pass;
};

class RenderContextTest : public testing::Test {
protected:
    void SetUp() override
    {
        FakeBackEnd::Get().Reset();
        m_Ops = FakeBackEnd::Get().MakeOps();
        m_Ops.RGetDeviceCaps = []() -> SDeviceCaps* { return &Caps(); };
        Caps() = SDeviceCaps{};
        m_Api.m_Ops = &m_Ops;
        m_Saved = g_RendererAPI;
        g_RendererAPI = &m_Api;
        m_Surfaces = std::make_unique<CSurfaceManager>(false);
        m_Context = std::make_unique<CRenderContext>(HANDLE, false);
    }
    void TearDown() override
    {
        m_Context.reset();
        m_Surfaces.reset();
        g_RendererAPI = m_Saved;
    }
    static SDeviceCaps& Caps()
    {
        static SDeviceCaps s_Caps;
        return s_Caps;
    }
    CSurface* Make(std::vector<uint32_t> descs, uint32_t vertices, uint32_t flags = 0)
    {
        return m_Surfaces->CreateSurface(0, "ctx", descs.data(), static_cast<uint8_t>(descs.size()), vertices, nullptr,
                                         0, flags);
    }
    /// Commits so that only the low bits stay, and forgets the calls so far.
    void Settle()
    {
        m_Context->CommitState();
        FakeBackEnd::Get().m_Calls.clear();
    }

    SRendererAPIOps m_Ops{};
    SRendererAPI m_Api{};
    SRendererAPI* m_Saved = nullptr;
    std::unique_ptr<CSurfaceManager> m_Surfaces;
    std::unique_ptr<CRenderContext> m_Context;
};

TEST_F(RenderContextTest, ViewportIsClampedToTheTarget)
{
    struct SCase {
        int32_t m_In[4];
        uint32_t m_Out[4];
    };
    const SCase cases[] = {
        {{-10, -10, 100, 100}, {0, 0, 64, 64}}, {{10, 20, 30, 30}, {10, 20, 30, 30}},
        {{60, 62, 10, 10}, {60, 62, 4, 2}},     {{100, 100, 10, 10}, {0, 0, 1, 1}},
        {{-200, 0, 100, 10}, {0, 0, 1, 1}},     {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_In[0] << "," << c.m_In[1] << "," << c.m_In[2] << "," << c.m_In[3]);
        FakeBackEnd::Get().m_Calls.clear();
        m_Context->SetViewport(c.m_In[0], c.m_In[1], c.m_In[2], c.m_In[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_Context->m_Viewport[i], c.m_Out[i]) << i;
        const std::vector<SFakeCall> sent = FakeBackEnd::Get().Calls(107);
        ASSERT_EQ(sent.size(), 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sent[0].m_Args[i], c.m_Out[i]) << i;
    }
}

TEST_F(RenderContextTest, ClearSendsTheColourAsRgbaAndNothingForNoFlags)
{
    m_Context->SetClearColor(1.0f, 0.5f, 0.25f, 2.0f);
    m_Context->SetClearStencil(7);
    uint8_t rgba[4] = {};
    m_Context->GetClearColor(rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 127);
    EXPECT_EQ(rgba[2], 63);
    EXPECT_EQ(rgba[3], 255) << "an alpha above 1 saturates";
    m_Context->Clear(0);
    EXPECT_TRUE(FakeBackEnd::Get().Calls(123).empty());
    m_Context->Clear(3);
    const std::vector<SFakeCall> sent = FakeBackEnd::Get().Calls(123);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_Args[0], 3u);
    EXPECT_EQ(sent[0].m_Args[1], 0xFF3F7FFFu);
    EXPECT_EQ(sent[0].m_Args[3], 7u);
    m_Context->SetClearColor(-1.0f, 0.0f, 0.0f, 0.0f);
    m_Context->GetClearColor(rgba);
    EXPECT_EQ(rgba[0], 0) << "a negative channel is 0";
}

TEST_F(RenderContextTest, ResetsSetTheDepthConventionAndKeepVariantB)
{
    for (const bool reversed : {false, true}) {
        Caps().m_Flags = reversed ? uint32_t(FDeviceCaps::REVERSED_DEPTH) : 0u;
        m_Context->Reset();
        EXPECT_EQ(m_Context->GetClearDepth(), reversed ? 0.0f : 1.0f);
    }
    CNotingPass pass(nullptr);
    m_Context->SetStateVariantA(true);
    m_Context->SetStateVariantB(true);
    m_Context->SetFloat4(5, 1, 2, 3, 4);
    m_Context->SetPass(&pass);
    m_Context->OverrideStencilReference(9);
    m_Context->ResetState();
    EXPECT_TRUE(m_Context->GetStateVariantB());
    EXPECT_EQ(m_Context->m_Variants & 1u, 0u);
    EXPECT_EQ(m_Context->m_FloatConstants[5].w, 4.0f);
    EXPECT_EQ(m_Context->m_Pass, nullptr);
    EXPECT_EQ(m_Context->m_Dirty, 0xFFFFFFFFu);
    EXPECT_EQ(m_Context->m_Sticky, 0u);
    EXPECT_EQ(m_Context->m_OneShotStencilReference, CRenderContext::NO_STENCIL);
    EXPECT_EQ(m_Context->m_Shaders[3], CRenderContext::UNSET_SHADER);
    m_Context->Reset();
    EXPECT_FALSE(m_Context->GetStateVariantB());
    EXPECT_EQ(m_Context->m_FloatConstants[5].w, 0.0f);
}

TEST_F(RenderContextTest, SettersMarkOnlyWhenTheValueChanges)
{
    int texture = 0;
    CTexture* t = reinterpret_cast<CTexture*>(&texture);
    struct SCase {
        const char* m_Name;
        std::function<void(CRenderContext&)> m_Set;
        uint32_t m_Bit;
    };
    const SCase cases[] = {
        {"texture", [t](CRenderContext& c) { c.SetTexture(3, t); }, FRenderDirty::TEXTURES},
        {"resource view", [t](CRenderContext& c) { c.SetResourceView(255, t); }, FRenderDirty::TEXTURES},
        {"variant A", [](CRenderContext& c) { c.SetStateVariantA(true); }, FRenderDirty::PASS},
        {"variant B", [](CRenderContext& c) { c.SetStateVariantB(true); }, FRenderDirty::PASS},
        {"shader override mode", [](CRenderContext& c) { c.SetShaderOverrideMode(0); }, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Settle();
        c.m_Set(*m_Context);
        EXPECT_EQ(m_Context->m_Dirty & c.m_Bit, c.m_Bit) << "first set";
        Settle();
        c.m_Set(*m_Context);
        EXPECT_EQ(m_Context->m_Dirty & ~0xFFu, 0u) << "second set";
    }
    m_Context->SetTexture(256, t);
    EXPECT_EQ(m_Context->m_Dirty & ~0xFFu, 0u) << "an index past the table is ignored";
}

TEST_F(RenderContextTest, OneShotStencilReferenceAppliesToTheNextDrawOnly)
{
    CSurface* s = Make({Desc(0, 0, 2, 0)}, 4);
    ASSERT_NE(s, nullptr);
    CNotingPass pass(&pass);
    m_Context->SetPass(&pass);
    m_Context->BindSurfaceStreams(s, false);
    SIndexRange range;
    range.m_Count = 3;
    m_Context->OverrideStencilReference(5);
    m_Context->DrawSurface(s, &range, 0);
    m_Context->DrawSurface(s, &range, 0);
    m_Context->DrawSurface(s, &range, 0);
    ASSERT_EQ(pass.m_Seen.size(), 3u) << "set pass, the override's draw, the restoring draw";
    EXPECT_EQ(pass.m_Seen[1].m_OneShotStencil, 5);
    EXPECT_TRUE(pass.m_Seen[1].m_Dirty & FRenderDirty::ONE_SHOT_DEPTH_STENCIL);
    EXPECT_EQ(pass.m_Seen[2].m_OneShotStencil, CRenderContext::NO_STENCIL);
    EXPECT_TRUE(pass.m_Seen[2].m_Dirty & FRenderDirty::ONE_SHOT_DEPTH_STENCIL) << "re-sent to restore the pass's own";
    EXPECT_EQ(FakeBackEnd::Get().Calls(125).size(), 3u) << "every draw is sent";
    m_Surfaces->ReleaseSurface(&s, false);
}

TEST_F(RenderContextTest, PassChangesMarkProgramAndPass)
{
    int programA = 0, programB = 0;
    CNotingPass a(&programA), a2(&programA), b(&programB);
    m_Context->SetPass(&a);
    Settle();
    COnePassMaterial material(&a2);
    EXPECT_EQ(m_Context->SetScreenPass(&material, 0, 0), 1);
    ASSERT_EQ(a2.m_Seen.size(), 1u);
    EXPECT_EQ(a2.m_Seen[0].m_Dirty & (FRenderDirty::PASS | FRenderDirty::PROGRAM | FRenderDirty::DECLARATION),
              uint32_t(FRenderDirty::PASS | FRenderDirty::DECLARATION))
        << "same program: no program change";
    EXPECT_EQ(FakeBackEnd::Get().Calls(138).size(), 1u);
    EXPECT_EQ(m_Context->SetScreenPass(&material, 4, 0), 0) << "no pass for that technique";
    m_Context->SetPass(&b);
    EXPECT_TRUE(b.m_Seen[0].m_Dirty & FRenderDirty::PROGRAM);
}

TEST_F(RenderContextTest, FewerStreamsUnbindTheRestOnce)
{
    CSurface* three = Make({Desc(0, 0, 2, -1), Desc(3, 0, 2, -1), Desc(5, 0, 1, -1)}, 4);
    CSurface* one = Make({Desc(0, 0, 2, -1)}, 8);
    ASSERT_TRUE(three != nullptr && one != nullptr);
    FakeBackEnd::Get().m_Calls.clear();
    m_Context->BindSurfaceStreams(three, false);
    EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{101, 101, 101}));
    EXPECT_EQ(m_Context->m_StreamCount, 3);
    FakeBackEnd::Get().m_Calls.clear();
    m_Context->BindSurfaceStreams(one, false);
    EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{101, 102, 102}));
    EXPECT_EQ(FakeBackEnd::Get().Calls(102)[0].m_Args[0], 1u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(102)[1].m_Args[0], 2u);
    EXPECT_EQ(m_Context->m_StreamCount, 1);
    FakeBackEnd::Get().m_Calls.clear();
    m_Context->BindSurfaceStreams(one, false);
    EXPECT_TRUE(FakeBackEnd::Get().m_Calls.empty()) << "unchanged streams are not sent";
    // An override replaces one element's buffer and offset.
    RGeometryBuffer* other = reinterpret_cast<RGeometryBuffer*>(uintptr_t(0x900));
    m_Context->OverrideStreamBySemantic(one, 0, 0, other, 48);
    m_Context->BindSurfaceStreams(one, false);
    ASSERT_EQ(FakeBackEnd::Get().Calls(101).size(), 1u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(101)[0].m_Args[1], uint64_t(uintptr_t(other)));
    EXPECT_EQ(FakeBackEnd::Get().Calls(101)[0].m_Args[2], 48u);
    m_Context->ClearStreamOverrides();
    m_Surfaces->ReleaseSurface(&three, false);
    m_Surfaces->ReleaseSurface(&one, false);
}

TEST_F(RenderContextTest, BindingStopsAtTheFirstSystemOnlyElement)
{
    CSurface* s = Make({Desc(0, 0, 2, 0), Desc(3, 0, 2, 1), Desc(5, 1, 2, 0, FVertexElement::SYSTEM_ONLY),
                        Desc(6, 0, 3, 0, FVertexElement::SYSTEM_ONLY)},
                       4);
    ASSERT_NE(s, nullptr);
    m_Context->BindSurfaceStreams(s, false);
    const std::vector<SFakeCall> bound = FakeBackEnd::Get().Calls(101);
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].m_Args[0], 0u);
    EXPECT_EQ(bound[1].m_Args[0], 1u);
    EXPECT_EQ(m_Context->m_StreamCount, 2);
    m_Surfaces->ReleaseSurface(&s, false);
}

TEST_F(RenderContextTest, BaseDeclarationSurfacesBindTheDrawStreamOnlyWhenInstanced)
{
    CSurface* s = Make({Desc(0, 0, 2, 0), Desc(5, 0, 3, 1, FVertexElement::DYNAMIC)}, 4, FSurface::BASE_DECLARATION);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_DrawStreamStride, 16);
    RGeometryBuffer* dynamic = reinterpret_cast<RGeometryBuffer*>(uintptr_t(0xD00));
    m_Context->m_Immediate.m_VertexBuffer = dynamic;
    m_Context->m_Immediate.m_VertexOffset = 256;
    m_Context->BindSurfaceStreams(s, true);
    ASSERT_EQ(FakeBackEnd::Get().Calls(101).size(), 2u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(101)[1].m_Args[1], uint64_t(uintptr_t(dynamic)));
    EXPECT_EQ(FakeBackEnd::Get().Calls(101)[1].m_Args[2], 256u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(101)[1].m_Args[3], 16u);
    FakeBackEnd::Get().m_Calls.clear();
    m_Context->BindSurfaceStreams(s, false);
    ASSERT_EQ(FakeBackEnd::Get().Calls(101).size(), 1u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(101)[0].m_Args[1], 0u) << "the draw stream is unbound";
    m_Surfaces->ReleaseSurface(&s, false);
}

TEST_F(RenderContextTest, ImmediateDrawsCountPrimitivesPerType)
{
    struct SCase {
        uint32_t m_Type;
        uint32_t m_Vertices;
        int64_t m_Primitives; ///< -1: nothing drawn
    };
    const SCase cases[] = {
        {0, 5, 5}, {1, 6, 3},  {2, 5, 4},  {3, 9, 3},  {4, 6, 4},  {5, 8, 2},
        {6, 8, 2}, {6, 3, -1}, {7, 8, -1}, {2, 1, -1}, {4, 2, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.m_Type << ", " << c.m_Vertices << " vertices");
        FakeBackEnd::Get().m_Calls.clear();
        m_Context->m_Immediate.m_PrimitiveType = c.m_Type;
        m_Context->m_Immediate.m_VertexCount = c.m_Vertices;
        const int32_t drawn = m_Context->DrawSurface(nullptr, nullptr, 2);
        const std::vector<SFakeCall> sent = FakeBackEnd::Get().Calls(124);
        if (c.m_Primitives < 0) {
            EXPECT_EQ(drawn, 0);
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_EQ(drawn, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].m_Args[0], c.m_Type);
        EXPECT_EQ(sent[0].m_Args[2], uint64_t(c.m_Primitives));
        EXPECT_EQ(sent[0].m_Args[4], 2u) << "instances";
    }
    m_Context->m_Immediate.m_VertexCount = 0;
    EXPECT_EQ(m_Context->DrawSurface(nullptr, nullptr, 0), 0) << "nothing pending draws nothing";
}

TEST_F(RenderContextTest, InstancedRangesDeriveTheirInstanceCount)
{
    struct SCase {
        uint32_t m_Type;
        uint32_t m_Count;
        int32_t m_IndexOffset;
        uint32_t m_PerInstance;
        uint32_t m_Instances;
        uint32_t m_Primitives; ///< as sent
    };
    const SCase cases[] = {
        {3, 4, -1, 3, 4, 4}, {3, 4, 64, 6, 2, 2}, {1, 5, 8, 4, 2, 2}, {6, 3, 0, 4, 3, 1},
        {3, 4, -1, 0, 0, 4}, {9, 4, 8, 4, 0, 0},  {2, 5, 0, 1, 6, 0},
    };
    CSurface* s = Make({Desc(0, 0, 2, 0)}, 4);
    ASSERT_NE(s, nullptr);
    SDrawable d;
    d.m_Surface = s;
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.m_Type << " per instance " << c.m_PerInstance);
        FakeBackEnd::Get().m_Calls.clear();
        SDrawRange r;
        r.m_PrimitiveType = c.m_Type;
        r.m_PrimitiveCount = c.m_Count;
        r.m_IndexOffset = c.m_IndexOffset;
        r.m_VertexCount = 12;
        m_Context->DrawRangeInstanced(d, r, c.m_PerInstance);
        if (c.m_IndexOffset < 0) {
            ASSERT_EQ(FakeBackEnd::Get().Calls(124).size(), 1u);
            const SFakeCall call = FakeBackEnd::Get().Calls(124)[0];
            EXPECT_EQ(call.m_Args[2], c.m_Primitives);
            EXPECT_EQ(call.m_Args[3], c.m_PerInstance);
            EXPECT_EQ(call.m_Args[4], c.m_Instances);
        }
        else {
            ASSERT_EQ(FakeBackEnd::Get().Calls(125).size(), 1u);
            const SFakeCall call = FakeBackEnd::Get().Calls(125)[0];
            EXPECT_EQ(call.m_Args[4], uint32_t(c.m_IndexOffset) / 2);
            EXPECT_EQ(call.m_Args[5], c.m_Primitives);
            EXPECT_EQ(call.m_Args[6], c.m_Instances);
        }
    }
    m_Surfaces->ReleaseSurface(&s, false);
}

TEST_F(RenderContextTest, SubRangesSendTheDistanceBandFirst)
{
    static const SDistanceBands bands{{10, 20, 30}, {100, 50, 25}};
    CSurface* s = Make({Desc(0, 0, 2, 0)}, 4);
    ASSERT_NE(s, nullptr);
    SDrawable d;
    d.m_Surface = s;
    d.m_Range.m_Buffer = reinterpret_cast<RGeometryBuffer*>(uintptr_t(0xB00));
    const int32_t entries[1][6] = {{30, 10, 2, 5, 99, 7}};
    struct SCase {
        const SDistanceBands* m_Bands;
        float m_Distance;
        uint32_t m_Level;
        uint32_t m_H;
    };
    const SCase cases[] = {{&bands, 4.0f, 1, 200},    {&bands, 0.5625f, 2, 75}, {&bands, 0.25f, 3, 50},
                           {&bands, 0.0625f, 15, 25}, {nullptr, 4.0f, 15, 0},   {&bands, -4.0f, 15, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Distance);
        s->m_Bands = c.m_Bands;
        FakeBackEnd::Get().m_Calls.clear();
        m_Context->DrawSubRanges(d, entries, 1, nullptr, 100, c.m_Distance);
        ASSERT_FALSE(FakeBackEnd::Get().m_Calls.empty());
        EXPECT_EQ(FakeBackEnd::Get().m_Calls[0].m_Slot, 142u);
        EXPECT_EQ(FakeBackEnd::Get().m_Calls[0].m_Args[0], c.m_Level);
        EXPECT_EQ(FakeBackEnd::Get().m_Calls[0].m_Args[1], c.m_H);
        EXPECT_EQ(FakeBackEnd::Get().Calls(125).size(), 1u);
    }
    const SFakeCall draw = FakeBackEnd::Get().Calls(125)[0];
    EXPECT_EQ(draw.m_Args[1], 0xB00u);
    EXPECT_EQ(draw.m_Args[2], 7u) << "base vertex";
    EXPECT_EQ(draw.m_Args[4], 30u) << "start index";
    EXPECT_EQ(draw.m_Args[5], 10u);
    EXPECT_EQ(draw.m_Args[6], 5u);
    EXPECT_EQ(draw.m_Args[7], 102u) << "first instance base + entry";
    s->m_Bands = nullptr;
    m_Surfaces->ReleaseSurface(&s, false);
}

TEST_F(RenderContextTest, TargetsAndSubmission)
{
    FakeBackEnd::Get().m_TargetWidth = 320;
    FakeBackEnd::Get().m_TargetHeight = 200;
    Settle();
    RRenderTargetSet* set = reinterpret_cast<RRenderTargetSet*>(uintptr_t(0x5000));
    m_Context->SetRenderTargets(set, 1, 0xFF000000u, 1.0f, 0, 0, 0);
    EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{116, 120}));
    EXPECT_EQ(m_Context->m_Viewport[2], 320u);
    EXPECT_EQ(m_Context->m_Viewport[3], 200u);
    EXPECT_EQ(m_Context->m_Dirty & 0x402000u, 0x402000u);
    CRenderContext other(reinterpret_cast<SRenderContext*>(uintptr_t(0x7100)), false);
    FakeBackEnd::Get().m_Calls.clear();
    other.BeginRecording();
    other.EndRecording();
    m_Context->SubmitContextLocked(&other);
    EXPECT_EQ(FakeBackEnd::Get().Slots(), (std::vector<uint32_t>{95, 96, 97}));
    EXPECT_EQ(FakeBackEnd::Get().Calls(97)[0].m_Args[0], 0x7000u);
    EXPECT_EQ(FakeBackEnd::Get().Calls(97)[0].m_Args[1], 0x7100u);
}

TEST_F(RenderContextTest, ModelViewUsesTheCommittedCamera)
{
    CCamera camera;
    mtx34 view;
    view.set_translation(vec3{0.0f, 0.0f, -5.0f});
    camera.SetMatrix(view, true);
    mtx34 model;
    model.set_translation(vec3{1.0f, 2.0f, 3.0f});
    m_Context->SetModelMatrix(model);
    EXPECT_EQ(m_Context->GetModelViewMatrix()[11], 3.0f) << "no camera: the model matrix";
    m_Context->SetCamera(&camera);
    EXPECT_TRUE(m_Context->m_Dirty & FRenderDirty::VIEW_PROJECTION);
    m_Context->CommitState();
    const mtx34& mv = m_Context->GetModelViewMatrix();
    EXPECT_EQ(mv[3], 1.0f);
    EXPECT_EQ(mv[7], 2.0f);
    EXPECT_EQ(mv[11], -2.0f);
    EXPECT_EQ(m_Context->m_Dirty & FRenderDirty::MODEL_VIEW, 0u);
    // The committed copy follows the device's depth convention.
    for (const bool reversed : {false, true}) {
        Caps().m_Flags = reversed ? uint32_t(FDeviceCaps::REVERSED_DEPTH) : 0u;
        camera.UpdateProjection(!reversed);
        m_Context->SetCamera(&camera);
        m_Context->CommitState();
        EXPECT_EQ(m_Context->m_EmbeddedCamera.m_Projection(2, 2), reversed ? 0.0f : -1.0f);
        EXPECT_EQ(camera.m_Projection(2, 2), reversed ? -1.0f : 0.0f) << "the caller's camera is left alone";
    }
}

} // namespace
