// Statements of keyword scripts: declarations, calls, blocks, includes, the
// entry functions, hostile scripts and the compiled form.
#include "ScriptTestUtil.h"

#include <cstring>
#include <random>
#include <string>
#include <thread>

using namespace scripttest;

TEST(TCParseStatements, DeclaredCallsAndCase)
{
    IssueRecorder recorder;
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef("Rule(10, 3)\nRULE(1, 2)", "!Rule(i, i)");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->m_Name, "rule");
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->GetParam(0))->m_Value, 10);
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->GetParam(1))->m_Value, 3);
    ASSERT_NE(tree->m_Next, nullptr);
    EXPECT_STREQ(tree->m_Next->m_Name, "rule");
    EXPECT_EQ(tree->m_Next->m_Next, nullptr);
    delete tree;

    tree = Parser_GetTreeFromStringDef("SetVariable(\"a\", 1) VarVec3(\"b\", [1,2,3]) Empty()",
                                       "!SetVariable(sName, iValue)\n!VarVec3(s, v3)\n!Empty()");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetParam(0)->m_Type, ETCParseType::STRING);
    EXPECT_EQ(tree->GetParam(1)->m_Type, ETCParseType::INT);
    EXPECT_EQ(tree->m_Next->GetParam(1)->m_Type, ETCParseType::VEC3);
    EXPECT_EQ(tree->m_Next->m_Next->m_Params, nullptr);
    delete tree;
    EXPECT_TRUE(IssueRecorder::Issues().empty());
}

TEST(TCParseStatements, NarrowTextKeepsEveryCharacterOfTheCodePage)
{
    // A narrow script is read without a wide copy: bytes above 0x7F must
    // still reach both texts of a string as the code page says, and the
    // report of an error must show its line and count lines like the wide
    // reader.
    IssueRecorder recorder;
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef("Name(\"caf\xE9 \x80 \\n\")\r\nName(\"\x9F\")", "!Name(s)");
    ASSERT_NE(tree, nullptr);
    const auto* text = static_cast<const CTCPARSE_STRING*>(tree->GetParam(0));
    EXPECT_STREQ(text->m_Text, "caf\xE9 \x80 \r\n");
    EXPECT_TRUE(text->m_WideText == std::u16string(u"caf\u00E9 \u20AC \r\n"));
    ASSERT_NE(tree->m_Next, nullptr);
    const auto* last = static_cast<const CTCPARSE_STRING*>(tree->m_Next->GetParam(0));
    EXPECT_TRUE(last->m_WideText == std::u16string(u"\u0178"));
    delete tree;
    EXPECT_TRUE(IssueRecorder::Issues().empty());

    EXPECT_EQ(Parser_GetTreeFromStringDef("Name(\"a\")\n\n  Name(\xE9)", "!Name(s)\n"), nullptr);
    ASSERT_FALSE(IssueRecorder::Issues().empty());
    EXPECT_NE(IssueRecorder::Issues()[0].m_Location.find("ln 5"), std::string::npos)
        << IssueRecorder::Issues()[0].m_Location;
    EXPECT_EQ(IssueRecorder::Issues()[0].m_Text.rfind("  Name(\xE9)", 0), 0u) << IssueRecorder::Issues()[0].m_Text;
}

TEST(TCParseStatements, TreesOutliveTheThreadThatReadThem)
{
    // Tree records come from memory that the reading thread fills in
    // chunks: a tree deleted on another thread, after the reader's thread
    // has ended, and records made and deleted one by one must all be
    // returned (run under a leak checker to see it) and never touched again.
    std::string script;
    for (int i = 0; i < 3000; ++i)
        script += "Item(" + std::to_string(i) + ", \"name\", [1, 2, 3]) { Sub(1.5) }\n";
    CTCPARSE_KEYWORD* tree = nullptr;
    std::thread reader([&] { tree = Parser_GetTreeFromStringDef(script.c_str(), "!Item(i, s, v3)\n!Sub(f)"); });
    reader.join();
    ASSERT_NE(tree, nullptr);
    int count = 0;
    for (const CTCPARSE_KEYWORD* k = tree; k != nullptr; k = k->m_Next, ++count) {
        ASSERT_NE(k->m_Child, nullptr);
        EXPECT_EQ(static_cast<const CTCPARSE_FLOAT*>(k->m_Child->GetParam(0))->m_Value, 1.5f);
    }
    EXPECT_EQ(count, 3000);
    CTCPARSE_KEYWORD* copy = tree->Clone();
    std::thread deleter([&] { delete tree; });
    deleter.join();
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(copy->m_Next->GetParam(0))->m_Value, 1);
    delete copy;

    // One record alone, larger records of a class built on one, and a
    // record deleted before its neighbours.
    struct SLarge : CTCPARSE_PARAM {
        SLarge() : CTCPARSE_PARAM(ETCParseType::INT, "big", 0) {}
        char m_Bytes[4096] = {};
    };
    CTCPARSE_PARAM* large = new SLarge;
    CTCPARSE_PARAM* first = new CTCPARSE_INT(1);
    CTCPARSE_PARAM* second = new CTCPARSE_FLOAT(2.0f, "speed", 'x');
    delete first;
    EXPECT_STREQ(second->m_VarName, "speed");
    EXPECT_STREQ(large->m_VarName, "big");
    delete large;
    delete second;
}

