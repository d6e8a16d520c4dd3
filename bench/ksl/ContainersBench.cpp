// Cost of the containers' rules against the standard ones: ksl::vector's
// growth rule and bytewise relocation against std::vector, and the 256-bucket
// ksl::hash_map (8-bit string hash, chained runs) against std::unordered_map.
// Every workload folds its result into a checksum that must match the
// standard container's, so a faster wrong answer fails the run.
#include <benchmark/benchmark.h>

#include "ksl/hash_map.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int k_Keys = 4096;

// Fixed key set: file-name-like texts.
const std::vector<std::string>& key_texts()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        char buf[64];
        for (int i = 0; i < k_Keys; ++i) {
            std::snprintf(buf, sizeof(buf), "data/textures/level%02d/surface_%05d.dds", i % 17, i * 7919 % 100000);
            out.push_back(buf);
        }
        return out;
    }();
    return keys;
}

bool check(benchmark::State& state, uint64_t got, uint64_t expected)
{
    if (got == expected)
        return true;
    state.SkipWithError("checksum mismatch");
    return false;
}

uint64_t expected_vector_sum(int64_t n)
{
    uint64_t sum = 0;
    for (int64_t i = 0; i < n; ++i)
        sum += uint64_t(i * 3 + 1);
    return sum;
}

void BM_KslVectorPushBack(benchmark::State& state)
{
    const int64_t n = state.range(0);
    uint64_t sum = 0;
    for (auto _ : state) {
        ksl::vector<int64_t> v;
        for (int64_t i = 0; i < n; ++i)
            v.push_back(i * 3 + 1);
        sum = 0;
        for (int64_t x : v)
            sum += uint64_t(x);
        benchmark::DoNotOptimize(sum);
    }
    check(state, sum, expected_vector_sum(n));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorPushBack(benchmark::State& state)
{
    const int64_t n = state.range(0);
    uint64_t sum = 0;
    for (auto _ : state) {
        std::vector<int64_t> v;
        for (int64_t i = 0; i < n; ++i)
            v.push_back(i * 3 + 1);
        sum = 0;
        for (int64_t x : v)
            sum += uint64_t(x);
        benchmark::DoNotOptimize(sum);
    }
    check(state, sum, expected_vector_sum(n));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_KslVectorPushBackString(benchmark::State& state)
{
    const auto& keys = key_texts();
    const int64_t n = state.range(0);
    uint64_t total = 0;
    for (auto _ : state) {
        ksl::vector<ksl::string> v;
        for (int64_t i = 0; i < n; ++i)
            v.push_back(ksl::string(keys[i % k_Keys].c_str()));
        total = 0;
        for (const ksl::string& s : v)
            total += s.length();
        benchmark::DoNotOptimize(total);
    }
    uint64_t expected = 0;
    for (int64_t i = 0; i < n; ++i)
        expected += keys[i % k_Keys].size();
    check(state, total, expected);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorPushBackString(benchmark::State& state)
{
    const auto& keys = key_texts();
    const int64_t n = state.range(0);
    uint64_t total = 0;
    for (auto _ : state) {
        std::vector<std::string> v;
        for (int64_t i = 0; i < n; ++i)
            v.push_back(keys[i % k_Keys]);
        total = 0;
        for (const std::string& s : v)
            total += s.size();
        benchmark::DoNotOptimize(total);
    }
    uint64_t expected = 0;
    for (int64_t i = 0; i < n; ++i)
        expected += keys[i % k_Keys].size();
    check(state, total, expected);
    state.SetItemsProcessed(state.iterations() * n);
}

// Inserts the first n keys, then looks every one of them up (and one miss
// per key), summing the stored values.
void BM_KslHashMapInsertFind(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<ksl::string> keys;
    for (int i = 0; i < n; ++i)
        keys.emplace_back(key_texts()[i].c_str());
    uint64_t sum = 0;
    for (auto _ : state) {
        ksl::hash_map<ksl::string, int> m(EMem::FILESYSTEM);
        for (int i = 0; i < n; ++i)
            m.insert(keys[i], i);
        sum = m.size();
        for (int i = 0; i < n; ++i) {
            sum += uint64_t(*m.find_value(keys[i]));
            sum += m.find_as("data/textures/missing.dds") == m.end() ? 0 : 1000000;
        }
        benchmark::DoNotOptimize(sum);
    }
    check(state, sum, uint64_t(n) + uint64_t(n) * (n - 1) / 2);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdUnorderedMapInsertFind(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto& keys = key_texts();
    const std::string missing = "data/textures/missing.dds";
    uint64_t sum = 0;
    for (auto _ : state) {
        std::unordered_map<std::string, int> m;
        for (int i = 0; i < n; ++i)
            m.emplace(keys[i], i);
        sum = m.size();
        for (int i = 0; i < n; ++i) {
            sum += uint64_t(m.find(keys[i])->second);
            sum += m.find(missing) == m.end() ? 0 : 1000000;
        }
        benchmark::DoNotOptimize(sum);
    }
    check(state, sum, uint64_t(n) + uint64_t(n) * (n - 1) / 2);
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_KslVectorPushBack)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_StdVectorPushBack)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_KslVectorPushBackString)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVectorPushBackString)->Arg(1000)->Arg(100000);
BENCHMARK(BM_KslHashMapInsertFind)->Arg(256)->Arg(k_Keys);
BENCHMARK(BM_StdUnorderedMapInsertFind)->Arg(256)->Arg(k_Keys);

BENCHMARK_MAIN();
