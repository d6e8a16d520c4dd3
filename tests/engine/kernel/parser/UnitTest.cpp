// Parse units read through the file system: imports, cycles, the unit
// cache, externs, and the entries that parse a file for its subtrees.
#include "ExternTable.h"
#include "FsRoot.h"
#include "ParserTestUtil.h"

#include "enginecore/parser/Unit.h"

#include "vfsys/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

using namespace parser;
using parsertest::exported_value;
using parsertest::ExternTable;
using parsertest::LogCapture;
using parsertest::UnitRef;

namespace {

/// A temporary folder with script files, mounted as the file system's root.
class ParseUnitFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        write("a.scr", "export int av = 1;\nint hidden = 2;\nsub fa() { A(); }\n");
        write("b.scr", "import 'a.scr'\nexport int bv = av + 1;\nsub fb() { B(); }\n");
        write("main.scr", "import 'a.scr'\nimport 'b.scr'\nexport int mv = av + bv;\n"
                          "sub main() { call fa(); call fb(); Main(); }\nsub second() { Second(); }\n");
        write("twice.scr", "import 'a.scr'\nimport 'A.SCR'\nexport int tv = av;\n");
        write("hidden.scr", "import 'a.scr'\nint x = hidden;\n");
        write("c1.scr", "import 'c2.scr'\nint x = 1;\n");
        write("c2.scr", "import 'c1.scr'\nint y = 1;\n");
        write("self.scr", "import 'self.scr'\n");
        write("noimport.scr", "import 'missing.scr'\n");
        write("bad.scr", "int a = 1;\n\nint b = a -1;\n");
        write("empty.scr", "int only = 1;\n");
        // A chain of imports d0 -> d1 -> ... -> d9.
        for (int i = 0; i < 10; ++i)
            write("d" + std::to_string(i) + ".scr",
                  (i < 9 ? "import 'd" + std::to_string(i + 1) + ".scr'\n" : std::string()) + "export int d" +
                      std::to_string(i) + " = " + std::to_string(i) + ";\n");
        ASSERT_TRUE(m_Fs.Start(0));
    }
    void write(const std::string& name, const std::string& text) { fstest::write_file(m_Fs.Root() + name, text); }

    fstest::CFsRoot m_Fs;
};

} // namespace

TEST_F(ParseUnitFiles, ImportsBringExportsAndSubtrees)
{
    LogCapture log;
    UnitRef u(ParseUnit("main.scr", nullptr, nullptr, true, nullptr));
    ASSERT_TRUE(u) << log.Text();
    int mv = 0;
    ASSERT_TRUE(exported_value(u.get(), "mv", mv));
    EXPECT_EQ(mv, 3);
    // b brings a: a is not listed again.
    ASSERT_EQ(u->m_Imports.size(), 1u);
    EXPECT_STREQ(u->m_Imports.front()->m_Path.c_str(), "b.scr");
    unit* a = u->find_import("A.scr");
    ASSERT_NE(a, nullptr);
    a->release();
    subtree* fa = u->find_function("fa");
    ASSERT_NE(fa, nullptr);
    fa->release();
    EXPECT_EQ(u->find_function("FA"), nullptr);
}

TEST_F(ParseUnitFiles, ImportsAreCheckedOnceAndOnlyExportsAreSeen)
{
    LogCapture log;
    UnitRef twice(ParseUnit("twice.scr", nullptr, nullptr, true, nullptr));
    ASSERT_TRUE(twice) << log.Text();
    EXPECT_EQ(twice->m_Imports.size(), 1u);

    UnitRef hidden(ParseUnit("hidden.scr", nullptr, nullptr, true, nullptr));
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(log.Contains("syntax error in 'hidden.scr' line 2")) << log.Text();
}

TEST_F(ParseUnitFiles, ImportCyclesAreReportedNotFollowed)
{
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"c1.scr", "[parser::context::import] import cycle: 'c1.scr' is being parsed already ('c2.scr')\n"},
        {"self.scr", "[parser::context::import] import cycle: 'self.scr' is being parsed already ('self.scr')\n"},
        {"noimport.scr", "[parser::context::import] Cannot find import file 'missing.scr' in 'noimport.scr'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        UnitRef u(ParseUnit(c.path, nullptr, nullptr, true, nullptr));
        EXPECT_FALSE(u);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_TRUE(log.Contains(std::string("[ParseUnit] syntax error in '") + c.path + "'")) << log.Text();
    }
}

TEST_F(ParseUnitFiles, ImportChainsAreBounded)
{
    LogCapture log;
    // Eight units in a chain are fine (d2 ... d9), ten are not.
    UnitRef eight(ParseUnit("d2.scr", nullptr, nullptr, true, nullptr));
    ASSERT_TRUE(eight) << log.Text();
    int d9 = 0;
    EXPECT_TRUE(exported_value(eight.get(), "d9", d9));
    EXPECT_EQ(d9, 9);
    UnitRef ten(ParseUnit("d0.scr", nullptr, nullptr, true, nullptr));
    EXPECT_FALSE(ten);
    EXPECT_TRUE(log.Contains("[parser::context::import] imports nested deeper than 8 at 'd8.scr' in 'd7.scr'\n"))
        << log.Text();
}

