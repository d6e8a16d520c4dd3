#pragma once
// Type codes of the expression node classes. A code is the class id under
// which a node saves itself and by which the fix-up of a saved tree knows
// its class again:
//   bits 28-31 node kind (ENodeKind)
//   bits 24-27 result type index (ETypeIndex)
//   bits 16-23 operation code (operators only, EOpCode)
//   bits 12-15, 8-11, 4-7 type index of the first, second, third operand
//   bits 0-3   extraction: source vector type; select: result type
#include <cstdint>

namespace parser {

namespace ETypeIndex {
enum TYPE : uint32_t {
    BOOL = 0,
    INT = 1,
    FLOAT = 2,
    VEC3 = 3,
    VEC4 = 4,
    MTX44 = 5,
    STRING = 6,
    ANY = 7, ///< lookups only: any type
};
} // namespace ETypeIndex

namespace ENodeKind {
enum TYPE : uint32_t {
    CONSTANT = 0,
    VARIABLE = 1,
    OP1 = 2,
    OP2 = 3,
    OP3 = 4,
    VEC3 = 6,
    VEC4 = 7,
    EXTRACT = 8,
    SELECT = 9,
    NAME_TEXT = 0xA, ///< a variable's name or extern name saved as an object
};
} // namespace ENodeKind

namespace EOpCode {
enum TYPE : uint32_t {
    NEG = 0x00,
    NOT = 0x01,
    CEIL = 0x02,
    FLOOR = 0x03,
    FLOAT = 0x04,
    CLAMP = 0x05,
    ABS = 0x06,
    SIN = 0x07,
    COS = 0x08,
    TAN = 0x09,
    LOG = 0x0A,
    LN = 0x0B,
    EXP = 0x0C,
    SCALING = 0x0D,
    TRANSLATION = 0x0E,
    ROTATION = 0x0F,
    TRANSPOSE = 0x10,
    INVERT = 0x11,
    LENGTH = 0x12,
    NORMALIZE = 0x13,
    ADD = 0x14,
    SUB = 0x15,
    MUL = 0x16,
    DIV = 0x17,
    MOD = 0x18,
    OR = 0x19,
    AND = 0x1A,
    XOR = 0x1B,
    POW = 0x1C,
    MIN = 0x1D,
    MAX = 0x1E,
    DOT = 0x1F,
    CROSS = 0x20,
    ORIENTATION = 0x21,
    MULP = 0x22,
    MULV = 0x23,
    EQUAL = 0x24,
    NOTEQUAL = 0x25,
    LESS = 0x26,
    GREATER = 0x27,
    LEQUAL = 0x28,
    GEQUAL = 0x29,
    DIST = 0x2A,
    DIST2 = 0x2B,
    SUBSTR = 0x2C,
    LOWERCASE = 0x2D,
    UPPERCASE = 0x2E,
    INT = 0x2F,
    REPLACEX = 0x30,
    REPLACEY = 0x31,
    REPLACEZ = 0x32,
    REPLACEW = 0x33,
    EMPTY = 0x34,
};
} // namespace EOpCode

/// The code of a variable's name text saved as an object of its own.
constexpr uint32_t NAME_TEXT_CODE = 0xA0000000u;

constexpr uint32_t make_type_code(uint32_t kind, uint32_t result, uint32_t op, uint32_t a, uint32_t b, uint32_t c,
                                  uint32_t low)
{
    return (kind << 28) | (result << 24) | (op << 16) | (a << 12) | (b << 8) | (c << 4) | low;
}

constexpr uint32_t type_code_kind(uint32_t code) { return code >> 28; }

/// The result type index of a node code (select keeps it in bits 0-3).
constexpr uint32_t type_code_result(uint32_t code)
{
    return type_code_kind(code) == ENodeKind::SELECT ? (code & 0xF) : ((code >> 24) & 0xF);
}

} // namespace parser
