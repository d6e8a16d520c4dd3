// Bound on the depth of expression trees: texts whose trees would recurse
// too deep for a worker's stack when evaluated or released are refused with
// a logged error; texts within the bound keep working, on a small stack too.
#include "ParserTestUtil.h"

#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"
#include "enginecore/parser/Unit.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

namespace {

using parsertest::LogCapture;
using parsertest::UnitRef;

constexpr int LIMIT = 1000; // the parser's bound, in nodes from root to leaf

/// "1+1+...+1" with `terms` terms: a left-leaning chain `terms` nodes deep.
std::string chain(int terms)
{
    std::string s = "1";
    for (int i = 1; i < terms; ++i)
        s += "+1";
    return s;
}

/// "1+(1+(...(1)...))": the same depth, leaning right through parentheses.
std::string nested(int terms)
{
    std::string s;
    for (int i = 1; i < terms; ++i)
        s += "1+(";
    s += "1";
    s += std::string(size_t(terms - 1), ')');
    return s;
}

/// "-(-(...1...))" with `levels` negations.
std::string negations(int levels)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "-(";
    s += "1";
    s += std::string(size_t(levels), ')');
    return s;
}

const char* const TOO_DEEP = "expression nested deeper than 1000 levels in 'deep.scr'";

TEST(ExpressionDepth, DeepTreesAreRefusedWithinTheBoundTheyWork)
{
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
        int value;
    };
    // The exported variable is one level above its expression.
    const Case cases[] = {
        {"chain just under", "export int v = " + chain(LIMIT - 1) + ";", true, LIMIT - 1},
        {"chain one over", "export int v = " + chain(LIMIT + 1) + ";", false, 0},
        {"chain far over", "export int v = " + chain(100000) + ";", false, 0},
        {"parentheses just under", "export int v = " + nested(LIMIT - 1) + ";", true, LIMIT - 1},
        {"parentheses over", "export int v = " + nested(LIMIT + 200) + ";", false, 0},
        {"negations just under", "export int v = " + negations(LIMIT - 2) + ";", true, 1},
        {"negations over", "export int v = " + negations(LIMIT + 1) + ";", false, 0},
        // A variable is evaluated through its expression: depth adds up
        // across declarations.
        {"variables within", "int a = " + chain(400) + "; export int v = a + " + chain(400) + ";", true, 800},
        {"variables add up",
         "int a = " + chain(600) + "; int b = a + " + chain(300) + "; export int v = b + " + chain(300) + ";", false,
         0},
        {"variable over the bound by itself", "export int v = " + chain(LIMIT) + "; export int w = v + 1;", false, 0},
        {"inside a subtree", "sub main() { if (" + chain(LIMIT + 5) + " > 0) { } }", false, 0},
        {"float chain over",
         "export float v = 1.0" + std::string() +
             [] {
                 std::string s;
                 for (int i = 0; i < LIMIT + 1; ++i)
                     s += "+1.0";
                 return s;
             }() +
             ";",
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        UnitRef u(parsertest::parse(c.text, nullptr, "deep.scr"));
        if (!c.accepted) {
            EXPECT_FALSE(u);
            EXPECT_TRUE(log.Contains(TOO_DEEP)) << log.Text();
            EXPECT_TRUE(log.Contains("syntax error in 'deep.scr' line 1")) << log.Text();
            continue;
        }
        ASSERT_TRUE(u) << log.Text();
        int v = 0;
        ASSERT_TRUE(parsertest::exported_value(u.get(), "v", v));
        EXPECT_EQ(v, c.value);
        EXPECT_FALSE(log.Contains("deeper than")) << log.Text();
    }
}

/// Runs body(arg) on a thread with a 256 KiB stack, the smallest a worker
/// gets; false when the thread cannot be made.
bool run_on_small_stack(void* (*body)(void*), void* arg)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_t thread;
    const bool made =
        pthread_attr_setstacksize(&attr, 256 * 1024) == 0 && pthread_create(&thread, &attr, body, arg) == 0;
    pthread_attr_destroy(&attr);
    return made && pthread_join(thread, nullptr) == 0;
}

