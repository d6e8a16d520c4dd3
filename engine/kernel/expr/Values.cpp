#include "enginecore/expr/Values.h"

#include "NodeDetail.h"

#include <cstring>
#include <new>

namespace parser {

using namespace ClassLayout;

namespace {

// Saved layout of each constant: the node_exp part, then the value.
template <class T>
const uint64_t* value_layout();

#define EXPR_VALUE_LAYOUT(TYPE, WORD)                                                                                  \
    template <>                                                                                                        \
    const uint64_t* value_layout<TYPE>()                                                                               \
    {                                                                                                                  \
        static const uint64_t layout[] = {Base(), Ref(detail::exp_layout()), WORD, 0};                                 \
        return layout;                                                                                                 \
    }
EXPR_VALUE_LAYOUT(bool, Scalar(EClassLayoutType::BOOL))
EXPR_VALUE_LAYOUT(int, Scalar(EClassLayoutType::INT))
EXPR_VALUE_LAYOUT(float, Scalar(EClassLayoutType::FLOAT))
EXPR_VALUE_LAYOUT(vec3, Scalar(EClassLayoutType::VEC3))
EXPR_VALUE_LAYOUT(vec4, Scalar(EClassLayoutType::VEC4))
// The engine's mtx44 is sixteen floats with float alignment: it is saved as
// such, so that the constant keeps its value right after the node_exp part.
EXPR_VALUE_LAYOUT(mtx44, Scalars(EClassLayoutType::FLOAT, 16))
#undef EXPR_VALUE_LAYOUT

template <>
const uint64_t* value_layout<ksl::string>()
{
    static const uint64_t layout[] = {Base(), Ref(detail::exp_layout()), Nested(), Ref(detail::string_layout()), 0};
    return layout;
}

void write_value(IClassWriter* w, bool v) { w->WriteInt8(static_cast<unsigned char>(v ? 1 : 0)); }
void write_value(IClassWriter* w, int v) { w->WriteInt32(int32_t(v)); }
void write_value(IClassWriter* w, float v) { w->WriteFloat(v); }
void write_value(IClassWriter* w, const vec3& v) { w->WriteVec3(v); }
void write_value(IClassWriter* w, const vec4& v) { w->WriteVec4(v); }
void write_value(IClassWriter* w, const mtx44& v) { w->WriteFloatArray(v.m, 16); }
void write_value(IClassWriter* w, const ksl::string& v) { w->WriteString(v); }

const uint64_t* extract_layout()
{
    static const uint64_t layout[] = {Base(), Ref(detail::exp_layout()), Scalar(EClassLayoutType::POINTER),
                                      Scalar(EClassLayoutType::INT), 0};
    return layout;
}

} // namespace

// ---- node_val ------------------------------------------------------------------------

template <class T>
node_val<T>::node_val() : m_Value()
{
}

template <class T>
node_val<T>::node_val(const T& value) : m_Value(value)
{
}

template <class T>
node_val<T>::~node_val() = default;

template <class T>
void node_val<T>::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, value_layout<T>());
    this->save_exp_part(w);
    write_value(w, m_Value);
}

template <class T>
node_exp* node_val<T>::simplify(bool, void*)
{
    return this;
}

template <class T>
node_exp* node_val<T>::bind(const call_frame*, void*)
{
    return nullptr;
}

template <class T>
void node_val<T>::evaluate(void*, void* out, const call_frame*, void*)
{
    *static_cast<T*>(out) = m_Value;
}

template <class T>
bool node_val<T>::is_constant(bool, void*)
{
    return true;
}

template <class T>
node_exp* node_val<T>::make_value(bool release, const call_frame*, void*)
{
    if (!release)
        this->add_ref();
    return this;
}

template <class T>
bool node_val<T>::fixup_check(detail::fixup_context&)
{
    if constexpr (std::is_same_v<T, ksl::string>) {
        // The saved buffer lies inside the image, which the string must never
        // free or grow: a loaded string constant is empty.
        new (&m_Value) ksl::string();
    }
    else if constexpr (std::is_same_v<T, bool>) {
        // Any non-zero byte reads as true; store the one a bool may hold.
        unsigned char byte;
        std::memcpy(&byte, &m_Value, 1);
        m_Value = byte != 0;
    }
    return true;
}

