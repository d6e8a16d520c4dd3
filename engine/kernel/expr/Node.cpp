#include "NodeDetail.h"

#include "enginecore/expr/Values.h"

namespace parser {

namespace detail {

using namespace ClassLayout;

const uint64_t* node_layout()
{
    static const uint64_t layout[] = {Scalar(EClassLayoutType::VTABLE), Scalar(EClassLayoutType::POINTER),
                                      Scalar(EClassLayoutType::INT), 0};
    return layout;
}

const uint64_t* exp_layout()
{
    static const uint64_t layout[] = {Base(), Ref(node_layout()), Scalar(EClassLayoutType::UINT), 0};
    return layout;
}

const uint64_t* operands_layout(int count)
{
    static const uint64_t layouts[5][4] = {
        {Base(), Ref(exp_layout()), Scalars(EClassLayoutType::POINTER, 1), 0},
        {Base(), Ref(exp_layout()), Scalars(EClassLayoutType::POINTER, 2), 0},
        {Base(), Ref(exp_layout()), Scalars(EClassLayoutType::POINTER, 3), 0},
        {Base(), Ref(exp_layout()), Scalars(EClassLayoutType::POINTER, 4), 0},
        {Base(), Ref(exp_layout()), Scalars(EClassLayoutType::POINTER, 5), 0},
    };
    KSL_ASSERT(count >= 1 && count <= 5);
    return layouts[count - 1];
}

const uint64_t* string_layout()
{
    static const uint64_t layout[] = {Scalar(EClassLayoutType::POINTER), Scalar(EClassLayoutType::UINT),
                                      Scalar(EClassLayoutType::UINT), 0};
    return layout;
}

void save_operand(IClassWriter* w, const node* op)
{
    if (op == nullptr)
        return;
    ClassWriterObjectGuard object = w->BeginObject(op, false, 1, 0);
    if (object.IsNew())
        op->save(w);
}

} // namespace detail

// ---- node ------------------------------------------------------------------------

node::~node() = default;

void node::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, 0, detail::node_layout());
    w->WritePointer(nullptr);
    w->WriteInt32(int32_t(1));
}

void node::save_node_part(IClassWriter* w) const
{
    ClassWriterClassGuard frame = w->BeginClassLayout(0, detail::node_layout(), 0, 0);
    w->WritePointer(nullptr);
    w->WriteInt32(int32_t(1));
}

void node_exp::save_exp_part(IClassWriter* w) const
{
    ClassWriterClassGuard frame = w->BeginClassLayout(0, detail::exp_layout(), 0, 0);
    save_node_part(w);
    w->WriteInt32(uint32_t(m_Flags));
}

void save_tree(IClassWriter* w, const node* root) { detail::save_operand(w, root); }

// ---- node_expr<T> defaults -----------------------------------------------------------

template <class T>
node_exp* node_expr<T>::simplify(bool with_params, void* user)
{
    if (is_constant(with_params, user))
        return make_value(true, nullptr, user);
    return this;
}

template <class T>
bool node_expr<T>::is_constant(bool, void*)
{
    return false;
}

template <class T>
node_exp* node_expr<T>::make_value(bool release, const call_frame* frame, void* user)
{
    node_val<T>* value = new node_val<T>();
    evaluate(nullptr, &value->m_Value, frame, user);
    if (release)
        this->release();
    return value;
}

template class node_expr<bool>;
template class node_expr<int>;
template class node_expr<float>;
template class node_expr<vec3>;
template class node_expr<vec4>;
template class node_expr<mtx44>;
template class node_expr<ksl::string>;

} // namespace parser