TEST_F(ParseUnitFiles, FailuresNameTheFileAndLine)
{
    LogCapture log;
    EXPECT_EQ(ParseUnit("missing.scr", nullptr, nullptr, true, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("[ParseUnit] cannot open file 'missing.scr'\n")) << log.Text();
    EXPECT_FALSE(log.Contains("syntax error"));

    log.Clear();
    EXPECT_EQ(ParseUnit("bad.scr", nullptr, nullptr, true, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("syntax error at -1(3)\n")) << log.Text();
    EXPECT_TRUE(log.Contains("[ParseUnit] syntax error in 'bad.scr' line 3\n")) << log.Text();
}

namespace {

/// ParseUnit without a path, with `text` as the standard input.
unit* parse_standard_input(const std::string& text)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return nullptr;
    const bool written = write(pipeEnds[1], text.data(), text.size()) == ssize_t(text.size());
    close(pipeEnds[1]);
    const int saved = dup(STDIN_FILENO);
    dup2(pipeEnds[0], STDIN_FILENO);
    close(pipeEnds[0]);
    unit* u = written ? ParseUnit(nullptr, nullptr, nullptr, true, nullptr) : nullptr;
    dup2(saved, STDIN_FILENO);
    close(saved);
    return u;
}

/// The unit exports v with that value and defines main.
void expect_v_and_main(unit* u, int value)
{
    int v = 0;
    EXPECT_TRUE(parsertest::exported_value(u, "v", v));
    EXPECT_EQ(v, value);
    subtree* main = u->find_function("main");
    ASSERT_NE(main, nullptr);
    main->release();
}

} // namespace

TEST(ParseUnitInteractive, ReadsTheStandardInputAsTheUnitInteractive)
{
    LogCapture log;
    UnitRef u(parse_standard_input("export int v = 6 * 7;\nsub main() { a(); }\n"));
    ASSERT_TRUE(u) << log.Text();
    EXPECT_STREQ(u->m_Path.c_str(), "interactive");
    expect_v_and_main(u.get(), 42);
    EXPECT_FALSE(log.Contains("ERRR")) << log.Text();
}

TEST(ParseUnitInteractive, KeepsWhatWasParsedBeforeAnError)
{
    LogCapture log;
    UnitRef u(parse_standard_input("export int v = 5;\nsub main() { a(); }\nint w = ;\n"));
    ASSERT_TRUE(u);
    EXPECT_TRUE(log.Contains("[ParseUnit] syntax error in 'interactive' line 3\n")) << log.Text();
    expect_v_and_main(u.get(), 5);

    // An empty input is an empty unit.
    UnitRef empty(parse_standard_input(""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->m_Subtrees.empty());
}

TEST_F(ParseUnitFiles, CacheHoldsUnitsByPathWithoutRegardToCase)
{
    unit_cache cache;
    unit* first = ParseUnit("main.scr", nullptr, &cache, false, nullptr);
    ASSERT_NE(first, nullptr);
    // The unit and its imports, each parsed once.
    EXPECT_EQ(cache.size(), 3u);
    unit* again = ParseUnit("MAIN.scr", nullptr, &cache, false, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->m_RefCount, 3); // two callers and the cache
    unit* uncached = ParseUnit("empty.scr", nullptr, &cache, true, nullptr);
    ASSERT_NE(uncached, nullptr);
    EXPECT_EQ(cache.size(), 3u);
    uncached->release();
    again->release();
    first->release();
    for (unit* u : cache)
        u->release();
}

TEST_F(ParseUnitFiles, LoadFunctionTakesNamedOrFirstSubtree)
{
    int user = 0;
    subtree* main = load_function("main.scr", "main", true, &user, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_User, &user);
    EXPECT_EQ(main->m_RefCount, 1); // the unit is gone; the caller holds the subtree
    main->release();

    subtree* first = load_function("main.scr", nullptr, false, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->m_Name.c_str(), "main");
    first->release();

    LogCapture log;
    EXPECT_EQ(load_function("missing.scr", "main", true, nullptr, nullptr), nullptr);
    EXPECT_FALSE(log.Contains("cannot open file")) << log.Text();
    EXPECT_EQ(load_function("empty.scr", nullptr, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(load_function("main.scr", "nothing", false, nullptr, nullptr), nullptr);
}

TEST_F(ParseUnitFiles, LoadAllFunctionsCollectsImportsToo)
{
    ksl::vector<subtree*> all;
    ASSERT_TRUE(load_all_functions(all, "main.scr"));
    std::string names;
    for (subtree* s : all) {
        names += s->m_Name.c_str();
        names += ' ';
        EXPECT_EQ(s->m_User, nullptr);
        s->release();
    }
    EXPECT_EQ(names, "main second fb fa ");
    EXPECT_FALSE(load_all_functions(all, "missing.scr"));
    EXPECT_EQ(all.size(), 0u);
}

TEST(ParseUnitExterns, ExternsAndPredefinedVariables)
{
    ExternTable table;
    table.predefine("pre", 21);
    LogCapture log;
    UnitRef u(parsertest::parse("extern float speed;\nextern export float fast = speed 3;\n"
                                "export float r = speed + fast;\nexport int p2 = pre * 2;\n",
                                &table));
    ASSERT_TRUE(u) << log.Text();
    float r = 0;
    ASSERT_TRUE(exported_value(u.get(), "r", r));
    EXPECT_FLOAT_EQ(r, 0.5f + 30.5f);
    float fast = 0;
    EXPECT_TRUE(exported_value(u.get(), "fast", fast));
    int p2 = 0;
    ASSERT_TRUE(exported_value(u.get(), "p2", p2));
    EXPECT_EQ(p2, 42);

    UnitRef bad(parsertest::parse("extern float speed;\nextern vec3 q = nope;\n", &table));
    EXPECT_FALSE(bad);
    EXPECT_TRUE(log.Contains("[ERROR PARSER 'test.scr'] extern vec3 var 'q = nope' not found!\n")) << log.Text();
    // The unit is rejected when the parse ends: the line is the last one.
    EXPECT_TRUE(log.Contains("syntax error in 'test.scr' line 3")) << log.Text();
}
