// Named variables of the expression language and their save form: a count,
// then per variable its name, its kind and its number or text.
#include "enginecore/game/Game.h"
#include "enginecore/gamescript/expression/Expression.h"
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"

#include "vfsys/Log.h"

#include <new>

CExpressionVariable::CExpressionVariable(const char* name) : m_Name(name != nullptr ? name : "")
{
    m_Kind = EExpressionNode::VARIABLE;
    m_Value = SExpressionValue::Number(0.0f);
}

ExpressionVariableManager::~ExpressionVariableManager() { Clear(); }

CExpressionVariable* ExpressionVariableManager::FindVariable(const char* name) const
{
    const char* wanted = name != nullptr ? name : "";
    for (CExpressionVariable* v : m_Variables)
        if (v->GetName() == wanted)
            return v;
    return nullptr;
}

CExpressionVariable* ExpressionVariableManager::GetVariable(const char* name)
{
    if (CExpressionVariable* v = FindVariable(name))
        return v;
    CExpressionVariable* v = new (std::nothrow) CExpressionVariable(name);
    if (v != nullptr)
        m_Variables.push_back(v);
    return v;
}

void ExpressionVariableManager::Clear()
{
    for (CExpressionVariable* v : m_Variables)
        delete v;
    m_Variables.clear();
}

void ExpressionVariableManager::Save(ISGChunk* chunk) const
{
    if (chunk == nullptr)
        return;
    chunk->SaveInt(int32_t(m_Variables.size()));
    for (const CExpressionVariable* v : m_Variables) {
        const SExpressionValue& value = v->GetValue();
        chunk->SaveString(v->GetName().c_str());
        chunk->SaveInt(value.m_Kind);
        if (value.m_Kind == SExpressionValue::EKind::NUMBER)
            chunk->SaveFloat(value.m_Number);
        else if (value.m_Kind == SExpressionValue::EKind::TEXT)
            chunk->SaveString(value.GetText());
    }
}

void ExpressionVariableManager::Load(ISGChunk* chunk)
{
    if (chunk == nullptr)
        return;
    Clear();
    const int32_t count = chunk->LoadInt();
    // Each variable takes at least a name count and a kind: 6 bytes. A child
    // chunk bounds the count by what it holds; a root (its bytes left read
    // 1) by the data left in its stream.
    CSGChunk* saved = dynamic_cast<CSGChunk*>(chunk);
    const int64_t left = saved != nullptr ? saved->GetPayloadLeft() : int64_t(chunk->GetBytesLeft());
    if (count < 0 || count > MAX_SAVED_VARIABLES || (left >= 0 && count > left / 6)) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "ExpressionVariableManager::Load",
                 "Variable count %d does not fit the saved data\n", count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        ksl::string_base<char> name = chunk->LoadString();
        const int32_t kind = chunk->LoadInt();
        if (name.length() > MAX_SAVED_NAME || kind < SExpressionValue::EKind::NONE ||
            kind > SExpressionValue::EKind::TEXT) {
            LOG_FUNC(Log::ELevel::ERRR, "CLOG", "ExpressionVariableManager::Load",
                     "Damaged variable %d (name of %u bytes, kind %d); loading stops\n", i, name.length(), kind);
            return;
        }
        SExpressionValue value;
        if (kind == SExpressionValue::EKind::NUMBER)
            value = SExpressionValue::Number(chunk->LoadFloat());
        else if (kind == SExpressionValue::EKind::TEXT)
            value = SExpressionValue::Text(chunk->LoadString().c_str());
        if (CExpressionVariable* v = GetVariable(name.c_str()))
            v->SetValue(value);
    }
}

ExpressionVariableManager* ExpressionVariableManager::GetGameVariables()
{
    CGame* game = CGame::GetGame();
    return game != nullptr ? &game->GetExpressionVariables() : nullptr;
}
