// The console's command table, its statistics groups and the execution of
// one console line.
#include "enginecore/console/EngineConsole.h"

#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"
#include "enginecore/console/FloatingList.h"

#include "ConsoleText.h"

#include "ksl/codepage.h"
#include "vfsys/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* LOG_CATEGORY = "Console";

// Quoted text is protected from the splitting by these two bytes.
constexpr char QUOTED_SPACE = '\xFF';
constexpr char QUOTED_COMMA = '\xFE';

std::atomic<CEngineConsole*> g_EngineConsole{nullptr};

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\r'; }

/// An argument's text: without its opening quote and the quote at its new
/// end, with protected spaces and commas given back.
void UnquoteArgument(const char* token, char* out, uint32_t size)
{
    console::CopyBounded(out, token, size);
    size_t length = std::strlen(out);
    if (out[0] == '"') {
        std::memmove(out, out + 1, length);
        --length;
        if (length > 0 && out[length - 1] == '"')
            out[--length] = '\0';
    }
    for (char* p = out; *p != '\0'; ++p) {
        if (*p == QUOTED_COMMA)
            *p = ',';
        else if (*p == QUOTED_SPACE)
            *p = ' ';
    }
}

const char* TypeTag(int32_t type)
{
    switch (type) {
    case EVarType::FLOAT: return "float";
    case EVarType::INT: return "int";
    case EVarType::STRING: return "string";
    default: return nullptr;
    }
}

/// Appends printf-style text to `out` (capacity `size`), cutting at the end.
void Append(char* out, uint32_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* out, uint32_t size, const char* format, ...)
{
    const size_t used = std::strlen(out);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out + used, size - used, format, args);
    va_end(args);
}

} // namespace

CEngineConsole* GetEngineConsole() { return g_EngineConsole.load(std::memory_order_acquire); }

void SetEngineConsole(CEngineConsole* console) { g_EngineConsole.store(console, std::memory_order_release); }

void EngineConsoleCreate()
{
    if (GetEngineConsole() == nullptr)
        SetEngineConsole(new CEngineConsole());
}

void EngineConsoleDestroy()
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr)
        return;
    console->Shutdown();
    SetEngineConsole(nullptr);
    delete console;
}

CEngineConsole::CEngineConsole()
{
    m_Groups.push_back(new CVariableGroup("Console", 0, 0));
    m_CurrentGroup = m_Groups[0];
    PushGroup("Default display", 0);
    m_CurrentGroup = m_Groups[0];
}

CEngineConsole::~CEngineConsole()
{
    Shutdown();
    FreeHistory();
    if (GetEngineConsole() == this)
        SetEngineConsole(nullptr);
}

void CEngineConsole::Shutdown()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_StatisticsLock);
        for (CVariableGroup* group : m_Groups)
            delete group;
        m_Groups.clear();
        m_Registry.clear();
        m_NameIndex.clear();
        m_CurrentGroup = nullptr;
    }
    FreeCommands();
    delete m_HintList;
    m_HintList = nullptr;
}

void CEngineConsole::FreeCommands()
{
    for (SConsoleCommand* command : m_Commands) {
        delete[] command->m_Info;
        delete command;
    }
    m_Commands.clear();
}

ksl::pair<CVariableGroup*, CVariableGroup*> CEngineConsole::PushGroup(const char* name, int32_t defaultDisplay)
{
    CVariableGroup* previous = m_CurrentGroup;
    if (name == nullptr)
        return ksl::pair<CVariableGroup*, CVariableGroup*>(previous, nullptr);
    CVariableGroup* named = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_StatisticsLock);
        named = FindGroup(name);
        if (named == nullptr) {
            named = new CVariableGroup(name, m_NextGroupId++, defaultDisplay);
            m_Groups.push_back(named);
        }
    }
    m_CurrentGroup = named;
    return ksl::pair<CVariableGroup*, CVariableGroup*>(previous, named);
}

void CEngineConsole::IndexVariable(IVariable* variable)
{
    if (variable != nullptr && variable->IsVariable())
        m_NameIndex[variable->GetName()].push_back(variable);
}

void CEngineConsole::UnindexVariable(IVariable* variable)
{
    if (variable == nullptr || !variable->IsVariable())
        return;
    const auto it = m_NameIndex.find(variable->GetName());
    if (it == m_NameIndex.end())
        return;
    for (uint32_t i = it->second.size(); i-- > 0;)
        if (it->second[i] == variable)
            it->second.erase(it->second.begin() + i);
    if (it->second.empty())
        m_NameIndex.erase(it);
}

IVariable* CEngineConsole::LookUpVariable(const char* name) const
{
    const auto it = m_NameIndex.find(name);
    if (it == m_NameIndex.end())
        return nullptr;
    const ksl::vector<IVariable*>& candidates = it->second;
    if (candidates.size() == 1)
        return candidates[0];
    // The same name in several places: the first in group-list order wins.
    for (const CVariableGroup* group : m_Groups)
        for (IVariable* v : group->GetVariables())
            if (candidates.find(v) != candidates.npos)
                return v;
    return nullptr;
}

CVariableGroup* CEngineConsole::FindGroup(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (CVariableGroup* group : m_Groups)
        if (console::EqualNoCase(group->GetName(), name))
            return group;
    return nullptr;
}

