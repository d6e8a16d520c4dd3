// Batch tracer against a brute-force loop over the kernel's segment tests:
// 10,000 small triangles and 1,000 spheres, rays straight down.
#include "enginecore/math/Segment.h"
#include "enginecore/tracer/BatchTracer.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <random>

namespace {

struct SScene {
    BatchTracer tracer;
    ksl::vector<vec3> origins;
};

SScene& scene()
{
    static SScene s;
    static bool built = false;
    if (built)
        return s;
    built = true;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(0.0f, 100.0f), height(0.0f, 10.0f), side(0.3f, 1.5f);
    for (int i = 0; i < 10000; ++i) {
        const vec3 a(pos(rng), pos(rng), height(rng));
        SBatchTracerTriangle t;
        t.m_A = a;
        t.m_B = a + vec3(side(rng), 0, 0.1f);
        t.m_C = a + vec3(0, side(rng), -0.1f);
        t.m_Normal = (t.m_B - t.m_A).cross(t.m_C - t.m_A).normalized();
        t.m_User = static_cast<uint32_t>(i);
        s.tracer.GetTriangles().push_back(t);
    }
    for (int i = 0; i < 1000; ++i) {
        SBatchTracerShape sh;
        const float r = side(rng) * 0.5f;
        sh.m_Placement.set_axis(0, vec3(r, 0, 0));
        sh.m_Placement.set_axis(1, vec3(0, r, 0));
        sh.m_Placement.set_axis(2, vec3(0, 0, r));
        sh.m_Placement.set_translation(vec3(pos(rng), pos(rng), height(rng)));
        sh.m_Kind = EBatchTracerShape::SPHERE;
        sh.m_User = 20000u + static_cast<uint32_t>(i);
        s.tracer.GetShapes().push_back(sh);
    }
    // A 32 x 32 grid of rays over the area, row after row.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            s.origins.push_back(vec3(1.5f + x * 3.1f, 1.5f + y * 3.1f, 20.0f));
    return s;
}

void BM_BatchTracer(benchmark::State& state)
{
    SScene& s = scene();
    ksl::vector<SBatchTracerHit> hits;
    for (auto _ : state) {
        s.tracer.TraceBatch(s.origins, vec3(0, 0, -1), 30.0f, hits);
        benchmark::DoNotOptimize(hits[0]);
    }
    state.counters["rays/s"] =
        benchmark::Counter(double(s.origins.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchTracer)->Unit(benchmark::kMillisecond);

// Per ray and per element: the plain triangle test with its edges computed
// each time, and the kernel's sphere test.
void BM_BruteForce(benchmark::State& state)
{
    SScene& s = scene();
    ksl::vector<SBatchTracerTriangle>& tris = s.tracer.GetTriangles();
    ksl::vector<SBatchTracerShape>& shapes = s.tracer.GetShapes();
    const vec3 seg(0, 0, -30.0f);
    uint64_t found = 0;
    for (auto _ : state) {
        for (uint32_t r = 0; r < s.origins.size(); ++r) {
            const vec3 o = s.origins[r];
            float best = FLT_MAX;
            for (uint32_t i = 0; i < tris.size(); ++i) {
                const vec3 e1 = tris[i].m_B - tris[i].m_A, e2 = tris[i].m_C - tris[i].m_A;
                const vec3 p = seg.cross(e2);
                const float det = e1.dot(p);
                if (!(det > 0.0f))
                    continue;
                const vec3 sv = o - tris[i].m_A;
                const float u = sv.dot(p);
                if (u < 0.0f || u > det)
                    continue;
                const vec3 q = sv.cross(e1);
                const float w = seg.dot(q);
                if (w < 0.0f || u + w > det)
                    continue;
                const float t = e2.dot(q) / det * 30.0f;
                if (t >= 0.0f && t < best)
                    best = t;
            }
            for (uint32_t i = 0; i < shapes.size(); ++i) {
                vec3 e = o + seg;
                const mtx34& m = shapes[i].m_Placement;
                if (segment::hit_sphere(o, e, m.get_translation(), m.get_axis(0).length())) {
                    const float t = (e - o).length();
                    if (t < best)
                        best = t;
                }
            }
            found += best < FLT_MAX ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["rays/s"] =
        benchmark::Counter(double(s.origins.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BruteForce)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
