// The grammar: which texts it accepts, the messages and lines of what it
// rejects, the groupings of its operators and what its actions build.
#include "ParserTestUtil.h"

#include "enginecore/expr/Operators.h"
#include "enginecore/expr/Values.h"
#include "enginecore/parser/CallIterator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace parser;
using parsertest::exported_value;
using parsertest::LogCapture;
using parsertest::parse;
using parsertest::UnitRef;

namespace {

std::string nested_ifs(int count)
{
    std::string text = "sub main() {\n";
    for (int i = 0; i < count; ++i)
        text += "if (true) {\n";
    text += "Leaf();\n";
    for (int i = 0; i < count; ++i)
        text += "}\n";
    return text + "}\n";
}

} // namespace

TEST(ExprGrammar, AcceptsAndRejectsWithMessageAndLine)
{
    struct Case {
        const char* text;
        int line;       ///< 0: accepted
        const char* at; ///< token text of the parser's message; null: no syntax error of the parser
    } cases[] = {
        {"sub main() { Rule(1, 2.0, 'a'); }", 0, nullptr},
        {"Rule(1);", 1, "Rule"},
        {"int a = 1; int b = a - 1;", 0, nullptr},
        {"int a = 1;\nint b = a -1;", 2, "-1"},
        {"float f = 5;", 1, ";"},
        {"float f = 5.;", 0, nullptr},
        {"float f = float(5);", 0, nullptr},
        {"int x = 1; int y = 2; int z = 3;\nbool b = x == y == z;", 2, ";"},
        {"int x = 1; int y = 2; bool b = x < y < x;", 1, ";"},
        {"bool t = true; bool u = false; bool b = t == u;", 1, "=="},
        {"string s = 'a'; bool b = s < 'b';", 1, "<"},
        {"bool b = !5;", 0, nullptr},
        {"int v = 5 ? 1 : 2;", 1, "?"},
        {"mtx m = [1.0];", 1, "["},
        {"vec3 p = [1.0, 2.0];", 1, "]"},
        {"int x = 1; int y = x.x;", 1, ".x"},
        {"int x = ((1));", 0, nullptr},
        {"int a = 1; import 'x.scr'", 1, "import"},
        {"sub main() { Text() = 'abc' }", 0, nullptr},
        {"sub main() { Text() = 'abc'; }", 1, ";"},
        {"sub main() {\n  if (true) x();\n}", 2, "x"},
        {"sub main() { if (true) {} elseif (false) {} }", 1, "elseif"},
        {"sub main() { if (true) {} else if (false) {} else {} }", 0, nullptr},
        {"sub main() { sub inner() {} }", 1, "sub"},
        {"sub main() { int y = 1; Use(y); }", 0, nullptr},
        // A variable of a closed block is no longer found: its name is a new name.
        {"sub main() { if (true) { int y = 1; } Use(y); }", 1, "y"},
        {"mtx m = scale(1.0); vec3 u = [1.0]; vec3 d = mulp(m, u); vec3 e = mulv(m, u);", 0, nullptr},
        {"mtx m = scale(1.0); vec4 v = [1.0, 2.0, 3.0, 4.0]; vec4 e = mul(m, v);", 0, nullptr},
        {"mtx m = scale(1.0); vec4 v = [1.0, 2.0, 3.0, 4.0]; vec3 e = mulp(m, v);", 1, ")"},
        {"mtx m = scale(1.0); vec3 u = [1.0]; vec4 e = mul(m, u);", 1, ")"},
        {"string s = 'a' + true;", 1, ";"},
        {"export export int x = 1; extern export float f;", 1, nullptr},
        {"sub main() { call nothing(); }", 1, nullptr},
        {"\xEF\xBB\xBF"
         "int x = 1;",
         1, "\xEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        UnitRef u(parse(c.text));
        if (c.line == 0) {
            EXPECT_TRUE(u);
            EXPECT_EQ(log.Text().find("error"), std::string::npos) << log.Text();
            continue;
        }
        EXPECT_FALSE(u);
        EXPECT_TRUE(log.Contains("[ParseUnit] syntax error in 'test.scr' line " + std::to_string(c.line) + "\n"))
            << log.Text();
        if (c.at != nullptr)
            EXPECT_TRUE(log.Contains("syntax error at " + std::string(c.at) + "(" + std::to_string(c.line) + ")\n"))
                << log.Text();
        else
            EXPECT_FALSE(log.Contains("syntax error at ")) << log.Text();
    }
}

TEST(ExprGrammar, SemanticErrorsAreLoggedAndRejectTheUnit)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"sub main() { call nothing(); }", "[parser::node_call::node_call] unknown subtree 'nothing' in 'test.scr'\n"},
        {"extern int e;", "[ERROR PARSER 'test.scr'] var 'e = e' declared as extern and no extern interface linked!\n"},
        {"extern float f = outside 3;",
         "[ERROR PARSER 'test.scr'] var 'f = outside' declared as extern and no extern interface linked!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        UnitRef u(parse(c.text));
        EXPECT_FALSE(u);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_TRUE(log.Contains("syntax error in 'test.scr'")) << log.Text();
    }
}