bool CEngineConsole::RegisterCommand(const char* name, ConsoleCommandHandler handler, const SConsoleParam* params,
                                     uint32_t paramCount, uint32_t requiredCount, const char* info)
{
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= SConsoleCommand::NAME_SIZE || handler == nullptr ||
        requiredCount > paramCount || (paramCount > 0 && params == nullptr)) {
        LOG_FUNC(Log::ELevel::ERRR, LOG_CATEGORY, "CEngineConsole::RegisterCommand",
                 "Command '%s' refused: empty or too long name, no handler or bad parameters\n",
                 name != nullptr ? name : "");
        return false;
    }
    SConsoleCommand* command = new SConsoleCommand();
    console::CopyBounded(command->m_Name, name, SConsoleCommand::NAME_SIZE);
    command->m_Handler = handler;
    command->m_RequiredCount = requiredCount;
    command->m_Info = ksl::strdup(info);
    for (uint32_t i = 0; i < paramCount; ++i)
        command->m_Params.push_back(params[i]);
    std::lock_guard<std::recursive_mutex> lock(m_StatisticsLock);
    m_Commands.push_back(command);
    return true;
}

const SConsoleCommand* CEngineConsole::FindCommand(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const SConsoleCommand* command : m_Commands)
        if (std::strcmp(command->m_Name, name) == 0)
            return command;
    return nullptr;
}

void CEngineConsole::Trace(const char* format, ...) const
{
    if (m_TraceHook == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_TraceHook(text);
}

void CEngineConsole::GetUsage(const char* name, char* out, uint32_t capacity) const
{
    if (out == nullptr || capacity == 0)
        return;
    out[0] = '\0';
    if (const SConsoleCommand* command = FindCommand(name); command != nullptr) {
        Append(out, capacity, "USAGE: %s", command->m_Name);
        for (const SConsoleParam& p : command->m_Params) {
            Append(out, capacity, " ");
            if (p.m_Name != nullptr)
                Append(out, capacity, "%s:", p.m_Name);
            if (const char* tag = TypeTag(p.m_Type); tag != nullptr)
                Append(out, capacity, "<%s>", tag);
        }
        if (command->m_Info != nullptr)
            Append(out, capacity, " INFO: %s", command->m_Info);
        return;
    }
    if (IVariable* variable = FindVariable(name); variable != nullptr) {
        Append(out, capacity, "USAGE: %s", variable->GetName());
        if (const char* tag = TypeTag(variable->GetType()); tag != nullptr)
            Append(out, capacity, " %s", tag);
    }
}

void CEngineConsole::ExecuteCommand(const SConsoleCommand& command, char** tokens, uint32_t tokenCount, bool& result)
{
    ksl::vector<SConsoleParam> args(EMem::ENGINE);
    for (uint32_t i = 1; i < tokenCount && tokens[i][0] != '\0'; ++i) {
        if (args.size() >= command.m_Params.size()) {
            Trace("%s", command.m_Name);
            result = false;
            return;
        }
        SConsoleParam& arg = args.emplace_back();
        arg.m_Type = command.m_Params[args.size() - 1].m_Type;
        UnquoteArgument(tokens[i], arg.m_Text, SConsoleParam::TEXT_SIZE);
    }
    if (args.size() < command.m_RequiredCount || command.m_Handler(args) == 1) {
        char usage[1024];
        GetUsage(command.m_Name, usage, sizeof(usage));
        Trace("%s", usage);
    }
    result = true;
}

bool CEngineConsole::ExecuteLine(char* line)
{
    if (line == nullptr)
        return false;
    // The renderer's lock is taken here once the renderer front end exists.
    bool quoted = false;
    for (char* p = line; *p != '\0'; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (quoted && *p == ' ')
            *p = QUOTED_SPACE;
        else if (quoted && *p == ',')
            *p = QUOTED_COMMA;
    }
    ksl::vector<char*> tokens(EMem::ENGINE);
    for (char* p = line; *p != '\0';) {
        if (IsSeparator(*p)) {
            *p++ = '\0';
            continue;
        }
        tokens.push_back(p);
        while (*p != '\0' && !IsSeparator(*p))
            ++p;
    }
    if (tokens.empty())
        return false;

    const SConsoleCommand* command = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_StatisticsLock);
        command = FindCommand(tokens[0]);
    }
    if (command != nullptr) {
        bool result = false;
        ExecuteCommand(*command, tokens.data(), tokens.size(), result);
        return result;
    }

    IVariable* variable = FindVariable(tokens[0]);
    if (variable == nullptr) {
        Trace("%s", tokens[0]);
        return false;
    }
    CVariable* owned = dynamic_cast<CVariable*>(variable);
    if (owned != nullptr && (owned->GetFlags() & EVarFlags::BORROWED) != 0)
        return false;
    if (tokens.size() > 1) {
        char value[SConsoleParam::TEXT_SIZE];
        UnquoteArgument(tokens[1], value, sizeof(value));
        // A typed assignment goes through even while statistics are frozen.
        const bool frozen = IsFrozen();
        SetFrozen(false);
        if (owned != nullptr)
            owned->SetFromText(value);
        else
            SetVariableFromText(variable->GetType(), variable->GetValueLocation(), value);
        SetFrozen(frozen);
    }
    char16_t wide[512];
    const uint32_t n = variable->GetDisplayText(wide, 512);
    char narrow[512];
    narrow[ksl::utf16_to_cp1252(wide, n, narrow)] = '\0';
    Trace("%s", narrow);
    return true;
}
