#include "enginecore/render/vars/RenderScript.h"

#include "VarLog.h"
#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"
#include "enginecore/parser/Unit.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"

#include <atomic>
#include <cstring>
#include <strings.h>

namespace {

std::atomic<parser::IExternVars*> s_ExternTable{nullptr};

/// The variable type of an argument expression; NONE for any other type.
uint16_t ExpressionType(parser::node* n)
{
    if (dynamic_cast<parser::node_expr<int>*>(n) != nullptr)
        return EVarType::INT;
    if (dynamic_cast<parser::node_expr<float>*>(n) != nullptr)
        return EVarType::FLOAT;
    if (dynamic_cast<parser::node_expr<vec3>*>(n) != nullptr)
        return EVarType::VEC3;
    if (dynamic_cast<parser::node_expr<vec4>*>(n) != nullptr)
        return EVarType::VEC4;
    return EVarType::NONE;
}

template <class T>
void Run(parser::node_exp* expr, CVar* var, void* context, CVarSet* set)
{
    T value{};
    expr->evaluate(context, &value, nullptr, set);
    if (void* p = set->GetValuePtr(var->m_ValueIndex, sizeof(T))) {
        std::memcpy(p, &value, sizeof(T));
        set->Queue();
    }
}

} // namespace

void CRenderScript::SetExternTable(parser::IExternVars* table)
{
    s_ExternTable.store(table, std::memory_order_release);
}

parser::IExternVars* CRenderScript::GetExternTable() { return s_ExternTable.load(std::memory_order_acquire); }

CRenderScript::~CRenderScript() { Clear(); }

void CRenderScript::Clear()
{
    for (uint32_t i = m_Items.size(); i > 0; --i) {
        m_Items[i - 1].m_Expr->release();
        m_Items[i - 1].m_Var->Release();
    }
    m_Items.clear();
}

void CRenderScript::Reload()
{
    Clear();
    const ksl::string path = m_Path;
    if (!path.empty())
        Load(path.c_str());
}

void CRenderScript::Load(const char* path)
{
    if (g_VarMgr == nullptr || path == nullptr)
        return;
    CVarSet* set = g_VarMgr->GetDefaultVarSet();
    parser::unit* unit = ParseUnit(path, GetExternTable(), nullptr, true, set);
    if (unit == nullptr)
        return;
    parser::subtree* main = unit->find_function("main");
    unit->release();
    if (main == nullptr)
        return;
    main->m_User = set;

    parser::call_iterator it;
    it.start(main);
    for (it.next(); it.m_Current != nullptr; it.advance()) {
        parser::node_function* call = it.m_Current;
        if (strcasecmp(call->m_FuncName.c_str(), "set") != 0)
            continue;
        const ksl::string name =
            call->m_CallArgs.size() > 0 ? parser::param_iterator(it, 0).get_string() : ksl::string();
        parser::node* argument = call->m_CallArgs.size() >= 2 ? call->m_CallArgs.first()->m_Next->m_Node : nullptr;
        const uint16_t type = argument != nullptr ? ExpressionType(argument) : uint16_t(EVarType::NONE);
        if (type == EVarType::NONE) {
            VarLog("WARN", "[FrameScript] Unsupported type in '%s' for '%s' var\n", path, name.c_str());
            continue;
        }
        // The item holds a reference: a variable released by its owner while
        // the script still writes it would otherwise be written after its end.
        CVar* var = g_VarMgr->FindVar(name.c_str(), type, true);
        parser::node_exp* expr = nullptr;
        if (var != nullptr) {
            parser::node_exp* source = static_cast<parser::node_exp*>(argument);
            expr = source->bind(it.current_frame(), set);
            if (expr == nullptr)
                expr = source->make_value(false, it.current_frame(), set);
        }
        if (var == nullptr || expr == nullptr) {
            if (var != nullptr)
                var->Release();
            VarLog("WARN", "[FrameScript] Unknown var '%s' in '%s'\n", name.c_str(), path);
            continue;
        }
        m_Items.push_back(SItem{var, expr});
    }
    main->release();
    m_Path = path;
}

void CRenderScript::Execute(void* context, CVarSet* set)
{
    if (set == nullptr)
        return;
    for (const SItem& item : m_Items) {
        switch (item.m_Var->m_Type) {
        case EVarType::INT: Run<int32_t>(item.m_Expr, item.m_Var, context, set); break;
        case EVarType::FLOAT: Run<float>(item.m_Expr, item.m_Var, context, set); break;
        case EVarType::VEC3: Run<vec3>(item.m_Expr, item.m_Var, context, set); break;
        case EVarType::VEC4: Run<vec4>(item.m_Expr, item.m_Var, context, set); break;
        default: break;
        }
    }
}