TEST(ExprGrammar, BlocksNestAtMostTwentyFourLevels)
{
    // Level 0 is the top level, the sub's body level 1: 22 conditionals
    // inside it reach level 23, one more is refused.
    {
        LogCapture log;
        UnitRef u(parse(nested_ifs(22)));
        EXPECT_TRUE(u) << log.Text();
    }
    LogCapture log;
    // What follows the refused level must still land in sound levels.
    UnitRef u(parse(nested_ifs(23) + "int after = 1;\nsub other() { if (true) { X(); } else { Y(); } }\n"));
    EXPECT_FALSE(u);
    EXPECT_TRUE(log.Contains("[parser::context::start_block] too many nesting levels in 'test.scr'!\n")) << log.Text();
    EXPECT_FALSE(log.Contains("syntax error at ")) << log.Text();
}

TEST(ExprGrammar, StackGrowsToTenThousandEntries)
{
    {
        LogCapture log;
        UnitRef u(parse("int x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";"));
        EXPECT_TRUE(u) << log.Text().substr(0, 200);
    }
    LogCapture log;
    UnitRef u(parse("int x = " + std::string(10001, '(') + "1" + std::string(10001, ')') + ";"));
    EXPECT_FALSE(u);
    EXPECT_TRUE(log.Contains("memory exhausted at ((1)\n")) << log.Text().substr(0, 200);
}

TEST(ExprGrammar, GroupingsByValue)
{
    const std::string prelude = "int a = 1; int b = 2; int n0 = 0; int n1 = 1; int n4 = 4;\n"
                                "bool bt = true; bool bf = false; float fl = 1.5; string s = 'x';\n"
                                "vec4 v = [5.0, 6.0, 7.0, 8.0]; vec3 u = [1.0, 2.0, 3.0];\n";
    struct Case {
        const char* type;
        const char* expr;
        const char* value;
    } cases[] = {
        {"int", "- a + b", "1"}, // (-a) + b
        {"int", "- a * b", "-2"},
        {"int", "~ a + b", "-4"},        // ~(a + b)
        {"int", "~ a | b", "-2"},        // (~a) | b
        {"int", "a | n0 & n0", "0"},     // (a | n0) & n0
        {"int", "a | bt ? b : n4", "3"}, // a | (bt ? b : n4)
        {"int", "n4 - a - a", "2"},
        {"int", "a + b * n4", "9"},
        {"int", "bf ? a : bt ? b : n4", "2"},
        {"int", "bt || bf && bf ? a : b", "2"}, // ((bt || bf) && bf) ? a : b
        {"int", "7 / 2 + 7 % 3", "4"},
        {"bool", "! a < b", "false"},    // !(a < b)
        {"bool", "! n0 | n1", "false"},  // !(n0 | n1)
        {"bool", "! bf && bf", "false"}, // (!bf) && bf
        {"bool", "~ a < n0", "true"},    // (~a) < n0
        {"bool", "- a < n0", "true"},    // (-a) < n0
        {"bool", "bt || bf && bf", "false"},
        {"bool", "fl > a", "true"},
        {"bool", "s == 'x' && s != 'y'", "true"},
        {"string", "s + b * b", "x4"}, // s + (b * b)
        {"string", "a + b + s", "3x"}, // (a + b) + s
        {"string", "s + 1.5", "x1.500000"},
        {"string", "1.5 + s", "1.500000x"},
        {"string", "uppercase(s) + lowercase('Y')", "Xy"},
        {"vec4", "v.x(1.0).y(2.0)", "1 2 7 8"},
        {"vec3", "v.xyz", "5 6 7"},
        {"vec3", "u.xyz + [1.0]", "2 3 4"},
        {"vec4", "[u, 9.0]", "1 2 3 9"},
        {"float", "- u.y * fl", "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        LogCapture log;
        UnitRef u(parse(prelude + "export " + c.type + " r = " + c.expr + ";"));
        ASSERT_TRUE(u) << log.Text();
        char text[128] = {};
        const std::string type = c.type;
        bool found = false;
        if (type == "int") {
            int value = 0;
            found = exported_value(u.get(), "r", value);
            std::snprintf(text, sizeof(text), "%d", value);
        }
        else if (type == "bool") {
            bool value = false;
            found = exported_value(u.get(), "r", value);
            std::snprintf(text, sizeof(text), "%s", value ? "true" : "false");
        }
        else if (type == "float") {
            float value = 0;
            found = exported_value(u.get(), "r", value);
            std::snprintf(text, sizeof(text), "%g", double(value));
        }
        else if (type == "string") {
            ksl::string value;
            found = exported_value(u.get(), "r", value);
            std::snprintf(text, sizeof(text), "%s", value.c_str());
        }
        else if (type == "vec3") {
            vec3 value;
            found = exported_value(u.get(), "r", value);
            std::snprintf(text, sizeof(text), "%g %g %g", double(value.x), double(value.y), double(value.z));
        }
        else if (type == "vec4") {
            vec4 value;
            found = exported_value(u.get(), "r", value);
            std::snprintf(text, sizeof(text), "%g %g %g %g", double(value.x), double(value.y), double(value.z),
                          double(value.w));
        }
        EXPECT_TRUE(found);
        EXPECT_STREQ(text, c.value);
    }
}

TEST(ExprGrammar, PrefixMinusWrapsTheProduct)
{
    // -(a * b) and (-a) * b have the same value: the tree shows the grouping.
    UnitRef u(parse("int a = 1; int b = 2; export int r = - a * b; export float f = - [1.0].x * 2.0;"));
    ASSERT_TRUE(u);
    variable* r = u->find_export("r");
    variable* f = u->find_export("f");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_NE((dynamic_cast<node_op1<OP_neg, int, int>*>(static_cast<var<int>*>(r)->m_Expr)), nullptr);
    EXPECT_NE((dynamic_cast<node_op1<OP_neg, float, float>*>(static_cast<var<float>*>(f)->m_Expr)), nullptr);
    r->release();
    f->release();
}

TEST(ExprGrammar, LongTextsAndInvocationTexts)
{
    const std::string long200(200, 'q');
    UnitRef u(
        parse("export string s = '" + long200 + "';\nsub main() { Title() = \"" + long200 + "\" Short() = 'hi' }"));
    ASSERT_TRUE(u);
    ksl::string value;
    ASSERT_TRUE(exported_value(u.get(), "s", value));
    EXPECT_EQ(std::string(value.c_str()), long200);

    subtree* main = u->find_function("main");
    ASSERT_NE(main, nullptr);
    call_iterator it;
    it.start(main);
    it.next();
    ASSERT_NE(it.m_Current, nullptr);
    EXPECT_EQ(std::string(it.m_Current->m_Text.c_str()), long200);
    it.advance();
    ASSERT_NE(it.m_Current, nullptr);
    EXPECT_STREQ(it.m_Current->m_Text.c_str(), "hi");
    main->release();
}

TEST(ExprGrammar, SubtreeArgumentsAreFoldedWhenTheSubtreeEnds)
{
    UnitRef u(parse("int k = 5;\nsub main() { F(1 + 2, k * 2, 'a' + 1.5); }"));
    ASSERT_TRUE(u);
    subtree* main = u->find_function("main");
    ASSERT_NE(main, nullptr);
    node_function* f = static_cast<node_function*>(main->m_Body.first()->m_Node);
    node_list::link* arg = f->m_CallArgs.first();
    auto* three = dynamic_cast<node_val<int>*>(arg->m_Node);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->m_Value, 3);
    auto* ten = dynamic_cast<node_val<int>*>(arg->m_Next->m_Node);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->m_Value, 10);
    auto* text = dynamic_cast<node_val<ksl::string>*>(arg->m_Next->m_Next->m_Node);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->m_Value.c_str(), "a1.500000");
    main->release();
}

TEST(ExprGrammar, UnitsParseOnSeveralThreadsAtOnce)
{
    // Every scanner and parser keeps its state in its own records.
    std::string text = "int base = 3;\n";
    for (int i = 0; i < 200; ++i)
        text += "int v" + std::to_string(i) + " = base * " + std::to_string(i) + ";\n";
    text += "export int last = v199 + base;\nsub main() { if (last > 0) { A(last); } }\n";
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 25; ++round) {
                UnitRef u(parse(text));
                int last = 0;
                if (u && exported_value(u.get(), "last", last) && last == 600)
                    ++good;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 100);
}
