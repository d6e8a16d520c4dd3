// Typed and untyped values of keyword scripts, constants and their errors.
#include "ScriptTestUtil.h"

#include <cmath>
#include <cstring>

using namespace scripttest;

namespace {

// Reads "T(<value>)" with the declaration "!T(<kind>)".
CTCPARSE_KEYWORD* ReadOne(const char* kind, const std::string& value)
{
    const std::string decl = std::string("!T(") + kind + ")";
    const std::string script = "T(" + value + ")";
    return Parser_GetTreeFromStringDef(script.c_str(), decl.c_str());
}

} // namespace

TEST(TCParseValues, GoodValues)
{
    struct Case {
        const char* kind;
        const char* value;
        int32_t type;
        double expected[4];
        const char* text;
    } cases[] = {
        {"i", "5", ETCParseType::INT, {5}, nullptr},
        {"i", "-5", ETCParseType::INT, {-5}, nullptr},
        {"i", "- 5", ETCParseType::INT, {-5}, nullptr},
        {"i", "2147483647", ETCParseType::INT, {2147483647.0}, nullptr},
        {"i", "-2147483648", ETCParseType::INT, {-2147483648.0}, nullptr},
        {"n", "7 ", ETCParseType::INT, {7}, nullptr},
        {"f", "2.50", ETCParseType::FLOAT, {2.5f}, nullptr},
        {"f", "1. ", ETCParseType::FLOAT, {1.0f}, nullptr},
        {"f", "- 0.25", ETCParseType::FLOAT, {-0.25f}, nullptr},
        {"f", "1.000000000000000000000000000000000000001", ETCParseType::FLOAT, {1.0f}, nullptr},
        {"v3", "[1, 2.5, -3]", ETCParseType::VEC3, {1, 2.5f, -3}, nullptr},
        {"v3", "[ 1 , 2 , 3 ]", ETCParseType::VEC3, {1, 2, 3}, nullptr},
        {"v4", "[1,2,3,4]", ETCParseType::VEC4, {1, 2, 3, 4}, nullptr},
        {"s", "\"plain\"", ETCParseType::STRING, {}, "plain"},
        {"s", "\"a\\nb\"", ETCParseType::STRING, {}, "a\r\nb"},
        {"s", "\"t\\tq\\\"\\\\\"", ETCParseType::STRING, {}, "t\tq\"\\"},
        {"s", "\"two\nlines\"", ETCParseType::STRING, {}, "two\nlines"},
        {"s", "\"\\\r\nx\"", ETCParseType::STRING, {}, "\nx"},
        {"s", "\"\"", ETCParseType::STRING, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value);
        IssueRecorder recorder;
        CTCPARSE_KEYWORD* tree = ReadOne(c.kind, c.value);
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(IssueRecorder::Issues().empty());
        EXPECT_STREQ(tree->m_Name, "t");
        const CTCPARSE_PARAM* p = tree->GetParam(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_Type, c.type);
        EXPECT_EQ(p->m_Next, nullptr);
        switch (p->m_Type) {
        case ETCParseType::INT:
            EXPECT_EQ(static_cast<const CTCPARSE_INT*>(p)->m_Value, static_cast<int32_t>(c.expected[0]));
            break;
        case ETCParseType::FLOAT: EXPECT_FLOAT_EQ(static_cast<const CTCPARSE_FLOAT*>(p)->m_Value, c.expected[0]); break;
        case ETCParseType::VEC3: {
            const CTCPARSE_VEC3* v = static_cast<const CTCPARSE_VEC3*>(p);
            EXPECT_EQ(v->x, c.expected[0]);
            EXPECT_EQ(v->y, c.expected[1]);
            EXPECT_EQ(v->z, c.expected[2]);
            break;
        }
        case ETCParseType::VEC4: {
            const CTCPARSE_VEC4* v = static_cast<const CTCPARSE_VEC4*>(p);
            EXPECT_EQ(v->w, c.expected[3]);
            EXPECT_EQ(v->x, c.expected[0]);
            break;
        }
        case ETCParseType::STRING: {
            const CTCPARSE_STRING* s = static_cast<const CTCPARSE_STRING*>(p);
            ASSERT_NE(s->m_Text, nullptr);
            EXPECT_STREQ(s->m_Text, c.text);
            ASSERT_NE(s->m_WideText, nullptr);
            EXPECT_EQ(std::u16string(s->m_WideText), Wide(c.text));
            break;
        }
        }
        delete tree;
    }
}