template class node_val<bool>;
template class node_val<int>;
template class node_val<float>;
template class node_val<vec3>;
template class node_val<vec4>;
template class node_val<mtx44>;
template class node_val<ksl::string>;

// ---- node_vec3 -----------------------------------------------------------------------

node_vec3::node_vec3(node_expr<float>* x, node_expr<float>* y, node_expr<float>* z) : m_X(x), m_Y(y), m_Z(z)
{
    m_Flags = x->m_Flags | y->m_Flags | z->m_Flags;
}

node_vec3::node_vec3(node_expr<float>* v) : m_X(v), m_Y(v), m_Z(v)
{
    v->add_ref();
    v->add_ref();
    m_Flags = v->m_Flags;
}

node_vec3::~node_vec3()
{
    detail::release_field(m_X);
    detail::release_field(m_Y);
    detail::release_field(m_Z);
}

void node_vec3::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, detail::operands_layout(3));
    save_exp_part(w);
    w->WritePointer(m_X);
    w->WritePointer(m_Y);
    w->WritePointer(m_Z);
    detail::save_operand(w, m_X);
    detail::save_operand(w, m_Y);
    detail::save_operand(w, m_Z);
}

node_exp* node_vec3::bind(const call_frame* frame, void* user)
{
    return detail::bind_rule(
        this, frame, user,
        [](node_expr<float>* x, node_expr<float>* y, node_expr<float>* z) -> node_exp* {
            return new node_vec3(x, y, z);
        },
        m_X, m_Y, m_Z);
}

void node_vec3::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    vec3& v = *static_cast<vec3*>(out);
    m_X->evaluate(target, &v.x, frame, user);
    m_Y->evaluate(target, &v.y, frame, user);
    m_Z->evaluate(target, &v.z, frame, user);
}

bool node_vec3::is_constant(bool with_params, void* user)
{
    return detail::constant_rule(with_params, user, m_X, m_Y, m_Z);
}

bool node_vec3::fixup_check(detail::fixup_context& ctx)
{
    return ctx.operand(m_X, ETypeIndex::FLOAT, false) && ctx.operand(m_Y, ETypeIndex::FLOAT, false) &&
           ctx.operand(m_Z, ETypeIndex::FLOAT, false);
}

// ---- node_vec4 -----------------------------------------------------------------------

node_vec4::node_vec4(node_expr<float>* x, node_expr<float>* y, node_expr<float>* z, node_expr<float>* w)
    : m_X(x), m_Y(y), m_Z(z), m_W(w)
{
    m_Flags = x->m_Flags | y->m_Flags | z->m_Flags | w->m_Flags;
}

node_vec4::node_vec4(node_expr<vec3>* xyz, node_expr<float>* w) : m_W(w), m_XYZ(xyz)
{
    m_Flags = xyz->m_Flags | w->m_Flags;
}

node_vec4::~node_vec4()
{
    detail::release_field(m_X);
    detail::release_field(m_Y);
    detail::release_field(m_Z);
    detail::release_field(m_W);
    detail::release_field(m_XYZ);
}

void node_vec4::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, detail::operands_layout(5));
    save_exp_part(w);
    w->WritePointer(m_X);
    w->WritePointer(m_Y);
    w->WritePointer(m_Z);
    w->WritePointer(m_W);
    w->WritePointer(m_XYZ);
    detail::save_operand(w, m_X);
    detail::save_operand(w, m_Y);
    detail::save_operand(w, m_Z);
    detail::save_operand(w, m_W);
    detail::save_operand(w, m_XYZ);
}

node_exp* node_vec4::bind(const call_frame* frame, void* user)
{
    if (m_XYZ != nullptr)
        return detail::bind_rule(
            this, frame, user,
            [](node_expr<vec3>* xyz, node_expr<float>* w) -> node_exp* { return new node_vec4(xyz, w); }, m_XYZ, m_W);
    return detail::bind_rule(
        this, frame, user,
        [](node_expr<float>* x, node_expr<float>* y, node_expr<float>* z, node_expr<float>* w) -> node_exp* {
            return new node_vec4(x, y, z, w);
        },
        m_X, m_Y, m_Z, m_W);
}

