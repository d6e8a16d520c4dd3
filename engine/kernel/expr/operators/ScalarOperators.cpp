// Operators on bool, int and float values, and the tests of strings.
//
// int arithmetic wraps modulo 2^32; division and modulo by zero give 0 and
// INT_MIN / -1 gives INT_MIN (C++ leaves both undefined, and constant folding
// meets them while a script is loaded). float arithmetic is IEEE single
// precision with no test of its operands; comparisons treat NaN as the
// unordered flags of the processor do (equal, less and lequal true).
#include "OperatorTemplates.inl"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace parser {

namespace {

int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

float flip_sign(float a) { return std::bit_cast<float>(std::bit_cast<uint32_t>(a) ^ 0x80000000u); }
float clear_sign(float a) { return std::bit_cast<float>(std::bit_cast<uint32_t>(a) & 0x7FFFFFFFu); }

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

/// Equal texts when the letters A to Z count as a to z; a missing buffer is "".
bool equal_nocase(const ksl::string& a, const ksl::string& b)
{
    const char* p = a.c_str();
    const char* q = b.c_str();
    for (;; ++p, ++q) {
        if (lower_ascii(*p) != lower_ascii(*q))
            return false;
        if (*p == 0)
            return true;
    }
}

/// Largest integral value not above (floor) or smallest not below (ceil), by
/// truncation to a 32-bit integer; values that have no fraction or do not fit
/// come back as they are.
float round_toward(float a, bool up)
{
    if (std::isnan(a) || std::fabs(a) >= 2147483648.0f)
        return a;
    const int32_t t = static_cast<int32_t>(a);
    if (static_cast<float>(t) == a)
        return a;
    const bool negative = std::signbit(a);
    if (up)
        return static_cast<float>(negative ? t : t + 1);
    return static_cast<float>(negative ? t - 1 : t);
}

} // namespace

// ---- one operand ------------------------------------------------------------------------

template <>
struct op1_impl<OP_empty, bool, ksl::string> {
    static void apply(bool& o, const ksl::string& a) { o = a.length() == 0; }
};
template <>
struct op1_impl<OP_not, bool, bool> {
    static void apply(bool& o, bool a) { o = !a; }
};
template <>
struct op1_impl<OP_not, bool, int> {
    static void apply(bool& o, int a) { o = a == 0; }
};
template <>
struct op1_impl<OP_neg, int, int> {
    static void apply(int& o, int a) { o = wrap(-int64_t(a)); }
};
template <>
struct op1_impl<OP_not, int, int> {
    static void apply(int& o, int a) { o = ~a; }
};
template <>
struct op1_impl<OP_abs, int, int> {
    static void apply(int& o, int a) { o = a < 0 ? wrap(-int64_t(a)) : a; }
};
template <>
struct op1_impl<OP_clamp, int, int> {
    static void apply(int& o, int a) { o = a > 255 ? 255 : a < 0 ? 0 : a; }
};
template <>
struct op1_impl<OP_int, int, float> {
    // NaN and values outside the int range give INT_MIN, as the processor's
    // truncating conversion does.
    static void apply(int& o, float a)
    {
        o = (a >= -2147483648.0f && a < 2147483648.0f) ? static_cast<int>(a) : INT_MIN;
    }
};
template <>
struct op1_impl<OP_neg, float, float> {
    static void apply(float& o, float a) { o = flip_sign(a); }
};
template <>
struct op1_impl<OP_abs, float, float> {
    static void apply(float& o, float a) { o = clear_sign(a); }
};
template <>
struct op1_impl<OP_clamp, float, float> {
    static void apply(float& o, float a)
    {
        float c = (std::fabs(a) + a) * 0.5f;
        if (c > 1.0f)
            c = 1.0f;
        o = c;
    }
};
template <>
struct op1_impl<OP_floor, float, float> {
    static void apply(float& o, float a) { o = round_toward(a, false); }
};
template <>
struct op1_impl<OP_ceil, float, float> {
    static void apply(float& o, float a) { o = round_toward(a, true); }
};
template <>
struct op1_impl<OP_float, float, int> {
    static void apply(float& o, int a) { o = static_cast<float>(a); }
};
template <>
struct op1_impl<OP_sin, float, float> {
    static void apply(float& o, float a) { o = sinf(a); }
};
template <>
struct op1_impl<OP_cos, float, float> {
    static void apply(float& o, float a) { o = cosf(a); }
};
template <>
struct op1_impl<OP_tan, float, float> {
    static void apply(float& o, float a) { o = tanf(a); }
};
template <>
struct op1_impl<OP_log, float, float> {
    static void apply(float& o, float a) { o = log10f(a); }
};
template <>
struct op1_impl<OP_ln, float, float> {
    static void apply(float& o, float a) { o = logf(a); }
};
template <>
struct op1_impl<OP_exp, float, float> {
    static void apply(float& o, float a) { o = expf(a); }
};

// ---- comparisons ------------------------------------------------------------------------