TEST(TCParseStatements, StatementErrors)
{
    struct Case {
        const char* decl;
        const char* script;
        const char* message;
        bool fails;
    } cases[] = {
        {"!Rule(i, i)", "Rule(10, 3, 4)", "closing bracket expected", true},
        {"!Rule(i, i)", "Rule(10)", "comma expected", true},
        {"!Rule(i, i)", "Rule 10, 3)", "opening bracket expected", true},
        {"!Rule(i, i)", "Other(1)", "unknown keyword other", true},
        {"!T(x)", "", "unexpected character in typedef", true},
        {"!T(i,)", "", "unexpected character in typedef", true},
        {"!T(,i)", "", "unexpected character in typedef", true},
        {"!T i)", "", "left bracket expected in typedef", true},
        {"!Rule(i)", "}", "unexpected closing curly bracket", true},
        {"!Rule(i)", "Rule(1); Rule(2)", "unexpected semicolon", false},
        {"!Main()", "Main() { !Inner(i) Inner(1) }\nInner(2)", "unknown keyword inner", true},
        {"!Rule(i)", "!include \"x\")", "left bracket expected in include", true},
        {"!Rule(i)", "!include(\"\"", "right bracket expected in include", true},
        {"!Rule(i)", "!include_if_int(1 =< 2, \"x\")", "operator expected in 'include_if_int'", true},
        {"!Rule(i)", "!include_if_int(1 == -x, \"x\")", "int expected in 'include_if_int'", true},
        {"!Rule(i)", "!include_if_int(1 == 2 \"x\")", "comma expected in 'include_if_int'", true},
        {"!Rule(i)", "!include_if_int(1 == 2, \"x\"", "right bracket expected in 'include_if_int'", true},
        {"!Rule(i)", "!include_if_float 1 == 2, \"x\")", "left bracket expected in 'include_if_float'", true},
        {"!Rule(i)", "!include_if_float(1.5 == -a, \"x\")", "int expected in 'include_if_float'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decl) + " | " + c.script);
        IssueRecorder recorder;
        CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef(c.script, c.decl);
        if (c.fails) {
            EXPECT_EQ(tree, nullptr);
        }
        else {
            EXPECT_NE(tree, nullptr);
        }
        EXPECT_GE(IssueRecorder::Find(c.message), 0)
            << (IssueRecorder::Issues().empty() ? std::string("no issue") : IssueRecorder::Issues()[0].m_Text);
        delete tree;
    }
}

TEST(TCParseStatements, SemicolonIsReportedAndReadingGoesOn)
{
    IssueRecorder recorder;
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef("Rule(1); Rule(2)", "!Rule(i)");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->m_Next, nullptr);
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->m_Next->GetParam(0))->m_Value, 2);
    delete tree;
}

