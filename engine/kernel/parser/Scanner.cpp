// The scanner of the expression language (see enginecore/parser/Lexer.h),
// written as a direct walk over the memory buffer.
//
// At each position the longest lexeme wins, and among lexemes of one length
// the first rule of the language's list: keywords before identifiers, so
// "ifx" and "mtx44" stay identifiers. Every decision below reads the bytes
// ahead of the position, so the token is found without backing up. Nothing
// in the walk can fail: there is no failure path to leave the parse by.
#include "Context.h"
#include "ParserLog.h"

#include "enginecore/parser/Lexer.h"

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace parser {

struct lexer {
    context* m_Context = nullptr;
    char* m_Pos = nullptr;        ///< next byte to scan
    char* m_End = nullptr;        ///< end of the text (the two zero bytes follow)
    char* m_TokenEnd = nullptr;   ///< where the last token's text was cut off
    char m_Hold = 0;              ///< the byte that the cut replaced
    const char* m_TokenText = ""; ///< the last token's text, zero-terminated in place
    int m_Line = 0;
    bool m_HasBuffer = false;
};

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_word(char c) { return is_letter(c) || is_digit(c); }

/// Decimal digits with an optional "-": saturates at the 32-bit limits.
int32_t decimal_value(const char* text, size_t length)
{
    const bool negative = text[0] == '-';
    const int64_t limit = negative ? int64_t(1) << 31 : (int64_t(1) << 31) - 1;
    int64_t value = 0;
    for (size_t i = negative ? 1 : 0; i < length; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return int32_t(negative ? -value : value);
}

/// "0x" and hex digits with an optional "-": the last eight digits count.
int32_t hex_value(const char* text, size_t length)
{
    const bool negative = text[0] == '-';
    uint32_t value = 0;
    for (size_t i = negative ? 3 : 2; i < length; ++i) {
        const char c = text[i];
        const uint32_t digit = c <= '9'   ? uint32_t(c - '0')
                               : c <= 'F' ? uint32_t(c - 'A' + 10)
                                          : uint32_t(c - 'a' + 10);
        value = (value << 4) | digit;
    }
    return int32_t(negative ? 0u - value : value);
}

/// A decimal with a point, in double precision, stored as a float; beyond the
/// float range it is an infinity, below it zero (with the sign).
float float_value(const char* text, size_t length)
{
    // Up to 15 significant digits and 22 decimals, digits / 10^decimals is
    // one exact division of two exact doubles: the correctly rounded double
    // that from_chars would give, without its general machinery.
    static constexpr double k_Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (length <= 17) {
        const bool minus = text[0] == '-';
        uint64_t digits = 0;
        int decimals = -1;
        for (size_t i = minus ? 1 : 0; i < length; ++i) {
            if (text[i] == '.')
                decimals = 0;
            else {
                digits = digits * 10 + uint64_t(text[i] - '0');
                if (decimals >= 0)
                    ++decimals;
            }
        }
        if (decimals >= 0 && digits < (uint64_t(1) << 53)) {
            const double value = double(digits) / k_Tens[decimals];
            return float(minus ? -value : value);
        }
    }
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + length, value, std::chars_format::fixed);
    const bool negative = text[0] == '-';
    if (r.ec == std::errc::result_out_of_range) {
        bool large = false;
        for (const char* p = text + (negative ? 1 : 0); *p != '.'; ++p)
            large = large || *p != '0';
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative)
            value = -value;
    }
    if (value > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

/// The keyword token of a word, or 0.
int keyword_token(const char* t, size_t n)
{
    const auto is = [t, n](const auto& word) { return n == sizeof(word) - 1 && std::memcmp(t, word, n) == 0; };
    switch (t[0]) {
    case 'a': return is("abs") ? EToken::ABS : 0;
    case 'b': return is("bool") ? EToken::BOOL : 0;
    case 'c':
        return is("call")    ? EToken::CALL
               : is("cos")   ? EToken::COS
               : is("ceil")  ? EToken::CEIL
               : is("clamp") ? EToken::CLAMP
               : is("cross") ? EToken::CROSS
                             : 0;
    case 'd': return is("dot") ? EToken::DOT : is("dist") ? EToken::DIST : is("dist2") ? EToken::DIST2 : 0;
    case 'e':
        return is("else")     ? EToken::ELSE
               : is("elseif") ? EToken::ELSEIF
               : is("extern") ? EToken::EXTERN
               : is("export") ? EToken::EXPORT
               : is("exp")    ? EToken::EXP
               : is("empty")  ? EToken::EMPTY
                              : 0;
    case 'f': return is("float") ? EToken::FLOAT : is("floor") ? EToken::FLOOR : 0;
    case 'i':
        return is("if")       ? EToken::IF
               : is("int")    ? EToken::INT
               : is("import") ? EToken::IMPORT
               : is("invert") ? EToken::INVERT
                              : 0;
    case 'l':
        return is("log")         ? EToken::LOG
               : is("ln")        ? EToken::LN
               : is("length")    ? EToken::LENGTH
               : is("lowercase") ? EToken::LOWERCASE
                                 : 0;
    case 'm':
        return is("mtx")        ? EToken::MTX
               : is("mod")      ? EToken::MOD
               : is("min")      ? EToken::MIN
               : is("max")      ? EToken::MAX
               : is("mul")      ? EToken::MUL
               : is("mulv")     ? EToken::MULV
               : is("mulp")     ? EToken::MULP
               : is("modified") ? EToken::MODIFIED
                                : 0;
    case 'n': return is("normalize") ? EToken::NORMALIZE : 0;
    case 'o': return is("orient") ? EToken::ORIENT : 0;
    case 'p': return is("pow") ? EToken::POW : 0;
    case 'r': return is("rotate") ? EToken::ROTATE : 0;
    case 's':
        return is("sub")      ? EToken::SUB
               : is("sin")    ? EToken::SIN
               : is("string") ? EToken::STRING
               : is("scale")  ? EToken::SCALE
               : is("substr") ? EToken::SUBSTR
                              : 0;
    case 't':
        return is("tan") ? EToken::TAN : is("translate") ? EToken::TRANSLATE : is("transpose") ? EToken::TRANSPOSE : 0;
    case 'u': return is("use") ? EToken::CALL : is("uppercase") ? EToken::UPPERCASE : 0;
    case 'v': return is("vec3") ? EToken::VEC3 : is("vec4") ? EToken::VEC4 : 0;
    default: return 0;
    }
}

int identifier_token(const char* text, size_t length, token_value* value, context* ctx)
{
    if (length > MAX_NAME_LENGTH) {
        PARSER_LOG_FN(Log::ELevel::ERRR, "parser::lexer_next_token",
                      "identifier '%.32s...' longer than %u characters\n", text, MAX_NAME_LENGTH);
        if (ctx != nullptr)
            ctx->m_Error = 1;
        return EToken::INVALID;
    }
    if (ctx != nullptr) {
        if (variable* v = ctx->find_variable(text)) {
            if (v->m_Type <= ETypeIndex::STRING) {
                value->m_Var = v;
                return EToken::BOOL_VAR + v->m_Type;
            }
            v->release();
        }
    }
    std::memcpy(value->m_Text, text, length + 1);
    return EToken::NEW_NAME;
}

int text_token(const char* text, size_t length, token_value* value)
{
    const size_t content = length - 2;
    if (length <= MAX_SHORT_STRING_LEXEME) {
        std::memcpy(value->m_Text, text + 1, content);
        value->m_Text[content] = '\0';
        return EToken::SHORT_STRING;
    }
    value->m_LongText = new ksl::string(text + 1, uint32_t(content));
    return EToken::LONG_STRING;
}

int count_lines(const char* from, const char* to)
{
    int lines = 0;
    for (const char* p = static_cast<const char*>(std::memchr(from, '\n', size_t(to - from))); p != nullptr;
         p = static_cast<const char*>(std::memchr(p + 1, '\n', size_t(to - p - 1))))
        ++lines;
    return lines;
}

/// Length of the number lexeme at p ("-" included), 0 when none starts
/// there; `kind` says which rule matched: 'i' decimal, 'x' hex, 'f' float.
size_t number_length(const char* p, const char* end, char& kind)
{
    const char* q = p;
    if (q < end && *q == '-')
        ++q;
    const char* d = q;
    while (d < end && is_digit(*d))
        ++d;
    const size_t digits = size_t(d - q);
    if (digits == 1 && q[0] == '0' && q + 2 < end && q[1] == 'x' && is_hex(q[2])) {
        const char* h = q + 2;
        while (h < end && is_hex(*h))
            ++h;
        kind = 'x';
        return size_t(h - p);
    }
    if (d < end && *d == '.') {
        const char* f = d + 1;
        while (f < end && is_digit(*f))
            ++f;
        if (f > d + 1 || digits > 0) {
            kind = 'f';
            return size_t(f - p);
        }
    }
    if (digits > 0) {
        kind = 'i';
        return size_t(d - p);
    }
    return 0;
}

/// Cuts the token [start, end) off in place, as its text for lexer_text.
void cut(lexer* l, char* start, char* end)
{
    l->m_TokenEnd = end;
    l->m_Hold = *end;
    *end = '\0';
    l->m_TokenText = start;
    l->m_Pos = end;
}

int scan(lexer* l, token_value* value)
{
    char* p = l->m_Pos;
    char* const end = l->m_End;
    for (;;) {
        // White space and comments.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
            l->m_Line += *p == '\n';
            ++p;
        }
        if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            // Up to the first "*" "/" after the opening; without one, to the end.
            char* close = p + 2;
            while (close + 1 < end && !(close[0] == '*' && close[1] == '/'))
                ++close;
            char* after = close + 1 < end ? close + 2 : end;
            l->m_Line += count_lines(p, after);
            p = after;
            continue;
        }
        if (p + 1 < end && p[0] == '/' && p[1] == '/') {
            while (p < end && *p != '\r' && *p != '\n')
                ++p;
            continue;
        }
        break;
    }
    if (p >= end) {
        l->m_Pos = end;
        l->m_TokenText = "";
        return EToken::END;
    }

    char* const start = p;
    const char c = *p;
    if (is_letter(c)) {
        while (p < end && is_word(*p))
            ++p;
        const size_t length = size_t(p - start);
        cut(l, start, p);
        if (const int keyword = keyword_token(start, length))
            return keyword;
        if (length == 4 && (std::memcmp(start, "true", 4) == 0 || std::memcmp(start, "TRUE", 4) == 0)) {
            value->m_Bool = 1;
            return EToken::BOOL_LITERAL;
        }
        if (length == 5 && (std::memcmp(start, "false", 5) == 0 || std::memcmp(start, "FALSE", 5) == 0)) {
            value->m_Bool = 0;
            return EToken::BOOL_LITERAL;
        }
        return identifier_token(start, length, value, l->m_Context);
    }
    if (is_digit(c) || c == '-' || c == '.') {
        char kind = 0;
        if (const size_t length = number_length(start, end, kind)) {
            cut(l, start, start + length);
            if (kind == 'f')
                value->m_Float = float_value(start, length);
            else
                value->m_Int = kind == 'x' ? hex_value(start, length) : decimal_value(start, length);
            return kind == 'f' ? EToken::FLOAT_LITERAL : EToken::INT_LITERAL;
        }
        if (c == '.') {
            // Selectors, longest first: ".xy" is ".x" and a name.
            const size_t left = size_t(end - start);
            if (left >= 5 && std::memcmp(start, ".xyzw", 5) == 0) {
                cut(l, start, start + 5);
                return EToken::SEL_XYZW;
            }
            if (left >= 4 && std::memcmp(start, ".xyz", 4) == 0) {
                cut(l, start, start + 4);
                return EToken::SEL_XYZ;
            }
            if (left >= 2) {
                const int token = start[1] == 'x'   ? EToken::SEL_X
                                  : start[1] == 'y' ? EToken::SEL_Y
                                  : start[1] == 'z' ? EToken::SEL_Z
                                  : start[1] == 'w' ? EToken::SEL_W
                                                    : 0;
                if (token != 0) {
                    cut(l, start, start + 2);
                    return token;
                }
            }
        }
    }
    if (c == '"' || c == '\'') {
        char* close = static_cast<char*>(std::memchr(start + 1, c, size_t(end - start - 1)));
        if (close != nullptr) {
            l->m_Line += count_lines(start + 1, close);
            cut(l, start, close + 1);
            return text_token(start, size_t(close + 1 - start), value);
        }
        // A quote without its closing quote is a character of its own.
    }
    if (p + 1 < end) {
        const char n = p[1];
        const int pair = (c == '=' && n == '=')   ? EToken::EQ
                         : (c == '!' && n == '=') ? EToken::NE
                         : (c == '<' && n == '=') ? EToken::LE
                         : (c == '>' && n == '=') ? EToken::GE
                         : (c == '|' && n == '|') ? EToken::OR_OR
                         : (c == '&' && n == '&') ? EToken::AND_AND
                                                  : 0;
        if (pair != 0) {
            cut(l, start, start + 2);
            return pair;
        }
    }
    cut(l, start, start + 1);
    // A zero byte inside the text would read as the end of the input and
    // hide the rest of the file: it is refused instead.
    const int code = static_cast<unsigned char>(c);
    return code != 0 ? code : int(EToken::INVALID);
}

} // namespace

