// The job manager's cost per task and its parallel loop, beside the same work
// done with a thread per task, a thread per core and oneTBB's parallel_for.
// Every loop variant checks the checksum of its results, so that a faster
// wrong answer fails.
#include "enginecore/kernel/JobManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(JOBS_BENCH_WITH_TBB)
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#endif

namespace {

constexpr uint32_t LOOP_ITEMS = 100000;
constexpr uint32_t GROUP = 1;

CJobManager& Jobs()
{
    static CJobManager* s_Jobs = new CJobManager(0);
    return *s_Jobs;
}

// ---- empty tasks ----------------------------------------------------------------------------

void EmptyTask(SJobTask*) {}

void BM_EmptyTasks_JobManager(benchmark::State& state)
{
    CJobManager& jobs = Jobs();
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        jobs.SubmitTaskRange(&EmptyTask, nullptr, 0, count, 0, GROUP, 0, EJobMode::QUEUED);
        jobs.SyncGroup(GROUP, 5, 0);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_task"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyTasks_JobManager)->Arg(1)->Arg(64)->Arg(1000)->UseRealTime();

void BM_EmptyTasks_ThreadPerTask(benchmark::State& state)
{
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; ++i)
            threads.emplace_back([] {});
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_task"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyTasks_ThreadPerTask)->Arg(1)->Arg(64)->Arg(1000)->UseRealTime();

// ---- parallel loop --------------------------------------------------------------------------

// A small item: a few dozen floating-point operations.
inline float Work(uint32_t i)
{
    float x = static_cast<float>(i) * 0.001f;
    for (int k = 0; k < 24; ++k)
        x = x * 0.999f + std::sqrt(x + static_cast<float>(k));
    return x;
}

void Range(float* out, uint32_t begin, uint32_t end)
{
    for (uint32_t i = begin; i < end; ++i)
        out[i] = Work(i);
}

double Checksum(const std::vector<float>& out)
{
    double sum = 0.0;
    for (float v : out)
        sum += v;
    return sum;
}

double Expected()
{
    static const double s_Sum = [] {
        std::vector<float> out(LOOP_ITEMS);
        Range(out.data(), 0, LOOP_ITEMS);
        return Checksum(out);
    }();
    return s_Sum;
}

void Verify(benchmark::State& state, const std::vector<float>& out)
{
    if (Checksum(out) != Expected())
        state.SkipWithError("wrong checksum");
}

void BM_Loop_Serial(benchmark::State& state)
{
    std::vector<float> out(LOOP_ITEMS);
    for (auto _ : state) {
        Range(out.data(), 0, LOOP_ITEMS);
        benchmark::DoNotOptimize(out.data());
    }
    Verify(state, out);
    state.SetItemsProcessed(state.iterations() * LOOP_ITEMS);
}
BENCHMARK(BM_Loop_Serial)->UseRealTime();

struct SChunk {
    float* m_Out;
    uint32_t m_Begin;
    uint32_t m_End;
};

void ChunkTask(SJobTask* task)
{
    const SChunk* chunk = static_cast<const SChunk*>(task->m_Item);
    Range(chunk->m_Out, chunk->m_Begin, chunk->m_End);
}

void BM_Loop_JobManager(benchmark::State& state)
{
    CJobManager& jobs = Jobs();
    std::vector<float> out(LOOP_ITEMS);
    // A few chunks per worker, so that uneven finishing times even out.
    const uint32_t chunks = jobs.GetActiveWorkerCount() * static_cast<uint32_t>(state.range(0));
    std::vector<SChunk> table(chunks);
    for (uint32_t c = 0; c < chunks; ++c)
        table[c] = {out.data(), LOOP_ITEMS * c / chunks, LOOP_ITEMS * (c + 1) / chunks};
    for (auto _ : state) {
        jobs.SubmitTaskRange(&ChunkTask, table.data(), sizeof(SChunk), chunks, 0, GROUP, 0, EJobMode::QUEUED);
        jobs.SyncGroup(GROUP, 5, 0);
        benchmark::DoNotOptimize(out.data());
    }
    Verify(state, out);
    state.SetItemsProcessed(state.iterations() * LOOP_ITEMS);
    state.counters["workers"] = jobs.GetActiveWorkerCount();
}
BENCHMARK(BM_Loop_JobManager)->Arg(1)->Arg(4)->Arg(16)->UseRealTime();

void BM_Loop_ThreadPerCore(benchmark::State& state)
{
    std::vector<float> out(LOOP_ITEMS);
    const uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (auto _ : state) {
        for (uint32_t c = 0; c < cores; ++c)
            threads.emplace_back(
                [&out, c, cores] { Range(out.data(), LOOP_ITEMS * c / cores, LOOP_ITEMS * (c + 1) / cores); });
        for (std::thread& t : threads)
            t.join();
        threads.clear();
        benchmark::DoNotOptimize(out.data());
    }
    Verify(state, out);
    state.SetItemsProcessed(state.iterations() * LOOP_ITEMS);
}
BENCHMARK(BM_Loop_ThreadPerCore)->UseRealTime();

#if defined(JOBS_BENCH_WITH_TBB)
void BM_Loop_TBB(benchmark::State& state)
{
    std::vector<float> out(LOOP_ITEMS);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, LOOP_ITEMS),
                          [&out](const tbb::blocked_range<uint32_t>& r) { Range(out.data(), r.begin(), r.end()); });
        benchmark::DoNotOptimize(out.data());
    }
    Verify(state, out);
    state.SetItemsProcessed(state.iterations() * LOOP_ITEMS);
}
BENCHMARK(BM_Loop_TBB)->UseRealTime();
#endif

} // namespace

BENCHMARK_MAIN();
