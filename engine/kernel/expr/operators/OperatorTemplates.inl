// Members of the four operator templates. Each family's source defines the
// value of its instances (op1_impl, op2_impl, op3_impl) and then instantiates
// them explicitly, checking each instance's type code and size.
#include "enginecore/expr/Operators.h"
#include "enginecore/expr/Values.h"

#include "../NodeDetail.h"

#include <type_traits>

namespace parser {

/// apply(R& out, const A& a): the value of a one-operand instance.
template <class OP, class R, class A>
struct op1_impl;
/// apply(R& out, const A& a, const B& b)
template <class OP, class R, class A, class B>
struct op2_impl;
/// apply(R& out, const A& a, const B& b, const C& c)
template <class OP, class R, class A, class B, class C>
struct op3_impl;

namespace detail {
/// The two short-circuit nodes on bool.
template <class OP, class R, class A, class B>
inline constexpr bool is_logical = std::is_same_v<R, bool>&& std::is_same_v<A, bool>&& std::is_same_v<B, bool> &&
                                   (std::is_same_v<OP, OP_and> || std::is_same_v<OP, OP_or>);
} // namespace detail

// ---- node_op1 ----------------------------------------------------------------------------

template <class OP, class R, class A>
node_op1<OP, R, A>::node_op1(node_expr<A>* a) : m_Arg1(a)
{
    this->m_Flags = a->m_Flags;
}

template <class OP, class R, class A>
node_op1<OP, R, A>::~node_op1()
{
    detail::release_field(m_Arg1);
}

template <class OP, class R, class A>
void node_op1<OP, R, A>::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, detail::operands_layout(1));
    this->save_exp_part(w);
    w->WritePointer(m_Arg1);
    detail::save_operand(w, m_Arg1);
}

template <class OP, class R, class A>
node_exp* node_op1<OP, R, A>::bind(const call_frame* frame, void* user)
{
    return detail::bind_rule(
        this, frame, user, [](node_expr<A>* a) -> node_exp* { return new node_op1(a); }, m_Arg1);
}

template <class OP, class R, class A>
void node_op1<OP, R, A>::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    A a{};
    m_Arg1->evaluate(target, &a, frame, user);
    op1_impl<OP, R, A>::apply(*static_cast<R*>(out), a);
}

template <class OP, class R, class A>
bool node_op1<OP, R, A>::is_constant(bool with_params, void* user)
{
    return m_Arg1->is_constant(with_params, user);
}

template <class OP, class R, class A>
bool node_op1<OP, R, A>::fixup_check(detail::fixup_context& ctx)
{
    return ctx.operand(m_Arg1, type_index_of<A>, false);
}

// ---- node_op2 ----------------------------------------------------------------------------

template <class OP, class R, class A, class B>
node_op2<OP, R, A, B>::node_op2(node_expr<A>* a, node_expr<B>* b) : m_Arg1(a), m_Arg2(b)
{
    this->m_Flags = a->m_Flags | b->m_Flags;
}

template <class OP, class R, class A, class B>
node_op2<OP, R, A, B>::~node_op2()
{
    detail::release_field(m_Arg1);
    detail::release_field(m_Arg2);
}

template <class OP, class R, class A, class B>
void node_op2<OP, R, A, B>::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, detail::operands_layout(2));
    this->save_exp_part(w);
    w->WritePointer(m_Arg1);
    w->WritePointer(m_Arg2);
    detail::save_operand(w, m_Arg1);
    detail::save_operand(w, m_Arg2);
}

template <class OP, class R, class A, class B>
node_exp* node_op2<OP, R, A, B>::bind(const call_frame* frame, void* user)
{
    auto rebuild = [](node_expr<A>* a, node_expr<B>* b) -> node_exp* { return new node_op2(a, b); };
    if constexpr (detail::is_logical<OP, R, A, B>) {
        node_exp* r1 = m_Arg1->bind(frame, user);
        node_exp* r2 = m_Arg2->bind(frame, user);
        if (r1 != nullptr && r2 != nullptr) {
            if (r1 == m_Arg1 && r2 == m_Arg2) {
                r1->release();
                r2->release();
                this->add_ref();
                return this;
            }
            return rebuild(static_cast<node_expr<A>*>(r1), static_cast<node_expr<B>*>(r2));
        }
        // One side fixed under the frame: it decides whether the other side is
        // the result (and when null is returned, the caller's evaluation of the
        // unbound node gives the same value through its short-circuit).
        constexpr bool isAnd = std::is_same_v<OP, OP_and>;
        node_exp* bound = r1 != nullptr ? r1 : r2;
        if (bound == nullptr)
            return nullptr;
        bool fixed = false;
        (r1 != nullptr ? static_cast<node_exp*>(m_Arg2) : static_cast<node_exp*>(m_Arg1))
            ->evaluate(nullptr, &fixed, frame, user);
        if (isAnd ? fixed : !fixed)
            return bound;
        bound->release();
        return nullptr;
    }
    else {
        return detail::bind_rule(this, frame, user, rebuild, m_Arg1, m_Arg2);
    }
}

