#include "enginecore/parser/CallIterator.h"

#include "ParserLog.h"

#include "enginecore/expr/EvalGuard.h"

namespace parser {

void call_iterator::start_list(node_list* body, const call_frame* parent, void* user)
{
    m_Current = nullptr;
    m_Depth = 0;
    for (int32_t i = 0; i < MAX_LEVELS; ++i) {
        m_Owners[i] = nullptr;
        m_Pos[i] = nullptr;
    }
    m_Owners[0] = body;
    m_Pos[0] = body != nullptr ? body->first() : nullptr;
    m_Level = 0;
    m_Frames[0].m_Args = nullptr;
    m_Frames[0].m_Parent = parent;
    m_EntryDepth[0] = 0;
    m_User = user;
}

void call_iterator::start(subtree* s)
{
    start_list(s != nullptr ? &s->m_Body : nullptr, nullptr, s != nullptr ? s->m_User : nullptr);
}

void call_iterator::start_nested(const call_iterator& outer)
{
    start_list(outer.m_Current != nullptr ? &outer.m_Current->m_Body : nullptr, outer.current_frame(), outer.m_User);
}

void call_iterator::stop()
{
    m_Current = nullptr;
    m_Depth = 0;
    m_Pos[0] = nullptr;
    m_Level = 0;
}

void call_iterator::next()
{
    for (;;) {
        while (m_Pos[m_Depth] == nullptr) {
            if (m_Depth == 0) {
                m_Current = nullptr;
                return;
            }
            --m_Depth;
            if (m_Depth < m_EntryDepth[m_Level])
                --m_Level; // the subtree call has returned
            m_Pos[m_Depth] = m_Pos[m_Depth]->m_Next;
        }

        node* statement = m_Pos[m_Depth]->m_Node;
        if (node_function* call = dynamic_cast<node_function*>(statement)) {
            m_Current = call;
            return;
        }
        if (node_call* call = dynamic_cast<node_call*>(statement)) {
            if (call->m_Subtree == nullptr) {
                m_Pos[m_Depth] = m_Pos[m_Depth]->m_Next;
                continue;
            }
            if (m_Depth + 1 >= MAX_LEVELS || m_Level + 1 >= MAX_LEVELS) {
                // Nothing but a runaway recursion goes this deep; going on
                // would overrun the walk's fixed levels.
                PARSER_LOG_FN(Log::ELevel::ERRR, "parser::call_iterator::next",
                              "call of subtree '%s' nested deeper than %d levels; walk ended\n",
                              call->m_Subtree->m_Name.c_str(), int(MAX_LEVELS));
                stop();
                return;
            }
            ++m_Depth;
            m_Owners[m_Depth] = &call->m_Subtree->m_Body;
            m_Pos[m_Depth] = call->m_Subtree->m_Body.first();
            m_Frames[m_Level].m_Args = &call->m_NamedArgs;
            ++m_Level;
            m_Frames[m_Level].m_Parent = &m_Frames[m_Level - 1];
            m_EntryDepth[m_Level] = m_Depth;
            continue;
        }
        if (node_if* cond = dynamic_cast<node_if*>(statement)) {
            if (m_Depth + 1 >= MAX_LEVELS) {
                PARSER_LOG_FN(Log::ELevel::ERRR, "parser::call_iterator::next",
                              "conditional nested deeper than %d levels; walk ended\n", int(MAX_LEVELS));
                stop();
                return;
            }
            bool value = false;
            if (cond->m_Cond != nullptr)
                cond->m_Cond->evaluate(nullptr, &value, current_frame(), m_User);
            flush_eval_error();
            ++m_Depth;
            m_Owners[m_Depth] = value ? &cond->m_Body : &cond->m_Else;
            m_Pos[m_Depth] = m_Owners[m_Depth]->first();
            continue;
        }
        m_Pos[m_Depth] = m_Pos[m_Depth]->m_Next; // no other statement kind exists
    }
}

void call_iterator::advance()
{
    if (m_Current == nullptr || m_Pos[m_Depth] == nullptr)
        return;
    m_Pos[m_Depth] = m_Pos[m_Depth]->m_Next;
    next();
}

} // namespace parser
