// Render-variable lookup by name among 1,000 variables, beside an
// unordered_map of std::string keys; the renderer lock beside a bare
// recursive mutex, alone and with 8 threads.
#include "enginecore/render/Renderer.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int VAR_COUNT = 1000;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < VAR_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Render_Variable_%04d", i);
        names.push_back(name);
    }
    return names;
}

CVarMgr& Registry()
{
    static CVarMgr* s_Mgr = [] {
        g_VarMgr = new CVarMgr();
        CVarSet* set = g_VarMgr->GetDefaultVarSet();
        for (const std::string& name : Names())
            (new CVarFloat())->InitInSet(name.c_str(), 1.0f, set);
        return g_VarMgr;
    }();
    return *s_Mgr;
}

void BM_VarMgrFindVar(benchmark::State& state)
{
    CVarMgr& mgr = Registry();
    const std::vector<std::string> names = Names();
    size_t i = 0;
    for (auto _ : state) {
        CVar* var = mgr.FindVar(names[i].c_str(), EVarType::FLOAT, false);
        if (var == nullptr)
            state.SkipWithError("a registered name was not found");
        benchmark::DoNotOptimize(var);
        i = (i + 7) % names.size();
    }
}
BENCHMARK(BM_VarMgrFindVar);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<std::string> names = Names();
    std::unordered_map<std::string, int> map;
    for (size_t n = 0; n < names.size(); ++n)
        map.emplace(names[n], int(n));
    size_t i = 0;
    for (auto _ : state) {
        // The lookup gets a C string, as the registry does.
        auto it = map.find(std::string(names[i].c_str()));
        benchmark::DoNotOptimize(it);
        i = (i + 7) % names.size();
    }
}
BENCHMARK(BM_UnorderedMapFind);

CRenderer& Renderer()
{
    static CRenderer s_Renderer(1); // no back end: the lock alone
    return s_Renderer;
}

void BM_RendererLock(benchmark::State& state)
{
    CRenderer& renderer = Renderer();
    for (auto _ : state) {
        renderer.AcquireRenderer("AcqRnd Bench::Lock");
        renderer.ReleaseRenderer();
    }
}
BENCHMARK(BM_RendererLock);
BENCHMARK(BM_RendererLock)->Threads(8)->UseRealTime();

std::recursive_mutex s_Bare;

void BM_BareRecursiveMutex(benchmark::State& state)
{
    for (auto _ : state) {
        s_Bare.lock();
        s_Bare.unlock();
    }
}
BENCHMARK(BM_BareRecursiveMutex);
BENCHMARK(BM_BareRecursiveMutex)->Threads(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
