// Operators on vec3 and vec4 values. Single-precision arithmetic with no
// test of the operands: infinities and NaNs flow into the result.
#include "OperatorTemplates.inl"

#include <bit>
#include <cmath>

namespace parser {

namespace {

float flip_sign(float a) { return std::bit_cast<float>(std::bit_cast<uint32_t>(a) ^ 0x80000000u); }
float clear_sign(float a) { return std::bit_cast<float>(std::bit_cast<uint32_t>(a) & 0x7FFFFFFFu); }

constexpr int size_of(const vec3*) { return 3; }
constexpr int size_of(const vec4*) { return 4; }

/// o[i] = f(a[i]) for every component, x first.
template <class V, class F>
void per_component(V& o, const V& a, F f)
{
    for (int i = 0; i < size_of(&o); ++i)
        o[i] = f(a[i]);
}

/// o[i] = f(a[i], b[i]) for every component.
template <class V, class F>
void per_component(V& o, const V& a, const V& b, F f)
{
    for (int i = 0; i < size_of(&o); ++i)
        o[i] = f(a[i], b[i]);
}

template <class OP>
struct component_op;
template <>
struct component_op<OP_add> {
    static float f(float a, float b) { return a + b; }
};
template <>
struct component_op<OP_sub> {
    static float f(float a, float b) { return a - b; }
};
template <>
struct component_op<OP_mul> {
    static float f(float a, float b) { return a * b; }
};
template <>
struct component_op<OP_div> {
    static float f(float a, float b) { return a / b; }
};
template <>
struct component_op<OP_pow> {
    static float f(float a, float b) { return powf(a, b); }
};
template <>
struct component_op<OP_min> {
    static float f(float a, float b) { return a <= b ? a : b; }
};
template <>
struct component_op<OP_max> {
    static float f(float a, float b) { return a < b ? b : a; }
};

template <class OP>
struct function_op;
template <>
struct function_op<OP_neg> {
    static float f(float a) { return flip_sign(a); }
};
template <>
struct function_op<OP_abs> {
    static float f(float a) { return clear_sign(a); }
};
template <>
struct function_op<OP_sin> {
    static float f(float a) { return sinf(a); }
};
template <>
struct function_op<OP_cos> {
    static float f(float a) { return cosf(a); }
};
template <>
struct function_op<OP_tan> {
    static float f(float a) { return tanf(a); }
};
template <>
struct function_op<OP_log> {
    static float f(float a) { return log10f(a); }
};
template <>
struct function_op<OP_ln> {
    static float f(float a) { return logf(a); }
};
template <>
struct function_op<OP_exp> {
    static float f(float a) { return expf(a); }
};

} // namespace

// ---- float results --------------------------------------------------------------------------

template <>
struct op2_impl<OP_dot, float, vec3, vec3> {
    static void apply(float& o, const vec3& a, const vec3& b) { o = a.dot(b); }
};
template <>
struct op2_impl<OP_dot, float, vec4, vec4> {
    static void apply(float& o, const vec4& a, const vec4& b) { o = a.dot(b); }
};
// A vec3 beside a vec4 counts as a point (w = 1): the vec4's w is added once.
template <>
struct op2_impl<OP_dot, float, vec4, vec3> {
    static void apply(float& o, const vec4& a, const vec3& b) { o = a.x * b.x + a.y * b.y + a.z * b.z + a.w; }
};
template <>
struct op2_impl<OP_dot, float, vec3, vec4> {
    static void apply(float& o, const vec3& a, const vec4& b) { o = a.x * b.x + a.y * b.y + a.z * b.z + b.w; }
};
template <>
struct op2_impl<OP_dist, float, vec3, vec3> {
    static void apply(float& o, const vec3& a, const vec3& b) { o = (a - b).length(); }
};
template <>
struct op2_impl<OP_dist2, float, vec3, vec3> {
    static void apply(float& o, const vec3& a, const vec3& b) { o = (a - b).length_sq(); }
};
template <>
struct op1_impl<OP_length, float, vec3> {
    static void apply(float& o, const vec3& a) { o = a.length(); }
};

// ---- component-wise ---------------------------------------------------------------------------

template <class OP, class V>
struct op2_impl<OP, V, V, V> {
    static void apply(V& o, const V& a, const V& b) { per_component(o, a, b, component_op<OP>::f); }
};

template <class OP, class V>
struct op2_impl<OP, V, V, float> {
    static void apply(V& o, const V& a, float s)
    {
        per_component(o, a, [s](float c) { return component_op<OP>::f(c, s); });
    }
};

// Division by a float multiplies by the reciprocal, computed once.
template <class V>
struct op2_impl<OP_div, V, V, float> {
    static void apply(V& o, const V& a, float s)
    {
        const float r = 1.0f / s;
        per_component(o, a, [r](float c) { return c * r; });
    }
};

template <>
struct op2_impl<OP_cross, vec3, vec3, vec3> {
    static void apply(vec3& o, const vec3& a, const vec3& b) { o = a.cross(b); }
};

template <int I>
struct replace_op {
    static void apply(vec4& o, const vec4& a, float s)
    {
        o = a;
        o[I] = s;
    }
};
template <>
struct op2_impl<OP_replaceX, vec4, vec4, float> : replace_op<0> {
};
template <>
struct op2_impl<OP_replaceY, vec4, vec4, float> : replace_op<1> {
};
template <>
struct op2_impl<OP_replaceZ, vec4, vec4, float> : replace_op<2> {
};
template <>
struct op2_impl<OP_replaceW, vec4, vec4, float> : replace_op<3> {
};

template <class OP, class V>
struct op1_impl<OP, V, V> {
    static void apply(V& o, const V& a) { per_component(o, a, function_op<OP>::f); }
};

// The two clamps reach [0, 1] differently: the vec3 one keeps a NaN, the
// vec4 one (a comparison with NaN picks the constant) turns it into 0.
template <>
struct op1_impl<OP_clamp, vec3, vec3> {
    static void apply(vec3& o, const vec3& a)
    {
        o = a;
        o.saturate();
    }
};
template <>
struct op1_impl<OP_clamp, vec4, vec4> {
    static void apply(vec4& o, const vec4& a)
    {
        per_component(o, a, [](float c) {
            const float lo = c > 0.0f ? c : 0.0f;
            return lo < 1.0f ? lo : 1.0f;
        });
    }
};
template <>
struct op1_impl<OP_normalize, vec3, vec3> {
    static void apply(vec3& o, const vec3& a)
    {
        o = a;
        o.normalize();
    }
};

} // namespace parser

EXPR_VECTOR_OPERATORS(EXPR_INSTANTIATE_OP1, EXPR_INSTANTIATE_OP2, EXPR_INSTANTIATE_OP3, EXPR_INSTANTIATE_SEL)
