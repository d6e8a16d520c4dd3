#pragma once
// Variables of the expression language, call frames and extern evaluators.
//
// A variable is an expression node (var<T>) and a variable record
// (parser::variable) of one of three kinds: local, holding an expression;
// parameter, whose expression is only a default that a call may replace by
// name and type through the frame; extern, read through an evaluator the
// host supplies via IExternVars (optionally with an integer argument). Variable lists are vectors sorted by name and type
// (var_vector); each element owns one reference.
#include "enginecore/expr/Node.h"

#include "ksl/vector.h"

namespace parser {

class variable;
template <class T>
class extern_eval;

/// Sorted variable vector: by name (bytes, ascending, unsigned) and, for
/// equal names, by type index ascending.
using var_vector = ksl::vector<variable*>;

/// Arguments of the subtree call being run; bind and evaluate look names up here.
struct call_frame {
    const var_vector* m_Args = nullptr; ///< argument variables; null binds nothing
    const call_frame* m_Parent = nullptr;
};

namespace EVarClass {
enum TYPE : uint8_t {
    LOCAL = 0,
    PARAM = 1,
    EXTERN = 2,
};
} // namespace EVarClass

namespace FVarFlags {
enum FLAGS : uint8_t {
    EXPORT = 1,
};
} // namespace FVarFlags

/// The variable interface and record.
class ENGINE_API variable {
public:
    virtual ~variable();
    /// Reference operations of the node that contains the variable.
    virtual void add_ref() = 0;
    virtual void release() = 0;
    /// "(var x = )", "(var param x = )" or "(var extern x)".
    virtual void describe(ksl::string& out) const = 0;
    /// Saves the whole containing node.
    virtual void save(IClassWriter* writer) const = 0;

    /// Stores class and flags; an exported parameter is reported (and kept).
    void set_class_flags(uint8_t varClass, uint8_t flags);
    char* m_Name = nullptr;       ///< heap copy
    char* m_ExternName = nullptr; ///< heap copy, externs only
    node_expr<int>* m_ArgExpr = nullptr;
    int32_t m_ArgValue = 0;
    uint8_t m_Class = EVarClass::PARAM;
    uint8_t m_Type = 0;
    uint8_t m_ClassFlags = 0;

protected:
    variable(const char* name, uint8_t type);
    explicit variable(detail::fixup_tag) {}
    /// Writes this part in a frame under class id 0, then the texts and the
    /// argument expression as objects of their own.
    void save_variable_part(IClassWriter* writer) const;
    bool fixup_variable_part(detail::fixup_context& ctx);
};

/// A variable whose value has type T.
template <class T>
class ENGINE_API var : public node_expr<T>, public variable {
public:
    static constexpr uint32_t type_code = make_type_code(ENodeKind::VARIABLE, type_index_of<T>, 0, 0, 0, 0, 0);

    /// A local, parameter or call argument: class 1 until set_class_flags;
    /// the expression's reference passes to the variable.
    var(const char* name, node_expr<T>* expr);
    /// An extern: the evaluator is not owned; `argExpr` (may be null) is.
    var(const char* name, extern_eval<T>* eval, node_expr<int>* argExpr, const char* externName);
    explicit var(detail::fixup_tag t) : node_expr<T>(t), variable(t) {}
    ~var() override;

    void add_ref() override { node::add_ref(); }
    void release() override { node::release(); }
    void describe(ksl::string& out) const override;
    void save(IClassWriter* writer) const override;

    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<T>* m_Expr = nullptr;
    extern_eval<T>* m_Eval = nullptr;
};

extern template class var<bool>;
extern template class var<int>;
extern template class var<float>;
extern template class var<vec3>;
extern template class var<vec4>;
extern template class var<mtx44>;
extern template class var<ksl::string>;

/// One extern value of the host.
template <class T>
class extern_eval {
public:
    virtual ~extern_eval() = default;
    virtual void evaluate(void* target, T* out, int32_t arg, void* user) = 0;
    /// Dependency bits that every variable bound to this value carries.
    virtual uint32_t flags() { return 0; }
    /// Release notification; the expression core never calls it.
    virtual void on_release() {}
};

/// The host's extern-variable table.
class ENGINE_API IExternVars {
public:
    virtual ~IExternVars();
    // The evaluator of an extern name, one finder per type; null when unknown.
    virtual extern_eval<bool>* find_bool(const char* name) = 0;
    virtual extern_eval<int>* find_int(const char* name) = 0;
    virtual extern_eval<float>* find_float(const char* name) = 0;
    virtual extern_eval<vec3>* find_vec3(const char* name) = 0;
    virtual extern_eval<vec4>* find_vec4(const char* name) = 0;
    virtual extern_eval<mtx44>* find_mtx44(const char* name) = 0;
    virtual extern_eval<ksl::string>* find_string(const char* name) = 0;
    /// A host operation that the expression core never calls.
    virtual void on_int(int32_t value) {}
    /// Predefined variable by index; null past the end.
    virtual variable* get_predefined(uint32_t index) { return nullptr; }
    virtual uint32_t get_predefined_count() { return 0; }

    /// The finder of T.
    template <class T>
    extern_eval<T>* find(const char* name);
};

template <>
inline extern_eval<bool>* IExternVars::find<bool>(const char* name)
{
    return find_bool(name);
}
template <>
inline extern_eval<int>* IExternVars::find<int>(const char* name)
{
    return find_int(name);
}
template <>
inline extern_eval<float>* IExternVars::find<float>(const char* name)
{
    return find_float(name);
}
template <>
inline extern_eval<vec3>* IExternVars::find<vec3>(const char* name)
{
    return find_vec3(name);
}
template <>
inline extern_eval<vec4>* IExternVars::find<vec4>(const char* name)
{
    return find_vec4(name);
}
template <>
inline extern_eval<mtx44>* IExternVars::find<mtx44>(const char* name)
{
    return find_mtx44(name);
}
template <>
inline extern_eval<ksl::string>* IExternVars::find<ksl::string>(const char* name)
{
    return find_string(name);
}

/// The first variable of the run of equal keys (name, and type unless
/// ETypeIndex::ANY); null when none. Counts are not changed.
ENGINE_API variable* find_var(const var_vector& vars, const char* name, uint32_t type);
/// As find_var, raising the found variable's count (the caller releases it).
ENGINE_API variable* find_var_ref(const var_vector& vars, const char* name, uint32_t type);
/// Inserts before every variable of equal name and type, so that the newest
/// is the one lookups find; the caller's reference passes to the vector.
ENGINE_API void insert_var(var_vector& vars, variable* v);
/// Releases every element and empties the vector.
ENGINE_API void release_vars(var_vector& vars);

} // namespace parser