TEST(TCParseStatements, BlocksAndComments)
{
    IssueRecorder recorder;
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef(
        "// line comment /* not a block\nMain() { /* block\n comment */ Item(1) Item(2) { Item(3) } }\nEnd() {",
        "!Main()\n!Item(i)\n!End()");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->m_Name, "main");
    ASSERT_NE(tree->m_Child, nullptr);
    EXPECT_STREQ(tree->m_Child->m_Name, "item");
    ASSERT_NE(tree->m_Child->m_Next, nullptr);
    ASSERT_NE(tree->m_Child->m_Next->m_Child, nullptr);
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->m_Child->m_Next->m_Child->GetParam(0))->m_Value, 3);
    // A block left open at the end of the text closes without a message and
    // an empty block gives no child.
    ASSERT_NE(tree->m_Next, nullptr);
    EXPECT_STREQ(tree->m_Next->m_Name, "end");
    EXPECT_EQ(tree->m_Next->m_Child, nullptr);
    EXPECT_TRUE(IssueRecorder::Issues().empty());

    CTCPARSE_KEYWORD* copy = tree->Clone();
    EXPECT_STREQ(copy->m_Child->m_Next->m_Child->m_Name, "item");
    EXPECT_NE(copy->m_Child, tree->m_Child);
    delete copy;
    delete tree;
}

TEST(TCParseStatements, EmptyAndCommentOnlyScriptsGiveNothing)
{
    const char* scripts[] = {"", "   \r\n\t", "// only\n/* comments */", "/* never closed"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        IssueRecorder recorder;
        EXPECT_EQ(Parser_GetTreeFromStringDef(script, "!T(i)"), nullptr);
        EXPECT_TRUE(IssueRecorder::Issues().empty());
    }
}

TEST(TCParseStatements, SlashThatIsNoCommentReachesTheParser)
{
    IssueRecorder recorder;
    EXPECT_EQ(Parser_GetTreeFromStringDef("/x", "!T(i)"), nullptr);
    EXPECT_GE(IssueRecorder::Find("unknown keyword "), 0);
}

class TCParseIncludes : public ::testing::Test {
protected:
    TempFolder m_Folder;
    IssueRecorder m_Recorder;

    CTCPARSE_KEYWORD* ReadMain(const std::string& content, const char* decl = "!Rule(i)\n!Item(i)")
    {
        const std::string path = m_Folder.Write("main.scr", content);
        return Parser_GetTreeFromTextFileDef(path.c_str(), decl, nullptr);
    }
};

TEST_F(TCParseIncludes, IncludedCallsStandInPlace)
{
    m_Folder.Write("part.scr", "Item(2)\n$Shared(i, 7)\n!Late(i)\n");
    CTCPARSE_KEYWORD* tree = ReadMain("Item(1)\n!include(\"./part.scr\")\nItem(Shared)\nLate(3)\n");
    ASSERT_NE(tree, nullptr);
    int values[4] = {};
    int n = 0;
    for (const CTCPARSE_KEYWORD* k = tree; k != nullptr && n < 4; k = k->m_Next)
        values[n++] = static_cast<const CTCPARSE_INT*>(k->GetParam(0))->m_Value;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 7); // a constant of the included file
    EXPECT_EQ(values[3], 3); // a declaration of the included file
    EXPECT_TRUE(IssueRecorder::Issues().empty());
    delete tree;
}

TEST_F(TCParseIncludes, ScriptsAreOpenedThroughTheFileSystem)
{
    // A name relative to the root, in any letter case and with either
    // separator, finds the stored file; so does a bare include name.
    const std::string part = "Item(4)\n";
    ASSERT_TRUE(fs::save_binary_file(part.data(), part.size(), "sub/part.scr"));
    const std::string main = "!include(\"Part.scr\")\nItem(5)\n";
    ASSERT_TRUE(fs::save_binary_file(main.data(), main.size(), "sub/main.scr"));
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromTextFileDef("SUB\\Main.SCR", "!Item(i)", nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->m_Next, nullptr);
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->GetParam(0))->m_Value, 4);
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->m_Next->GetParam(0))->m_Value, 5);
    EXPECT_TRUE(IssueRecorder::Issues().empty());
    delete tree;
}