template <class OP, class R, class A, class B>
void node_op2<OP, R, A, B>::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    if constexpr (detail::is_logical<OP, R, A, B>) {
        bool a = false;
        m_Arg1->evaluate(target, &a, frame, user);
        if (std::is_same_v<OP, OP_and> ? !a : a) {
            *static_cast<bool*>(out) = a;
            return;
        }
        m_Arg2->evaluate(target, out, frame, user);
    }
    else {
        A a{};
        B b{};
        m_Arg1->evaluate(target, &a, frame, user);
        m_Arg2->evaluate(target, &b, frame, user);
        op2_impl<OP, R, A, B>::apply(*static_cast<R*>(out), a, b);
    }
}

template <class OP, class R, class A, class B>
bool node_op2<OP, R, A, B>::is_constant(bool with_params, void* user)
{
    return detail::constant_rule(with_params, user, m_Arg1, m_Arg2);
}

template <class OP, class R, class A, class B>
bool node_op2<OP, R, A, B>::fixup_check(detail::fixup_context& ctx)
{
    return ctx.operand(m_Arg1, type_index_of<A>, false) && ctx.operand(m_Arg2, type_index_of<B>, false);
}

// ---- node_op3 ----------------------------------------------------------------------------

template <class OP, class R, class A, class B, class C>
node_op3<OP, R, A, B, C>::node_op3(node_expr<A>* a, node_expr<B>* b, node_expr<C>* c) : m_Arg1(a), m_Arg2(b), m_Arg3(c)
{
    this->m_Flags = a->m_Flags | b->m_Flags | c->m_Flags;
}

template <class OP, class R, class A, class B, class C>
node_op3<OP, R, A, B, C>::~node_op3()
{
    detail::release_field(m_Arg1);
    detail::release_field(m_Arg2);
    detail::release_field(m_Arg3);
}

template <class OP, class R, class A, class B, class C>
void node_op3<OP, R, A, B, C>::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, detail::operands_layout(3));
    this->save_exp_part(w);
    w->WritePointer(m_Arg1);
    w->WritePointer(m_Arg2);
    w->WritePointer(m_Arg3);
    detail::save_operand(w, m_Arg1);
    detail::save_operand(w, m_Arg2);
    detail::save_operand(w, m_Arg3);
}

template <class OP, class R, class A, class B, class C>
node_exp* node_op3<OP, R, A, B, C>::bind(const call_frame* frame, void* user)
{
    return detail::bind_rule(
        this, frame, user,
        [](node_expr<A>* a, node_expr<B>* b, node_expr<C>* c) -> node_exp* { return new node_op3(a, b, c); }, m_Arg1,
        m_Arg2, m_Arg3);
}

template <class OP, class R, class A, class B, class C>
void node_op3<OP, R, A, B, C>::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    A a{};
    B b{};
    C c{};
    m_Arg1->evaluate(target, &a, frame, user);
    m_Arg2->evaluate(target, &b, frame, user);
    m_Arg3->evaluate(target, &c, frame, user);
    op3_impl<OP, R, A, B, C>::apply(*static_cast<R*>(out), a, b, c);
}

template <class OP, class R, class A, class B, class C>
bool node_op3<OP, R, A, B, C>::is_constant(bool with_params, void* user)
{
    return detail::constant_rule(with_params, user, m_Arg1, m_Arg2, m_Arg3);
}

template <class OP, class R, class A, class B, class C>
bool node_op3<OP, R, A, B, C>::fixup_check(detail::fixup_context& ctx)
{
    return ctx.operand(m_Arg1, type_index_of<A>, false) && ctx.operand(m_Arg2, type_index_of<B>, false) &&
           ctx.operand(m_Arg3, type_index_of<C>, false);
}

// ---- node_select -------------------------------------------------------------------------

template <class T>
node_select<T>::node_select(node_expr<bool>* cond, node_expr<T>* ifTrue, node_expr<T>* ifFalse)
    : m_Arg1(cond), m_Arg2(ifTrue), m_Arg3(ifFalse)
{
    this->m_Flags = cond->m_Flags | ifTrue->m_Flags | ifFalse->m_Flags;
}

