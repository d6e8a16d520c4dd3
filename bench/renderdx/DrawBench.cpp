// Draw recording with cached state against a state change per draw, both
// recorded and executed on the device, and the cost of a pipeline-cache hit.
#include "context/Pipelines.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/CommandList.h"
#include "frame/RenderContext.h"
#include "resources/Textures.h"
#include "shaders/BuiltinShaders.h"
#include "shaders/Shaders.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int DRAWS = 10000;

/// A device with a 64x64 target, the colour shaders, a line layout and a buffer.
struct SScene {
    SRendererAPI* m_Renderer = nullptr;
    const SRendererAPIOps* m_Ops = nullptr;
    RTexture* m_Target = nullptr;
    RRenderTargetSet* m_Set = nullptr;
    RShader* m_Vertex = nullptr;
    RShader* m_Pixel = nullptr;
    RVertexLayout* m_Layout = nullptr;
    RGeometryBuffer* m_Buffer = nullptr;
    void* m_Blend[2] = {};

    bool Make()
    {
        m_Renderer = CreateRenderer();
        m_Ops = m_Renderer->m_Ops;
        if (m_Ops->RCreateRenderer(0) != 1 || !m_Ops->RChangeDeviceState(nullptr, nullptr, 64, 64, 0, 60))
            return false;
        RTextureDesc desc{};
        desc.m_Width = desc.m_Height = 64;
        desc.m_LevelCount = 1;
        desc.m_Format = 2;
        desc.m_Flags = 2;
        desc.m_Name = "bench target";
        m_Target = m_Ops->RCreateTexture2D(&desc);
        m_Set = m_Ops->RCreateRenderTarget(64, 64, 1, 0);
        m_Ops->RSetRenderTarget(m_Set, 0, 0, m_Target, 0, 0);
        const rdx::SBuiltinShader* vs = rdx::FindBuiltinShader("quad.vert");
        const rdx::SBuiltinShader* ps = rdx::FindBuiltinShader("clear.frag");
        m_Vertex = m_Ops->RCreateShader(vs->m_Stage, vs->m_Code, vs->m_Size, "quad");
        m_Pixel = m_Ops->RCreateShader(ps->m_Stage, ps->m_Code, ps->m_Size, "clear");
        const RVertexElement elements[2] = {{1, 0, 0, 0, 0, 0}, {1, 5, 0, 0, 8, 0}};
        m_Layout = m_Ops->RCreateVertexLayout(elements, 2);
        const float quad[16] = {-0.1f, 0.1f, 0, 0, 0.1f, 0.1f, 1, 0, -0.1f, -0.1f, 0, 1, 0.1f, -0.1f, 1, 1};
        m_Buffer = m_Ops->RCreateStaticVertexBuffer(sizeof(quad), quad, 0, "quad");
        const uint32_t opaque = 1u | (1u << 5) | (0xFu << 27);
        const uint32_t add = 1u | (1u << 5) | (1u << 10) | (1u << 15) | (0xFu << 27);
        const uint32_t first[4] = {opaque, opaque, opaque, opaque};
        const uint32_t second[4] = {add, add, add, add};
        m_Blend[0] = m_Ops->RCreateBlendState(first);
        m_Blend[1] = m_Ops->RCreateBlendState(second);
        return m_Target != nullptr && m_Vertex != nullptr && m_Pixel != nullptr && m_Buffer != nullptr;
    }

    /// Records one frame of draws into the immediate context.
    void Record(bool changeState)
    {
        const SRendererAPIOps& ops = *m_Ops;
        ops.RBeginFrame(nullptr);
        SRenderContext* context = ops.RGetImmediateContext();
        ops.RSetRenderTargets(context, m_Set, 1, 0xFF000000u, 1.0f, 0, 0);
        const float colour[4] = {0.01f, 0.01f, 0.01f, 1.0f};
        ops.RSetShaderConstants(context, 0, 0, 16, colour);
        ops.RSetShaderConstants(context, 0, 0, 0, nullptr);
        RShaderSet set{};
        set.m_Shaders[0] = m_Pixel;
        set.m_Shaders[1] = m_Vertex;
        ops.RSetShaders(context, &set, m_Layout, 0x3);
        ops.RSetVertexBuffer(context, 0, m_Buffer, 0, 16);
        const float factor[4] = {};
        for (int i = 0; i < DRAWS; ++i) {
            ops.RSetBlendState(context, m_Blend[changeState ? (i & 1) : 0], factor);
            ops.RDraw(context, 4, 0, 2, 0, 0, 0);
        }
    }

    void Execute()
    {
        m_Ops->RSubmit(3);
        m_Ops->RSubmit(2);
        m_Ops->RSubmit(0);
        m_Ops->RSubmit(0);
    }

    ~SScene()
    {
        if (m_Ops == nullptr)
            return;
        m_Ops->RReleaseBlendState(&m_Blend[0]);
        m_Ops->RReleaseBlendState(&m_Blend[1]);
        m_Ops->RReleaseVertexBuffer(&m_Buffer);
        m_Ops->RReleaseShader(&m_Vertex);
        m_Ops->RReleaseShader(&m_Pixel);
        m_Ops->RReleaseVertexLayout(&m_Layout);
        m_Ops->RReleaseRenderTarget(&m_Set);
        m_Ops->RReleaseTexture2D(&m_Target);
        m_Ops->RShutdown();
        DestroyRenderer(m_Renderer);
    }
};

/// Records (and with `execute` also runs) the frame once per iteration.
void RunFrames(benchmark::State& state, bool changeState, bool execute)
{
    SScene scene;
    if (!scene.Make()) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (auto _ : state) {
        scene.Record(changeState);
        benchmark::DoNotOptimize(rdx::ImmediateContext().m_List->m_Write);
        if (execute)
            scene.Execute();
    }
    if (!execute)
        scene.m_Ops->RSubmit(4);
    state.SetItemsProcessed(state.iterations() * DRAWS);
    state.counters["pipelines"] = static_cast<double>(rdx::PipelineCount());
}

void RecordOnly(benchmark::State& state, bool changeState) { RunFrames(state, changeState, false); }

void BM_Record10000DrawsCachedState(benchmark::State& state) { RecordOnly(state, false); }
BENCHMARK(BM_Record10000DrawsCachedState)->Unit(benchmark::kMillisecond);

void BM_Record10000DrawsStateChangePerDraw(benchmark::State& state) { RecordOnly(state, true); }
BENCHMARK(BM_Record10000DrawsStateChangePerDraw)->Unit(benchmark::kMillisecond);

void RecordAndExecute(benchmark::State& state, bool changeState) { RunFrames(state, changeState, true); }

void BM_Frame10000DrawsCachedState(benchmark::State& state) { RecordAndExecute(state, false); }
BENCHMARK(BM_Frame10000DrawsCachedState)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Frame10000DrawsStateChangePerDraw(benchmark::State& state) { RecordAndExecute(state, true); }
BENCHMARK(BM_Frame10000DrawsStateChangePerDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
