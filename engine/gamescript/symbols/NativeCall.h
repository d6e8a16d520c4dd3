#pragma once
// Calls a function at a computed address with arguments known only at run
// time, under the System V x86-64 convention: integer and pointer arguments
// in the six integer registers, float and double in the eight vector
// registers, the rest on the stack in argument order.
#include <cstdint>

namespace ENativeArgument {
enum TYPE : uint32_t {
    INTEGER,
    FLOAT,
    DOUBLE,
    VEC2,
    VEC3,
    VEC4
};
}

namespace ENativeResult {
enum TYPE : uint32_t {
    NONE,
    INTEGER,
    FLOAT,
    DOUBLE,
    VECTOR,
    MEMORY
};
}

struct SNativeArgument {
    ENativeArgument::TYPE m_Kind = ENativeArgument::INTEGER;
    uint64_t m_Bits = 0;             ///< integers, addresses, float in the low 4 bytes
    const float* m_Vector = nullptr; ///< vectors passed by value
};

struct SNativeResult {
    uint64_t m_Integer = 0;
    float m_Float = 0.0f;
    double m_Double = 0.0;
    float m_Vector[4] = {};
};

/// At most this many argument slots (object pointer and result buffer
/// included) fit the call.
constexpr int32_t kMaxNativeArguments = 20;

/// Calls `code`. A MEMORY result passes `resultBuffer` as the hidden first
/// argument. False (and nothing called) on a platform without this
/// convention or with too many arguments.
bool CallNative(const void* code, const SNativeArgument* arguments, int32_t count, ENativeResult::TYPE result,
                void* resultBuffer, SNativeResult& out);
