// Tag interning and look-up against a std::unordered_map<std::string, int>
// over the same 1,000 names.
#include "enginecore/gamescript/Tag.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int NAMES = 1000;

std::vector<std::string> MakeNames(const char* prefix)
{
    std::vector<std::string> names;
    for (int i = 0; i < NAMES; ++i)
        names.push_back(std::string(prefix) + std::to_string(i));
    return names;
}

/// Interning names that are live already (the common case: a tag read
/// from data names a tag the game holds).
void BM_TagIntern(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames("Bench_Tag_");
    std::vector<CTag> held;
    for (const std::string& n : names)
        held.emplace_back(n.c_str());
    long long sum = 0;
    for (auto _ : state)
        for (const std::string& n : names) {
            const CTag tag(n.c_str());
            sum += tag.GetIndex();
        }
    long long expected = 0;
    for (const CTag& t : held)
        expected += t.GetIndex();
    if (sum != expected * static_cast<long long>(state.iterations()))
        state.SkipWithError("interned indices differ");
    state.SetItemsProcessed(int64_t(state.iterations()) * NAMES);
}

void BM_TagFind(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames("Bench_Find_");
    std::vector<CTag> held;
    for (const std::string& n : names)
        held.emplace_back(n.c_str());
    long long found = 0;
    for (auto _ : state)
        for (const std::string& n : names)
            found += CTag::FindTag(n.c_str()).IsValid() ? 1 : 0;
    if (found != int64_t(state.iterations()) * NAMES)
        state.SkipWithError("a live tag was not found");
    state.SetItemsProcessed(int64_t(state.iterations()) * NAMES);
}

void BM_UnorderedMap(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames("Bench_Map_");
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < NAMES; ++i)
        map.emplace(names[i], i + 1);
    long long sum = 0;
    for (auto _ : state)
        for (const std::string& n : names)
            sum += map.find(std::string(n.c_str()))->second;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * NAMES);
}

BENCHMARK(BM_TagIntern)->Name("tags/CTag(text)");
BENCHMARK(BM_TagFind)->Name("tags/FindTag");
BENCHMARK(BM_UnorderedMap)->Name("tags/unordered_map::find");

} // namespace
