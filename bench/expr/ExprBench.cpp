// Cost of evaluating an expression tree against the same computation written
// directly in C++: a tree of about 1,000 nodes over floats and vec3s,
// evaluated 10,000 times per benchmark iteration. Both fold the same result,
// which must match bit for bit, so a faster wrong answer fails the run.
// After the benchmarks, one timed pass of each prints nodes per second and
// the ratio of the two.
#include <benchmark/benchmark.h>

#include "enginecore/expr/Operators.h"
#include "enginecore/expr/Values.h"
#include "enginecore/expr/Variable.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace parser;

namespace {

constexpr int k_Blocks = 91;
constexpr int k_Evaluations = 10000;

struct SData {
    float a[k_Blocks], b[k_Blocks], c[k_Blocks], s[k_Blocks];
    vec3 w[k_Blocks];
    SData()
    {
        for (int k = 0; k < k_Blocks; ++k) {
            a[k] = 0.5f + 0.01f * float(k);
            b[k] = 1.0f - 0.003f * float(k);
            c[k] = 0.25f * float(k % 7);
            s[k] = 0.9f + 0.002f * float(k);
            w[k] = vec3(0.1f * float(k % 5), -0.2f, 0.05f * float(k % 3));
        }
    }
};

const SData& data()
{
    static const SData d;
    return d;
}

// The time value every block reads through an extern variable.
class CTime : public extern_eval<float> {
public:
    void evaluate(void*, float* out, int32_t, void*) override { *out = m_T; }
    float m_T = 0.0f;
};

// Per block: acc + dot(vec3(t * a, b, c) * s, w): 11 nodes; plus the initial 0.
node_expr<float>* build_tree(CTime* time, uint32_t& nodes)
{
    const SData& d = data();
    node_expr<float>* acc = new node_val<float>(0.0f);
    nodes = 1;
    for (int k = 0; k < k_Blocks; ++k) {
        auto* t = new var<float>("t", time, nullptr, "t");
        auto* x = new node_op2<OP_mul, float, float, float>(t, new node_val<float>(d.a[k]));
        auto* v = new node_vec3(x, new node_val<float>(d.b[k]), new node_val<float>(d.c[k]));
        auto* u = new node_op2<OP_mul, vec3, vec3, float>(v, new node_val<float>(d.s[k]));
        auto* dot = new node_op2<OP_dot, float, vec3, vec3>(u, new node_val<vec3>(d.w[k]));
        acc = new node_op2<OP_add, float, float, float>(acc, dot);
        nodes += 11;
    }
    return acc;
}

float direct(float t)
{
    const SData& d = data();
    float acc = 0.0f;
    for (int k = 0; k < k_Blocks; ++k) {
        const vec3 v(t * d.a[k], d.b[k], d.c[k]);
        const vec3 u = v * d.s[k];
        acc = acc + u.dot(d.w[k]);
    }
    return acc;
}

float run_tree(node_expr<float>* tree, CTime& time)
{
    float sum = 0.0f;
    for (int i = 0; i < k_Evaluations; ++i) {
        time.m_T = float(i) * 0.001f;
        float r = 0.0f;
        tree->evaluate(nullptr, &r, nullptr, nullptr);
        sum += r;
    }
    return sum;
}

float run_direct()
{
    float sum = 0.0f;
    for (int i = 0; i < k_Evaluations; ++i) {
        volatile float t = float(i) * 0.001f; // keeps the loop from being folded
        sum += direct(t);
    }
    return sum;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

void BM_ExpressionTree(benchmark::State& state)
{
    CTime time;
    uint32_t nodes = 0;
    node_expr<float>* tree = build_tree(&time, nodes);
    const float expected = run_direct();
    for (auto _ : state) {
        const float sum = run_tree(tree, time);
        if (!same_bits(sum, expected)) {
            state.SkipWithError("the tree and the direct code disagree");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["nodes/s"] =
        benchmark::Counter(double(nodes) * k_Evaluations * double(state.iterations()), benchmark::Counter::kIsRate);
    tree->release();
}
BENCHMARK(BM_ExpressionTree)->Unit(benchmark::kMillisecond);

void BM_DirectCpp(benchmark::State& state)
{
    uint32_t nodes = 1 + 11 * k_Blocks;
    for (auto _ : state)
        benchmark::DoNotOptimize(run_direct());
    state.counters["nodes/s"] =
        benchmark::Counter(double(nodes) * k_Evaluations * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectCpp)->Unit(benchmark::kMillisecond);

template <class F>
double seconds(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // One pass of each in the same run, for the ratio.
    CTime time;
    uint32_t nodes = 0;
    node_expr<float>* tree = build_tree(&time, nodes);
    float treeSum = 0.0f, directSum = 0.0f;
    const double treeSeconds = seconds([&] { treeSum = run_tree(tree, time); });
    const double directSeconds = seconds([&] { directSum = run_direct(); });
    tree->release();
    const double evaluated = double(nodes) * k_Evaluations;
    std::printf("tree: %u nodes x %d evaluations in %.3f ms: %.1f M nodes/s\n", nodes, k_Evaluations, treeSeconds * 1e3,
                evaluated / treeSeconds / 1e6);
    std::printf("direct C++: %.3f ms (%.1f M node-equivalents/s); tree / direct time ratio %.1f; results %s\n",
                directSeconds * 1e3, evaluated / directSeconds / 1e6, treeSeconds / directSeconds,
                same_bits(treeSum, directSum) ? "equal" : "DIFFER");
    return same_bits(treeSum, directSum) ? 0 : 1;
}
