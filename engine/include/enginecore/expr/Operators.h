#pragma once
// Operator nodes of the expression language: four templates whose instances
// (OperatorInstances.h) are each their own class with their own type code.
//
// An operator owns its operands (one reference each), takes the OR of their
// flags when built, evaluates them in operand order into temporaries and
// computes its value from those; bind rebuilds only the path from a changed
// operand (the rebuild rule of Node.h), and the constant test replaces
// constant operands by constant nodes when the node as a whole is not
// constant. Operators report nothing: IEEE infinities and NaNs flow on;
// integer division and modulo by zero give 0, and INT_MIN / -1 gives INT_MIN.
#include "enginecore/expr/Node.h"
#include "enginecore/expr/OperatorInstances.h"

namespace parser {

// Tags are exported: an instance over a hidden type would be hidden too.
#define EXPR_OP_TAG(NAME, CODE)                                                                                        \
    struct ENGINE_API NAME {                                                                                           \
        static constexpr uint32_t code = EOpCode::CODE;                                                                \
    };
EXPR_OP_TAG(OP_neg, NEG)
EXPR_OP_TAG(OP_not, NOT)
EXPR_OP_TAG(OP_ceil, CEIL)
EXPR_OP_TAG(OP_floor, FLOOR)
EXPR_OP_TAG(OP_float, FLOAT)
EXPR_OP_TAG(OP_clamp, CLAMP)
EXPR_OP_TAG(OP_abs, ABS)
EXPR_OP_TAG(OP_sin, SIN)
EXPR_OP_TAG(OP_cos, COS)
EXPR_OP_TAG(OP_tan, TAN)
EXPR_OP_TAG(OP_log, LOG)
EXPR_OP_TAG(OP_ln, LN)
EXPR_OP_TAG(OP_exp, EXP)
EXPR_OP_TAG(OP_scaling, SCALING)
EXPR_OP_TAG(OP_translation, TRANSLATION)
EXPR_OP_TAG(OP_rotation, ROTATION)
EXPR_OP_TAG(OP_transpose, TRANSPOSE)
EXPR_OP_TAG(OP_invert, INVERT)
EXPR_OP_TAG(OP_length, LENGTH)
EXPR_OP_TAG(OP_normalize, NORMALIZE)
EXPR_OP_TAG(OP_add, ADD)
EXPR_OP_TAG(OP_sub, SUB)
EXPR_OP_TAG(OP_mul, MUL)
EXPR_OP_TAG(OP_div, DIV)
EXPR_OP_TAG(OP_mod, MOD)
EXPR_OP_TAG(OP_or, OR)
EXPR_OP_TAG(OP_and, AND)
EXPR_OP_TAG(OP_xor, XOR)
EXPR_OP_TAG(OP_pow, POW)
EXPR_OP_TAG(OP_min, MIN)
EXPR_OP_TAG(OP_max, MAX)
EXPR_OP_TAG(OP_dot, DOT)
EXPR_OP_TAG(OP_cross, CROSS)
EXPR_OP_TAG(OP_orientation, ORIENTATION)
EXPR_OP_TAG(OP_mulp, MULP)
EXPR_OP_TAG(OP_mulv, MULV)
EXPR_OP_TAG(OP_equal, EQUAL)
EXPR_OP_TAG(OP_notequal, NOTEQUAL)
EXPR_OP_TAG(OP_less, LESS)
EXPR_OP_TAG(OP_greater, GREATER)
EXPR_OP_TAG(OP_lequal, LEQUAL)
EXPR_OP_TAG(OP_gequal, GEQUAL)
EXPR_OP_TAG(OP_dist, DIST)
EXPR_OP_TAG(OP_dist2, DIST2)
EXPR_OP_TAG(OP_substr, SUBSTR)
EXPR_OP_TAG(OP_lowercase, LOWERCASE)
EXPR_OP_TAG(OP_uppercase, UPPERCASE)
EXPR_OP_TAG(OP_int, INT)
EXPR_OP_TAG(OP_replaceX, REPLACEX)
EXPR_OP_TAG(OP_replaceY, REPLACEY)
EXPR_OP_TAG(OP_replaceZ, REPLACEZ)
EXPR_OP_TAG(OP_replaceW, REPLACEW)
EXPR_OP_TAG(OP_empty, EMPTY)
#undef EXPR_OP_TAG

/// One operand.
template <class OP, class R, class A>
class ENGINE_API node_op1 : public node_expr<R> {
public:
    static constexpr uint32_t type_code =
        make_type_code(ENodeKind::OP1, type_index_of<R>, OP::code, type_index_of<A>, 0, 0, 0);