// Each bad value: the tree is refused and the first message is the expected
// one, reported on the line of the value (the declaration is line 1).
TEST(TCParseValues, BadValuesReportTheirMessage)
{
    struct Case {
        const char* kind;
        const char* value;
        const char* message;
        const char* location = ", ln 2";
    } cases[] = {
        {"i", "-a", "expected number"},
        {"i", "7;", "invalid termination of integer"},
        {"i", "2147483648", "integer overflow"},
        {"i", "-2147483649", "integer overflow"},
        {"i", "99999999999999999999999999999999", "integer overflow"},
        {"i", "%speed", "variable callback not specified: unable to read 'speed' variable!\n"},
        {"i", "+5", "WARNING unknown const name ''"},
        {"f", "1e3", "invalid termination of float"},
        {"f", "-.5", "expected number"},
        {"f", "-x", "expected number"},
        {"v3", "[1 2 3]", "comma after 1st float missed in vec3"},
        {"v3", "[1, 2 3]", "comma after 2nd float missed in vec3"},
        {"v3", "[1, 2, 3", "right closing bracket missed in vec3"},
        {"v3", "[1, -, 3]", "expected number"},
        {"v4", "[1, 2, 3]", "comma after 3rd float missed in vec4"},
        {"v4", "[1, 2, 3, 4", "right closing bracket in vec4 missed"},
        {"s", "\"open", "expected ending \"", ", ln 3"}, // the text ended on the next line
        {"s", "%name", "variable callback not specified: unable to read 'name' variable!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value);
        IssueRecorder recorder;
        CTCPARSE_KEYWORD* tree = ReadOne(c.kind, c.value);
        EXPECT_EQ(tree, nullptr);
        ASSERT_FALSE(IssueRecorder::Issues().empty());
        EXPECT_TRUE(IssueRecorder::EndsWith(0, c.message)) << IssueRecorder::Issues()[0].m_Text;
        EXPECT_EQ(IssueRecorder::Issues()[0].m_Location, c.location);
        delete tree;
    }
}

TEST(TCParseValues, FailedComponentNamesItsPosition)
{
    IssueRecorder recorder;
    EXPECT_EQ(ReadOne("v3", "[1, -, 3]"), nullptr);
    EXPECT_GE(IssueRecorder::Find("invalid 2nd float in vec3"), 0);
    EXPECT_EQ(ReadOne("v4", "[1, 2, 3, -]"), nullptr);
    EXPECT_GE(IssueRecorder::Find("invalid 4th float in vec4"), 0);
}

TEST(TCParseValues, ErrorLineCountsFromTheDeclarationText)
{
    IssueRecorder recorder;
    EXPECT_EQ(Parser_GetTreeFromStringDef("T(1)\n\n// comment\nT(7;)", "!T(i)"), nullptr);
    ASSERT_EQ(IssueRecorder::Issues().size(), 1u);
    EXPECT_EQ(IssueRecorder::Issues()[0].m_Location, ", ln 5");
    EXPECT_EQ(IssueRecorder::Issues()[0].m_Text, "T(7;): invalid termination of integer");
}

TEST(TCParseValues, QuotedStringEndsAtCharacterFFFF)
{
    IssueRecorder recorder;
    std::u16string text = u"!T(s)\r\nT(\"ab";
    text.push_back(0xFFFF);
    text += u"cd\")";
    EXPECT_EQ(Parser_GetTreeFromMemory(text.c_str(), static_cast<uint32_t>(text.size()), nullptr, nullptr), nullptr);
    EXPECT_GE(IssueRecorder::Find("expected ending \""), 0);
}

TEST(TCParseValues, WordLimitIsNinetyNineCharacters)
{
    IssueRecorder recorder;
    const std::string name99(99, 'k');
    const std::string decl = "!" + name99 + "(i)";
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef((name99 + "(1)").c_str(), decl.c_str());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(std::strlen(tree->m_Name), 99u);
    delete tree;
    EXPECT_TRUE(IssueRecorder::Issues().empty());

    const std::string name100(100, 'k');
    EXPECT_EQ(Parser_GetTreeFromStringDef((name100 + "(1)").c_str(), decl.c_str()), nullptr);
    EXPECT_TRUE(IssueRecorder::EndsWith(0, "word limit (100) exceeded"));
}

TEST(TCParseValues, ConstantsByNameTypeAndHash)
{
    IssueRecorder recorder;
    CTCPARSE_KEYWORD* tree =
        Parser_GetTreeFromStringDef("$Speed(f, 2.5)\n$Dir(v3, [0, 1, 0])\n$Name(s, \"bob\")\n$Count(i, -4)\n"
                                    "T(SPEED, dir, NAME, count)",
                                    "!T(f, v3, s, i)");
    ASSERT_NE(tree, nullptr);
    EXPECT_FLOAT_EQ(static_cast<const CTCPARSE_FLOAT*>(tree->GetParam(0))->m_Value, 2.5f);
    EXPECT_EQ(static_cast<const CTCPARSE_VEC3*>(tree->GetParam(1))->y, 1.0f);
    EXPECT_STREQ(tree->GetStringParam(2), "bob");
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->GetParam(3))->m_Value, -4);
    delete tree;
    EXPECT_TRUE(IssueRecorder::Issues().empty());

    struct Case {
        const char* script;
        const char* decl;
        const char* message;
        bool fails;
    } cases[] = {
        {"$A(i, 3)\nT(a)", "!T(v3)", "'a' const type != 'vec3'", true},
        {"$aa_(i, 3)\nT(ab6)", "!T(i)", "'ab6' hash collision with 'aa_'", true},
        {"T(nothing)", "!T(s)", "WARNING unknown const name 'nothing'", false},
        {"T(nothing)", "!T(v3)", "vec3 wrong syntax or const name", false},
        {"$A i, 3)", "!T(i)", "left bracket expected in const def", true},
        {"$A(x, 3)", "!T(i)", "unexpected character in typedef", true},
        {"$A(i 3)", "!T(i)", "unexpected character in typedef", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        IssueRecorder inner;
        CTCPARSE_KEYWORD* result = Parser_GetTreeFromStringDef(c.script, c.decl);
        if (c.fails) {
            EXPECT_EQ(result, nullptr);
        }
        EXPECT_GE(IssueRecorder::Find(c.message), 0)
            << (IssueRecorder::Issues().empty() ? std::string() : IssueRecorder::Issues()[0].m_Text);
        delete result;
    }
}

