// One profiler measurement (open and close of a sample) beside the two clock
// reads it cannot do without.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/profiler/Profiler.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_TwoClockReads(benchmark::State& state)
{
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        auto b = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_TwoClockReads);

void BM_SampleOpenClose(benchmark::State& state)
{
    EngineConsoleCreate();
    CProfiler profiler;
    SProfileSample* sample = profiler.FindOrCreate("Bench", "Sample", 0);
    for (auto _ : state)
        sample->End(sample->Begin());
    if (sample->m_PeriodCount <= 0)
        state.SkipWithError("no measurement counted");
    profiler.Release(sample);
}
BENCHMARK(BM_SampleOpenClose);

} // namespace

BENCHMARK_MAIN();