TEST_F(TCParseIncludes, ConditionalIncludes)
{
    m_Folder.Write("yes.scr", "Item(1)\n");
    struct Case {
        const char* directive;
        bool included;
    } cases[] = {
        {"!include_if_int(2 >= 2, \"./yes.scr\")", true},
        {"!include_if_int(1 > 2, \"./yes.scr\")", false},
        {"!include_if_int(-3 < 2, \"./yes.scr\")", true},
        {"!include_if_int(3 != 3, \"./yes.scr\")", false},
        {"!include_if_float(1.5 <= 1.5, \"./yes.scr\")", true},
        {"!include_if_float(2.5 == 2.25, \"./yes.scr\")", false},
        {"!include_if_int(1 == 1, \"\")", false},
        {"!include(\"\")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directive);
        CTCPARSE_KEYWORD* tree = ReadMain(std::string(c.directive) + "\n");
        EXPECT_EQ(tree != nullptr, c.included);
        delete tree;
    }
    EXPECT_TRUE(IssueRecorder::Issues().empty());
}

TEST_F(TCParseIncludes, MissingIncludeIsNotAnError)
{
    CTCPARSE_KEYWORD* tree = ReadMain("!include(\"./absent.scr\")\nItem(5)\n");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->m_Next, nullptr);
    EXPECT_TRUE(IssueRecorder::Issues().empty());
    delete tree;
}

TEST_F(TCParseIncludes, ErrorInIncludedFileIsReportedByEveryReader)
{
    m_Folder.Write("bad.scr", "Item(1)\nItem(x;)\n");
    const std::string mainPath = m_Folder.Path() + "/main.scr";
    EXPECT_EQ(ReadMain("\n!include(\"./bad.scr\")\n"), nullptr);
    ASSERT_GE(IssueRecorder::Issues().size(), 2u);
    // The outermost reader reports first, with its own file and line.
    EXPECT_EQ(IssueRecorder::Issues()[0].m_Location, mainPath + ", ln 4");
    EXPECT_EQ(IssueRecorder::Issues()[1].m_Location, m_Folder.Path() + "/./bad.scr, ln 2");
}

TEST_F(TCParseIncludes, SelfAndMutualIncludesAreRefused)
{
    m_Folder.Write("self.scr", "!include(\"./self.scr\")\n");
    EXPECT_EQ(Parser_GetTreeFromTextFile((m_Folder.Path() + "/self.scr").c_str(), 0), nullptr);
    EXPECT_GE(IssueRecorder::Find("recursive include of '" + m_Folder.Path() + "/./self.scr'"), 0);

    IssueRecorder::Issues().clear();
    m_Folder.Write("a.scr", "!include(\"./b.scr\")\n");
    m_Folder.Write("b.scr", "!include(\"./A.SCR\")\n");
    EXPECT_EQ(Parser_GetTreeFromTextFile((m_Folder.Path() + "/a.scr").c_str(), 0), nullptr);
    EXPECT_FALSE(IssueRecorder::Issues().empty());
}

TEST_F(TCParseIncludes, IncludeDepthIsLimited)
{
    // A chain of distinct files, each including the next, longer than the limit.
    const int files = TCPARSE_MAX_INCLUDE_DEPTH + 5;
    for (int i = 0; i < files; ++i)
        m_Folder.Write("chain" + std::to_string(i) + ".scr",
                       "!include(\"./chain" + std::to_string(i + 1) + ".scr\")\n");
    EXPECT_EQ(Parser_GetTreeFromTextFile((m_Folder.Path() + "/chain0.scr").c_str(), 0), nullptr);
    EXPECT_GE(IssueRecorder::Find("include depth limit (32) exceeded"), 0);
}

TEST_F(TCParseIncludes, AcceptUndeclaredFromFile)
{
    const std::string path = m_Folder.Write("free.scr", "Anything(\"x\", 1)\n");
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromTextFile(path.c_str(), 1);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->GetStringParam(0), "x");
    delete tree;
    EXPECT_EQ(Parser_GetTreeFromTextFile(path.c_str(), 0), nullptr);
}

TEST_F(TCParseIncludes, LastLineWithoutLineBreakReadsTheSame)
{
    const std::string path = m_Folder.Write("nobreak.scr", "Anything(12)");
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromTextFile(path.c_str(), 1);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(static_cast<const CTCPARSE_INT*>(tree->GetParam(0))->m_Value, 12);
    delete tree;
}

TEST(TCParseEntryFunctions, NullArgumentsAndMissingFiles)
{
    IssueRecorder recorder;
    EXPECT_EQ(Parser_GetTreeFromStringDef(nullptr, "!T(i)"), nullptr);
    EXPECT_EQ(Parser_GetTreeFromStringDef("T(1)", nullptr), nullptr);
    EXPECT_EQ(Parser_GetTreeFromTextFileDef("/nonexistent/x.scr", nullptr, nullptr), nullptr);
    EXPECT_EQ(Parser_GetTreeFromTextFileDef("/nonexistent/x.scr", "!T(i)", nullptr), nullptr);
    EXPECT_EQ(Parser_GetTreeFromTextFile("/nonexistent/x.scr", 1), nullptr);
    EXPECT_EQ(Parser_GetTreeFromScriptFile("/nonexistent/x.scr", nullptr), nullptr);
    EXPECT_EQ(Parser_GetTreeFromMemory(nullptr, 10, nullptr, nullptr), nullptr);
    EXPECT_TRUE(IssueRecorder::Issues().empty());
}

