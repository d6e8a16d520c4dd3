// Matrix products and inverses, and frustum-versus-box culling.
#include "enginecore/math/Aabb.h"
#include "enginecore/math/Extents.h"
#include "enginecore/math/Frustum.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Mtx44.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<mtx44> RandomMatrices(size_t n)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    std::vector<mtx44> out(n);
    for (mtx44& m : out)
        for (float& e : m.m)
            e = d(rng);
    return out;
}

void BM_Mtx44Multiply(benchmark::State& state)
{
    const std::vector<mtx44> ms = RandomMatrices(1024);
    mtx44 dst;
    size_t i = 0;
    for (auto _ : state) {
        mtx44::multiply(dst, ms[i & 1023], ms[(i + 1) & 1023]);
        benchmark::DoNotOptimize(dst);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Mtx44Multiply);

void BM_Mtx44MultiplyMtx34Simd(benchmark::State& state)
{
    const std::vector<mtx44> ms = RandomMatrices(1024);
    std::vector<mtx34> bs(1024);
    for (size_t k = 0; k < bs.size(); ++k)
        for (int e = 0; e < 12; ++e)
            bs[k].m[e] = ms[k].m[e];
    alignas(16) mtx44 dst;
    size_t i = 0;
    for (auto _ : state) {
        mtx44::multiply_mtx34_simd(dst, ms[i & 1023], bs[(i + 1) & 1023]);
        benchmark::DoNotOptimize(dst);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Mtx44MultiplyMtx34Simd);

void BM_Mtx44Inverse(benchmark::State& state)
{
    const std::vector<mtx44> ms = RandomMatrices(1024);
    mtx44 dst;
    size_t i = 0;
    for (auto _ : state) {
        mtx44::inverse_of(dst, ms[i & 1023]);
        benchmark::DoNotOptimize(dst);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Mtx44Inverse);

frustum MakeFrustum()
{
    frustum f;
    f.planes[0] = plane(1, 0, 0.3f, 10);
    f.planes[1] = plane(-1, 0, 0.3f, 10);
    f.planes[2] = plane(0, 1, 0.3f, 10);
    f.planes[3] = plane(0, -1, 0.3f, 10);
    f.planes[4] = plane(0, 0, 1, -0.1f);
    f.planes[5] = plane(0, 0, -1, 100);
    return f;
}

void BM_FrustumTestAabb(benchmark::State& state)
{
    const frustum f = MakeFrustum();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-60.0f, 60.0f);
    std::vector<aabb> boxes(4096);
    for (aabb& b : boxes)
        b = aabb(vec3(d(rng), d(rng), d(rng) + 50.0f), vec3(1, 2, 1));
    size_t i = 0;
    int sum = 0;
    for (auto _ : state) {
        sum += frustum::test_aabb_planes(f.planes, boxes[i & 4095], true);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrustumTestAabb);

void BM_FrustumTestExtents(benchmark::State& state)
{
    const frustum f = MakeFrustum();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-60.0f, 60.0f);
    std::vector<extents> boxes(4096);
    for (extents& b : boxes) {
        const vec3 c(d(rng), d(rng), d(rng) + 50.0f);
        b = extents(c - vec3(1, 2, 1), c + vec3(1, 2, 1));
    }
    size_t i = 0;
    int sum = 0;
    for (auto _ : state) {
        sum += frustum::test_extents(f.planes, boxes[i & 4095]);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrustumTestExtents);

} // namespace

BENCHMARK_MAIN();
