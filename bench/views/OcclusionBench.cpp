// Occlusion culling of one view: a frame of 64 wall occluders, then 10,000
// boxes tested against the resolved buffer.
#include "enginecore/occlusion/OcclusionBuffer.h"
#include "enginecore/views/LevelViewList.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

class CBenchCamera : public IBaseCamera {
public:
    CBenchCamera()
    {
        m_Camera.SetProjection(-0.1f, 0.1f, -0.1f, 0.1f, 0.1f, 1000.0f);
        m_Camera.UpdateProjection(false);
    }
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnAttachedToView(CLevelView*) override {}
    void SetAttachedView(CLevelView*) override {}
    const CCamera& GetCamera() const override { return m_Camera; }
    void UpdateCamera() override {}
    vec3 GetListenerOffset() const override { return vec3(); }
    float GetEffectiveZoom() const override { return 1.0f; }
    bool IsFixedZoom() const override { return false; }
    bool IsShakeable() const override { return false; }
    vec3 GetShakeOffset() const override { return vec3(); }
    CCamera m_Camera;
};

// Two triangles across the front face of the record's box.
class CWallRasterizer : public IOccluderRasterizer {
public:
    bool RasterizeOccluder(COcclusionBuffer& buffer, const SOccluderRecord& r) override
    {
        const vec3 c = r.m_Centre + vec3(0, 0, r.m_HalfExtents[2]);
        const vec3 x(r.m_HalfExtents[0], 0, 0), y(0, r.m_HalfExtents[1], 0);
        return buffer.AddTriangle(c - x - y, c + x - y, c + x + y) &&
               buffer.AddTriangle(c - x - y, c + x + y, c - x + y);
    }
};

struct SOcclusionScene {
    CBenchCamera camera;
    CWallRasterizer rasterizer;
    CLevelViewList list;
    CLevelView* view = nullptr;
    std::vector<vec3> boxes;

    SOcclusionScene()
    {
        view = list.AddView("bench", &camera, 0, 0, 1280, 720);
        list.ActivateView(view);
        view->CreateOcclusion();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> xy(-40.0f, 40.0f), depth(-60.0f, -10.0f), size(1.0f, 6.0f);
        SOccluderRecord* occ = view->GetOccluders();
        for (int i = 0; i < 64; ++i) {
            SOccluderRecord& r = occ[i];
            r.m_Axes[0] = vec3(1, 0, 0);
            r.m_Axes[1] = vec3(0, 1, 0);
            r.m_Axes[2] = vec3(0, 0, 1);
            r.m_HalfExtents[0] = size(rng);
            r.m_HalfExtents[1] = size(rng);
            r.m_HalfExtents[2] = 0.2f;
            r.m_Centre = vec3(xy(rng), xy(rng) * 0.5f, depth(rng));
            r.m_Flags = EOccluder::MAIN;
            r.m_Rasterizer = &rasterizer;
        }
        view->SetOccluderCount(64);
        std::uniform_real_distribution<float> far(-200.0f, -5.0f);
        for (int i = 0; i < 10000; ++i)
            boxes.push_back(vec3(xy(rng) * 2.0f, xy(rng), far(rng)));
    }
    void Frame()
    {
        view->SetTriggerCountdown(2);
        view->StartOcclusion();
        view->StartOcclusion();
        view->FinishOcclusion();
    }
};

SOcclusionScene& occlusion_scene()
{
    static SOcclusionScene s;
    return s;
}

void BM_OcclusionFrame(benchmark::State& state)
{
    SOcclusionScene& s = occlusion_scene();
    for (auto _ : state)
        s.Frame();
}
BENCHMARK(BM_OcclusionFrame)->Unit(benchmark::kMillisecond);

void BM_OcclusionTest10000Boxes(benchmark::State& state)
{
    SOcclusionScene& s = occlusion_scene();
    s.Frame();
    const COcclusionBuffer* buffer = s.view->GetOcclusionBuffer(0);
    uint32_t hidden = 0;
    for (auto _ : state) {
        hidden = 0;
        for (const vec3& c : s.boxes)
            hidden += buffer->IsBoxVisible(c - vec3(0.5f, 0.5f, 0.5f), c + vec3(0.5f, 0.5f, 0.5f)) ? 0 : 1;
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OcclusionTest10000Boxes)->Unit(benchmark::kMillisecond);

} // namespace
