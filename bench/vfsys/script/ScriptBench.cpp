// Parses a generated keyword script of 100,000 calls (about 5 MiB) and a
// JSON document of the same content, and reports MiB/s for each.
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

namespace {

constexpr int CALLS = 100000;

// Each call: a name, an int, a float, a vec3 and a string;
// the script is about 5.5 MiB.
const std::string& Script()
{
    static std::string s_Text = [] {
        std::string text;
        text.reserve(6u << 20);
        char line[160];
        for (int i = 0; i < CALLS; ++i) {
            std::snprintf(line, sizeof(line), "Entity(%d, %d.25, [%d.5, 2.75, -3.125], \"object_name_%06d\")\n", i,
                          i % 977, i % 113, i);
            text += line;
        }
        return text;
    }();
    return s_Text;
}

const std::string& Json()
{
    static std::string s_Text = [] {
        std::string text;
        text.reserve(8u << 20);
        text += "[";
        char line[160];
        for (int i = 0; i < CALLS; ++i) {
            std::snprintf(
                line, sizeof(line),
                "%s{\"name\":\"entity\",\"i\":%d,\"f\":%d.25,\"v\":[%d.5,2.75,-3.125],\"s\":\"object_name_%06d\"}\n",
                i == 0 ? "" : ",", i, i % 977, i % 113, i);
            text += line;
        }
        text += "]";
        return text;
    }();
    return s_Text;
}

void KeywordScript(benchmark::State& state)
{
    const std::string& text = Script();
    for (auto _ : state) {
        CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef(text.c_str(), "!Entity(i, f, v3, s)");
        benchmark::DoNotOptimize(tree);
        if (tree == nullptr)
            state.SkipWithError("script did not parse");
        delete tree;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

void RapidJson(benchmark::State& state)
{
    const std::string& text = Json();
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document);
        if (document.HasParseError())
            state.SkipWithError("json did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(KeywordScript)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJson)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
