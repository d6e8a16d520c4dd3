#pragma once
// Statements, subtrees and node lists of the expression language.
//
// A parsed unit holds subtrees by name, each a statement list: host calls
// (node_function) with argument expressions and an optional nested block,
// subtree calls (node_call) with named arguments, and conditionals (node_if). The host walks them with the call iterator; the
// core never executes statements itself.
//
// Node lists take their list nodes (32-byte blocks: a header naming the pool,
// then next, previous and element) from one process-wide pool per kind
// (statement lists, host-call argument lists); each pool has its own lock,
// and the last list of a kind to detach frees that pool.
#include "enginecore/expr/Variable.h"

namespace parser {

struct subtree;
struct list_pool;

/// A doubly linked list of owned node pointers whose list nodes come from a
/// shared pool. Each element owns one reference to its node.
class ENGINE_API node_list {
public:
    enum EKind : uint32_t {
        STATEMENTS = 0,
        ARGS = 1,
    };

    struct link {
        link* m_Next;
        link* m_Prev;
        node* m_Node;
    };

    node_list() = default;
    node_list(const node_list&) = delete;
    node_list& operator=(const node_list&) = delete;
    /// Releases, clears and detaches whatever the owner left in it.
    ~node_list();

    /// Attaches to the statement-list pool (creating it on first use).
    void attach_statements();
    /// Attaches to the host-call argument-list pool.
    void attach_args();
    /// Appends a node; the caller's reference passes to the list.
    link* append_node(node* n);
    /// Releases every element in order, then returns every list node.
    void release_all();
    /// Leaves the pool; the last list of a kind frees the pool's pages.
    void detach();

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    link* first() const { return m_First; }
    link* last() const { return m_Last; }

    /// Pages the pool of a kind holds (0 when it does not exist), for tests.
    static uint32_t pool_pages(EKind kind);
    /// Blocks of that pool in use.
    static uint32_t pool_blocks_in_use(EKind kind);

    link* m_First = nullptr;
    link* m_Last = nullptr;
    uint32_t m_Count = 0;
    list_pool* m_Pool = nullptr;

private:
    void attach(EKind kind);
};

/// Base of every statement.
class ENGINE_API node_statement : public node {
public:
    node_statement();
    ~node_statement() override;
    /// Statements save only their node part: statement trees are not stored.
    void save(IClassWriter* writer) const override;
    /// Simplifies every statement of the body.
    virtual void simplify(bool with_params, void* user);

    node_list m_Body;
};

/// A conditional: m_Body when the condition is true, m_Else otherwise.
class ENGINE_API node_if : public node_statement {
public:
    /// The condition's reference passes to the node.
    explicit node_if(node_expr<bool>* cond);
    ~node_if() override;
    void simplify(bool with_params, void* user) override;

    node_expr<bool>* m_Cond = nullptr;
    node_list m_Else;
};

/// One call of a host function with its argument expressions.
class ENGINE_API node_function : public node_statement {
public:
    explicit node_function(const char* name);
    ~node_function() override;
    void simplify(bool with_params, void* user) override;

    ksl::string m_FuncName;
    node_list m_CallArgs; ///< argument expressions in source order
    ksl::string m_Text;   ///< text the parser may attach; not read by the core
};

/// One call of a subtree with named arguments.
class ENGINE_API node_call : public node_statement {
public:
    /// `callee` (may be null when the name was not found) carries the
    /// reference that the node keeps.
    explicit node_call(subtree* callee);
    ~node_call() override;
    void simplify(bool with_params, void* user) override;

    subtree* m_Subtree = nullptr;
    var_vector m_NamedArgs{EMem::PARSER}; ///< argument variables, class 1
};

/// One named statement list; not a node.
struct ENGINE_API subtree {
    explicit subtree(const char* name);
    subtree(const subtree&) = delete;
    subtree& operator=(const subtree&) = delete;

    void add_ref() { ++m_RefCount; }
    /// At 0 or below: releases the body's statements and frees the record.
    void release();

    node_list m_Body;
    ksl::string m_Name;
    int32_t m_RefCount = 1;
    void* m_User = nullptr; ///< handed to every evaluation by the iterator

private:
    ~subtree();
};

} // namespace parser
