#pragma once
// Constants, vector constructors and component extractions of the
// expression language (see Node.h for ownership and the shared rules).
#include "enginecore/expr/Node.h"

namespace parser {

/// A constant.
template <class T>
class ENGINE_API node_val : public node_expr<T> {
public:
    static constexpr uint32_t type_code = make_type_code(ENodeKind::CONSTANT, type_index_of<T>, 0, 0, 0, 0, 0);

    /// The type's initial value: false, 0, 0.0, zero vectors, the identity,
    /// the empty string.
    node_val();
    explicit node_val(const T& value);
    explicit node_val(detail::fixup_tag t) : node_expr<T>(t) {}
    ~node_val() override;

    void save(IClassWriter* writer) const override;
    node_exp* simplify(bool with_params, void* user) override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    node_exp* make_value(bool release, const call_frame* frame, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    T m_Value;
};

extern template class node_val<bool>;
extern template class node_val<int>;
extern template class node_val<float>;
extern template class node_val<vec3>;
extern template class node_val<vec4>;
extern template class node_val<mtx44>;
extern template class node_val<ksl::string>;

/// (x, y, z) from three float expressions.
class ENGINE_API node_vec3 : public node_expr<vec3> {
public:
    static constexpr uint32_t type_code = make_type_code(ENodeKind::VEC3, ETypeIndex::VEC3, 0, 0, 0, 0, 0);

    node_vec3(node_expr<float>* x, node_expr<float>* y, node_expr<float>* z);
    /// (v, v, v): holds the operand three times (its count is raised by 2).
    explicit node_vec3(node_expr<float>* v);
    explicit node_vec3(detail::fixup_tag t) : node_expr<vec3>(t) {}
    ~node_vec3() override;

    void save(IClassWriter* writer) const override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<float>* m_X = nullptr;
    node_expr<float>* m_Y = nullptr;
    node_expr<float>* m_Z = nullptr;
};

/// (x, y, z, w) from four floats, or (xyz, w) from a vec3 and a float.
class ENGINE_API node_vec4 : public node_expr<vec4> {
public:
    static constexpr uint32_t type_code = make_type_code(ENodeKind::VEC4, ETypeIndex::VEC4, 0, 0, 0, 0, 0);

    node_vec4(node_expr<float>* x, node_expr<float>* y, node_expr<float>* z, node_expr<float>* w);
    node_vec4(node_expr<vec3>* xyz, node_expr<float>* w);
    explicit node_vec4(detail::fixup_tag t) : node_expr<vec4>(t) {}
    ~node_vec4() override;

    void save(IClassWriter* writer) const override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<float>* m_X = nullptr;
    node_expr<float>* m_Y = nullptr;
    node_expr<float>* m_Z = nullptr;
    node_expr<float>* m_W = nullptr;
    node_expr<vec3>* m_XYZ = nullptr;
};

/// Component m_Index (0-2 of a vec3, 0-3 of a vec4) of the operand, or the
/// first three components of a vec4 (R = vec3; m_Index holds 4, unused).
template <class R, class S>
class ENGINE_API node_extract : public node_expr<R> {
public:
    static constexpr uint32_t type_code =
        make_type_code(ENodeKind::EXTRACT, type_index_of<R>, 0, 0, 0, 0, type_index_of<S>);

    /// The index must lie in 0-2 (vec3 source) or 0-3 (vec4 source).
    node_extract(node_expr<S>* arg, int32_t index);
    explicit node_extract(detail::fixup_tag t) : node_expr<R>(t) {}
    ~node_extract() override;

    void save(IClassWriter* writer) const override;
    node_exp* bind(const call_frame* frame, void* user) override;
    void evaluate(void* target, void* out, const call_frame* frame, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    bool fixup_check(detail::fixup_context& ctx);

    node_expr<S>* m_Arg1 = nullptr;
    int32_t m_Index = 0;
};

extern template class node_extract<float, vec3>;
extern template class node_extract<float, vec4>;
extern template class node_extract<vec3, vec4>;

} // namespace parser
