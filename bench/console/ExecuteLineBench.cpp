// ExecuteLine of a variable assignment ("speed 5") among 2,000 variables.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void BM_ExecuteAssignment(benchmark::State& state)
{
    EngineConsoleCreate();
    std::vector<std::unique_ptr<CVariable>> variables;
    std::vector<std::string> names;
    const auto pushed = PushVariableGroup("bench_assign", 0);
    for (int i = 0; i < 2000; ++i) {
        names.push_back("assign_value_" + std::to_string(i));
        variables.push_back(std::make_unique<CVariable>());
        variables.back()->Init(names.back().c_str(), EVarType::INT, "0", false, false, false);
    }
    PopVariableGroup(pushed.first);
    char line[64];
    for (auto _ : state) {
        std::strcpy(line, "assign_value_1234 5");
        benchmark::DoNotOptimize(GetEngineConsole()->ExecuteLine(line));
    }
    if (variables[1234]->GetInt() != 5)
        state.SkipWithError("the assignment did not take");
    for (auto& v : variables)
        v->Unregister();
}
BENCHMARK(BM_ExecuteAssignment);

} // namespace
