// Console variables: storage of values, listing in the statistics groups,
// aliases and counted variables.
#include "enginecore/console/Variable.h"

#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/VariableGroup.h"

#include "ConsoleText.h"

#include "ksl/codepage.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

void* AllocValue(size_t size) { return std::calloc(1, size); }

/// The current group for a new variable: the console page sends its
/// variables to the second group, "Default display".
CVariableGroup* GroupForNewVariable(CEngineConsole* console)
{
    if (console == nullptr)
        return nullptr;
    CVariableGroup* group = console->GetCurrentGroup();
    if (group != nullptr && group->GetId() == 0 && console->GetGroups().size() > 1)
        group = console->GetGroups()[1];
    return group;
}

/// Takes a variable or alias off a group it is leaving, graph included, so
/// that the group keeps no pointer to it.
void LeaveGroup(CVariableGroup* group, IVariable* variable, SVariableGraph*& graph)
{
    if (group == nullptr)
        return;
    if (graph != nullptr)
        group->RemoveGraph(graph);
    delete graph;
    graph = nullptr;
    group->Hide(variable);
    group->RemoveVariable(variable);
}

float ReadFloat(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    float value = 0.0f;
    const char* end = text + std::strlen(text);
    if (std::from_chars(text, end, value, std::chars_format::general).ec != std::errc())
        return 0.0f;
    return value;
}

int32_t ReadInt(const char* text)
{
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 0);
    // Out of range saturates, as a 32-bit strtol does.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

} // namespace

namespace console {

uint32_t WidenInto(const char* text, char16_t* buffer, uint32_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    uint32_t n = 0;
    for (; n + 1 < capacity && text[n] != '\0'; ++n)
        buffer[n] = ksl::cp1252_to_utf16(static_cast<unsigned char>(text[n]));
    buffer[n] = u'\0';
    return n;
}

bool StatisticsFrozen()
{
    const CEngineConsole* console = GetEngineConsole();
    return console != nullptr && console->IsFrozen();
}

} // namespace console

void SetVariableFromText(int32_t type, void** location, const char* text)
{
    if (location == nullptr || text == nullptr || console::StatisticsFrozen())
        return;
    switch (type) {
    case EVarType::FLOAT:
        if (*location == nullptr)
            *location = AllocValue(sizeof(float));
        if (*location != nullptr)
            *static_cast<float*>(*location) = ReadFloat(text);
        break;
    case EVarType::INT:
        if (*location == nullptr)
            *location = AllocValue(sizeof(int32_t));
        if (*location != nullptr)
            *static_cast<int32_t*>(*location) = ReadInt(text);
        break;
    case EVarType::STRING: {
        std::free(*location);
        const size_t n = std::strlen(text) + 1;
        char* copy = static_cast<char*>(std::malloc(n));
        if (copy != nullptr)
            std::memcpy(copy, text, n);
        *location = copy;
        break;
    }
    case EVarType::INT64: {
        if (*location == nullptr)
            *location = AllocValue(sizeof(int64_t));
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        if (*location != nullptr && end != text)
            *static_cast<int64_t*>(*location) = int64_t(value);
        break;
    }
    default: break;
    }
}

// ---- CVariable ---------------------------------------------------------------

CVariable::CVariable(const CVariable& other)
    : IVariable(), m_Type(other.m_Type), m_Group(other.m_Group), m_Value(other.m_Value), m_Graph(nullptr),
      m_DisplayFormat(other.m_DisplayFormat), m_Flags(other.m_Flags | EVarFlags::BORROWED),
      m_RefCount(other.m_RefCount), m_Aliases(other.m_Aliases), m_AlarmAtOrAbove(other.m_AlarmAtOrAbove),
      m_GraphRequested(other.m_GraphRequested)
{
    std::memcpy(m_Name, other.m_Name, sizeof(m_Name));
    std::memcpy(m_DefaultText, other.m_DefaultText, sizeof(m_DefaultText));
    std::memcpy(m_Thresholds, other.m_Thresholds, sizeof(m_Thresholds));
}