    /// The operand's reference passes to the node.
    explicit node_op1(node_expr<A>* a);
    explicit node_op1(detail::fixup_tag t) : node_expr<R>(t) {}
    ~node_op1() override;

    void save(IClassWriter* writer) const override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<A>* m_Arg1 = nullptr;
};

/// Two operands. The instances OP_and and OP_or on bool short-circuit.
template <class OP, class R, class A, class B>
class ENGINE_API node_op2 : public node_expr<R> {
public:
    static constexpr uint32_t type_code =
        make_type_code(ENodeKind::OP2, type_index_of<R>, OP::code, type_index_of<A>, type_index_of<B>, 0, 0);

    node_op2(node_expr<A>* a, node_expr<B>* b);
    explicit node_op2(detail::fixup_tag t) : node_expr<R>(t) {}
    ~node_op2() override;

    void save(IClassWriter* writer) const override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<A>* m_Arg1 = nullptr;
    node_expr<B>* m_Arg2 = nullptr;
};

/// Three operands.
template <class OP, class R, class A, class B, class C>
class ENGINE_API node_op3 : public node_expr<R> {
public:
    static constexpr uint32_t type_code = make_type_code(ENodeKind::OP3, type_index_of<R>, OP::code, type_index_of<A>,
                                                         type_index_of<B>, type_index_of<C>, 0);

    node_op3(node_expr<A>* a, node_expr<B>* b, node_expr<C>* c);
    explicit node_op3(detail::fixup_tag t) : node_expr<R>(t) {}
    ~node_op3() override;

    void save(IClassWriter* writer) const override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<A>* m_Arg1 = nullptr;
    node_expr<B>* m_Arg2 = nullptr;
    node_expr<C>* m_Arg3 = nullptr;
};

/// cond ? if_true : if_false; only the chosen value is evaluated.
template <class T>
class ENGINE_API node_select : public node_expr<T> {
public:
    static constexpr uint32_t type_code = make_type_code(ENodeKind::SELECT, 0, 0, 0, 0, 0, type_index_of<T>);

    node_select(node_expr<bool>* cond, node_expr<T>* ifTrue, node_expr<T>* ifFalse);
    explicit node_select(detail::fixup_tag t) : node_expr<T>(t) {}
    ~node_select() override;

    void save(IClassWriter* writer) const override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<bool>* m_Arg1 = nullptr;
    node_expr<T>* m_Arg2 = nullptr;
    node_expr<T>* m_Arg3 = nullptr;
};

#define EXPR_EXTERN_OP1(OP, R, A, CODE) extern template class node_op1<OP, R, A>;
#define EXPR_EXTERN_OP2(OP, R, A, B, CODE) extern template class node_op2<OP, R, A, B>;
#define EXPR_EXTERN_OP3(OP, R, A, B, C, CODE) extern template class node_op3<OP, R, A, B, C>;
#define EXPR_EXTERN_SEL(T, CODE) extern template class node_select<T>;
EXPR_ALL_OPERATORS(EXPR_EXTERN_OP1, EXPR_EXTERN_OP2, EXPR_EXTERN_OP3, EXPR_EXTERN_SEL)
#undef EXPR_EXTERN_OP1
#undef EXPR_EXTERN_OP2
#undef EXPR_EXTERN_OP3
#undef EXPR_EXTERN_SEL

} // namespace parser
