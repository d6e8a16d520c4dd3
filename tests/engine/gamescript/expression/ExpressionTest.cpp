// The expression language: tokens, precedence, the evaluation rules of each
// operator, variables and their save form, and hostile texts.
#include "enginecore/gamescript/expression/Expression.h"
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"
#include "enginecore/gamescript/savechunks/SGChunkStreamMem.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Tokens(const char* text)
{
    TExpressionTokens tokens;
    std::vector<std::string> out;
    if (CExpression::Tokenize(text, tokens))
        for (const SExpressionToken& t : tokens)
            out.push_back(t.m_Text);
    return out;
}

TEST(ExpressionTokens, SplitTable)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V tokens;
    } cases[] = {
        {"a<=b", {"a", "<=", "b", "***"}},
        {"a < = b", {"a", "<", "=", "b", "***"}},
        {"NOTE", {"NOT", "E", "***"}},
        {"ORDER", {"OR", "DER", "***"}},
        {"", {"***"}},
        {"1e-3", {"1e", "-", "3", "***"}},
        {"x:=y==z", {"x", ":=", "y", "==", "z", "***"}},
        {"a\tb", {"a\tb", "***"}},
        {"'a b'", {"'a", "b'", "***"}},
        {"note and", {"note", "and", "***"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

TEST(ExpressionTokens, LongTokensAndTextsAreRefused)
{
    testsupport::CLogCapture log;
    EXPECT_EQ(Tokens(std::string(63, 'a').c_str()).size(), 2u);
    EXPECT_TRUE(Tokens(std::string(64, 'a').c_str()).empty());
    std::string many;
    for (uint32_t i = 0; i <= CExpression::MAX_TOKENS; ++i)
        many += "1 ";
    EXPECT_TRUE(Tokens(many.c_str()).empty());
}

class ExpressionEval : public ::testing::Test {
protected:
    SExpressionValue Eval(const char* text) { return EvaluateExpression(text, &m_Vars); }
    float Number(const char* text)
    {
        SExpressionValue v = Eval(text);
        EXPECT_EQ(v.m_Kind, SExpressionValue::EKind::NUMBER) << text;
        return v.m_Number;
    }
    ExpressionVariableManager m_Vars;
};

TEST_F(ExpressionEval, NumberTable)
{
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"7 - 2 - 1", 4},  {"2 + 3 * 4", 14}, {"(2 + 3) * 4", 20}, {"(2 + 3 * 4", 14}, {"NOT 0", 1},
        {"!0", 1},         {"NOT NOT 0", 1},  {"0.5 AND 1", 0},    {"2 OR 0", 1},      {"2 || 0", 1},
        {"1 && 3", 1},     {"- 3 * 2", -6},   {"-(1 + 2)", -3},    {"1 = 1", 1},       {"1 == 2", 0},
        {"1 != 2", 1},     {"1 < 2", 1},      {"1 > 2", 0},        {"2 >= 2", 1},      {"3 <= 2", 0},
        {"1e-3", -2},      {"1 +", 1},        {"5abc + 1", 6},     {"8 / 0", 0},       {"1 + 2 = 3", 1},
        {"NOT 0.5", 1},    {"1 - 'x'", 1},    {"'a' = 'a'", 1},    {"'a' = 'A'", 0},   {"'a' < 'b'", 0},
        {"'a' != 'b'", 1}, {"'' = ''", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(Number(c.text), c.value);
    }
}

TEST_F(ExpressionEval, TextResults)
{
    SExpressionValue v = Eval("'abc' + 1");
    ASSERT_EQ(v.m_Kind, SExpressionValue::EKind::TEXT);
    EXPECT_STREQ(v.GetText(), "abc");
    v = Eval("NOT 'x'");
    EXPECT_STREQ(v.GetText(), "x");
    v = Eval("'");
    ASSERT_EQ(v.m_Kind, SExpressionValue::EKind::TEXT);
    EXPECT_STREQ(v.GetText(), "");
}

TEST_F(ExpressionEval, AssignmentAndVariables)
{
    EXPECT_FLOAT_EQ(Number("x := 3"), 3);
    EXPECT_FLOAT_EQ(Number("x * 2"), 6);
    EXPECT_FLOAT_EQ(Number("x"), 3);
    // (a := b) := 1: the outer left operand is not a variable.
    EXPECT_FLOAT_EQ(Number("a := b := 1"), 1);
    EXPECT_FLOAT_EQ(Number("a"), 0);
    EXPECT_FLOAT_EQ(Number("b"), 0);
    EXPECT_FLOAT_EQ(Number("Speed := 5"), 5);
    EXPECT_FLOAT_EQ(Number("speed"), 0);
    EXPECT_FLOAT_EQ(Number("4 := 9"), 9);
    EXPECT_STREQ(Eval("t := 'hi'").GetText(), "hi");
    EXPECT_STREQ(Eval("t").GetText(), "hi");
    // ORDER reads the variable OR; DER is ignored.
    m_Vars.GetVariable("OR")->SetValue(SExpressionValue::Number(7));
    EXPECT_FLOAT_EQ(Number("ORDER"), 7);
    // A trailing operator and an empty text read the variable "***".
    m_Vars.GetVariable("***")->SetValue(SExpressionValue::Number(2));
    EXPECT_FLOAT_EQ(Number("1 +"), 3);
    EXPECT_FLOAT_EQ(Number(""), 2);
    EXPECT_NE(m_Vars.FindVariable("x"), nullptr);
    EXPECT_EQ(m_Vars.FindVariable("never"), nullptr);
}

TEST_F(ExpressionEval, HostileTextsEvaluateToNoneWithoutHarm)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    const std::string deepParens(500, '(');
    const std::string deepNeg = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "-(";
        return s + "1";
    }();
    const std::string manyTokens = [] {
        std::string s;
        for (uint32_t i = 0; i < 3000; ++i)
            s += "1+";
        return s + "1";
    }();
    const std::string longToken = std::string(200, 'z') + " + 1";
    for (const std::string* text : {&deepParens, &deepNeg, &longToken, &manyTokens}) {
        SExpressionValue v = Eval(text->c_str());
        EXPECT_EQ(v.m_Kind, SExpressionValue::EKind::NONE);
    }
    EXPECT_TRUE(log.Contains("Couldn't parse expression"));
    // Deep but allowed nesting still evaluates.
    EXPECT_FLOAT_EQ(Number((std::string(100, '(') + "2" + std::string(100, ')')).c_str()), 2);
}