CVariable::~CVariable() { Unregister(); }

void CVariable::Reset()
{
    console::CopyBounded(m_Name, "noname", NAME_SIZE);
    m_DefaultText[0] = '\0';
    m_Type = EVarType::INT;
    m_Group = nullptr;
    m_Value = nullptr;
    m_Graph = nullptr;
    m_DisplayFormat = EVarDisplay::PLAIN;
    m_Flags = 0;
    m_RefCount = -1;
    m_Aliases.clear();
    for (float& t : m_Thresholds)
        t = -1.0f;
    m_AlarmAtOrAbove = true;
    m_GraphRequested = false;
}

void CVariable::FreeValue()
{
    if (m_Value != nullptr && (m_Flags & EVarFlags::BORROWED) == 0)
        std::free(m_Value);
    m_Value = nullptr;
    SetStringCapacity(0);
}

void CVariable::SetStringCapacity(uint32_t characters)
{
    const uint32_t low = (1u << EVarFlags::CAPACITY_SHIFT) - 1;
    m_Flags = (m_Flags & low) | (characters << EVarFlags::CAPACITY_SHIFT);
}

void CVariable::Init(const char* name, int32_t type, const char* defaultText, bool show, bool resetEachFrame,
                     bool graph)
{
    FreeValue();
    m_Flags &= ~uint32_t(EVarFlags::RESET_EACH_FRAME | EVarFlags::BORROWED);
    if (resetEachFrame)
        m_Flags |= EVarFlags::RESET_EACH_FRAME;
    m_Type = type;
    Rename(name);
    console::CopyBounded(m_DefaultText, defaultText, NAME_SIZE);
    SetVariableFromText(m_Type, &m_Value, m_DefaultText);
    if (m_Type == EVarType::STRING && m_Value != nullptr)
        SetStringCapacity(uint32_t(std::strlen(static_cast<const char*>(m_Value))));

    CVariableGroup* previous = m_Group;
    m_Group = GroupForNewVariable(GetEngineConsole());
    // A second Init in another group must not leave this variable listed in
    // the first one: that list would point at it after it is freed.
    if (previous != m_Group)
        LeaveGroup(previous, this, m_Graph);
    m_GraphRequested = graph;
    EnableGraph(graph);
    JoinCurrentGroup(show);
}

void CVariable::Rename(const char* name)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr || m_Group == nullptr) {
        console::CopyBounded(m_Name, name, NAME_SIZE);
        return;
    }
    // A listed variable is indexed under its name: re-index it.
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    const bool listed = m_Group->HasVariable(this);
    if (listed)
        console->UnindexVariable(this);
    console::CopyBounded(m_Name, name, NAME_SIZE);
    if (listed)
        console->IndexVariable(this);
}

void CVariable::JoinCurrentGroup(bool show)
{
    if (m_Group == nullptr)
        return;
    CEngineConsole* console = GetEngineConsole();
    if (console != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
        if (!m_Group->HasVariable(this))
            m_Group->AddVariable(this);
    }
    if (show)
        m_Group->Show(this);
}

void CVariable::BindExternalFloat(float* storage)
{
    FreeValue();
    m_Flags &= ~uint32_t(EVarFlags::RESET_EACH_FRAME);
    m_Flags |= EVarFlags::BORROWED;
    m_Type = EVarType::FLOAT;
    Rename("InputMouseAxis");
    console::CopyBounded(m_DefaultText, "no default", NAME_SIZE);
    m_Value = storage;
    CVariableGroup* previous = m_Group;
    m_Group = GroupForNewVariable(GetEngineConsole());
    if (previous != m_Group)
        LeaveGroup(previous, this, m_Graph);
    m_GraphRequested = false;
    EnableGraph(false);
    JoinCurrentGroup(true);
}

