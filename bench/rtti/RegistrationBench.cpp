// Library load cost: the whole engine registration sequence (class tables,
// methods, keywords, constants, locks) and its undoing.
#include "enginecore/EngineRegistration.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EngineRegisterAll(benchmark::State& state)
{
    for (auto _ : state) {
        EngineRegisterAll();
        state.PauseTiming();
        EngineUnregisterAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineRegisterAll)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