void node_vec4::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    vec4& v = *static_cast<vec4*>(out);
    if (m_XYZ != nullptr) {
        vec3 xyz;
        m_XYZ->evaluate(target, &xyz, frame, user);
        v.x = xyz.x;
        v.y = xyz.y;
        v.z = xyz.z;
    }
    else {
        m_X->evaluate(target, &v.x, frame, user);
        m_Y->evaluate(target, &v.y, frame, user);
        m_Z->evaluate(target, &v.z, frame, user);
    }
    m_W->evaluate(target, &v.w, frame, user);
}

bool node_vec4::is_constant(bool with_params, void* user)
{
    if (m_XYZ != nullptr)
        return detail::constant_rule(with_params, user, m_XYZ, m_W);
    return detail::constant_rule(with_params, user, m_X, m_Y, m_Z, m_W);
}

bool node_vec4::fixup_check(detail::fixup_context& ctx)
{
    if (m_XYZ != nullptr) {
        if (m_X != nullptr || m_Y != nullptr || m_Z != nullptr)
            return ctx.bad("vec4 holds both forms");
        return ctx.operand(m_XYZ, ETypeIndex::VEC3, false) && ctx.operand(m_W, ETypeIndex::FLOAT, false);
    }
    return ctx.operand(m_X, ETypeIndex::FLOAT, false) && ctx.operand(m_Y, ETypeIndex::FLOAT, false) &&
           ctx.operand(m_Z, ETypeIndex::FLOAT, false) && ctx.operand(m_W, ETypeIndex::FLOAT, false);
}

// ---- node_extract --------------------------------------------------------------------

template <class R, class S>
node_extract<R, S>::node_extract(node_expr<S>* arg, int32_t index) : m_Arg1(arg), m_Index(index)
{
    KSL_ASSERT((!std::is_same_v<R, float> || (index >= 0 && index < (std::is_same_v<S, vec3> ? 3 : 4))));
    this->m_Flags = arg->m_Flags;
}

template <class R, class S>
node_extract<R, S>::~node_extract()
{
    detail::release_field(m_Arg1);
}

template <class R, class S>
void node_extract<R, S>::save(IClassWriter* w) const
{
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, extract_layout());
    this->save_exp_part(w);
    w->WritePointer(m_Arg1);
    w->WriteInt32(int32_t(m_Index));
    detail::save_operand(w, m_Arg1);
}

template <class R, class S>
node_exp* node_extract<R, S>::bind(const call_frame* frame, void* user)
{
    const int32_t index = m_Index;
    return detail::bind_rule(
        this, frame, user, [index](node_expr<S>* a) -> node_exp* { return new node_extract(a, index); }, m_Arg1);
}

template <class R, class S>
void node_extract<R, S>::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    S v{};
    m_Arg1->evaluate(target, &v, frame, user);
    if constexpr (std::is_same_v<R, float>)
        *static_cast<float*>(out) = v[m_Index];
    else
        *static_cast<vec3*>(out) = vec3(v.x, v.y, v.z);
}

template <class R, class S>
bool node_extract<R, S>::is_constant(bool with_params, void* user)
{
    return m_Arg1->is_constant(with_params, user);
}

template <class R, class S>
bool node_extract<R, S>::fixup_check(detail::fixup_context& ctx)
{
    if (!ctx.operand(m_Arg1, type_index_of<S>, false))
        return false;
    if constexpr (std::is_same_v<R, float>) {
        const int32_t count = std::is_same_v<S, vec3> ? 3 : 4;
        if (m_Index < 0 || m_Index >= count)
            return ctx.bad("component index out of range");
    }
    return true;
}

template class node_extract<float, vec3>;
template class node_extract<float, vec4>;
template class node_extract<vec3, vec4>;

static_assert(sizeof(node_val<mtx44>) <= node::MAX_NODE_SIZE && sizeof(node_val<ksl::string>) <= node::MAX_NODE_SIZE,
              "every node fits a pool block");
static_assert(sizeof(node_vec3) <= node::MAX_NODE_SIZE && sizeof(node_vec4) <= node::MAX_NODE_SIZE,
              "every node fits a pool block");
static_assert(sizeof(node_extract<vec3, vec4>) <= node::MAX_NODE_SIZE, "every node fits a pool block");
static_assert(alignof(node_val<mtx44>) <= 8 && alignof(mtx44) == alignof(float),
              "pool blocks give nodes 8-byte alignment; a saved mtx44 is sixteen floats");

} // namespace parser