TEST(TCParseValues, UnknownStringConstantGivesMarkerText)
{
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef("T(nothing)", "!T(s)");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->GetStringParam(0), "???parser error???");
    delete tree;
}

namespace {

bool IntVar(int32_t* out, const char* name, void*)
{
    if (std::strcmp(name, "hp") != 0)
        return false;
    *out = 42;
    return true;
}
bool FloatVar(float* out, const char* name, char component, void*)
{
    if (std::strcmp(name, "pos") != 0)
        return false;
    *out = component == 'y' ? 2.0f : 1.0f;
    return true;
}
bool StringVar(char* out, const char*, void*)
{
    // A callback that fills the whole buffer without a terminator.
    std::memset(out, 'z', CTCParse::STRING_VAR_SIZE);
    return true;
}

CTCPARSE_KEYWORD* ParseWithVars(const std::u16string& text, int32_t& error)
{
    static int s_UserData = 0;
    CTCParse reader(text.c_str(), static_cast<uint32_t>(text.size()), "vars.scr", &s_UserData);
    reader.SetCallbacks(&IntVar, &FloatVar, nullptr, nullptr, &StringVar);
    return reader.Parse(error);
}

} // namespace

TEST(TCParseValues, VariablesThroughCallbacks)
{
    IssueRecorder recorder;
    int32_t error = 0;
    CTCPARSE_KEYWORD* tree = ParseWithVars(u"!T(i, f, f, s)\r\nT(%hp, %pos.y, %missing, %text)\r\n", error);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(error, 0);
    const CTCPARSE_INT* hp = static_cast<const CTCPARSE_INT*>(tree->GetParam(0));
    EXPECT_EQ(hp->m_Value, 42);
    EXPECT_STREQ(hp->m_VarName, "hp");
    const CTCPARSE_FLOAT* y = static_cast<const CTCPARSE_FLOAT*>(tree->GetParam(1));
    EXPECT_EQ(y->m_Value, 2.0f);
    EXPECT_EQ(y->m_Component, 'y');
    // A float variable that is missing is reported but reads as 0.
    EXPECT_EQ(static_cast<const CTCPARSE_FLOAT*>(tree->GetParam(2))->m_Value, 0.0f);
    EXPECT_GE(IssueRecorder::Find("float variable 'missing' not found!\n"), 0);
    EXPECT_EQ(std::strlen(tree->GetStringParam(3)), 255u);
    delete tree;

    tree = ParseWithVars(u"!T(i)\r\nT(%nope)\r\n", error);
    EXPECT_NE(error, 0);
    EXPECT_GE(IssueRecorder::Find("int variable 'nope' not found!\n"), 0);
    delete tree;
}

