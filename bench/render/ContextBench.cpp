// The render context's state cache: a texture set that changes nothing
// against one that changes the table, and a bind-and-draw with unchanged
// state against one where the surface, texture and pass change every draw.
// The back end is a table of empty operations, so the figures are the front
// end's own cost.
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/surfaces/SurfaceManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

uintptr_t s_NextHandle = 0x1000;

constexpr uint32_t Desc(uint32_t usage, uint32_t type, uint32_t stream) { return usage | type << 9 | stream << 16; }

SRendererAPIOps MakeOps()
{
    SRendererAPIOps ops{};
    ops.RCreateVertexBuffer = [](uint32_t, uint32_t, uint32_t, uint32_t, const char*) -> RGeometryBuffer* {
        return reinterpret_cast<RGeometryBuffer*>(s_NextHandle += 0x100);
    };
    ops.RCreateIndexBuffer = [](uint32_t, uint32_t, uint32_t, const char*) -> RGeometryBuffer* {
        return reinterpret_cast<RGeometryBuffer*>(s_NextHandle += 0x100);
    };
    ops.RReleaseVertexBuffer = [](RGeometryBuffer** b) { *b = nullptr; };
    ops.RReleaseIndexBuffer = [](RGeometryBuffer** b) { *b = nullptr; };
    ops.RCreateVertexLayout = [](const void*, uint32_t) -> RVertexLayout* {
        return reinterpret_cast<RVertexLayout*>(s_NextHandle += 0x100);
    };
    ops.RReleaseVertexLayout = [](RVertexLayout** l) { *l = nullptr; };
    ops.RSetVertexBuffer = [](SRenderContext*, uint32_t, RGeometryBuffer*, uint32_t, uint32_t) {};
    ops.RClearVertexBuffer = [](SRenderContext*, uint32_t) -> int32_t { return 0; };
    ops.RDrawIndexed = [](SRenderContext*, uint32_t, RGeometryBuffer*, int32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t) {};
    return ops;
}

class CEmptyPass : public IMaterialPass {
public:
    explicit CEmptyPass(const void* program) : m_Program(program) {}
    const void* GetProgram() const override { return m_Program; }
    void CommitState(CRenderContext& context) override { benchmark::DoNotOptimize(context.m_Dirty); }
    const void* m_Program;
};

struct SBenchSetup {
    SBenchSetup()
    {
        g_RendererAPI = &m_Api;
        m_Api.m_Ops = &m_Ops;
        m_Surfaces = std::make_unique<CSurfaceManager>(false);
        // position + texture coordinate in one stream; position and colour in two
        const uint32_t descs[2][2] = {{Desc(0, 2, 0), Desc(5, 1, 0)}, {Desc(0, 3, 0), Desc(10, 4, 1)}};
        const uint32_t ranges[] = {300};
        for (int i = 0; i < 2; ++i)
            m_Surface[i] = m_Surfaces->CreateSurface(0, "bench", descs[i], 2, 100, ranges, 1, 0);
        m_Context = std::make_unique<CRenderContext>(reinterpret_cast<SRenderContext*>(uintptr_t(0x10)), false);
    }
    ~SBenchSetup()
    {
        m_Context.reset();
        for (CSurface*& s : m_Surface)
            m_Surfaces->ReleaseSurface(&s, false);
        m_Surfaces.reset();
        g_RendererAPI = nullptr;
    }
    SRendererAPIOps m_Ops = MakeOps();
    SRendererAPI m_Api{};
    std::unique_ptr<CSurfaceManager> m_Surfaces;
    CSurface* m_Surface[2] = {};
    std::unique_ptr<CRenderContext> m_Context;
    int m_Programs[2] = {};
    CEmptyPass m_Pass[2] = {CEmptyPass(&m_Programs[0]), CEmptyPass(&m_Programs[1])};
    int m_Textures[2] = {};
    CTexture* Texture(int i) { return reinterpret_cast<CTexture*>(&m_Textures[i]); }
};

void BM_SetTextureUnchanged(benchmark::State& state)
{
    SBenchSetup b;
    CTexture* t = b.Texture(0);
    for (auto _ : state) {
        b.m_Context->SetTexture(4, t);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetTextureUnchanged);

void BM_SetTextureChanged(benchmark::State& state)
{
    SBenchSetup b;
    uint32_t i = 0;
    for (auto _ : state) {
        b.m_Context->SetTexture(4, b.Texture(static_cast<int>(++i & 1)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetTextureChanged);

void BM_DrawUnchangedState(benchmark::State& state)
{
    SBenchSetup b;
    SDrawable d;
    d.m_Surface = b.m_Surface[0];
    d.m_Pass = &b.m_Pass[0];
    d.m_Range = b.m_Surface[0]->m_Ranges[0];
    for (auto _ : state) {
        b.m_Context->SetTexture(4, b.Texture(0));
        b.m_Context->BindAndDrawSurface(d, 0);
    }
}
BENCHMARK(BM_DrawUnchangedState);

void BM_DrawChangedState(benchmark::State& state)
{
    SBenchSetup b;
    SDrawable d[2];
    for (int i = 0; i < 2; ++i) {
        d[i].m_Surface = b.m_Surface[i];
        d[i].m_Pass = &b.m_Pass[i];
        d[i].m_Range = b.m_Surface[i]->m_Ranges[0];
    }
    uint32_t i = 0;
    for (auto _ : state) {
        const int k = static_cast<int>(++i & 1);
        b.m_Context->SetTexture(4, b.Texture(k));
        b.m_Context->BindAndDrawSurface(d[k], 0);
    }
}
BENCHMARK(BM_DrawChangedState);

} // namespace
