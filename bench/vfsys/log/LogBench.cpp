// Nanoseconds per log call: a disabled message (dropped by the level test,
// arguments never evaluated or formatted) and an enabled one that is
// formatted and handed to a print callback.
#include "vfsys/Log.h"

#include <benchmark/benchmark.h>

namespace {

void Discard(Log::ELevel::TYPE, const char*, const char* text) { benchmark::DoNotOptimize(text); }

void BM_LogDisabled(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        // DEBG is above the default INFO level of every category.
        LOG_LINE(Log::ELevel::DEBG, "Game", "value %d of %s\n", ++value, "bench");
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_LogDisabled);

void BM_LogEnabledToCallback(benchmark::State& state)
{
    const LogPrintCallback previous = LogSetPrintCallback(&Discard);
    // Console side only: no file sink, no standard output.
    _CLFilterSetMode(CLFilterMode::CONSOLE_ONLY);
    int value = 0;
    for (auto _ : state)
        LOG_LINE(Log::ELevel::INFO, "Game", "value %d of %s\n", ++value, "bench");
    _CLFilterSetMode(CLFilterMode::NORMAL);
    LogSetPrintCallback(previous);
}
BENCHMARK(BM_LogEnabledToCallback);

} // namespace

BENCHMARK_MAIN();
