// The job manager's cost per task, its parallel loop and a dependency graph,
// beside the same work done with a thread per task, a thread per core and
// oneTBB (parallel_for, task_group). Every loop variant checks the checksum of
// its results, so that a faster wrong answer fails.
#include "enginecore/kernel/JobManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(JOBS_BENCH_WITH_TBB)
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

namespace {

constexpr uint32_t LOOP_ITEMS = 100000;
constexpr uint32_t GROUP = 1;
// Workers of the comparisons with oneTBB (the count an 8-processor machine
// gets); oneTBB runs in an arena of as many threads.
constexpr uint32_t WORKERS = 6;

CJobManager& Jobs()
{
    static CJobManager* s_Jobs = new CJobManager(WORKERS);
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
    state.counters["ns_per_task"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    state.counters["ns_per_task"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

double Checksum(const float* values, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += values[i];
    return sum;
}

double Checksum(const std::vector<float>& out) { return Checksum(out.data(), out.size()); }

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

// ---- many small tasks --------------------------------------------------------------------

// 1,024 tasks of one small item each (about 0.15 us).
constexpr uint32_t SMALL_TASKS = 1024;

double SmallExpected()
{
    static const double s_Sum = [] {
        std::vector<float> out(SMALL_TASKS);
        Range(out.data(), 0, SMALL_TASKS);
        return Checksum(out);
    }();
    return s_Sum;
}

void BM_SmallTasks_JobManager(benchmark::State& state)
{
    CJobManager& jobs = Jobs();
    std::vector<float> out(SMALL_TASKS);
    std::vector<SChunk> table(SMALL_TASKS);
    for (uint32_t i = 0; i < SMALL_TASKS; ++i)
        table[i] = {out.data(), i, i + 1};
    for (auto _ : state) {
        jobs.SubmitTaskRange(&ChunkTask, table.data(), sizeof(SChunk), SMALL_TASKS, 0, GROUP, 0, EJobMode::QUEUED);
        jobs.SyncGroup(GROUP, 5, 0);
        benchmark::DoNotOptimize(out.data());
    }
    if (Checksum(out) != SmallExpected())
        state.SkipWithError("wrong checksum");
    state.SetItemsProcessed(state.iterations() * SMALL_TASKS);
    state.counters["workers"] = jobs.GetActiveWorkerCount();
}
BENCHMARK(BM_SmallTasks_JobManager)->UseRealTime();

void BM_SmallTasks_Serial(benchmark::State& state)
{
    std::vector<float> out(SMALL_TASKS);
    for (auto _ : state) {
        Range(out.data(), 0, SMALL_TASKS);
        benchmark::DoNotOptimize(out.data());
    }
    if (Checksum(out) != SmallExpected())
        state.SkipWithError("wrong checksum");
    state.SetItemsProcessed(state.iterations() * SMALL_TASKS);
}
BENCHMARK(BM_SmallTasks_Serial)->UseRealTime();

#if defined(JOBS_BENCH_WITH_TBB)
tbb::task_arena& Arena()
{
    static tbb::task_arena s_Arena(static_cast<int>(WORKERS));
    return s_Arena;
}

void BM_SmallTasks_TBB(benchmark::State& state)
{
    std::vector<float> out(SMALL_TASKS);
    for (auto _ : state) {
        Arena().execute([&out] {
            tbb::parallel_for(tbb::blocked_range<uint32_t>(0, SMALL_TASKS),
                              [&out](const tbb::blocked_range<uint32_t>& r) { Range(out.data(), r.begin(), r.end()); });
        });
        benchmark::DoNotOptimize(out.data());
    }
    if (Checksum(out) != SmallExpected())
        state.SkipWithError("wrong checksum");
    state.SetItemsProcessed(state.iterations() * SMALL_TASKS);
}
BENCHMARK(BM_SmallTasks_TBB)->UseRealTime();
#endif

// ---- dependency graph ----------------------------------------------------------------------

// A 32 x 32 grid of nodes; node (r, c) needs (r - 1, c) and (r, c - 1) done
// first and mixes their results into its own, so that a node run too early
// changes the checksum. A finishing node starts each successor it was the
// last predecessor of. Each node does four small items (about 0.6 us).
constexpr uint32_t GRID = 32;
constexpr uint32_t NODES = GRID * GRID;
constexpr uint32_t NODE_ITEMS = 4;

struct SGraph {
    std::atomic<uint32_t> m_Waiting[NODES];
    float m_Out[NODES];

    void Reset()
    {
        for (uint32_t n = 0; n < NODES; ++n) {
            m_Waiting[n].store((n / GRID != 0 ? 1u : 0u) + (n % GRID != 0 ? 1u : 0u), std::memory_order_relaxed);
            m_Out[n] = 0.0f;
        }
    }

    // Runs node n; returns the successors it made ready.
    uint32_t Run(uint32_t n, uint32_t ready[2])
    {
        float x = 0.0f;
        for (uint32_t k = 0; k < NODE_ITEMS; ++k)
            x += Work(n * NODE_ITEMS + k);
        const float up = n >= GRID ? m_Out[n - GRID] : 1.0f;
        const float left = n % GRID != 0 ? m_Out[n - 1] : 1.0f;
        m_Out[n] = x * 0.001f + 0.5f * (up + left);
        uint32_t count = 0;
        if (n % GRID + 1 < GRID && m_Waiting[n + 1].fetch_sub(1, std::memory_order_acq_rel) == 1)
            ready[count++] = n + 1;
        if (n + GRID < NODES && m_Waiting[n + GRID].fetch_sub(1, std::memory_order_acq_rel) == 1)
            ready[count++] = n + GRID;
        return count;
    }

    double Sum() const { return Checksum(m_Out, NODES); }
};

double GraphExpected()
{
    static const double s_Sum = [] {
        static SGraph graph;
        graph.Reset();
        for (uint32_t n = 0; n < NODES; ++n) {
            uint32_t ready[2];
            graph.Run(n, ready);
        }
        return graph.Sum();
    }();
    return s_Sum;
}

struct SGraphNode {
    SGraph* m_Graph;
    SGraphNode* m_Nodes;
    uint32_t m_Index;
};

void GraphTask(SJobTask* task)
{
    SGraphNode* node = static_cast<SGraphNode*>(task->m_Item);
    uint32_t ready[2];
    const uint32_t count = node->m_Graph->Run(node->m_Index, ready);
    if (count == 0)
        return;
    void* items[2];
    for (uint32_t i = 0; i < count; ++i)
        items[i] = &node->m_Nodes[ready[i]];
    task->m_Manager->SubmitTasks(&GraphTask, items, count, 0, task->m_Group, 0, EJobMode::QUEUED);
}

void BM_Graph_JobManager(benchmark::State& state)
{
    CJobManager& jobs = Jobs();
    static SGraph graph;
    std::vector<SGraphNode> nodes(NODES);
    for (uint32_t n = 0; n < NODES; ++n)
        nodes[n] = {&graph, nodes.data(), n};
    for (auto _ : state) {
        graph.Reset();
        void* root = &nodes[0];
        jobs.SubmitTasks(&GraphTask, &root, 1, 0, GROUP, 0, EJobMode::QUEUED);
        jobs.SyncGroup(GROUP, 5, 0);
    }
    if (graph.Sum() != GraphExpected())
        state.SkipWithError("wrong checksum");
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_Graph_JobManager)->UseRealTime();

void BM_Graph_Serial(benchmark::State& state)
{
    static SGraph graph;
    for (auto _ : state) {
        graph.Reset();
        for (uint32_t n = 0; n < NODES; ++n) {
            uint32_t ready[2];
            graph.Run(n, ready);
        }
    }
    if (graph.Sum() != GraphExpected())
        state.SkipWithError("wrong checksum");
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_Graph_Serial)->UseRealTime();

#if defined(JOBS_BENCH_WITH_TBB)
void TbbGraphNode(tbb::task_group& tasks, SGraph& graph, uint32_t n)
{
    uint32_t ready[2];
    const uint32_t count = graph.Run(n, ready);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t next = ready[i];
        tasks.run([&tasks, &graph, next] { TbbGraphNode(tasks, graph, next); });
    }
}

void BM_Graph_TBB(benchmark::State& state)
{
    static SGraph graph;
    for (auto _ : state) {
        graph.Reset();
        Arena().execute([] {
            tbb::task_group tasks;
            tasks.run([&tasks] { TbbGraphNode(tasks, graph, 0); });
            tasks.wait();
        });
    }
    if (graph.Sum() != GraphExpected())
        state.SkipWithError("wrong checksum");
    state.SetItemsProcessed(state.iterations() * NODES);
}
BENCHMARK(BM_Graph_TBB)->UseRealTime();
#endif

} // namespace

BENCHMARK_MAIN();