template <class T>
node_select<T>::~node_select()
{
    detail::release_field(m_Arg1);
    detail::release_field(m_Arg2);
    detail::release_field(m_Arg3);
}

template <class T>
void node_select<T>::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, detail::operands_layout(3));
    this->save_exp_part(w);
    w->WritePointer(m_Arg1);
    w->WritePointer(m_Arg2);
    w->WritePointer(m_Arg3);
    detail::save_operand(w, m_Arg1);
    detail::save_operand(w, m_Arg2);
    detail::save_operand(w, m_Arg3);
}

template <class T>
node_exp* node_select<T>::bind(const call_frame* frame, void* user)
{
    node_exp* cond = m_Arg1->bind(frame, user);
    node_exp* ifTrue = m_Arg2->bind(frame, user);
    node_exp* ifFalse = m_Arg3->bind(frame, user);
    if (cond == nullptr && ifTrue == nullptr && ifFalse == nullptr)
        return nullptr;
    if (ifTrue == nullptr)
        ifTrue = m_Arg2->make_value(false, frame, user);
    if (ifFalse == nullptr)
        ifFalse = m_Arg3->make_value(false, frame, user);
    if (cond == m_Arg1 && ifTrue == m_Arg2 && ifFalse == m_Arg3) {
        cond->release();
        ifTrue->release();
        ifFalse->release();
        this->add_ref();
        return this;
    }
    if (cond != nullptr)
        return new node_select(static_cast<node_expr<bool>*>(cond), static_cast<node_expr<T>*>(ifTrue),
                               static_cast<node_expr<T>*>(ifFalse));
    // The condition is fixed under the frame: the chosen value is the result.
    bool chosen = false;
    m_Arg1->evaluate(nullptr, &chosen, frame, user);
    if (chosen) {
        ifFalse->release();
        return ifTrue;
    }
    ifTrue->release();
    return ifFalse;
}

template <class T>
void node_select<T>::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    bool cond = false;
    m_Arg1->evaluate(target, &cond, frame, user);
    (cond ? m_Arg2 : m_Arg3)->evaluate(target, out, frame, user);
}

template <class T>
bool node_select<T>::is_constant(bool with_params, void* user)
{
    return detail::constant_rule(with_params, user, m_Arg1, m_Arg2, m_Arg3);
}

template <class T>
bool node_select<T>::fixup_check(detail::fixup_context& ctx)
{
    return ctx.operand(m_Arg1, ETypeIndex::BOOL, false) && ctx.operand(m_Arg2, type_index_of<T>, false) &&
           ctx.operand(m_Arg3, type_index_of<T>, false);
}

} // namespace parser

// Explicit instantiation of a family, with its type codes and sizes checked.
#define EXPR_INSTANTIATE_OP1(OP, R, A, CODE)                                                                           \
    template class parser::node_op1<parser::OP, R, A>;                                                                 \
    static_assert(parser::node_op1<parser::OP, R, A>::type_code == CODE, "type code of " #OP);                         \
    static_assert(sizeof(parser::node_op1<parser::OP, R, A>) <= parser::node::MAX_NODE_SIZE, "node size");
#define EXPR_INSTANTIATE_OP2(OP, R, A, B, CODE)                                                                        \
    template class parser::node_op2<parser::OP, R, A, B>;                                                              \
    static_assert(parser::node_op2<parser::OP, R, A, B>::type_code == CODE, "type code of " #OP);                      \
    static_assert(sizeof(parser::node_op2<parser::OP, R, A, B>) <= parser::node::MAX_NODE_SIZE, "node size");
#define EXPR_INSTANTIATE_OP3(OP, R, A, B, C, CODE)                                                                     \
    template class parser::node_op3<parser::OP, R, A, B, C>;                                                           \
    static_assert(parser::node_op3<parser::OP, R, A, B, C>::type_code == CODE, "type code of " #OP);                   \
    static_assert(sizeof(parser::node_op3<parser::OP, R, A, B, C>) <= parser::node::MAX_NODE_SIZE, "node size");
#define EXPR_INSTANTIATE_SEL(T, CODE)                                                                                  \
    template class parser::node_select<T>;                                                                             \
    static_assert(parser::node_select<T>::type_code == CODE, "type code of select");                                   \
    static_assert(sizeof(parser::node_select<T>) <= parser::node::MAX_NODE_SIZE, "node size");
