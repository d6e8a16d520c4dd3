#include "enginecore/expr/Statement.h"

namespace parser {

namespace {

void simplify_statements(node_list& list, bool with_params, void* user)
{
    for (node_list::link* l = list.first(); l != nullptr; l = l->m_Next)
        static_cast<node_statement*>(l->m_Node)->simplify(with_params, user);
}

} // namespace

// ---- node_statement ----------------------------------------------------------------------

node_statement::node_statement() { m_Body.attach_statements(); }

node_statement::~node_statement()
{
    m_Body.release_all();
    m_Body.detach();
}

void node_statement::save(IClassWriter* w) const { node::save(w); }

void node_statement::simplify(bool with_params, void* user) { simplify_statements(m_Body, with_params, user); }

// ---- node_if -------------------------------------------------------------------------------

node_if::node_if(node_expr<bool>* cond) : m_Cond(cond) { m_Else.attach_statements(); }

node_if::~node_if()
{
    if (m_Cond != nullptr) {
        m_Cond->release();
        m_Cond = nullptr;
    }
    m_Else.release_all();
    m_Else.detach();
}

void node_if::simplify(bool with_params, void* user)
{
    simplify_statements(m_Body, with_params, user);
    if (m_Cond != nullptr && m_Cond->is_constant(with_params, user))
        m_Cond = static_cast<node_expr<bool>*>(m_Cond->make_value(true, nullptr, user));
    simplify_statements(m_Else, with_params, user);
}

// ---- node_function -------------------------------------------------------------------------

node_function::node_function(const char* name) : m_FuncName(name) { m_CallArgs.attach_args(); }

node_function::~node_function()
{
    m_CallArgs.release_all();
    m_Text.clear();
    m_CallArgs.detach();
    m_FuncName.clear();
}

void node_function::simplify(bool with_params, void* user)
{
    simplify_statements(m_Body, with_params, user);
    for (node_list::link* l = m_CallArgs.first(); l != nullptr; l = l->m_Next)
        l->m_Node = static_cast<node_exp*>(l->m_Node)->simplify(with_params, user);
}

// ---- node_call ---------------------------------------------------------------------------

node_call::node_call(subtree* callee) : m_Subtree(callee) {}

node_call::~node_call()
{
    if (m_Subtree != nullptr) {
        m_Subtree->release();
        m_Subtree = nullptr;
    }
    release_vars(m_NamedArgs);
}

void node_call::simplify(bool, void*) {}

// ---- subtree -------------------------------------------------------------------------------

subtree::subtree(const char* name) : m_Name(name) { m_Body.attach_statements(); }

subtree::~subtree()
{
    m_Body.release_all();
    m_Name.clear();
    m_Body.detach();
}

void subtree::release()
{
    if (--m_RefCount <= 0)
        delete this;
}

static_assert(sizeof(node_function) <= node::MAX_NODE_SIZE && sizeof(node_if) <= node::MAX_NODE_SIZE &&
                  sizeof(node_call) <= node::MAX_NODE_SIZE,
              "every node fits a pool block");

} // namespace parser
