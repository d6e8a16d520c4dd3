// The run-time call under the System V x86-64 convention. Instead of
// per-signature assembly, every call goes through one of three pointer
// types with six integer, eight vector and 24 stack arguments: the callee
// reads the registers by class and the stack in its own argument order, so
// placing each value in its register or next stack slot is enough. Unused
// registers and extra stack slots are ignored by the callee, and the caller
// cleans the stack.
#include "NativeCall.h"

#include <cstring>

namespace {

constexpr int kIntegerRegisters = 6;
constexpr int kVectorRegisters = 8;
constexpr int kStackSlots = 24;

struct STwoVectors {
    double m_First;
    double m_Second;
};

#define NATIVE_PARAMETERS                                                                                              \
    uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, double, double, double, double, double, double,        \
        double, double, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,      \
        uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,  \
        uint64_t, uint64_t, uint64_t, uint64_t

using FIntegerCall = uint64_t (*)(NATIVE_PARAMETERS);
using FVectorCall = double (*)(NATIVE_PARAMETERS);
using FTwoVectorCall = STwoVectors (*)(NATIVE_PARAMETERS);

#undef NATIVE_PARAMETERS

struct SLayout {
    uint64_t m_Integer[kIntegerRegisters] = {};
    double m_Vector[kVectorRegisters] = {};
    uint64_t m_Stack[kStackSlots] = {};
    int m_IntegerUsed = 0;
    int m_VectorUsed = 0;
    int m_StackUsed = 0;

    bool Integer(uint64_t bits)
    {
        if (m_IntegerUsed < kIntegerRegisters) {
            m_Integer[m_IntegerUsed++] = bits;
            return true;
        }
        return Stack(bits);
    }
    bool Stack(uint64_t bits)
    {
        if (m_StackUsed >= kStackSlots)
            return false;
        m_Stack[m_StackUsed++] = bits;
        return true;
    }
    // A value of one or two vector eightbytes goes whole into registers, or
    // whole onto the stack when they do not all fit.
    bool Vector(const uint64_t* eightbytes, int count)
    {
        if (m_VectorUsed + count <= kVectorRegisters) {
            for (int i = 0; i < count; ++i)
                std::memcpy(&m_Vector[m_VectorUsed++], &eightbytes[i], 8);
            return true;
        }
        for (int i = 0; i < count; ++i)
            if (!Stack(eightbytes[i]))
                return false;
        return true;
    }
};

} // namespace

bool CallNative(const void* code, const SNativeArgument* arguments, int32_t count, ENativeResult::TYPE result,
                void* resultBuffer, SNativeResult& out)
{
#if defined(__x86_64__) && !defined(_WIN32)
    if (code == nullptr || count < 0 || count > kMaxNativeArguments)
        return false;
    SLayout layout;
    if (result == ENativeResult::MEMORY)
        layout.Integer(reinterpret_cast<uintptr_t>(resultBuffer));
    for (int32_t i = 0; i < count; ++i) {
        const SNativeArgument& argument = arguments[i];
        uint64_t eightbytes[2] = {};
        bool placed = true;
        switch (argument.m_Kind) {
        case ENativeArgument::INTEGER: placed = layout.Integer(argument.m_Bits); break;
        case ENativeArgument::FLOAT:
        case ENativeArgument::DOUBLE: placed = layout.Vector(&argument.m_Bits, 1); break;
        case ENativeArgument::VEC2:
            std::memcpy(eightbytes, argument.m_Vector, 8);
            placed = layout.Vector(eightbytes, 1);
            break;
        case ENativeArgument::VEC3:
            std::memcpy(eightbytes, argument.m_Vector, 12);
            placed = layout.Vector(eightbytes, 2);
            break;
        case ENativeArgument::VEC4:
            std::memcpy(eightbytes, argument.m_Vector, 16);
            placed = layout.Vector(eightbytes, 2);
            break;
        }
        if (!placed)
            return false;
    }
    const uint64_t* r = layout.m_Integer;
    const double* v = layout.m_Vector;
    const uint64_t* s = layout.m_Stack;
#define NATIVE_ARGUMENTS                                                                                               \
    r[0], r[1], r[2], r[3], r[4], r[5], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], s[0], s[1], s[2], s[3], s[4],  \
        s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20],     \
        s[21], s[22], s[23]
    switch (result) {
    case ENativeResult::NONE:
    case ENativeResult::INTEGER:
    case ENativeResult::MEMORY:
        out.m_Integer = reinterpret_cast<FIntegerCall>(const_cast<void*>(code))(NATIVE_ARGUMENTS);
        break;
    case ENativeResult::FLOAT:
    case ENativeResult::DOUBLE: {
        const double value = reinterpret_cast<FVectorCall>(const_cast<void*>(code))(NATIVE_ARGUMENTS);
        out.m_Double = value;
        // A float result is the low four bytes of the same register.
        std::memcpy(&out.m_Float, &value, sizeof(float));
        break;
    }
    case ENativeResult::VECTOR: {
        const STwoVectors value = reinterpret_cast<FTwoVectorCall>(const_cast<void*>(code))(NATIVE_ARGUMENTS);
        std::memcpy(&out.m_Vector[0], &value.m_First, 8);
        std::memcpy(&out.m_Vector[2], &value.m_Second, 8);
        break;
    }
    }
#undef NATIVE_ARGUMENTS
    return true;
#else
    (void)code;
    (void)arguments;
    (void)count;
    (void)result;
    (void)resultBuffer;
    (void)out;
    return false;
#endif
}
