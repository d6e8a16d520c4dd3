#pragma once
// Shared rules of the node classes: type descriptors of their saved layout,
// saving operands, the rebuild rule of bind, the constant rule of nodes with
// several operands, and what the fix-up checks.
#include "enginecore/expr/Node.h"
#include "enginecore/kernel/ClassWriter.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace parser {
class IExternVars;
}

namespace parser::detail {

/// Class and layout flags of a node's outermost frame: a polymorphic class
/// whose virtual-table pointer starts it.
constexpr uint32_t CLASS_FLAGS = 1;
constexpr uint32_t LAYOUT_FLAGS = 1;

/// {vtable, m_Where, m_RefCount}
const uint64_t* node_layout();
/// node as base, m_Flags
const uint64_t* exp_layout();
/// node_exp as base, then `count` operand pointers (1 to 5).
const uint64_t* operands_layout(int count);
/// The layout of a ksl::string field {buffer, length, capacity}.
const uint64_t* string_layout();

/// Opens the outermost frame of a node under its type code (complete class).
inline ClassWriterClassGuard begin_node(IClassWriter* w, uint32_t code, const uint64_t* layout)
{
    w->SetCompleteClass();
    return w->BeginClassLayout(code, layout, CLASS_FLAGS, LAYOUT_FLAGS);
}

/// Writes an operand that the writer has not written yet (nothing for null).
void save_operand(IClassWriter* w, const node* op);

/// The rebuild rule of bind over the operands, in field order: null when
/// every operand is fixed, this node (count raised) when every operand binds
/// to itself, else make(results...) carrying the results' references.
template <class Self, class Make, class... Ops, size_t... I>
node_exp* bind_rule_impl(Self* self, const call_frame* frame, void* user, Make make, std::index_sequence<I...>,
                         Ops*... ops)
{
    constexpr size_t N = sizeof...(Ops);
    node_exp* cur[N] = {ops...};
    node_exp* res[N] = {ops->bind(frame, user)...};
    bool any = false;
    for (size_t i = 0; i < N; ++i)
        any = any || res[i] != nullptr;
    if (!any)
        return nullptr;
    for (size_t i = 0; i < N; ++i)
        if (res[i] == nullptr)
            res[i] = cur[i]->make_value(false, frame, user);
    bool same = true;
    for (size_t i = 0; i < N; ++i)
        same = same && res[i] == cur[i];
    if (same) {
        for (size_t i = 0; i < N; ++i)
            res[i]->release();
        self->add_ref();
        return self;
    }
    return make(static_cast<Ops*>(res[I])...);
}

template <class Self, class Make, class... Ops>
node_exp* bind_rule(Self* self, const call_frame* frame, void* user, Make make, Ops*... ops)
{
    return bind_rule_impl(self, frame, user, make, std::index_sequence_for<Ops...>{}, ops...);
}

/// The constant rule of nodes with several operands: every operand is asked
/// in field order; when not all are constant, each constant one is replaced
/// by its constant node.
template <class... Ops>
bool constant_rule(bool with_params, void* user, Ops*&... fields)
{
    const bool constant[] = {fields->is_constant(with_params, user)...};
    bool all = true;
    for (bool c : constant)
        all = all && c;
    if (all)
        return true;
    size_t i = 0;
    ((constant[i++] ? (void)(fields = static_cast<Ops*>(fields->make_value(true, nullptr, user))) : (void)0), ...);
    return false;
}

/// Releases an operand field and clears it.
template <class T>
void release_field(T*& field)
{
    if (field != nullptr) {
        field->release();
        field = nullptr;
    }
}

/// What the fix-up knows while it checks one object of an image.
struct fixup_context {
    IExternVars* m_Externs = nullptr;
    /// Checks that an operand field names a node object of the image whose
    /// result type is `type` (null only when `optional`), and records the
    /// edge for the cycle test. False with a log line otherwise. The field's
    /// bytes are read as a plain address: converting an unchecked value to
    /// a node pointer (even to a base class) is undefined behaviour.
    template <class N>
    bool operand(N* const& field, uint32_t type, bool optional)
    {
        const void* raw = nullptr;
        std::memcpy(&raw, &field, sizeof(raw));
        return operand_at(raw, type, optional);
    }
    bool operand_at(const void* raw, uint32_t type, bool optional);
    /// Checks that `p` names a text object of the image ending inside it.
    bool text(const char* p);
    /// Reports a field that a sound image cannot hold.
    bool bad(const char* what);

    const void* m_Object = nullptr;
    uint32_t m_Code = 0;
};

} // namespace parser::detail
