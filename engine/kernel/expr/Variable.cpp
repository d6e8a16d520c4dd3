#include "enginecore/expr/Variable.h"

#include "enginecore/expr/EvalGuard.h"

#include "NodeDetail.h"

#include "enginecore/expr/Values.h"

#include "vfsys/Log.h"

#include "ksl/heap.h"

#include <cstring>

namespace parser {

using namespace ClassLayout;

namespace {

char* copy_text(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(ksl::heap_alloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

const uint64_t* variable_layout()
{
    static const uint64_t layout[] = {Scalar(EClassLayoutType::VTABLE), Scalars(EClassLayoutType::POINTER, 3),
                                      Scalar(EClassLayoutType::INT), Scalars(EClassLayoutType::UCHAR, 3), 0};
    return layout;
}

const uint64_t* var_layout()
{
    static const uint64_t layout[] = {
        Base(), Ref(detail::exp_layout()), Base(), Ref(variable_layout()), Scalars(EClassLayoutType::POINTER, 2), 0};
    return layout;
}

/// Orders by name (unsigned bytes), then type; ANY matches every type.
int compare_key(const variable* v, const char* name, uint32_t type)
{
    const int c = std::strcmp(v->m_Name != nullptr ? v->m_Name : "", name);
    if (c != 0 || type == ETypeIndex::ANY)
        return c;
    return int(v->m_Type) - int(type);
}

/// The first element whose key is not less than (name, type).
uint32_t lower_bound(const var_vector& vars, const char* name, uint32_t type)
{
    uint32_t lo = 0;
    uint32_t hi = vars.size();
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (compare_key(vars[mid], name, type) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

// ---- variable ------------------------------------------------------------------------

variable::variable(const char* name, uint8_t type) : m_Name(copy_text(name)), m_Type(type) {}

variable::~variable()
{
    if (m_ArgExpr != nullptr) {
        m_ArgExpr->release();
        m_ArgExpr = nullptr;
    }
    ksl::heap_free(m_ExternName);
    ksl::heap_free(m_Name);
    m_ExternName = nullptr;
    m_Name = nullptr;
}

void variable::set_class_flags(uint8_t varClass, uint8_t flags)
{
    if ((flags & FVarFlags::EXPORT) != 0 && varClass == EVarClass::PARAM)
        LOG_FUNC(Log::ELevel::ERRR, "Parser", "parser::variable::set_class_flags",
                 "var '%s' declared export and param!\n", m_Name != nullptr ? m_Name : "");
    m_Class = varClass;
    m_ClassFlags = flags;
}

void variable::save_variable_part(IClassWriter* w) const
{
    const bool isExtern = m_Class == EVarClass::EXTERN;
    ClassWriterClassGuard frame = w->BeginClassLayout(0, variable_layout(), detail::CLASS_FLAGS, detail::LAYOUT_FLAGS);
    w->WritePointer(m_Name);
    w->WritePointer(isExtern ? m_ExternName : nullptr);
    w->WritePointer(isExtern ? m_ArgExpr : nullptr);
    w->WriteInt32(int32_t(m_ArgValue));
    w->WriteInt8(static_cast<unsigned char>(m_Class));
    w->WriteInt8(static_cast<unsigned char>(m_Type));
    w->WriteInt8(static_cast<unsigned char>(m_ClassFlags));
    w->WriteSharedString(m_Name, NAME_TEXT_CODE);
    if (isExtern) {
        w->WriteSharedString(m_ExternName, NAME_TEXT_CODE);
        detail::save_operand(w, m_ArgExpr);
    }
}

bool variable::fixup_variable_part(detail::fixup_context& ctx)
{
    if (m_Class > EVarClass::EXTERN)
        return ctx.bad("variable class");
    if (!ctx.text(m_Name))
        return false;
    if (m_Class == EVarClass::EXTERN)
        return ctx.text(m_ExternName) && ctx.operand(m_ArgExpr, ETypeIndex::INT, true);
    return (m_ExternName == nullptr && m_ArgExpr == nullptr) || ctx.bad("extern fields of a non-extern variable");
}

// ---- var<T> ----------------------------------------------------------------------------

template <class T>
var<T>::var(const char* name, node_expr<T>* expr) : variable(name, uint8_t(type_index_of<T>)), m_Expr(expr)
{
    this->m_Flags = expr != nullptr ? expr->m_Flags : 0;
}

template <class T>
var<T>::var(const char* name, extern_eval<T>* eval, node_expr<int>* argExpr, const char* externName)
    : variable(name, uint8_t(type_index_of<T>)), m_Eval(eval)
{
    m_ArgExpr = argExpr;
    m_ExternName = copy_text(externName);
    this->m_Flags = eval != nullptr ? eval->flags() : 0;
}

template <class T>
var<T>::~var()
{
    detail::release_field(m_Expr);
}

template <class T>
void var<T>::describe(ksl::string& out) const
{
    const char* word = m_Class == EVarClass::LOCAL ? "" : m_Class == EVarClass::PARAM ? " param" : " extern";
    out = "(var";
    out.append(word);
    out.append(" ");
    out.append(m_Name != nullptr ? m_Name : "");
    if (m_Class != EVarClass::EXTERN)
        out.append(" = ");
    out.append(")");
}

template <class T>
void var<T>::save(IClassWriter* w) const
{
    const bool isExtern = m_Class == EVarClass::EXTERN;
    ClassWriterClassGuard frame = detail::begin_node(w, type_code, var_layout());
    this->save_exp_part(w);
    save_variable_part(w);
    w->WritePointer(isExtern ? nullptr : m_Expr);
    w->WritePointer(nullptr); // the evaluator is found again by name at load
    if (!isExtern)
        detail::save_operand(w, m_Expr);
}

template <class T>
void var<T>::evaluate(void* target, void* out, const call_frame* frame, void* user)
{
    if (m_Eval != nullptr) {
        if (m_ArgExpr != nullptr)
            m_ArgExpr->evaluate(target, &m_ArgValue, frame, user);
        m_Eval->evaluate(target, static_cast<T*>(out), m_ArgValue, user);
        return;
    }
    if (m_Class == EVarClass::PARAM && frame != nullptr && frame->m_Args != nullptr) {
        variable* arg = find_var_ref(*frame->m_Args, m_Name, type_index_of<T>);
        if (arg != nullptr) {
            // The argument runs in the caller's frame, on top of this one:
            // stack use adds up with every nested call.
            node_expr<T>* expr = static_cast<var<T>*>(arg)->m_Expr;
            eval_guard guard;
            if (guard.stopped())
                *static_cast<T*>(out) = T{};
            else if (expr != nullptr)
                expr->evaluate(target, out, frame->m_Parent, user);
            if (guard.outermost_stopped())
                *static_cast<T*>(out) = T{};
            arg->release();
            return;
        }
    }
    if (m_Expr != nullptr)
        m_Expr->evaluate(target, out, frame, user);
}

template <class T>
node_exp* var<T>::bind(const call_frame* frame, void* user)
{
    const bool isExtern = m_Eval != nullptr || m_Class == EVarClass::EXTERN;
    if (!isExtern) {
        if (m_Class == EVarClass::PARAM && frame != nullptr && frame->m_Args != nullptr) {
            variable* arg = find_var_ref(*frame->m_Args, m_Name, type_index_of<T>);
            if (arg != nullptr) {
                node_expr<T>* expr = static_cast<var<T>*>(arg)->m_Expr;
                eval_guard guard; // binding recurses into the caller's frame like evaluation
                node_exp* bound = nullptr;
                if (!guard.stopped() && expr != nullptr)
                    bound = expr->bind(frame->m_Parent, user);
                if (guard.stopped() || guard.outermost_stopped()) {
                    if (bound != nullptr)
                        bound->release();
                    bound = new node_val<T>();
                }
                arg->release();
                return bound;
            }
        }
        if (m_Expr == nullptr)
            return nullptr;
        node_exp* bound = m_Expr->bind(frame, user);
        if (bound == nullptr || bound != m_Expr)
            return bound;
        bound->release();
        this->add_ref();
        return this;
    }
    if (m_ArgExpr != nullptr && frame != nullptr && frame->m_Args != nullptr) {
        var<T>* copy = new var<T>(m_Name, m_Eval, nullptr, m_ExternName);
        copy->m_Class = m_Class;
        copy->m_Type = m_Type;
        copy->m_ClassFlags = m_ClassFlags;
        m_ArgExpr->evaluate(nullptr, &copy->m_ArgValue, frame, user);
        return copy;
    }
    this->add_ref();
    return this;
}

template <class T>
bool var<T>::is_constant(bool with_params, void* user)
{
    if (m_Eval != nullptr || m_Class == EVarClass::EXTERN) {
        if (m_ArgExpr != nullptr && m_ArgExpr->is_constant(with_params, user))
            m_ArgExpr = static_cast<node_expr<int>*>(m_ArgExpr->make_value(true, nullptr, user));
        return false;
    }
    if (m_Expr == nullptr)
        return false;
    if (m_Class == EVarClass::LOCAL || with_params)
        return m_Expr->is_constant(with_params, user);
    if (m_Expr->is_constant(false, user))
        m_Expr = static_cast<node_expr<T>*>(m_Expr->make_value(true, nullptr, user));
    return false;
}

template <class T>
bool var<T>::fixup_check(detail::fixup_context& ctx)
{
    if (m_Type != type_index_of<T>)
        return ctx.bad("variable type");
    if (!fixup_variable_part(ctx))
        return false;
    if (m_Eval != nullptr)
        return ctx.bad("saved evaluator");
    if (m_Class == EVarClass::EXTERN) {
        if (m_Expr != nullptr)
            return ctx.bad("extern with an expression");
        if (ctx.m_Externs != nullptr) {
            m_Eval = ctx.m_Externs->template find<T>(m_ExternName);
            if (m_Eval != nullptr)
                this->m_Flags = m_Eval->flags();
        }
        return true;
    }
    return ctx.operand(m_Expr, type_index_of<T>, true);
}

template class var<bool>;
template class var<int>;
template class var<float>;
template class var<vec3>;
template class var<vec4>;
template class var<mtx44>;
template class var<ksl::string>;

static_assert(sizeof(var<mtx44>) <= node::MAX_NODE_SIZE, "every node fits a pool block");

// ---- sorted variable vectors ----------------------------------------------------------

variable* find_var(const var_vector& vars, const char* name, uint32_t type)
{
    if (name == nullptr)
        return nullptr;
    const uint32_t at = lower_bound(vars, name, type);
    if (at < vars.size() && compare_key(vars[at], name, type) == 0)
        return vars[at];
    return nullptr;
}

variable* find_var_ref(const var_vector& vars, const char* name, uint32_t type)
{
    variable* v = find_var(vars, name, type);
    if (v != nullptr)
        v->add_ref();
    return v;
}

void insert_var(var_vector& vars, variable* v)
{
    const uint32_t at = lower_bound(vars, v->m_Name != nullptr ? v->m_Name : "", v->m_Type);
    vars.insert(vars.begin() + at, v);
}

void release_vars(var_vector& vars)
{
    for (variable* v : vars)
        v->release();
    vars.clear();
}

IExternVars::~IExternVars() = default;

} // namespace parser