void CVariable::Unregister()
{
    FreeValue();
    EnableGraph(false);
    if (m_Group != nullptr) {
        m_Group->Hide(this);
        m_Group->RemoveVariable(this);
        m_Group = nullptr;
    }
    // Only aliases still bound here; a copy shares the list of its original.
    for (CVariableAlias* alias : m_Aliases)
        if (alias != nullptr && alias->GetTarget() == this)
            alias->LoseTarget();
}

void CVariable::SetString(const char* text)
{
    if (text == nullptr)
        text = "";
    const uint32_t length = uint32_t(std::strlen(text));
    const bool owned = (m_Flags & EVarFlags::BORROWED) == 0;
    if (m_Value == nullptr || !owned || m_Type != EVarType::STRING || GetStringCapacity() < length) {
        char* buffer = static_cast<char*>(std::malloc(size_t(length) + 1));
        if (buffer == nullptr)
            return;
        FreeValue();
        m_Flags &= ~uint32_t(EVarFlags::BORROWED);
        m_Value = buffer;
        SetStringCapacity(length);
    }
    std::memcpy(m_Value, text, size_t(length) + 1);
}

void CVariable::SetFromText(const char* text)
{
    if ((m_Flags & EVarFlags::BORROWED) != 0)
        return;
    SetVariableFromText(m_Type, &m_Value, text);
    // A new string buffer holds exactly the text: keep the capacity true.
    if (m_Type == EVarType::STRING)
        SetStringCapacity(m_Value != nullptr ? uint32_t(std::strlen(static_cast<const char*>(m_Value))) : 0);
}

namespace {

/// The value as T when the variable has that type and a value, else 0.
template <class T>
T ReadTyped(int32_t type, int32_t wanted, const void* value)
{
    return (type == wanted && value != nullptr) ? *static_cast<const T*>(value) : T(0);
}

/// Stores a T when the variable has that type, allocating the storage first.
template <class T>
void WriteTyped(int32_t type, int32_t wanted, void*& value, T v)
{
    if (type != wanted)
        return;
    if (value == nullptr)
        value = AllocValue(sizeof(T));
    if (value != nullptr)
        *static_cast<T*>(value) = v;
}

} // namespace

int32_t CVariable::GetInt() const { return ReadTyped<int32_t>(m_Type, EVarType::INT, m_Value); }

float CVariable::GetFloat() const { return ReadTyped<float>(m_Type, EVarType::FLOAT, m_Value); }

int64_t CVariable::GetInt64() const { return ReadTyped<int64_t>(m_Type, EVarType::INT64, m_Value); }

const char* CVariable::GetString() const
{
    return (m_Type == EVarType::STRING && m_Value != nullptr) ? static_cast<const char*>(m_Value) : "";
}

void CVariable::SetInt(int32_t value) { WriteTyped(m_Type, EVarType::INT, m_Value, value); }

void CVariable::SetFloat(float value) { WriteTyped(m_Type, EVarType::FLOAT, m_Value, value); }

void CVariable::SetInt64(int64_t value) { WriteTyped(m_Type, EVarType::INT64, m_Value, value); }

void CVariable::SetThreshold(uint32_t index, float value, bool atOrAbove)
{
    if (index >= THRESHOLD_COUNT)
        return;
    m_Thresholds[index] = value;
    m_AlarmAtOrAbove = atOrAbove;
}

bool CVariable::IsAlarm() const
{
    const float threshold = m_Thresholds[ALARM_THRESHOLD];
    if (threshold == -1.0f || m_Value == nullptr)
        return false;
    float value = 0.0f;
    switch (m_Type) {
    case EVarType::FLOAT: value = *static_cast<const float*>(m_Value); break;
    case EVarType::INT: value = float(*static_cast<const int32_t*>(m_Value)); break;
    case EVarType::INT64: value = float(*static_cast<const int64_t*>(m_Value)); break;
    default: return false;
    }
    if (value == -1.0f)
        return false;
    return m_AlarmAtOrAbove ? value >= threshold : value <= threshold;
}

