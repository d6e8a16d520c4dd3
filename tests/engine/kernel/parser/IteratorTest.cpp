// Walking subtrees with the call iterator and reading arguments with the
// parameter iterator.
#include "ExternTable.h"
#include "ParserTestUtil.h"

#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"

#include <gtest/gtest.h>

#include <string>

using namespace parser;
using parsertest::ExternTable;
using parsertest::LogCapture;
using parsertest::parse;
using parsertest::UnitRef;

namespace {

/// The names of the host calls a walk of `sub` yields, and for each call
/// with arguments the first one read as a float.
std::string walk(unit* u, const char* sub, int limit = 100)
{
    subtree* s = u->find_function(sub);
    if (s == nullptr)
        return "<no subtree>";
    std::string out;
    call_iterator it;
    it.start(s);
    for (it.next(); it.m_Current != nullptr && limit-- > 0; it.advance()) {
        out += it.m_Current->m_FuncName.c_str();
        if (it.m_Current->m_CallArgs.size() > 0) {
            param_iterator p(it, 0);
            char value[32];
            std::snprintf(value, sizeof(value), "(%g)", double(p.get_float()));
            out += value;
        }
        out += ' ';
    }
    s->release();
    return out;
}

} // namespace

TEST(CallIterator, YieldsHostCallsDepthFirst)
{
    struct Case {
        const char* text;
        const char* calls;
    } cases[] = {
        {"sub s() { c(); }\nsub main() { a(); call s(); b(); }", "a c b "},
        {"sub main() { if (false) { x(); } a(); }", "a "},
        {"sub main() { if (1 < 2) { x(); } else { y(); } if (false) { z(); } else if (true) { w(); } }", "x w "},
        {"sub e() {}\nsub main() { call e(); call e(); a(); }", "a "},
        {"sub main() {}", ""},
        // Arguments bind by name and type in the frame of the call; a
        // missing or mistyped one leaves the parameter's default.
        {"sub s(int n = 7) { v(n); }\nsub main() { call s(n = 3); call s(); call s(n = 2.0); }", "v(3) v(7) v(7) "},
        // An argument is evaluated in the caller's frame.
        {"sub in(int n = 0) { v(n); }\nsub out(int n = 0) { call in(n = n + 1); }\nsub main() { call out(n = 5); }",
         "v(6) "},
        {"sub r(int n = 0) { if (n < 3) { v(n); call r(n = n + 1); } }\nsub main() { call r(); w(); }",
         "v(0) v(1) v(2) w "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        UnitRef u(parse(c.text));
        ASSERT_TRUE(u) << log.Text();
        EXPECT_EQ(walk(u.get(), "main"), c.calls);
        EXPECT_EQ(log.Text().find("ERRR"), std::string::npos) << log.Text();
    }
}

TEST(CallIterator, RunawayRecursionEndsTheWalkWithAnError)
{
    LogCapture log;
    UnitRef u(parse("sub r() { v(); call r(); }\nsub main() { call r(); after(); }"));
    ASSERT_TRUE(u);
    const std::string calls = walk(u.get(), "main");
    EXPECT_TRUE(log.Contains("[parser::call_iterator::next] call of subtree 'r' nested deeper than 24 levels"))
        << log.Text();
    // One v per call level the walk has room for, then nothing more.
    EXPECT_EQ(calls.size(), 23 * std::string("v ").size());
    // The subtree holds a call of itself: the cycle keeps it alive, so break it.
    subtree* r = u->find_function("r");
    r->m_Body.release_all();
    r->release();
}

TEST(CallIterator, ConditionsReadExternsWhenReached)
{
    ExternTable table;
    UnitRef u(parse("extern bool flag;\nsub main() { if (flag) { on(); } else { off(); } }", &table));
    ASSERT_TRUE(u);
    table.m_Flag.m_Value = true;
    EXPECT_EQ(walk(u.get(), "main"), "on ");
    table.m_Flag.m_Value = false;
    EXPECT_EQ(walk(u.get(), "main"), "off ");
}

TEST(CallIterator, NestedWalkSharesTheFrame)
{
    UnitRef u(parse("sub g(float w = 1.0) { Group(w) { Item(w * 2.0); Item(3.0); } After(); }\n"
                    "sub main() { call g(w = 5.0); }"));
    ASSERT_TRUE(u);
    subtree* main = u->find_function("main");
    ASSERT_NE(main, nullptr);
    call_iterator it;
    it.start(main);
    it.next();
    ASSERT_NE(it.m_Current, nullptr);
    EXPECT_STREQ(it.m_Current->m_FuncName.c_str(), "Group");
    std::string inner;
    call_iterator nested;
    nested.start_nested(it);
    for (nested.next(); nested.m_Current != nullptr; nested.advance()) {
        param_iterator p(nested, 0);
        inner += std::string(nested.m_Current->m_FuncName.c_str()) + "(" + std::to_string(int(p.get_float())) + ") ";
    }
    EXPECT_EQ(inner, "Item(10) Item(3) ");
    it.advance();
    ASSERT_NE(it.m_Current, nullptr);
    EXPECT_STREQ(it.m_Current->m_FuncName.c_str(), "After");
    it.advance();
    EXPECT_EQ(it.m_Current, nullptr);
    it.advance(); // stays ended
    EXPECT_EQ(it.m_Current, nullptr);
    main->release();
}

TEST(ParamIterator, TypedGettersReportMismatches)
{
    UnitRef u(parse("sub main() { Call(1, 2.5, 'text', [1.0, 2.0, 3.0], [4.0, 5.0, 6.0, 7.0], true); Two(1, 2); }"));
    ASSERT_TRUE(u);
    subtree* main = u->find_function("main");
    call_iterator it;
    it.start(main);
    it.next();
    ASSERT_NE(it.m_Current, nullptr);

    LogCapture log;
    param_iterator p(it, 0);
    EXPECT_TRUE(p.is_int());
    EXPECT_FALSE(p.is_float());
    EXPECT_EQ(p.get_float(), 1.0f); // an int reads as a float without a report
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(p.get_int(), 1);
    EXPECT_STREQ(p.get_string().c_str(), "");
    EXPECT_TRUE(log.Contains("Param 0 in function Call() is not a string\n")) << log.Text();
    p.next_param();
    EXPECT_TRUE(p.is_float());
    EXPECT_EQ(p.get_float(), 2.5f);
    log.Clear();
    EXPECT_EQ(p.get_int(), 0);
    EXPECT_TRUE(log.Contains("Param 1 in function Call() is not an int\n")) << log.Text();
    p.next_param();
    EXPECT_STREQ(p.get_string().c_str(), "text");
    p.next_param();
    const vec3 v3 = p.get_vec3();
    EXPECT_EQ(v3.z, 3.0f);
    p.next_param();
    const vec4 v4 = p.get_vec4();
    EXPECT_EQ(v4.w, 7.0f);
    p.next_param();
    EXPECT_TRUE(p.get_bool());
    p.next_param(); // past the last argument
    log.Clear();
    EXPECT_EQ(p.get_bool(), false);
    EXPECT_TRUE(log.Contains("Param 6 in function Call() is not a bool\n")) << log.Text();

    it.advance();
    ASSERT_NE(it.m_Current, nullptr);
    param_iterator missing(it, 2);
    EXPECT_EQ(missing.m_ArgList, nullptr);
    EXPECT_FALSE(missing.is_int());
    EXPECT_FALSE(missing.is_float());
    struct Getter {
        const char* text;
        bool (*read)(param_iterator&);
    } getters[] = {
        {"a bool", [](param_iterator& q) { return q.get_bool() == false; }},
        {"an int", [](param_iterator& q) { return q.get_int() == 0; }},
        {"a float", [](param_iterator& q) { return q.get_float() == 0.0f; }},
        {"a vec3", [](param_iterator& q) { return q.get_vec3().x == 0.0f; }},
        {"a vec4", [](param_iterator& q) { return q.get_vec4().w == 0.0f; }},
        {"a string", [](param_iterator& q) { return q.get_string().empty(); }},
    };
    for (const Getter& g : getters) {
        SCOPED_TRACE(g.text);
        log.Clear();
        EXPECT_TRUE(g.read(missing));
        EXPECT_TRUE(log.Contains(std::string("Param 0 in function Two() is not ") + g.text + "\n")) << log.Text();
    }
    main->release();
}

TEST(ParamIterator, EvaluatesWithTheSubtreeUserContext)
{
    ExternTable table;
    UnitRef u(parse("extern float speed;\nsub main() { Speed(speed); }", &table));
    ASSERT_TRUE(u);
    subtree* main = u->find_function("main");
    int user = 0;
    main->m_User = &user;
    call_iterator it;
    it.start(main);
    it.next();
    param_iterator p(it, 0);
    EXPECT_EQ(p.get_float(), 0.5f);
    EXPECT_EQ(table.m_Speed.m_LastUser, &user);
    main->release();
}
