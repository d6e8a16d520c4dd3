// Services table: expression evaluation, the words and switches the table
// keeps for the game library, and the editor rows that need the table's own
// switch. The editor does not exist in this engine: its rows answer their
// "no editor" results.
#include "enginecore/gamescript/expression/Expression.h"
#include "enginecore/services/Tools.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_BenchmarkMode{0};
std::atomic<bool> g_KeyInputBlocked{false};
std::atomic<int32_t> g_FilmLoadMode{0};
std::atomic<int32_t> g_ConsoleDisplayOptionA{0};
std::atomic<int32_t> g_ConsoleDisplayOptionB{0};
} // namespace

void ITools::DebugTrace(...) {}

void ITools::SetBenchmarkMode(int32_t value) { g_BenchmarkMode.store(value); }

void ITools::EvaluateExpression(SExpressionValue& out, const ksl::string_base<char>& text)
{
    ExpressionVariableManager* vars = ExpressionVariableManager::GetGameVariables();
    if (vars == nullptr)
        return;
    SExpressionValue value = ::EvaluateExpression(text.c_str(), vars);
    if (value.m_Kind == SExpressionValue::EKind::NUMBER)
        out = SExpressionValue::Number(value.m_Number);
    else if (value.m_Kind == SExpressionValue::EKind::TEXT)
        out = SExpressionValue::Text(value.GetText());
}

float ITools::GetExpressionVariable(const ksl::string_base<char>& name)
{
    ExpressionVariableManager* vars = ExpressionVariableManager::GetGameVariables();
    CExpressionVariable* var = vars != nullptr ? vars->FindVariable(name.c_str()) : nullptr;
    return var != nullptr ? var->Evaluate().m_Number : 0.0f;
}

CExpressionVariable* ITools::SetExpressionVariable(const ksl::string_base<char>& name, float value)
{
    ExpressionVariableManager* vars = ExpressionVariableManager::GetGameVariables();
    CExpressionVariable* var = vars != nullptr ? vars->FindVariable(name.c_str()) : nullptr;
    if (var != nullptr)
        var->SetValue(SExpressionValue::Number(value));
    return var;
}

void ITools::ClearExpressionVariables()
{
    if (ExpressionVariableManager* vars = ExpressionVariableManager::GetGameVariables())
        vars->Clear();
}

void* ITools::BlockKeyInput(intptr_t, intptr_t, intptr_t)
{
    g_KeyInputBlocked.store(true);
    return nullptr;
}

void* ITools::UnblockKeyInput(intptr_t, intptr_t, intptr_t)
{
    g_KeyInputBlocked.store(false);
    return nullptr;
}

bool ITools::IsKeyInputBlocked() { return g_KeyInputBlocked.load(); }

void ITools::SetFilmLoadMode(int32_t value) { g_FilmLoadMode.store(value); }
int32_t ITools::GetFilmLoadMode() { return g_FilmLoadMode.load(); }

void ITools::SetEditorOptionsEnabled(int32_t enabled) { m_EditorOptions = uint32_t(enabled); }

int32_t ITools::GetEditorRenderOption(const char*, int32_t, int32_t)
{
    // Needs the editor as well as the switch; without the editor always -1.
    return -1;
}

ksl::string_base<char> ITools::GetNotImplementedText() { return ksl::string_base<char>("<not implemented>"); }

void ITools::SetConsoleDisplayOptionA(int32_t value) { g_ConsoleDisplayOptionA.store(value); }
void ITools::SetConsoleDisplayOptionB(int32_t value) { g_ConsoleDisplayOptionB.store(value); }

bool ITools::IsResourceGatherMode() { return false; }