namespace {
template <class OP>
struct compare;
// float forms: with a NaN operand equal, less and lequal hold, the others not.
template <>
struct compare<OP_equal> {
    static bool i(int a, int b) { return a == b; }
    static bool f(float a, float b) { return !(a < b || a > b); }
};
template <>
struct compare<OP_notequal> {
    static bool i(int a, int b) { return a != b; }
    static bool f(float a, float b) { return a < b || a > b; }
};
template <>
struct compare<OP_less> {
    static bool i(int a, int b) { return a < b; }
    static bool f(float a, float b) { return !(a >= b); }
};
template <>
struct compare<OP_greater> {
    static bool i(int a, int b) { return a > b; }
    static bool f(float a, float b) { return a > b; }
};
template <>
struct compare<OP_lequal> {
    static bool i(int a, int b) { return a <= b; }
    static bool f(float a, float b) { return !(a > b); }
};
template <>
struct compare<OP_gequal> {
    static bool i(int a, int b) { return a >= b; }
    static bool f(float a, float b) { return a >= b; }
};
} // namespace

template <class OP>
struct op2_impl<OP, bool, int, int> {
    static void apply(bool& o, int a, int b) { o = compare<OP>::i(a, b); }
};
template <class OP>
struct op2_impl<OP, bool, float, float> {
    static void apply(bool& o, float a, float b) { o = compare<OP>::f(a, b); }
};
template <class OP>
struct op2_impl<OP, bool, float, int> {
    static void apply(bool& o, float a, int b) { o = compare<OP>::f(a, static_cast<float>(b)); }
};
template <>
struct op2_impl<OP_equal, bool, ksl::string, ksl::string> {
    static void apply(bool& o, const ksl::string& a, const ksl::string& b) { o = equal_nocase(a, b); }
};
template <>
struct op2_impl<OP_notequal, bool, ksl::string, ksl::string> {
    static void apply(bool& o, const ksl::string& a, const ksl::string& b) { o = !equal_nocase(a, b); }
};
template <>
struct op2_impl<OP_substr, bool, ksl::string, ksl::string> {
    static void apply(bool& o, const ksl::string& a, const ksl::string& b)
    {
        o = std::strstr(a.c_str(), b.c_str()) != nullptr;
    }
};

// ---- int arithmetic -----------------------------------------------------------------------

namespace {
template <class OP>
struct int_op;
template <>
struct int_op<OP_add> {
    static int f(int a, int b) { return wrap(int64_t(a) + b); }
};
template <>
struct int_op<OP_sub> {
    static int f(int a, int b) { return wrap(int64_t(a) - b); }
};
template <>
struct int_op<OP_mul> {
    static int f(int a, int b) { return wrap(int64_t(a) * b); }
};
template <>
struct int_op<OP_div> {
    static int f(int a, int b)
    {
        if (b == 0)
            return 0;
        if (a == INT_MIN && b == -1)
            return INT_MIN;
        return a / b;
    }
};
template <>
struct int_op<OP_mod> {
    static int f(int a, int b)
    {
        if (b == 0 || b == -1)
            return 0;
        return a % b;
    }
};
template <>
struct int_op<OP_or> {
    static int f(int a, int b) { return a | b; }
};
template <>
struct int_op<OP_and> {
    static int f(int a, int b) { return a & b; }
};
template <>
struct int_op<OP_xor> {
    static int f(int a, int b) { return a ^ b; }
};
template <>
struct int_op<OP_min> {
    static int f(int a, int b) { return a < b ? a : b; }
};
template <>
struct int_op<OP_max> {
    static int f(int a, int b) { return a > b ? a : b; }
};
} // namespace

template <class OP>
struct op2_impl<OP, int, int, int> {
    static void apply(int& o, int a, int b) { o = int_op<OP>::f(a, b); }
};

// ---- float arithmetic ---------------------------------------------------------------------

namespace {
template <class OP>
struct float_op;
template <>
struct float_op<OP_add> {
    static float f(float a, float b) { return a + b; }
};
template <>
struct float_op<OP_sub> {
    static float f(float a, float b) { return a - b; }
};
template <>
struct float_op<OP_mul> {
    static float f(float a, float b) { return a * b; }
};
template <>
struct float_op<OP_div> {
    static float f(float a, float b) { return a / b; }
};
template <>
struct float_op<OP_pow> {
    static float f(float a, float b) { return powf(a, b); }
};
template <>
struct float_op<OP_mod> {
    static float f(float a, float b) { return fmodf(a, b); }
};
template <>
struct float_op<OP_min> {
    static float f(float a, float b) { return a >= b ? b : a; }
};
template <>
struct float_op<OP_max> {
    static float f(float a, float b) { return a > b ? a : b; }
};
} // namespace

template <class OP>
struct op2_impl<OP, float, float, float> {
    static void apply(float& o, float a, float b) { o = float_op<OP>::f(a, b); }
};
template <class OP>
struct op2_impl<OP, float, float, int> {
    static void apply(float& o, float a, int b) { o = float_op<OP>::f(a, static_cast<float>(b)); }
};
template <class OP>
struct op2_impl<OP, float, int, float> {
    static void apply(float& o, int a, float b) { o = float_op<OP>::f(static_cast<float>(a), b); }
};

} // namespace parser

EXPR_SCALAR_OPERATORS(EXPR_INSTANTIATE_OP1, EXPR_INSTANTIATE_OP2, EXPR_INSTANTIATE_OP3, EXPR_INSTANTIATE_SEL)