struct SmallStackRun {
    std::string text;
    bool parsed = false;
    int value = 0;
};

void* parse_evaluate_release(void* arg)
{
    SmallStackRun* run = static_cast<SmallStackRun*>(arg);
    UnitRef u(parsertest::parse(run->text, nullptr, "deep.scr"));
    run->parsed = static_cast<bool>(u);
    if (u)
        parsertest::exported_value(u.get(), "v", run->value);
    return nullptr; // the unit, and with it the tree, is released here too
}

TEST(ExpressionDepth, TreeAtTheBoundRunsOnA256KiBStack)
{
    SmallStackRun run;
    run.text = "int a = " + chain(LIMIT / 2) + "; export int v = a + " + chain(LIMIT / 2 - 2) + ";";
    ASSERT_TRUE(run_on_small_stack(&parse_evaluate_release, &run));
    EXPECT_TRUE(run.parsed);
    EXPECT_EQ(run.value, LIMIT - 2);
}

} // namespace

namespace {

/// Host calls "v(n)" read at every level of the walk.
struct NestedCallsRun {
    std::vector<int> values;
    bool parsed = false;
};

void* walk_nested_calls(void* arg)
{
    NestedCallsRun* run = static_cast<NestedCallsRun*>(arg);
    // n at call level k is the argument of level k-1 evaluated in its own
    // frame: k chains of 990 levels, each within the parser's bound.
    UnitRef u(parsertest::parse("sub s(int n = 0) { v(n); call s(n = n" + chain(990).substr(1) + "); }"));
    run->parsed = static_cast<bool>(u);
    if (!u)
        return nullptr;
    parser::subtree* s = u->find_function("s");
    parser::call_iterator it;
    it.start(s);
    for (it.next(); it.m_Current != nullptr; it.advance()) {
        parser::param_iterator p(it, 0);
        run->values.push_back(p.get_int());
    }
    s->release();
    return nullptr;
}

} // namespace

TEST(EvaluationDepth, NestedCallsStopWithZeroInsteadOfOverflowingA256KiBStack)
{
    LogCapture log;
    NestedCallsRun run;
    ASSERT_TRUE(run_on_small_stack(&walk_nested_calls, &run));
    ASSERT_TRUE(run.parsed) << log.Text();

    // The walk goes 24 calls deep; the first levels read their true value,
    // then every read that would run out of stack gives 0.
    ASSERT_EQ(run.values.size(), 24u);
    size_t exact = 0;
    while (exact < run.values.size() && run.values[exact] == int(exact) * 989)
        ++exact;
    EXPECT_GE(exact, 2u);
    EXPECT_LT(exact, run.values.size());
    for (size_t k = exact; k < run.values.size(); ++k)
        EXPECT_EQ(run.values[k], 0) << "level " << k;

    // One error line per stopped read.
    size_t lines = 0;
    for (size_t at = log.Text().find("evaluation stopped"); at != std::string::npos;
         at = log.Text().find("evaluation stopped", at + 1))
        ++lines;
    EXPECT_EQ(lines, run.values.size() - exact) << log.Text();
}

TEST(EvaluationDepth, NestedCallsOnALargeStackReadEveryValue)
{
    LogCapture log;
    UnitRef u(parsertest::parse("sub s(int n = 0) { v(n); call s(n = n" + chain(990).substr(1) + "); }"));
    ASSERT_TRUE(u) << log.Text();
    parser::subtree* s = u->find_function("s");
    parser::call_iterator it;
    it.start(s);
    int level = 0;
    for (it.next(); it.m_Current != nullptr; it.advance(), ++level) {
        parser::param_iterator p(it, 0);
        EXPECT_EQ(p.get_int(), level * 989);
    }
    s->release();
    EXPECT_EQ(level, 24);
    EXPECT_FALSE(log.Contains("evaluation stopped")) << log.Text();
}