void CVariable::EnableGraph(bool on)
{
    if (on && m_Group != nullptr) {
        if (m_Graph != nullptr || (m_Type != EVarType::INT && m_Type != EVarType::FLOAT))
            return;
        m_Graph = new SVariableGraph(this);
        m_Group->AddGraph(m_Graph);
        return;
    }
    if (m_Graph == nullptr)
        return;
    if (m_Group != nullptr)
        m_Group->RemoveGraph(m_Graph);
    delete m_Graph;
    m_Graph = nullptr;
}

uint32_t CVariable::GetDisplayText(char16_t* buffer, uint32_t capacity) const
{
    if (m_Value == nullptr)
        return 0;
    char text[CVariable::NAME_SIZE + 320];
    switch (m_Type) {
    case EVarType::FLOAT:
        std::snprintf(text, sizeof(text), "%s: %f", m_Name, double(*static_cast<const float*>(m_Value)));
        break;
    case EVarType::INT: {
        const int32_t value = *static_cast<const int32_t*>(m_Value);
        if (m_DisplayFormat == EVarDisplay::PLAIN || (m_DisplayFormat == EVarDisplay::MEMORY && value < 10240))
            std::snprintf(text, sizeof(text), "%s: %d", m_Name, value);
        else if (m_DisplayFormat == EVarDisplay::MEMORY && value < 1048576)
            std::snprintf(text, sizeof(text), "%s: %.1fkB", m_Name, double(value) / 1024.0);
        else if (m_DisplayFormat == EVarDisplay::MEMORY)
            std::snprintf(text, sizeof(text), "%s: %.1fMB", m_Name, double(value) / 1048576.0);
        else
            return 0;
        break;
    }
    case EVarType::STRING:
        std::snprintf(text, sizeof(text), "%s: %s", m_Name, static_cast<const char*>(m_Value));
        break;
    case EVarType::INT64:
        std::snprintf(text, sizeof(text), "%s: %" PRId64, m_Name, *static_cast<const int64_t*>(m_Value));
        break;
    default: return 0;
    }
    return console::WidenInto(text, buffer, capacity);
}

// ---- CVariableAlias ----------------------------------------------------------

CVariableAlias::~CVariableAlias()
{
    if (m_Target != nullptr || m_Group != nullptr || m_Graph != nullptr)
        Unbind();
    delete[] m_Name;
}

void CVariableAlias::SetName(const char* name)
{
    delete[] m_Name;
    m_Name = ksl::strdup(name);
}

void CVariableAlias::Bind(IVariable* target)
{
    SetName("  DPCnt");
    // Rebinding leaves the old target's list, so that its unregistration
    // cannot clear the new binding.
    if (CVariable* old = dynamic_cast<CVariable*>(m_Target); old != nullptr && old != target)
        for (uint32_t i = old->m_Aliases.size(); i-- > 0;)
            if (old->m_Aliases[i] == this)
                old->m_Aliases.erase_unordered(i);
    m_Target = target;
    if (CVariable* variable = dynamic_cast<CVariable*>(target); variable != nullptr)
        if (variable->m_Aliases.find(this) == variable->m_Aliases.npos)
            variable->m_Aliases.push_back(this);
    CEngineConsole* console = GetEngineConsole();
    CVariableGroup* previous = m_Group;
    m_Group = GroupForNewVariable(console);
    if (previous != m_Group)
        LeaveGroup(previous, this, m_Graph);
    m_GraphRequested = true;
    EnableGraph(true);
    if (m_Group == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
        if (!m_Group->HasVariable(this))
            m_Group->AddVariable(this);
    }
    m_Group->Show(this);
}

void CVariableAlias::Unbind()
{
    SetName("");
    EnableGraph(false);
    if (CVariable* variable = dynamic_cast<CVariable*>(m_Target); variable != nullptr)
        for (uint32_t i = variable->m_Aliases.size(); i-- > 0;)
            if (variable->m_Aliases[i] == this)
                variable->m_Aliases.erase_unordered(i);
    if (m_Group != nullptr) {
        m_Group->Hide(this);
        m_Group->RemoveVariable(this);
        m_Group = nullptr;
    }
    m_Target = nullptr;
}

