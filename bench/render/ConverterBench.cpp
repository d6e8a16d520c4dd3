// Packed vertex conversion against a plain float copy of the same elements.
#include "enginecore/render/GeometryConverter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCount = 1000000;

void BM_FloatCopy(benchmark::State& state)
{
    std::vector<float> src(kCount * 4, 0.25f);
    std::vector<float> dst(kCount * 4);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloatCopy)->Unit(benchmark::kMillisecond);

// Encode then decode one million elements.
void BM_EncodeDecode(benchmark::State& state)
{
    const int32_t code = static_cast<int32_t>(state.range(0));
    std::unique_ptr<IGeometryConverter> conv(CreateGeometryConverter(code));
    const uint32_t size = conv->GetElementSize();
    std::vector<float> work(kCount * 4);
    for (uint32_t i = 0; i < kCount * 4; ++i)
        work[i] = static_cast<float>(i % 1000) * 0.001f - 0.5f;
    std::vector<uint8_t> packed(size_t(kCount) * size);
    for (auto _ : state) {
        conv->Encode(work.data(), packed.data(), size, kCount);
        conv->Decode(work.data(), packed.data(), size, kCount);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EncodeDecode)->Arg(2)->Arg(16)->Arg(18)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace
