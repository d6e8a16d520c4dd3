// Token-level behaviour of the expression scanner: longest match, first
// rule on ties, number forms, texts, comments, line counting.
#include "ParserTestUtil.h"

#include "enginecore/parser/Lexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace parser;
using parsertest::LogCapture;

namespace {

std::string describe(int token, const token_value& v)
{
    char buffer[96];
    switch (token) {
    case EToken::INT_LITERAL: std::snprintf(buffer, sizeof(buffer), "INT(%d)", v.m_Int); return buffer;
    case EToken::FLOAT_LITERAL: std::snprintf(buffer, sizeof(buffer), "FLOAT(%g)", double(v.m_Float)); return buffer;
    case EToken::BOOL_LITERAL: return v.m_Bool != 0 ? "BOOL(1)" : "BOOL(0)";
    case EToken::NEW_NAME: return std::string("NAME(") + v.m_Text + ")";
    case EToken::SHORT_STRING: return std::string("STR(") + v.m_Text + ")";
    case EToken::LONG_STRING: return "LSTR(" + std::to_string(v.m_LongText->length()) + ")";
    case EToken::CALL: return "CALL";
    case EToken::IF: return "IF";
    case EToken::ELSEIF: return "ELSEIF";
    case EToken::MTX: return "MTX";
    case EToken::DIST2: return "DIST2";
    case EToken::SEL_X: return "SEL_X";
    case EToken::SEL_XYZ: return "SEL_XYZ";
    case EToken::SEL_XYZW: return "SEL_XYZW";
    case EToken::EQ: return "EQ";
    case EToken::OR_OR: return "OR_OR";
    case EToken::INVALID: return "INVALID";
    default: break;
    }
    if (token > 0 && token < 256) {
        std::snprintf(buffer, sizeof(buffer), "'%c'", token);
        return token < 128 ? std::string(buffer) : "CHAR(" + std::to_string(token) + ")";
    }
    return "TOKEN(" + std::to_string(token) + ")";
}

/// The tokens of a text, described, and the line after the last one.
std::string scan(const std::string& text, int* lastLine = nullptr)
{
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    bytes.push_back('\0');
    lexer* l = nullptr;
    EXPECT_EQ(lexer_create(&l), 0);
    EXPECT_TRUE(lexer_scan_buffer(l, bytes.data(), bytes.size()));
    std::string out;
    for (int guard = 0; guard < 1000; ++guard) {
        token_value v{};
        const int token = lexer_next_token(&v, l);
        if (token == EToken::END)
            break;
        if (!out.empty())
            out += ' ';
        out += describe(token, v);
        lexer_release_value(token, &v);
    }
    if (lastLine != nullptr)
        *lastLine = lexer_line(l);
    lexer_destroy(l);
    return out;
}

} // namespace

TEST(ExprScanner, TokensOfTexts)
{
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        // The sign belongs to a literal that follows it directly.
        {"x-1", "NAME(x) INT(-1)"},
        {"x - 1", "NAME(x) '-' INT(1)"},
        {"x -y", "NAME(x) '-' NAME(y)"},
        {"- 5", "'-' INT(5)"},
        // Hexadecimal: lower-case x only, last eight digits, sign applied.
        {"0X1F", "INT(0) NAME(X1F)"},
        {"0x1fg", "INT(31) NAME(g)"},
        {"-0x10", "INT(-16)"},
        {"0x", "INT(0) NAME(x)"},
        {"0xFFFFFFFF", "INT(-1)"},
        {"0x123456789", "INT(591751049)"},
        // Decimals saturate at the 32-bit limits.
        {"2147483647 2147483648 -2147483648 -99999999999",
         "INT(2147483647) INT(2147483647) INT(-2147483648) INT(-2147483648)"},
        // Floats need a point and have no exponent.
        {"1.5.3", "FLOAT(1.5) FLOAT(0.3)"},
        {"1..2", "FLOAT(1) FLOAT(0.2)"},
        {"5 5. .5 -.5 -5.", "INT(5) FLOAT(5) FLOAT(0.5) FLOAT(-0.5) FLOAT(-5)"},
        {"1.5e3", "FLOAT(1.5) NAME(e3)"},
        {"1e5", "INT(1) NAME(e5)"},
        // Keywords win ties, longer identifiers win over keyword prefixes.
        {"ifx vec3a mtx44 int3 dist3 dist2 mtx", "NAME(ifx) NAME(vec3a) NAME(mtx44) NAME(int3) NAME(dist3) DIST2 MTX"},
        {"True tRue TRUE false", "NAME(True) NAME(tRue) BOOL(1) BOOL(0)"},
        {"use call elseif", "CALL CALL ELSEIF"},
        // Selectors.
        {"v.xy", "NAME(v) SEL_X NAME(y)"},
        {"v.r", "NAME(v) '.' NAME(r)"},
        {"v.xyz v.xyzw", "NAME(v) SEL_XYZ NAME(v) SEL_XYZW"},
        {"a==b||c", "NAME(a) EQ NAME(b) OR_OR NAME(c)"},
        // Texts: a backslash is plain content; a lone quote is a character.
        {"\"a\\\"b\"", "STR(a\\) NAME(b) '\"'"},
        {"'x' \"y\"", "STR(x) STR(y)"},
        {"'open", "''' NAME(open)"},
        // Comments: an unterminated block comment ends the input.
        {"a /* b */ c // d\ne", "NAME(a) NAME(c) NAME(e)"},
        {"a /* b", "NAME(a)"},
        {"a // last line", "NAME(a)"},
        // Bytes of 0x80 and above, and unknown characters, are character tokens.
        {"\xEF\xBB\xBF"
         "a",
         "CHAR(239) CHAR(187) CHAR(191) NAME(a)"},
        {"a @ $", "NAME(a) '@' '$'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scan(c.text), c.tokens);
    }
}