TEST(ExpressionVariables, SaveAndLoadThroughAChunk)
{
    ExpressionVariableManager vars;
    EvaluateExpression("n := 2.5", &vars);
    EvaluateExpression("s := 'text'", &vars);
    vars.GetVariable("none")->SetValue(SExpressionValue());

    std::unique_ptr<CSGChunk> root(CSGChunk::CreateSaveRoot(new CSGChunkStreamMem(4096, true), true, 4096));
    {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), 1));
        vars.Save(c.get());
    }
    void* data = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(root->GetRootStream()->GetData(&data, &size));
    std::vector<uint8_t> saved(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    ExpressionVariableManager loaded;
    loaded.GetVariable("stale");
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(saved.data(), int32_t(saved.size())));
    std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(c);
    loaded.Load(c.get());
    EXPECT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.FindVariable("stale"), nullptr);
    EXPECT_FLOAT_EQ(loaded.FindVariable("n")->GetValue().m_Number, 2.5f);
    EXPECT_STREQ(loaded.FindVariable("s")->GetValue().GetText(), "text");
    EXPECT_EQ(loaded.FindVariable("none")->GetValue().m_Kind, SExpressionValue::EKind::NONE);
}

TEST(ExpressionVariables, DamagedSavesAreBounded)
{
    testsupport::CLogCapture log;
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    } cases[] = {
        {"negative count", {-1}},
        {"count beyond the chunk", {1000000}},
        {"bad kind", {1, 0x00610001, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> bytes;
        auto put = [&](int32_t w) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(uint32_t(w) >> (8 * i)));
        };
        put(-1);
        put(0);
        put(1);
        put(int32_t(k.words.size() * 4));
        for (int32_t w : k.words)
            put(w);
        std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(bytes.data(), int32_t(bytes.size()), false));
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(in.get()));
        ASSERT_TRUE(c);
        ExpressionVariableManager vars;
        vars.Load(c.get());
        EXPECT_EQ(vars.GetCount(), 0u);
    }
}

TEST(ExpressionVariables, HugeCountsAreRefusedWhereOneByteIsLeft)
{
    testsupport::CLogCapture log;
    // A child holding the count and one more byte (its bytes left then read
    // 1, as a root's do), and a root holding a count and nothing else.
    const std::vector<uint8_t> child = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0x7F, 0};
    const std::vector<uint8_t> root = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x7F};
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(child.data(), int32_t(child.size()), false));
    std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(c);
    ExpressionVariableManager vars;
    vars.Load(c.get());
    EXPECT_EQ(vars.GetCount(), 0u);
    std::unique_ptr<CSGChunk> bare(CSGChunk::CreateLoadRoot(root.data(), int32_t(root.size()), false));
    ASSERT_TRUE(bare);
    vars.Load(bare.get());
    EXPECT_EQ(vars.GetCount(), 0u);
    EXPECT_TRUE(log.Contains("does not fit the saved data"));
}

} // namespace
