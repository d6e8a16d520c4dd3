#pragma once
// Building and evaluating small expression trees in tests.
#include "enginecore/expr/Operators.h"
#include "enginecore/expr/Statement.h"
#include "enginecore/expr/Values.h"
#include "enginecore/expr/Variable.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace exprtest {

using namespace parser;

inline const float NaN = std::numeric_limits<float>::quiet_NaN();
inline const float Inf = std::numeric_limits<float>::infinity();

template <class T>
node_val<T>* val(const T& v)
{
    return new node_val<T>(v);
}
inline node_val<ksl::string>* text(const char* s) { return new node_val<ksl::string>(ksl::string(s)); }

template <class T>
T eval(node_expr<T>* n, const call_frame* frame = nullptr)
{
    T v{};
    n->evaluate(nullptr, &v, frame, nullptr);
    return v;
}

template <class OP, class R, class A>
R op1(const A& a)
{
    auto* n = new node_op1<OP, R, A>(val(a));
    R r = eval<R>(n);
    n->release();
    return r;
}

template <class OP, class R, class A, class B>
R op2(const A& a, const B& b)
{
    auto* n = new node_op2<OP, R, A, B>(val(a), val(b));
    R r = eval<R>(n);
    n->release();
    return r;
}

template <class OP, class R, class A, class B, class C>
R op3(const A& a, const B& b, const C& c)
{
    auto* n = new node_op3<OP, R, A, B, C>(val(a), val(b), val(c));
    R r = eval<R>(n);
    n->release();
    return r;
}

/// A parameter variable whose default is `def`.
template <class T>
var<T>* param(const char* name, node_expr<T>* def)
{
    var<T>* v = new var<T>(name, def);
    v->set_class_flags(EVarClass::PARAM, 0);
    return v;
}

/// An extern variable read through `eval`, under its own name.
template <class T>
var<T>* extern_var(const char* name, extern_eval<T>* eval)
{
    var<T>* v = new var<T>(name, eval, nullptr, name);
    v->set_class_flags(EVarClass::EXTERN, 0);
    return v;
}

/// Bit-exact, so that -0 differs from +0; any NaN equals any NaN.
inline bool same(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
inline bool same(const vec3& a, const vec3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }
inline bool same(const vec4& a, const vec4& b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w);
}
inline bool same(const mtx44& a, const mtx44& b)
{
    for (int i = 0; i < 16; ++i)
        if (!same(a.m[i], b.m[i]))
            return false;
    return true;
}
inline bool same(int a, int b) { return a == b; }
inline bool same(bool a, bool b) { return a == b; }
inline bool same(const ksl::string& a, const ksl::string& b) { return a == b; }

/// An extern value that counts its evaluations.
template <class T>
class counting_eval : public extern_eval<T> {
public:
    explicit counting_eval(const T& value, uint32_t flags = 0) : m_Value(value), m_Flags(flags) {}
    void evaluate(void*, T* out, int32_t arg, void*) override
    {
        ++m_Calls;
        m_LastArg = arg;
        *out = m_Value;
    }
    uint32_t flags() override { return m_Flags; }

    T m_Value;
    uint32_t m_Flags;
    int m_Calls = 0;
    int32_t m_LastArg = 0;
};

/// An extern value that is its integer argument times a factor.
class arg_eval : public extern_eval<float> {
public:
    void evaluate(void*, float* out, int32_t arg, void*) override { *out = float(arg) * 10.0f; }
};

} // namespace exprtest
