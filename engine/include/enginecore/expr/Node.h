#pragma once
// Expression node model: every expression of a parsed script is a tree of
// reference-counted nodes in namespace parser.
//
// Ownership: a node is born with count 1, owned by its builder; building a
// parent moves the builder's references into it. Every operand pointer owns
// one reference. `release` deletes a node when its count falls below 1, which
// releases its operands in turn. Counts are plain integers: one tree is used
// by one thread at a time (evaluate may run on several threads at once unless
// the tree holds an extern variable with an argument expression).
//
// Memory: every node comes from one process-wide pool of 128-byte blocks
// (an 8-byte header naming the pool, 120 bytes of node), in pages of 1,024
// blocks, guarded by one lock. Every node class fits in 120 bytes (checked at
// compile time).
//
// Saved trees: `save` writes a node through the class writer under its type
// code; a "Linux64" image of nodes is loaded back in place by the fix-up
// (Fixup.h), so a node's layout is exactly what its save writes.
#include "enginecore/Export.h"
#include "enginecore/expr/TypeCodes.h"
#include "enginecore/math/Mtx44.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"

#include "ksl/string.h"

#include <cstddef>
#include <cstdint>

class IClassWriter;

namespace parser {

struct call_frame;

namespace detail {
struct fixup_context;
/// Tag of the constructors with which the fix-up gives a saved object its
/// class in place; they leave every field as it is in memory.
struct fixup_tag {};
} // namespace detail

/// Type index of each of the seven value types.
template <class T>
struct value_type;
template <>
struct value_type<bool> {
    static constexpr uint32_t index = ETypeIndex::BOOL;
};
template <>
struct value_type<int> {
    static constexpr uint32_t index = ETypeIndex::INT;
};
template <>
struct value_type<float> {
    static constexpr uint32_t index = ETypeIndex::FLOAT;
};
template <>
struct value_type<vec3> {
    static constexpr uint32_t index = ETypeIndex::VEC3;
};
template <>
struct value_type<vec4> {
    static constexpr uint32_t index = ETypeIndex::VEC4;
};
template <>
struct value_type<mtx44> {
    static constexpr uint32_t index = ETypeIndex::MTX44;
};
template <>
struct value_type<ksl::string> {
    static constexpr uint32_t index = ETypeIndex::STRING;
};

template <class T>
inline constexpr uint32_t type_index_of = value_type<T>::index;

/// Root of every node, expressions and statements alike.
class ENGINE_API node {
public:
    /// Largest node that a pool block holds.
    static constexpr size_t MAX_NODE_SIZE = 120;

    node() = default;
    node(const node&) = delete;
    node& operator=(const node&) = delete;
    virtual ~node();
    /// Writes the node through the class writer (see Fixup.h for loading).
    virtual void save(IClassWriter* writer) const;

    void add_ref() { ++m_RefCount; }
    /// Drops one reference; the node is deleted when its count falls below 1.
    void release()
    {
        if (--m_RefCount < 1)
            delete this;
    }

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
    // The fix-up builds nodes in place.
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}

    const char* m_Where = nullptr; ///< null in every node the system builds
    int32_t m_RefCount = 1;

protected:
    explicit node(detail::fixup_tag) {}
    /// Writes this part under class id 0: a null m_Where and the count 1, so
    /// that every loaded node starts with count 1.
    void save_node_part(IClassWriter* writer) const;
};

/// The untyped expression.
class ENGINE_API node_exp : public node {
public:
    /// Folds what is constant into one node. Takes the caller's reference and
    /// hands back one for the result; the caller stores it in place of this.
    virtual node_exp* simplify(bool with_params, void* user) = 0;
    /// Partial evaluation under a frame. Null: the value does not depend on
    /// anything the frame can change (the caller evaluates this node itself).
    /// Otherwise one new reference for the caller: this node or a new one.
    virtual node_exp* bind(const call_frame* frame, void* user) = 0;
    /// Writes the value to `out`, which points to a value of the node's type
    /// (a string receives it by assignment). `target` and `user` are handed
    /// unchanged to every operand and extern evaluator.
    virtual void evaluate(void* target, void* out, const call_frame* frame, void* user) = 0;
    /// True when the value is fixed regardless of frame and externs. A node
    /// answering false may replace its constant operands by constant nodes.
    virtual bool is_constant(bool with_params, void* user) = 0;
    /// A constant node (node_val of the node's type) holding the current
    /// value; `release` gives up the caller's reference to this node.
    virtual node_exp* make_value(bool release, const call_frame* frame, void* user) = 0;

    uint32_t m_Flags = 0; ///< dependency bits: the OR of the operands' flags

protected:
    node_exp() = default;
    explicit node_exp(detail::fixup_tag t) : node(t) {}
    /// Writes the node and node_exp parts, each in a frame under class id 0.
    void save_exp_part(IClassWriter* writer) const;
};

/// An expression whose value has type T.
template <class T>
class ENGINE_API node_expr : public node_exp {
public:
    using value_t = T;
    static constexpr uint32_t result_type = type_index_of<T>;

    node_exp* simplify(bool with_params, void* user) override;
    bool is_constant(bool with_params, void* user) override;
    node_exp* make_value(bool release, const call_frame* frame, void* user) override;

    /// evaluate with the value type spelled out.
    void eval(void* target, T* out, const call_frame* frame, void* user) { evaluate(target, out, frame, user); }
    /// The value under no frame and no target.
    T value(void* user = nullptr)
    {
        T v{};
        evaluate(nullptr, &v, nullptr, user);
        return v;
    }

protected:
    node_expr() = default;
    explicit node_expr(detail::fixup_tag t) : node_exp(t) {}
};

extern template class node_expr<bool>;
extern template class node_expr<int>;
extern template class node_expr<float>;
extern template class node_expr<vec3>;
extern template class node_expr<vec4>;
extern template class node_expr<mtx44>;
extern template class node_expr<ksl::string>;

/// Writes a whole tree: registers the root as an object and saves it when it
/// is new. Nothing for a null root.
ENGINE_API void save_tree(IClassWriter* writer, const node* root);

/// State of the node pool, for tests and statistics.
struct node_pool_info {
    uint32_t m_Pages;          ///< pages held
    uint32_t m_InUse;          ///< blocks in use
    uint32_t m_Free;           ///< blocks on the free list
    bool m_FreeInAddressOrder; ///< the free list runs in ascending addresses
};
ENGINE_API node_pool_info get_node_pool_info();

} // namespace parser
