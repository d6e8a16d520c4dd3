// The value readers of the keyword script reader: typed readers for declared
// parameters, untyped readers for calls without a declaration, and constant
// definitions.
#include "vfsys/script/TCParse.h"

#include "ConstMap.h"
#include "ScriptInternal.h"

#include "ksl/codepage.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace TCParseDetail;

namespace {

constexpr char16_t END = 0xFFFF;

template <class C>
bool IsDigit(C c)
{
    return c >= '0' && c <= '9';
}

// Characters that may follow a typed number.
bool IsTypedTerminator(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u')' || c == u',' || c == u']';
}

// Fraction digits beyond this many cannot change a float; ignoring them keeps
// the divisor finite, so a thousand zeros after a '.' cannot give NaN.
constexpr int MAX_FRACTION_DIGITS = 18;

// Decimal text of an untyped number (digits, '+', '-', '.') to a float; a text
// that does not start a number gives 0.
float ParseFloatText(const char* text)
{
    if (*text == '+')
        ++text;
    double value = 0.0;
    const char* end = text + std::strlen(text);
    const std::from_chars_result r = std::from_chars(text, end, value, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range)
        return text[0] == '-' ? -HUGE_VALF : HUGE_VALF;
    if (r.ec != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

/// The string record of a quoted text collected in the scratch buffer: the
/// wide text as it is and its narrow form, measured once.
CTCPARSE_STRING* StringOfScratch(const char16_t* text)
{
    CTCPARSE_STRING* s = new CTCPARSE_STRING(static_cast<const char16_t*>(nullptr));
    const uint32_t n = WideLength(text);
    s->m_WideText = static_cast<char16_t*>(std::malloc((static_cast<size_t>(n) + 1) * sizeof(char16_t)));
    s->m_Text = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (s->m_WideText == nullptr || s->m_Text == nullptr) {
        // Out of memory: no text at all, as the record's own constructor leaves it.
        std::free(s->m_WideText);
        std::free(s->m_Text);
        s->m_WideText = nullptr;
        s->m_Text = nullptr;
        return s;
    }
    std::memcpy(s->m_WideText, text, (static_cast<size_t>(n) + 1) * sizeof(char16_t));
    uint32_t i = 0;
    for (; i < n && text[i] < 0x80; ++i)
        s->m_Text[i] = static_cast<char>(text[i]);
    const uint32_t written = i + ksl::utf16_to_cp1252(text + i, n - i, s->m_Text + i);
    s->m_Text[written] = '\0';
    return s;
}

} // namespace

// ---- typed readers ------------------------------------------------------------

int CTCParse::ReadVarName(char* name, int32_t& error)
{
    const int result = ReadWord(name);
    if (result != 0)
        error = result;
    return result;
}

// Missing callback or user data: reported, the error flag set, no value.
#define TCPARSE_CHECK_CALLBACK(callback, name)                                                                         \
    do {                                                                                                               \
        if ((callback) == nullptr) {                                                                                   \
            Error("variable callback not specified: unable to read '%s' variable!\n", (name));                         \
            error = 1;                                                                                                 \
            return nullptr;                                                                                            \
        }                                                                                                              \
        if (m_UserData == nullptr) {                                                                                   \
            Error("using empty varlist set to get value");                                                             \
            error = 1;                                                                                                 \
            return nullptr;                                                                                            \
        }                                                                                                              \
    } while (0)

CTCParse::ENumberStart CTCParse::ReadNumberStart(char16_t first, int32_t wantedType, bool& negative,
                                                 CTCPARSE_KEYWORD*& constant, int32_t& error)
{
    if (first == u'-') {
        negative = true;
        SkipWhite();
        return ENumberStart::LITERAL;
    }
    UngetChar();
    if (IsDigit(first))
        return ENumberStart::LITERAL;
    char name[TCPARSE_MAX_WORD + 1];
    if (ReadVarName(name, error) != 0)
        return ENumberStart::FAILED;
    constant = FindConst(name, wantedType, error);
    return ENumberStart::CONSTANT;
}

CTCPARSE_INT* CTCParse::ReadInt(int32_t& error)
{
    char name[TCPARSE_MAX_WORD + 1];
    char16_t c = GetChar();
    if (c == u'%') {
        if (ReadVarName(name, error) != 0)
            return nullptr;
        TCPARSE_CHECK_CALLBACK(m_IntCallback, name);
        int32_t value = 0;
        if (!m_IntCallback(&value, name, m_UserData)) {
            Error("int variable '%s' not found!\n", name);
            error = 1;
            return nullptr;
        }
        return new CTCPARSE_INT(value, name);
    }
    bool negative = false;
    CTCPARSE_KEYWORD* constant = nullptr;
    switch (ReadNumberStart(c, ETCParseType::INT, negative, constant, error)) {
    case ENumberStart::FAILED: return nullptr;
    case ENumberStart::CONSTANT: {
        const int32_t value = constant != nullptr ? static_cast<const CTCPARSE_INT*>(constant->m_Params)->m_Value : 0;
        return new CTCPARSE_INT(value);
    }
    case ENumberStart::LITERAL: break;
    }

    // The magnitude is kept in 64 bits and checked, so a number too large for
    // 32 bits is an error rather than a silently wrapped value.
    int64_t magnitude = 0;
    bool overflow = false;
    int digits = 0;
    {
        // Digits hold no line break: the position moves without GetChar.
        const uint32_t stop = OverText([&](const auto* text) {
            uint32_t i = m_Position;
            for (; i < m_Size && IsDigit(text[i]); ++i, ++digits) {
                if (!overflow) {
                    magnitude = magnitude * 10 + (text[i] - '0');
                    overflow = magnitude > 2147483648LL;
                }
            }
            return i;
        });
        if (digits != 0) {
            m_Position = stop;
            m_ReadPastEnd = false;
        }
    }
    if (digits == 0) {
        Error("expected number");
        error = 1;
        return nullptr;
    }
    c = GetChar();
    if (!IsTypedTerminator(c)) {
        Error("invalid termination of integer");
        error = 1;
        return nullptr;
    }
    UngetChar();
    if (overflow || (!negative && magnitude > 2147483647LL)) {
        Error("integer overflow");
        error = 1;
        return nullptr;
    }
    return new CTCPARSE_INT(static_cast<int32_t>(negative ? -magnitude : magnitude));
}

CTCPARSE_FLOAT* CTCParse::ReadFloat(int32_t& error)
{
    char name[TCPARSE_MAX_WORD + 1];
    char16_t c = GetChar();
    if (c == u'%') {
        if (ReadVarName(name, error) != 0)
            return nullptr;
        char component = 0;
        const int suffix = ReadSuffix(&component);
        if (suffix != 0) {
            error = suffix;
            return nullptr;
        }
        TCPARSE_CHECK_CALLBACK(m_FloatCallback, name);
        float value = 0.0f;
        if (!m_FloatCallback(&value, name, component, m_UserData)) {
            Error("float variable '%s' not found!\n", name);
            return new CTCPARSE_FLOAT(0.0f, name, component);
        }
        return new CTCPARSE_FLOAT(value, name, component);
    }
    bool negative = false;
    CTCPARSE_KEYWORD* constant = nullptr;
    switch (ReadNumberStart(c, ETCParseType::FLOAT, negative, constant, error)) {
    case ENumberStart::FAILED: return nullptr;
    case ENumberStart::CONSTANT: {
        const float value =
            constant != nullptr ? static_cast<const CTCPARSE_FLOAT*>(constant->m_Params)->m_Value : 0.0f;
        return new CTCPARSE_FLOAT(value);
    }
    case ENumberStart::LITERAL: break;
    }

    double value = 0.0;
    int digits = 0;
    {
        const uint32_t stop = OverText([&](const auto* text) {
            uint32_t i = m_Position;
            for (; i < m_Size && IsDigit(text[i]); ++i, ++digits)
                value = value * 10.0 + (text[i] - '0');
            return i;
        });
        if (digits != 0) {
            m_Position = stop;
            m_ReadPastEnd = false;
        }
    }
    if (digits == 0) {
        Error("expected number");
        error = 1;
        return nullptr;
    }
    c = GetChar();
    if (c == u'.') {
        double divisor = 1.0;
        int fractionDigits = 0;
        m_Position = OverText([&](const auto* text) {
            uint32_t i = m_Position;
            for (; i < m_Size && IsDigit(text[i]); ++i) {
                if (fractionDigits++ < MAX_FRACTION_DIGITS) {
                    value = value * 10.0 + (text[i] - '0');
                    divisor *= 10.0;
                }
            }
            return i;
        });
        c = GetChar();
        value /= divisor;
    }
    if (!IsTypedTerminator(c)) {
        Error("invalid termination of float");
        error = 1;
        return nullptr;
    }
    UngetChar();
    return new CTCPARSE_FLOAT(static_cast<float>(negative ? -value : value));
}

namespace {

const char* const s_Ordinals[] = {"1st", "2nd", "3rd", "4th"};

} // namespace

// Bracketed components of a vec3 or vec4: "[x, y, z]" / "[x, y, z, w]".
// Fills `out` and returns true, or reports and returns false.
#define TCPARSE_READ_COMPONENTS(count, kindName, closeMessage)                                                         \
    for (int i = 0; i < (count); ++i) {                                                                                \
        SkipWhite();                                                                                                   \
        CTCPARSE_FLOAT* component = ReadFloat(error);                                                                  \
        if (component == nullptr || error != 0) {                                                                      \
            delete component;                                                                                          \
            if (error == 0)                                                                                            \
                error = 1;                                                                                             \
            Error("invalid %s float in " kindName, s_Ordinals[i]);                                                     \
            return nullptr;                                                                                            \
        }                                                                                                              \
        out[i] = component->m_Value;                                                                                   \
        delete component;                                                                                              \
        SkipWhite();                                                                                                   \
        const char16_t separator = GetChar();                                                                          \
        if (i + 1 < (count) && separator != u',') {                                                                    \
            Error("comma after %s float missed in " kindName, s_Ordinals[i]);                                          \
            error = 1;                                                                                                 \
            return nullptr;                                                                                            \
        }                                                                                                              \
        if (i + 1 == (count) && separator != u']') {                                                                   \
            Error(closeMessage);                                                                                       \
            error = 1;                                                                                                 \
            return nullptr;                                                                                            \
        }                                                                                                              \
    }

CTCPARSE_VEC3* CTCParse::ReadVec3(int32_t& error)
{
    SkipWhite();
    char16_t c = GetChar();
    if (c == u'[') {
        float out[3] = {};
        TCPARSE_READ_COMPONENTS(3, "vec3", "right closing bracket missed in vec3")
        return new CTCPARSE_VEC3(out[0], out[1], out[2]);
    }
    char name[TCPARSE_MAX_WORD + 1];
    if (c == u'%') {
        if (ReadVarName(name, error) != 0)
            return nullptr;
        TCPARSE_CHECK_CALLBACK(m_Vec3Callback, name);
        STCParseVec3 value{0.0f, 0.0f, 0.0f};
        if (!m_Vec3Callback(&value, name, m_UserData)) {
            Error("vec3 variable '%s' not found!\n", name);
            value = STCParseVec3{0.0f, 0.0f, 0.0f};
        }
        return new CTCPARSE_VEC3(value.x, value.y, value.z, name);
    }
    UngetChar();
    if (ReadVarName(name, error) != 0)
        return nullptr;
    CTCPARSE_KEYWORD* constant = FindConst(name, ETCParseType::VEC3, error);
    if (constant == nullptr) {
        Error("vec3 wrong syntax or const name");
        return nullptr;
    }
    const CTCPARSE_VEC3* v = static_cast<const CTCPARSE_VEC3*>(constant->m_Params);
    return new CTCPARSE_VEC3(v->x, v->y, v->z);
}

CTCPARSE_VEC4* CTCParse::ReadVec4(int32_t& error)
{
    SkipWhite();
    char16_t c = GetChar();
    if (c == u'[') {
        float out[4] = {};
        TCPARSE_READ_COMPONENTS(4, "vec4", "right closing bracket in vec4 missed")
        return new CTCPARSE_VEC4(out[0], out[1], out[2], out[3]);
    }
    char name[TCPARSE_MAX_WORD + 1];
    if (c == u'%') {
        if (ReadVarName(name, error) != 0)
            return nullptr;
        TCPARSE_CHECK_CALLBACK(m_Vec4Callback, name);
        STCParseVec4 value{0.0f, 0.0f, 0.0f, 0.0f};
        if (!m_Vec4Callback(&value, name, m_UserData)) {
            Error("vec4 variable '%s' not found!\n", name);
            value = STCParseVec4{0.0f, 0.0f, 0.0f, 0.0f};
        }
        return new CTCPARSE_VEC4(value.x, value.y, value.z, value.w, name);
    }
    UngetChar();
    if (ReadVarName(name, error) != 0)
        return nullptr;
    CTCPARSE_KEYWORD* constant = FindConst(name, ETCParseType::VEC4, error);
    if (constant == nullptr) {
        Error("vec4 wrong syntax or const name");
        return nullptr;
    }
    const CTCPARSE_VEC4* v = static_cast<const CTCPARSE_VEC4*>(constant->m_Params);
    return new CTCPARSE_VEC4(v->x, v->y, v->z, v->w);
}

CTCPARSE_STRING* CTCParse::ReadString(int32_t& error)
{
    char name[TCPARSE_MAX_WORD + 1];
    char16_t c = GetChar();
    if (c == u'%') {
        if (ReadVarName(name, error) != 0)
            return nullptr;
        TCPARSE_CHECK_CALLBACK(m_StringCallback, name);
        char buffer[STRING_VAR_SIZE] = {};
        if (!m_StringCallback(buffer, name, m_UserData)) {
            Error("string variable '%s' not found!\n", name);
            error = 1;
            return nullptr;
        }
        // A callback that fills the whole buffer still gives a terminated text.
        buffer[STRING_VAR_SIZE - 1] = '\0';
        return new CTCPARSE_STRING(buffer, name);
    }
    if (c == u'"') {
        uint32_t n = 0;
        for (;;) {
            // At most two characters and the terminator go in per turn.
            if (n + 3 > m_ScratchSize && !ReserveScratch(n + 3)) {
                Error("string too long");
                error = 1;
                return nullptr;
            }
            c = GetChar();
            if (c == END) {
                Error("expected ending \"");
                error = 1;
                return nullptr;
            }
            if (c == u'"')
                break;
            if (c == u'\\') {
                c = GetChar();
                if (c == END) {
                    Error("expected ending \"");
                    error = 1;
                    return nullptr;
                }
                if (c == u'n') {
                    m_Scratch[n++] = u'\r';
                    c = u'\n';
                }
                else if (c == u't') {
                    c = u'\t';
                }
                else if (c == u'\r' || c == u'\n') {
                    // A backslash before a two-character line break stores its
                    // second character; before a lone one, that character.
                    const char16_t other = c == u'\r' ? u'\n' : u'\r';
                    if (m_Position < m_Size && At(m_Position) == other)
                        c = GetChar();
                }
            }
            m_Scratch[n++] = c;
        }
        m_Scratch[n] = 0;
        return StringOfScratch(m_Scratch);
    }
    UngetChar();
    if (ReadVarName(name, error) != 0)
        return nullptr;
    CTCPARSE_KEYWORD* constant = FindConst(name, ETCParseType::STRING, error);
    if (constant == nullptr)
        return new CTCPARSE_STRING("???parser error???");
    CTCPARSE_PARAM* copy = constant->m_Params->CloneOne();
    return static_cast<CTCPARSE_STRING*>(copy);
}

CTCPARSE_PARAM* CTCParse::ReadTyped(int32_t type, int32_t& error)
{
    switch (type) {
    case ETCParseType::INT: return ReadInt(error);
    case ETCParseType::FLOAT: return ReadFloat(error);
    case ETCParseType::STRING: return ReadString(error);
    case ETCParseType::VEC3: return ReadVec3(error);
    case ETCParseType::VEC4: return ReadVec4(error);
    default: error = 1; return nullptr;
    }
}

// ---- untyped readers ----------------------------------------------------------

namespace {

struct SSavedPosition {
    uint32_t m_Position;
    int32_t m_Line;
};

bool IsUntypedTerminator(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u',' || c == u')' || c == u']';
}

} // namespace

#define TCPARSE_SAVE()                                                                                                 \
    const SSavedPosition saved { m_Position, m_Line }
#define TCPARSE_RESTORE()                                                                                              \
    do {                                                                                                               \
        m_Position = saved.m_Position;                                                                                 \
        m_Line = saved.m_Line;                                                                                         \
        m_ReadPastEnd = false;                                                                                         \
    } while (0)

CTCPARSE_STRING* CTCParse::TryString()
{
    TCPARSE_SAVE();
    SkipWhite();
    if (GetChar() != u'"') {
        TCPARSE_RESTORE();
        return nullptr;
    }
    uint32_t n = 0;
    bool stopped = false;
    for (;;) {
        if (n + 2 > m_ScratchSize && !ReserveScratch(n + 2)) {
            TCPARSE_RESTORE();
            return nullptr;
        }
        const char16_t c = GetChar();
        if (c == END && m_ReadPastEnd) {
            // No closing quote: not a string; the other readers may try.
            TCPARSE_RESTORE();
            return nullptr;
        }
        if (c == u'"')
            break;
        if (c == 0)
            stopped = true;
        if (!stopped)
            m_Scratch[n++] = c;
    }
    m_Scratch[n] = 0;
    return StringOfScratch(m_Scratch);
}

CTCPARSE_PARAM* CTCParse::TryVecN(int count)
{
    TCPARSE_SAVE();
    SkipWhite();
    if (GetChar() != u'[') {
        TCPARSE_RESTORE();
        return nullptr;
    }
    float values[4] = {};
    for (int i = 0; i < count; ++i) {
        SkipWhite();
        // Longer runs than any float needs are read and cut: they convert to
        // what their first characters say.
        char text[64];
        int n = 0;
        while (m_Position < m_Size) {
            const char16_t c = At(m_Position);
            if (!IsDigit(c) && c != u'+' && c != u'-' && c != u'.')
                break;
            GetChar();
            if (n < static_cast<int>(sizeof(text)) - 1)
                text[n++] = static_cast<char>(c);
        }
        text[n] = '\0';
        values[i] = ParseFloatText(text);
        SkipWhite();
        const char16_t c = GetChar();
        if (i + 1 < count && c == u',')
            continue;
        if (i + 1 == count && c == u']')
            break;
        if (count == 4 && i == 2 && c == u']') {
            // Three components: leave the value to TryVec3 without a message.
            TCPARSE_RESTORE();
            return nullptr;
        }
        if (count == 4)
            Error("Invalid Vec4 value (%d)", i);
        else
            Error("Invalid Vec3 value (%d)", i);
        TCPARSE_RESTORE();
        return nullptr;
    }
    if (count == 4)
        return new CTCPARSE_VEC4(values[0], values[1], values[2], values[3]);
    return new CTCPARSE_VEC3(values[0], values[1], values[2]);
}

CTCPARSE_VEC4* CTCParse::TryVec4() { return static_cast<CTCPARSE_VEC4*>(TryVecN(4)); }

CTCPARSE_VEC3* CTCParse::TryVec3() { return static_cast<CTCPARSE_VEC3*>(TryVecN(3)); }

CTCPARSE_INT* CTCParse::TryInt()
{
    TCPARSE_SAVE();
    SkipWhite();
    bool negative = false;
    if (m_Position < m_Size && (At(m_Position) == u'+' || At(m_Position) == u'-'))
        negative = GetChar() == u'-';
    int64_t magnitude = 0;
    int digits = 0;
    while (m_Position < m_Size && IsDigit(At(m_Position))) {
        if (magnitude <= 2147483648LL)
            magnitude = magnitude * 10 + (GetChar() - u'0');
        else
            GetChar();
        ++digits;
    }
    const char16_t c = GetChar();
    // A number beyond 32 bits is no int: TryFloat takes it.
    const bool fits = negative ? magnitude <= 2147483648LL : magnitude <= 2147483647LL;
    if (digits == 0 || !IsUntypedTerminator(c) || !fits) {
        TCPARSE_RESTORE();
        return nullptr;
    }
    UngetChar();
    return new CTCPARSE_INT(static_cast<int32_t>(negative ? -magnitude : magnitude));
}

CTCPARSE_FLOAT* CTCParse::TryFloat()
{
    TCPARSE_SAVE();
    SkipWhite();
    char text[64];
    int n = 0;
    if (m_Position < m_Size && (At(m_Position) == u'+' || At(m_Position) == u'-'))
        text[n++] = static_cast<char>(GetChar());
    int digits = 0;
    while (m_Position < m_Size && (IsDigit(At(m_Position)) || At(m_Position) == u'.')) {
        const char16_t c = GetChar();
        if (n < static_cast<int>(sizeof(text)) - 1)
            text[n++] = static_cast<char>(c);
        ++digits;
    }
    text[n] = '\0';
    const char16_t c = GetChar();
    if (digits == 0 || !IsUntypedTerminator(c)) {
        TCPARSE_RESTORE();
        return nullptr;
    }
    UngetChar();
    return new CTCPARSE_FLOAT(ParseFloatText(text));
}

// ---- constant definitions -------------------------------------------------------

void CTCParse::ReadConst(int32_t& error)
{
    CTCPARSE_KEYWORD* keyword = new CTCPARSE_KEYWORD;
    if (ReadWord(keyword->m_Name) != 0) {
        Error("error in const def");
        error = 1;
        delete keyword;
        return;
    }
    LowerAscii(keyword->m_Name);
    SkipWhite();
    if (GetChar() != u'(') {
        Error("left bracket expected in const def");
        error = 1;
        delete keyword;
        return;
    }

    SkipWhite();
    char16_t c = GetChar();
    int32_t type = -1;
    CTCPARSE_PARAM* value = nullptr;
    if (c == u'i' || c == u'I' || c == u'n' || c == u'N') {
        type = ETCParseType::INT;
        value = new CTCPARSE_INT(0);
    }
    else if (c == u'f' || c == u'F') {
        type = ETCParseType::FLOAT;
        value = new CTCPARSE_FLOAT(0.0f);
    }
    else if (c == u's' || c == u'S') {
        type = ETCParseType::STRING;
        value = new CTCPARSE_STRING(static_cast<const char*>(nullptr));
    }
    else if (c == u'v' || c == u'V') {
        const char16_t size = GetChar();
        if (size == u'3') {
            type = ETCParseType::VEC3;
            value = new CTCPARSE_VEC3(0.0f, 0.0f, 0.0f);
        }
        else if (size == u'4') {
            type = ETCParseType::VEC4;
            value = new CTCPARSE_VEC4(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    if (value == nullptr) {
        Error("unexpected character in typedef");
        error = 1;
        delete keyword;
        return;
    }
    keyword->m_Params = value;

    SkipWhite();
    if (GetChar() != u',') {
        Error("unexpected character in typedef");
        error = 1;
        delete keyword;
        return;
    }
    SkipWhite();
    CTCPARSE_PARAM* read = ReadTyped(type, error);
    if (error != 0) {
        delete read;
        delete keyword;
        return;
    }
    // A vec3 or vec4 given as a name that is no constant reads as nothing:
    // the constant keeps its default value.
    if (read != nullptr) {
        CTCPARSE_PARAM::DeleteList(keyword->m_Params);
        keyword->m_Params = read;
    }
    SkipWhite();
    if (GetChar() != u')') {
        Error("unexpected character in typedef");
        error = 1;
        delete keyword;
        return;
    }
    AddConst(keyword);
}