TEST(TCParseValues, UntypedValuesOfUndeclaredCalls)
{
    IssueRecorder recorder;
    const std::u16string text = u"Foo(\"text\", 1, 2.5, [1, 2, 3], [1, 2, 3, 4], -7, +3, 99999999999)\r\n";
    CTCParse reader(text.c_str(), static_cast<uint32_t>(text.size()), nullptr, nullptr);
    reader.SetAcceptUndeclared(true);
    int32_t error = 0;
    CTCPARSE_KEYWORD* tree = reader.Parse(error);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(error, 0);
    const int32_t types[] = {ETCParseType::STRING, ETCParseType::INT, ETCParseType::FLOAT, ETCParseType::VEC3,
                             ETCParseType::VEC4,   ETCParseType::INT, ETCParseType::INT,   ETCParseType::FLOAT};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(tree->GetParam(i), nullptr);
        EXPECT_EQ(tree->GetParam(i)->m_Type, types[i]);
    }
    EXPECT_EQ(tree->GetParam(8), nullptr);
    EXPECT_STREQ(tree->GetStringParam(0), "text");
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->GetParam(5))->m_Value, -7);
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->GetParam(6))->m_Value, 3);
    EXPECT_FLOAT_EQ(static_cast<const CTCPARSE_FLOAT*>(tree->GetParam(7))->m_Value, 99999999999.0f);
    EXPECT_EQ(tree->GetVec4Param().x, 0.0f); // parameter 1 is no vec4
    EXPECT_TRUE(IssueRecorder::Issues().empty());
    delete tree;
}

TEST(TCParseValues, UntypedVectorsFailingAndEmpty)
{
    IssueRecorder recorder;
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef("Foo([ , , ])", "");
    // Undeclared: refused, the entry function does not accept them.
    EXPECT_EQ(tree, nullptr);

    const std::u16string empty = u"Foo([ , , ])\r\n";
    CTCParse reader(empty.c_str(), static_cast<uint32_t>(empty.size()), nullptr, nullptr);
    reader.SetAcceptUndeclared(true);
    IssueRecorder::Issues().clear();
    int32_t error = 0;
    tree = reader.Parse(error);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetParam(0)->m_Type, ETCParseType::VEC3);
    EXPECT_TRUE(IssueRecorder::Issues().empty());
    delete tree;

    const std::u16string two = u"Foo([1, 2])\r\n";
    CTCParse reader2(two.c_str(), static_cast<uint32_t>(two.size()), nullptr, nullptr);
    reader2.SetAcceptUndeclared(true);
    tree = reader2.Parse(error);
    EXPECT_NE(error, 0);
    delete tree;
    ASSERT_GE(IssueRecorder::Issues().size(), 3u);
    EXPECT_TRUE(IssueRecorder::EndsWith(0, "Invalid Vec4 value (1)"));
    EXPECT_TRUE(IssueRecorder::EndsWith(1, "Invalid Vec3 value (1)"));
    EXPECT_TRUE(IssueRecorder::EndsWith(2, "cannot try parameter!"));
}

TEST(TCParseValues, ReadOperatorCodes)
{
    struct Case {
        const char16_t* text;
        int code;
        char16_t next;
    } cases[] = {
        {u"==x", 1, u'x'}, {u"!=x", 2, u'x'}, {u">x", 3, u'x'},  {u"<x", 4, u'x'},
        {u">=x", 5, u'x'}, {u"<=x", 6, u'x'}, {u"=<x", 0, u'x'},
    };
    for (const Case& c : cases) {
        const std::u16string text(c.text);
        CTCParse reader(text.c_str(), static_cast<uint32_t>(text.size()), nullptr, nullptr);
        EXPECT_EQ(reader.ReadOperator(), c.code);
        EXPECT_EQ(reader.GetChar(), c.next);
    }
}

TEST(TCParseValues, HashNameIgnoresCaseOfAToZ)
{
    EXPECT_EQ(CTCParse::HashName(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CTCParse::HashName(""), 0u);
    EXPECT_EQ(CTCParse::HashName("ab"), 97u * 41u + 98u);
    EXPECT_EQ(CTCParse::HashName("AB"), CTCParse::HashName("ab"));
    EXPECT_EQ(CTCParse::HashName("aa_"), CTCParse::HashName("ab6"));
}
