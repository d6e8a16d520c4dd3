// Parsing speed of the expression language and of the keyword-script reader
// on equivalent content: the same calls, arguments and nested blocks, about
// 5 MiB of text each, parsed from memory (a parse includes building and
// releasing the tree). Beside each, RapidJSON's DOM parse of a JSON document
// holding the same content is the anchor: compare bytes per second (the
// "ratio" lines printed at the end are project time per byte over anchor
// time per byte, from the medians of the repetitions asked on the command
// line). Each benchmark first checks that its parse succeeds and holds the
// expected number of calls, so a fast failure cannot pass for a fast parse.
#include <benchmark/benchmark.h>

#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/Unit.h"

#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t k_TargetBytes = 5u << 20;

/// One light with a nested block of two calls, in the syntax of each reader
/// and as JSON (a light is an object of its arguments and its nested calls).
struct SScripts {
    std::string m_Expr;
    std::string m_Keyword;
    std::string m_Json;
    int m_Lights = 0;

    SScripts()
    {
        m_Expr = "sub main() {\n";
        m_Keyword = "Main() {\n";
        m_Json = "{\"Main\": [\n";
        char line[256];
        for (int i = 0; m_Expr.size() < k_TargetBytes; ++i, ++m_Lights) {
            const int a = i % 97;
            const float b = float(i % 1000) * 0.25f;
            std::snprintf(line, sizeof(line),
                          "  Light(%d, %.2f, \"lamp_%06d\") {\n    Color(1.0, 0.5, %.2f);\n    Radius(%.1f);\n  }\n", a,
                          double(b), i, double(b) / 100.0, double(a) + 0.5);
            m_Expr += line;
            std::snprintf(line, sizeof(line),
                          "  Light(%d, %.2f, \"lamp_%06d\") {\n    Color(1.0, 0.5, %.2f)\n    Radius(%.1f)\n  }\n", a,
                          double(b), i, double(b) / 100.0, double(a) + 0.5);
            m_Keyword += line;
            std::snprintf(
                line, sizeof(line),
                "%s{\"Light\": [%d, %.2f, \"lamp_%06d\"],\n  \"Color\": [1.0, 0.5, %.2f], \"Radius\": [%.1f]}\n",
                i == 0 ? "  " : ", ", a, double(b), i, double(b) / 100.0, double(a) + 0.5);
            m_Json += line;
        }
        m_Expr += "}\n";
        m_Keyword += "}\n";
        m_Json += "]}\n";
    }
};

const SScripts& scripts()
{
    static const SScripts s_Scripts;
    return s_Scripts;
}

constexpr const char* k_Declarations = "!Main()\n!Light(i, f, s)\n!Color(f, f, f)\n!Radius(f)";

int count_expr_calls(parser::unit* u)
{
    parser::subtree* main = u->find_function("main");
    if (main == nullptr)
        return -1;
    int n = 0;
    parser::call_iterator it;
    it.start(main);
    for (it.next(); it.m_Current != nullptr; it.advance())
        ++n;
    main->release();
    return n;
}

parser::unit* parse_expr(const std::string& text)
{
    return parser::parse_unit_text(text.data(), text.size(), "bench.scr", nullptr, nullptr, nullptr);
}

void BM_ExpressionScript(benchmark::State& state)
{
    const std::string& text = scripts().m_Expr;
    parser::unit* check = parse_expr(text);
    const bool sound = check != nullptr && count_expr_calls(check) == scripts().m_Lights;
    if (check != nullptr)
        check->release();
    if (!sound) {
        state.SkipWithError("expression script not parsed");
        return;
    }
    for (auto _ : state) {
        parser::unit* u = parse_expr(text);
        benchmark::DoNotOptimize(u);
        u->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MiB"] = double(text.size()) / (1024.0 * 1024.0);
}

int count_keyword_calls(const CTCPARSE_KEYWORD* tree)
{
    int n = 0;
    if (tree != nullptr)
        for (const CTCPARSE_KEYWORD* k = tree->m_Child; k != nullptr; k = k->m_Next)
            ++n;
    return n;
}

void BM_KeywordScript(benchmark::State& state)
{
    const std::string& text = scripts().m_Keyword;
    CTCPARSE_KEYWORD* check = Parser_GetTreeFromStringDef(text.c_str(), k_Declarations);
    const bool sound = count_keyword_calls(check) == scripts().m_Lights;
    delete check;
    if (!sound) {
        state.SkipWithError("keyword script not parsed");
        return;
    }
    for (auto _ : state) {
        CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef(text.c_str(), k_Declarations);
        benchmark::DoNotOptimize(tree);
        delete tree;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MiB"] = double(text.size()) / (1024.0 * 1024.0);
}

/// The anchor: RapidJSON's DOM parse (in place of nothing: the text is
/// copied by the parse, like both script readers copy theirs).
void BM_RapidJsonDom(benchmark::State& state)
{
    const std::string& text = scripts().m_Json;
    {
        rapidjson::Document check;
        check.Parse(text.c_str(), text.size());
        if (check.HasParseError() || !check.HasMember("Main") || int(check["Main"].Size()) != scripts().m_Lights) {
            state.SkipWithError("json not parsed");
            return;
        }
    }
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MiB"] = double(text.size()) / (1024.0 * 1024.0);
}

/// Prints, per script reader, its time per byte over the anchor's, from the
/// median runs (or the single runs without repetitions).
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!median && !single)
                continue;
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                m_Rates[r.run_name.function_name] = double(it->second);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double anchor = m_Rates["BM_RapidJsonDom"];
        for (const char* name : {"BM_ExpressionScript", "BM_KeywordScript"}) {
            const double rate = m_Rates[name];
            if (anchor > 0.0 && rate > 0.0)
                std::printf("ratio %s / BM_RapidJsonDom: %.2fx (%.1f vs %.1f MiB/s)\n", name, anchor / rate,
                            rate / 1048576.0, anchor / 1048576.0);
        }
    }

private:
    std::map<std::string, double> m_Rates;
};

} // namespace

BENCHMARK(BM_ExpressionScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