// Hostile scripts end with an error (or nothing), never with a crash.
TEST(TCParseHostile, DeepBracesAreLimited)
{
    IssueRecorder recorder;
    std::string script;
    for (int i = 0; i < 100000; ++i)
        script += "A(){";
    EXPECT_EQ(Parser_GetTreeFromStringDef(script.c_str(), "!A()"), nullptr);
    EXPECT_GE(IssueRecorder::Find("block nesting limit (200) exceeded"), 0);

    // Just inside the limit still reads.
    std::string fits;
    for (int i = 0; i < TCPARSE_MAX_NESTING; ++i)
        fits += "A(){";
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef(fits.c_str(), "!A()");
    EXPECT_NE(tree, nullptr);
    delete tree;
}

TEST(TCParseHostile, LongChainsFreeWithoutRecursion)
{
    std::string script;
    for (int i = 0; i < 200000; ++i)
        script += "A()\n";
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromStringDef(script.c_str(), "!A()");
    ASSERT_NE(tree, nullptr);
    delete tree;
}

TEST(TCParseHostile, BinaryGarbage)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        const int length = 1 + static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) {
            // Mostly script characters, so the garbage reaches deep paths.
            static const char16_t s_Alphabet[] = u"!$(){}[],;\"\\/%*.-+0123456789aivfs_ \r\n\t";
            const uint32_t pick = random() % 4;
            text.push_back(pick == 0 ? static_cast<char16_t>(random() & 0xFFFF)
                                     : s_Alphabet[random() % (sizeof(s_Alphabet) / 2 - 1)]);
        }
        const std::u16string withDecl = u"!a(i, f, s, v3, v4)\r\n" + text;
        delete Parser_GetTreeFromMemory(withDecl.c_str(), static_cast<uint32_t>(withDecl.size()), "g.scr", nullptr);
        CTCParse reader(text.c_str(), static_cast<uint32_t>(text.size()), nullptr, nullptr);
        reader.SetAcceptUndeclared(true);
        int32_t error = 0;
        delete reader.Parse(error);
    }
}

namespace {

std::string Compile(const CTCPARSE_KEYWORD* tree)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    EXPECT_TRUE(tree->SaveCompiled(out));
    std::fclose(out);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

void U32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

void Text(std::string& out, const char* text)
{
    U32(out, static_cast<uint32_t>(std::strlen(text)));
    out += text;
}

} // namespace

TEST(TCParseCompiled, BytesOfASmallTree)
{
    CTCPARSE_KEYWORD* tree =
        Parser_GetTreeFromStringDef("A(5, \"hi\") { B(1.5) }\nC([1,2,3], [0,0,0,1])", "!A(i, s)\n!B(f)\n!C(v3, v4)");
    ASSERT_NE(tree, nullptr);
    std::string expected;
    U32(expected, 16);
    Text(expected, "a");
    U32(expected, 0);
    U32(expected, 5);
    U32(expected, 0);
    U32(expected, 2);
    Text(expected, "hi");
    U32(expected, 0);
    U32(expected, 32);
    U32(expected, 16);
    Text(expected, "b");
    U32(expected, 1);
    U32(expected, 0x3FC00000u); // 1.5f
    U32(expected, 0);
    U32(expected, 0xFFFFFFFFu);
    U32(expected, 16);
    Text(expected, "c");
    U32(expected, 3);
    U32(expected, 0x3F800000u);
    U32(expected, 0x40000000u);
    U32(expected, 0x40400000u);
    U32(expected, 0);
    U32(expected, 4);
    U32(expected, 0);
    U32(expected, 0);
    U32(expected, 0);
    U32(expected, 0x3F800000u);
    U32(expected, 0);
    U32(expected, 0xFFFFFFFFu);
    EXPECT_EQ(Compile(tree), expected);
    delete tree;
}
