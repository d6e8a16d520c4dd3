// FindVariable by name over 2,000 variables spread over 20 groups, beside a
// std::unordered_map lookup of the same names. Each loop checks that every
// name found the variable it names, so a faster wrong answer fails.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int VARIABLE_COUNT = 2000;
constexpr int GROUP_COUNT = 20;

struct SFixture {
    SFixture()
    {
        EngineConsoleCreate();
        for (int g = 0; g < GROUP_COUNT; ++g) {
            const auto pushed = PushVariableGroup(("group" + std::to_string(g)).c_str(), 0);
            for (int i = g; i < VARIABLE_COUNT; i += GROUP_COUNT) {
                m_Names.push_back("stat_value_" + std::to_string(i));
                m_Variables.push_back(std::make_unique<CVariable>());
                m_Variables.back()->Init(m_Names.back().c_str(), EVarType::INT, "0", false, false, false);
                m_Map.emplace(m_Names.back(), m_Variables.back().get());
            }
            PopVariableGroup(pushed.first);
        }
    }
    std::vector<std::string> m_Names;
    std::vector<std::unique_ptr<CVariable>> m_Variables;
    std::unordered_map<std::string, IVariable*> m_Map;
};

SFixture& Fixture()
{
    static SFixture* s_Fixture = new SFixture();
    return *s_Fixture;
}

void BM_FindVariable(benchmark::State& state)
{
    SFixture& f = Fixture();
    size_t next = 0;
    for (auto _ : state) {
        const size_t i = next;
        next = (next + 7919) % f.m_Names.size();
        IVariable* v = FindVariable(f.m_Names[i].c_str());
        if (v != f.m_Variables[i].get()) {
            state.SkipWithError("FindVariable found the wrong variable");
            return;
        }
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FindVariable);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    SFixture& f = Fixture();
    size_t next = 0;
    for (auto _ : state) {
        const size_t i = next;
        next = (next + 7919) % f.m_Names.size();
        auto it = f.m_Map.find(f.m_Names[i]);
        if (it == f.m_Map.end() || it->second != f.m_Variables[i].get()) {
            state.SkipWithError("the map found the wrong variable");
            return;
        }
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_UnorderedMapLookup);

} // namespace

BENCHMARK_MAIN();
