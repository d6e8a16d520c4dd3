#pragma once
// The scanner of the expression language: turns the text of one unit into
// the tokens of its grammar, classifying every identifier by the variables
// visible at that point of the parse.
//
// A scanner is one record per parse (reentrant: parses on different threads
// share nothing). It reads only a memory buffer that ends in two zero bytes;
// it never reads a stream, so a scanner without a buffer gives the end of
// the input at once. Scanning has no failure of its own: every lexeme gives
// a token, EToken::INVALID for one that no rule of the grammar takes.
//
// ParseUnit drives the scanner; the functions are exported so that tools and
// tests can look at the token stream of a text.
#include "enginecore/Export.h"
#include "enginecore/expr/Node.h"

#include "ksl/string.h"

#include <cstddef>
#include <cstdint>

namespace parser {

class context;
class variable;
class node_function;
struct lexer;

/// Token codes. Single-character tokens use the character itself (< 256);
/// 0 ends the input.
namespace EToken {
enum TYPE : int {
    END = 0,
    /// A lexeme that no grammar rule accepts: an identifier longer than
    /// MAX_NAME_LENGTH, a zero byte inside the text, or any token after a
    /// failure of the scanner.
    INVALID = 257,
    IMPORT = 258,
    SUB = 259,
    CALL = 260, ///< "call" and "use"
    IF = 261,
    ELSEIF = 262, ///< reserved
    ELSE = 263,
    EXTERN = 264,
    EXPORT = 265,
    MODIFIED = 266, ///< reserved
    EMPTY = 267,
    BOOL = 268,
    INT = 269,
    FLOAT = 270,
    VEC3 = 271,
    VEC4 = 272,
    MTX = 273,
    STRING = 274,
    SEL_XYZW = 275,
    SEL_XYZ = 276,
    SEL_X = 277,
    SEL_Y = 278,
    SEL_Z = 279,
    SEL_W = 280,
    EQ = 281,
    NE = 282,
    LE = 283,
    GE = 284,
    OR_OR = 285,
    AND_AND = 286,
    SIN = 287,
    COS = 288,
    TAN = 289,
    LOG = 290,
    LN = 291,
    EXP = 292,
    POW = 293,
    MOD = 294,
    MIN = 295,
    MAX = 296,
    ABS = 297,
    CLAMP = 298,
    FLOOR = 299,
    CEIL = 300,
    SCALE = 301,
    ROTATE = 302,
    TRANSLATE = 303,
    ORIENT = 304,
    TRANSPOSE = 305,
    INVERT = 306,
    DOT = 307,
    CROSS = 308,
    NORMALIZE = 309,
    LENGTH = 310,
    DIST = 311,
    DIST2 = 312,
    MUL = 313,
    MULV = 314,
    MULP = 315,
    SUBSTR = 316,
    LOWERCASE = 317,
    UPPERCASE = 318,
    BOOL_LITERAL = 319,
    INT_LITERAL = 320,
    FLOAT_LITERAL = 321,
    NEW_NAME = 322,
    BOOL_VAR = 323, ///< BOOL_VAR + type index: the variable tokens up to STRING_VAR
    INT_VAR = 324,
    FLOAT_VAR = 325,
    VEC3_VAR = 326,
    VEC4_VAR = 327,
    MTX_VAR = 328,
    STRING_VAR = 329,
    SHORT_STRING = 330,
    LONG_STRING = 331,
};
} // namespace EToken

/// Longest identifier; the token value holds it with its terminator.
constexpr uint32_t MAX_NAME_LENGTH = 63;
/// Longest quoted-text lexeme (quotes included) that stays in the token
/// value as a SHORT_STRING.
constexpr uint32_t MAX_SHORT_STRING_LEXEME = 64;

/// An expression on the parser's stack: its node (one reference) and the
/// depth of its tree, counted in nodes from the root to the deepest leaf.
template <class T>
struct expr_value {
    node_expr<T>* m_Node;
    uint32_t m_Depth;
};

/// The 64-byte value that comes with each token, and the value of each
/// grammar symbol on the parser's stack.
union token_value {
    uint8_t m_Bool;          ///< BOOL_LITERAL: 1 or 0
    int32_t m_Int;           ///< INT_LITERAL; modifier bits in the parser
    float m_Float;           ///< FLOAT_LITERAL
    char m_Text[64];         ///< NEW_NAME, SHORT_STRING (zero-terminated)
    ksl::string* m_LongText; ///< LONG_STRING: owned, the receiver deletes it
    variable* m_Var;         ///< BOOL_VAR ... STRING_VAR: one reference for the receiver
    // Values that only the parser puts on its stack; each expression owns
    // one reference, an invocation does not own its statement.
    expr_value<bool> m_BoolE;
    expr_value<int> m_IntE;
    expr_value<float> m_FloatE;
    expr_value<vec3> m_Vec3E;
    expr_value<vec4> m_Vec4E;
    expr_value<mtx44> m_MtxE;
    expr_value<ksl::string> m_StringE;
    node_function* m_Call;
};
static_assert(sizeof(token_value) == 64, "a token value is a 64-byte cell");

/// Creates a scanner; 0, or 1 when memory is short (*out is then null).
ENGINE_API int lexer_create(lexer** out);
/// The parse whose variables identifiers are looked up in; null: every
/// identifier is a NEW_NAME.
ENGINE_API void lexer_set_context(lexer* l, context* ctx);
/// Makes the scanner read `size` bytes (the last two must be zero and are
/// not part of the text) without copying them; the bytes must outlive the
/// scanning. False, and nothing to scan, when the size is below 2, above
/// the largest buffer the scanner can address, or the last two bytes are not
/// zero. Sets the line number to 1. The current token's text is terminated
/// in place (lexer_text); the byte under the terminator comes back at the
/// next token, a new buffer or lexer_destroy.
ENGINE_API bool lexer_scan_buffer(lexer* l, char* bytes, size_t size);
/// The next token's code; its value is written to *value. 0 at the end.
ENGINE_API int lexer_next_token(token_value* value, lexer* l);
/// The line of the current position (from 1); 0 without a buffer.
ENGINE_API int lexer_line(lexer* l);
/// The text of the last token ("" before the first).
ENGINE_API const char* lexer_text(lexer* l);
/// False: kept for callers of an earlier scanner that could fail.
ENGINE_API bool lexer_failed(lexer* l);
/// Frees the scanner, its buffer records and its state (never the bytes
/// handed to lexer_scan_buffer).
ENGINE_API void lexer_destroy(lexer* l);
/// Frees what a token value owns: the text of a LONG_STRING, the reference
/// of a variable token. For readers of the token stream other than the
/// parser, which takes these over.
ENGINE_API void lexer_release_value(int token, token_value* value);

} // namespace parser