TEST(ExprScanner, FloatsBeyondTheRangeAreInfinite)
{
    const std::string huge = "1" + std::string(400, '0') + ".0";
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(scan(huge + " -" + huge + " " + tiny + " 3.4e38"),
              "FLOAT(inf) FLOAT(-inf) FLOAT(0) FLOAT(3.4) NAME(e38)");
}

TEST(ExprScanner, TextLengthDecidesShortOrLong)
{
    // The lexeme, quotes included: 64 characters stay in the token value.
    const std::string content62(62, 'a');
    const std::string content63(63, 'a');
    EXPECT_EQ(scan("\"" + content62 + "\""), "STR(" + content62 + ")");
    EXPECT_EQ(scan("'" + content63 + "'"), "LSTR(63)");
    EXPECT_EQ(scan("\"" + std::string(200, 'b') + "\""), "LSTR(200)");
}

TEST(ExprScanner, IdentifierLengthIsBounded)
{
    LogCapture log;
    const std::string name63(63, 'n');
    EXPECT_EQ(scan(name63), "NAME(" + name63 + ")");
    EXPECT_EQ(scan(std::string(64, 'n') + " x"), "INVALID NAME(x)");
    EXPECT_TRUE(log.Contains("longer than 63 characters"));
}

TEST(ExprScanner, ZeroByteInsideTextIsRefused)
{
    // A zero byte would otherwise read as the end of the input.
    EXPECT_EQ(scan(std::string("a\0b", 3)), "NAME(a) INVALID NAME(b)");
}

TEST(ExprScanner, CountsLinesInWhiteSpaceTextsAndComments)
{
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"a", 1},
        {"a\nb\r\nc", 3},
        {"'x\ny\nz' a", 3},
        {"/* 1\n2\n */ a", 3},
        {"// c\n// d\na", 3},
        {"a // comment at the end", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int line = 0;
        scan(c.text, &line);
        EXPECT_EQ(line, c.line);
    }
}

TEST(ExprScanner, RefusesBuffersWithoutTwoZeroBytes)
{
    lexer* l = nullptr;
    ASSERT_EQ(lexer_create(&l), 0);
    char one[1] = {0};
    char unterminated[4] = {'a', 'b', 0, 'c'};
    EXPECT_FALSE(lexer_scan_buffer(l, one, 1));
    EXPECT_FALSE(lexer_scan_buffer(l, unterminated, 4));
    // Without a buffer the scanner ends at once; it never reads a stream.
    token_value v{};
    EXPECT_EQ(lexer_next_token(&v, l), EToken::END);
    EXPECT_EQ(lexer_line(l), 0);
    lexer_destroy(l);
}

TEST(ExprScanner, TokenTextIsCutInPlaceAndPutBack)
{
    // Each token's text is terminated inside the buffer while it is the
    // current one; the buffer is whole again at the next token and after
    // the scanner is gone, also when the walk stops halfway.
    const std::string text = "abc==12.5'q r'.xyz\n-7";
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    bytes.push_back('\0');
    const std::vector<char> original = bytes;
    const char* const expected[] = {"abc", "==", "12.5", "'q r'", ".xyz", "-7", ""};
    for (int stopAfter = 1; stopAfter <= 7; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        lexer* l = nullptr;
        ASSERT_EQ(lexer_create(&l), 0);
        EXPECT_STREQ(lexer_text(l), "");
        ASSERT_TRUE(lexer_scan_buffer(l, bytes.data(), bytes.size()));
        for (int i = 0; i < stopAfter; ++i) {
            token_value v{};
            const int token = lexer_next_token(&v, l);
            EXPECT_STREQ(lexer_text(l), expected[i]);
            lexer_release_value(token, &v);
        }
        lexer_destroy(l);
        EXPECT_EQ(bytes, original);
    }
}
