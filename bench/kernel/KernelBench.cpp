// Radix sort of keyed records beside std::stable_sort, the occlusion depth
// rasteriser, and CRC-32 beside zlib's crc32.
#include "enginecore/kernel/checksum/Crc.h"
#include "enginecore/kernel/occlusion/DepthRaster.h"
#include "enginecore/kernel/sort/RadixSort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <zlib.h>

namespace {

constexpr uint32_t kRecords = 1000000;

std::vector<SRadixRecord64> RandomRecords()
{
    std::mt19937_64 rng(9);
    std::vector<SRadixRecord64> r(kRecords);
    for (uint32_t i = 0; i < kRecords; ++i)
        r[i] = {rng(), i};
    return r;
}

void BM_RadixSort64(benchmark::State& state)
{
    const std::vector<SRadixRecord64> src = RandomRecords();
    std::vector<SRadixRecord64> work(src.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), src.data(), src.size() * sizeof(SRadixRecord64));
        state.ResumeTiming();
        RadixSort64(work.data(), kRecords);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RadixSort64)->Unit(benchmark::kMillisecond);

void BM_RadixSort32(benchmark::State& state)
{
    std::mt19937 rng(9);
    std::vector<SRadixRecord32> src(kRecords), work(kRecords), scratch(kRecords);
    for (uint32_t i = 0; i < kRecords; ++i)
        src[i] = {static_cast<uint32_t>(rng()), 0, i};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), src.data(), src.size() * sizeof(SRadixRecord32));
        state.ResumeTiming();
        RadixSort32(work.data(), scratch.data(), kRecords);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RadixSort32)->Unit(benchmark::kMillisecond);

void BM_StdStableSort64(benchmark::State& state)
{
    const std::vector<SRadixRecord64> src = RandomRecords();
    std::vector<SRadixRecord64> work(src.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), src.data(), src.size() * sizeof(SRadixRecord64));
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end(),
                         [](const SRadixRecord64& a, const SRadixRecord64& b) { return a.key < b.key; });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StdStableSort64)->Unit(benchmark::kMillisecond);

void BM_RasteriseOccluders(benchmark::State& state)
{
    constexpr int kW = 256, kH = 128, kTriangles = 10000;
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> px(-20.0f, kW + 20.0f), py(-20.0f, kH + 20.0f), pz(0.1f, 100.0f),
        size(2.0f, 40.0f);
    std::vector<vec4> v(kTriangles * 3);
    for (int t = 0; t < kTriangles; ++t) {
        const float x = px(rng), y = py(rng), s = size(rng);
        v[3 * t] = vec4(x, y, pz(rng), 0);
        v[3 * t + 1] = vec4(x + s, y + 0.3f * s, pz(rng), 0);
        v[3 * t + 2] = vec4(x + 0.2f * s, y + s, pz(rng), 0);
    }
    alignas(16) static float buffer[kW * kH];
    for (auto _ : state) {
        std::fill(buffer, buffer + kW * kH, 1024.0f);
        for (int t = 0; t < kTriangles; ++t)
            depth_raster::draw_triangle(v[3 * t], v[3 * t + 1], v[3 * t + 2], buffer, {kW, kH}, 1.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_RasteriseOccluders)->Unit(benchmark::kMillisecond);

void BM_ReduceAndMerge(benchmark::State& state)
{
    constexpr int kW = 256, kH = 128;
    alignas(16) static float a[kW * kH], b[kW * kH], half[kW * kH / 4];
    for (int i = 0; i < kW * kH; ++i) {
        a[i] = static_cast<float>(i % 97);
        b[i] = static_cast<float>(i % 89);
    }
    for (auto _ : state) {
        depth_raster::merge_min(a, b, {kW, kH});
        depth_raster::reduce_min_2x2(half, a, {kW / 2, kH / 2});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReduceAndMerge);

const std::vector<unsigned char>& CrcData()
{
    static const std::vector<unsigned char> s_Data = [] {
        std::mt19937 rng(21);
        std::vector<unsigned char> d(1u << 20);
        for (unsigned char& b : d)
            b = static_cast<unsigned char>(rng());
        return d;
    }();
    return s_Data;
}

void BM_Crc32(benchmark::State& state)
{
    const std::vector<unsigned char>& data = CrcData();
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const uint32_t expected = static_cast<uint32_t>(::crc32(0, data.data(), static_cast<uInt>(size)));
    uint32_t crc = 0;
    for (auto _ : state) {
        crc = checksum::crc32(data.data(), size);
        benchmark::DoNotOptimize(crc);
    }
    if (crc != expected)
        state.SkipWithError("differs from zlib");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_Crc32)->Arg(4096)->Arg(1 << 20);

void BM_Crc32_Zlib(benchmark::State& state)
{
    const std::vector<unsigned char>& data = CrcData();
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        uLong crc = ::crc32(0, data.data(), static_cast<uInt>(size));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_Crc32_Zlib)->Arg(4096)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