void** CVariableAlias::GetValueLocation() { return m_Target != nullptr ? m_Target->GetValueLocation() : nullptr; }

int32_t CVariableAlias::GetType() const { return m_Target != nullptr ? m_Target->GetType() : int32_t(EVarType::INT); }

CVariableGroup* CVariableAlias::GetGroup() const { return m_Target != nullptr ? m_Target->GetGroup() : nullptr; }

bool CVariableAlias::IsResetEachFrame() const { return m_Target != nullptr && m_Target->IsResetEachFrame(); }

bool CVariableAlias::IsAlarm() const { return m_Target != nullptr && m_Target->IsAlarm(); }

void CVariableAlias::EnableGraph(bool on)
{
    if (m_Graph != nullptr) {
        if (m_Group != nullptr)
            m_Group->RemoveGraph(m_Graph);
        delete m_Graph;
        m_Graph = nullptr;
    }
    if (on && m_Group != nullptr) {
        m_Graph = new SVariableGraph(this);
        m_Group->AddGraph(m_Graph);
    }
}

uint32_t CVariableAlias::GetDisplayText(char16_t* buffer, uint32_t capacity) const
{
    return m_Target != nullptr ? m_Target->GetDisplayText(buffer, capacity) : 0;
}

// ---- CVariableEditor ---------------------------------------------------------

int32_t CVariableEditor::GetIntValue() const { return m_Variable != nullptr ? m_Variable->GetInt() : 0; }

float CVariableEditor::GetFloatValue() const { return m_Variable != nullptr ? m_Variable->GetFloat() : 0.0f; }

ksl::string_base<char>* CVariableEditor::GetTextValue() const
{
    return new ksl::string_base<char>(m_Variable != nullptr ? m_Variable->GetString() : "");
}

CVariableEditor* CVariableEditor::CreateVariable(CVariable* variable) { return new CVariableEditor(variable); }

void* CVariableEditor::GetRPerf() { return nullptr; }

// ---- lookups and counted variables ------------------------------------------------

IVariable* FindVariableInGroup(const char* group, const char* name)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr || name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    for (CVariableGroup* g : console->GetGroups()) {
        if (group != nullptr && std::strcmp(g->GetName(), group) != 0)
            continue;
        for (IVariable* v : g->GetVariables())
            if (std::strcmp(v->GetName(), name) == 0 && v->IsVariable())
                return v;
    }
    return nullptr;
}

IVariable* FindVariable(const char* name)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr || name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    return console->LookUpVariable(name);
}

CVariable* FindOrCreateStatVariable(int32_t type, const char* group, const char* name, bool graph)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr || group == nullptr || name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    if (IVariable* found = FindVariableInGroup(group, name); found != nullptr) {
        CVariable* variable = dynamic_cast<CVariable*>(found);
        if (variable != nullptr && variable->m_RefCount != -1)
            ++variable->m_RefCount;
        return variable;
    }
    CVariable* variable = new CVariable();
    variable->m_RefCount = 1;
    CVariableGroup* previous = console->GetCurrentGroup();
    CVariableGroup* target = FindVariableGroup(group);
    if (target == nullptr) {
        target = PushVariableGroup(group, 0).second;
        console->SetCurrentGroup(previous);
    }
    console->SetCurrentGroup(target);
    variable->Init(name, type, "0", true, false, graph);
    console->SetCurrentGroup(previous);
    return variable;
}

void ReleaseStatVariable(CVariable* variable)
{
    CEngineConsole* console = GetEngineConsole();
    if (variable == nullptr || console == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    if (!console->GetRegistry().contains(variable) || variable->m_RefCount < 0)
        return;
    if (--variable->m_RefCount <= 0) {
        variable->Unregister();
        delete variable;
    }
}