int lexer_create(lexer** out)
{
    *out = new lexer;
    return 0;
}

void lexer_set_context(lexer* l, context* ctx) { l->m_Context = ctx; }

bool lexer_scan_buffer(lexer* l, char* bytes, size_t size)
{
    if (bytes == nullptr || size < 2 || size > size_t(0x7FFFFFF2) || bytes[size - 2] != '\0' || bytes[size - 1] != '\0')
        return false;
    if (l->m_TokenEnd != nullptr)
        *l->m_TokenEnd = l->m_Hold;
    l->m_Pos = bytes;
    l->m_End = bytes + size - 2;
    l->m_TokenEnd = nullptr;
    l->m_TokenText = "";
    l->m_Line = 1;
    l->m_HasBuffer = true;
    return true;
}

int lexer_next_token(token_value* value, lexer* l)
{
    if (!l->m_HasBuffer)
        return EToken::END;
    // The byte under the last token's terminator comes back first.
    if (l->m_TokenEnd != nullptr) {
        *l->m_TokenEnd = l->m_Hold;
        l->m_TokenEnd = nullptr;
    }
    return scan(l, value);
}

int lexer_line(lexer* l) { return l->m_HasBuffer ? l->m_Line : 0; }

const char* lexer_text(lexer* l) { return l->m_TokenText; }

bool lexer_failed(lexer*) { return false; }

void lexer_destroy(lexer* l)
{
    if (l == nullptr)
        return;
    if (l->m_TokenEnd != nullptr)
        *l->m_TokenEnd = l->m_Hold;
    delete l;
}

void lexer_release_value(int token, token_value* value)
{
    if (token == EToken::LONG_STRING) {
        delete value->m_LongText;
        value->m_LongText = nullptr;
    }
    else if (token >= EToken::BOOL_VAR && token <= EToken::STRING_VAR) {
        if (value->m_Var != nullptr)
            value->m_Var->release();
        value->m_Var = nullptr;
    }
}

} // namespace parser
