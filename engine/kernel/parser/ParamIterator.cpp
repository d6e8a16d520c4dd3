#include "enginecore/parser/ParamIterator.h"

#include "ParserLog.h"

#include "enginecore/expr/EvalGuard.h"
#include "enginecore/parser/CallIterator.h"

#include "vfsys/LogMessage.h"

namespace parser {

namespace {

node_exp* argument(const node_list::link* l) { return l != nullptr ? static_cast<node_exp*>(l->m_Node) : nullptr; }

} // namespace

void param_iterator::position(call_iterator& it, uint32_t index)
{
    m_It = &it;
    m_ArgList = nullptr;
    m_Cur = nullptr;
    m_Frame = nullptr;
    m_Index = 0;
    node_function* call = it.m_Current;
    if (call == nullptr || call->m_CallArgs.size() <= index)
        return;
    node_list::link* l = call->m_CallArgs.first();
    for (uint32_t i = 0; i < index; ++i)
        l = l->m_Next;
    m_ArgList = &call->m_CallArgs;
    m_Cur = l;
    m_Frame = it.current_frame();
    m_Index = index;
}

void param_iterator::next_param()
{
    if (m_Cur != nullptr)
        m_Cur = m_Cur->m_Next;
    ++m_Index;
}

template <class T>
bool param_iterator::read(T& out)
{
    if (m_ArgList == nullptr)
        return false;
    node_expr<T>* e = dynamic_cast<node_expr<T>*>(argument(m_Cur));
    if (e == nullptr)
        return false;
    e->evaluate(nullptr, &out, m_Frame, m_It != nullptr ? m_It->m_User : nullptr);
    flush_eval_error();
    return true;
}

bool param_iterator::get_bool()
{
    bool v = false;
    if (read(v))
        return v;
    dump_error("a bool");
    return false;
}

int32_t param_iterator::get_int()
{
    int v = 0;
    if (read(v))
        return v;
    dump_error("an int");
    return 0;
}

float param_iterator::get_float()
{
    float v = 0.0f;
    if (read(v))
        return v;
    int i = 0;
    if (read(i))
        return float(i);
    dump_error("a float");
    return 0.0f;
}

vec3 param_iterator::get_vec3()
{
    vec3 v{};
    if (read(v))
        return v;
    dump_error("a vec3");
    return vec3{};
}

vec4 param_iterator::get_vec4()
{
    vec4 v{};
    if (read(v))
        return v;
    dump_error("a vec4");
    return vec4{};
}

ksl::string param_iterator::get_string()
{
    ksl::string v;
    v.reserve(64);
    if (read(v))
        return v;
    dump_error("a string");
    return ksl::string();
}

bool param_iterator::is_int() const
{
    return m_ArgList != nullptr && dynamic_cast<node_expr<int>*>(argument(m_Cur)) != nullptr;
}

bool param_iterator::is_float() const
{
    return m_ArgList != nullptr && dynamic_cast<node_expr<float>*>(argument(m_Cur)) != nullptr;
}

void param_iterator::dump_error(const char* typeText) const
{
    if (!Log::IsEnabled(Log::ELevel::ERRR, detail::LOG_CATEGORY))
        return;
    const node_function* call = m_It != nullptr ? m_It->m_Current : nullptr;
    CLogMessage msg(Log::ELevel::ERRR, detail::LOG_CATEGORY, detail::LOG_SOURCE, __LINE__,
                    "parser::param_iterator::dump_error");
    msg.Print("Param %i in function %s() is not %s\n", int(m_Index), call != nullptr ? call->m_FuncName.c_str() : "",
              typeText);
    if (call != nullptr && call->m_Where != nullptr)
        msg.PrintContinued("    in %s\n", call->m_Where);
}

} // namespace parser
