// Statistics groups, their graphs and alarms, the per-frame reset and the
// graph sampling.
#include "enginecore/console/VariableGroup.h"

#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/time/EngineClock.h"

#include "ConsoleText.h"

#include "vfsys/fs/File.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t PALETTE[CVariableGroup::PALETTE_SIZE] = {
    0xFFFF8080, 0xFF80FF80, 0xFF8080FF, 0xFFFFFF80, 0xFFFF80FF, 0xFF80FFFF, 0xFF909090, 0xFFFF8000,
    0xFF00FF80, 0xFF8000FF, 0xFFFF0080, 0xFFFFFFFF, 0xFFFF0080, 0xFF80FF00, 0xFF0080FF, 0xFFFF8000,
};

/// Largest frame count per sample, so that a tiny scale stays in range.
constexpr float MAX_FRAMES_PER_SAMPLE = 1.0e6f;

template <class T>
void RemoveAll(ksl::vector<T>& list, T item)
{
    for (uint32_t i = list.size(); i-- > 0;)
        if (list[i] == item)
            list.erase(list.begin() + i);
}

} // namespace

SVariableGraph::SVariableGraph(IVariable* owner) : m_Owner(owner) { m_Samples.resize(SAMPLE_COUNT, 0.0f); }

CVariableGroup::CVariableGroup(const char* name, int32_t id, int32_t defaultDisplay)
    : m_Id(id), m_DefaultDisplay(defaultDisplay)
{
    console::CopyBounded(m_Name, name, NAME_SIZE);
}

CVariableGroup::~CVariableGroup()
{
    for (IVariable* v : m_Variables) {
        if (CVariable* variable = dynamic_cast<CVariable*>(v); variable != nullptr) {
            if (variable->GetGroup() == this)
                variable->DetachGroup();
        }
        else if (CVariableAlias* alias = dynamic_cast<CVariableAlias*>(v); alias != nullptr) {
            // An alias keeps no pointer to a group that is gone.
            alias->DetachGroup();
        }
    }
    if (CEngineConsole* console = GetEngineConsole(); console != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
        for (IVariable* v : m_Variables)
            UnregisterVariablePointer(v);
    }
}

bool CVariableGroup::AddVariable(IVariable* variable)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr) {
        m_Variables.push_back(variable);
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    m_Variables.push_back(variable);
    RegisterVariablePointer(variable);
    console->IndexVariable(variable);
    return true;
}

void CVariableGroup::RemoveVariable(IVariable* variable)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr) {
        RemoveAll(m_Variables, variable);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    if (HasVariable(variable))
        console->UnindexVariable(variable);
    RemoveAll(m_Variables, variable);
    UnregisterVariablePointer(variable);
}

bool CVariableGroup::HasVariable(const IVariable* variable) const
{
    for (const IVariable* v : m_Variables)
        if (v == variable)
            return true;
    return false;
}

bool CVariableGroup::Show(IVariable* variable)
{
    if (!HasVariable(variable))
        return false;
    m_Shown.push_back(variable);
    return true;
}

bool CVariableGroup::Hide(IVariable* variable)
{
    if (!HasVariable(variable))
        return false;
    RemoveAll(m_Shown, variable);
    return true;
}

void CVariableGroup::ReapplyGraphs()
{
    for (IVariable* v : m_Shown)
        if (v->GetType() == EVarType::FLOAT || v->GetType() == EVarType::INT)
            v->EnableGraph(v->IsGraphRequested());
}

uint32_t CVariableGroup::PaletteColour(uint32_t position) { return PALETTE[position % PALETTE_SIZE]; }

void CVariableGroup::Recolour()
{
    for (uint32_t i = 0; i < m_Graphs.size(); ++i)
        m_Graphs[i]->m_Colour = PaletteColour(i);
}

void CVariableGroup::AddGraph(SVariableGraph* graph)
{
    if (graph == nullptr)
        return;
    if (m_Graphs.find(graph) == m_Graphs.npos)
        m_Graphs.push_back(graph);
    Recolour();
}

void CVariableGroup::RemoveGraph(SVariableGraph* graph)
{
    for (uint32_t i = m_Graphs.size(); i-- > 0;)
        if (m_Graphs[i] == graph)
            m_Graphs.erase_unordered(i);
    Recolour();
}

void CVariableGroup::AddAlarm(IVariable* variable)
{
    if (variable != nullptr && m_Alarms.find(variable) == m_Alarms.npos)
        m_Alarms.push_back(variable);
}

// ---- current group and lookups ----------------------------------------------------

ksl::pair<CVariableGroup*, CVariableGroup*> PushVariableGroup(const char* name, int32_t defaultDisplay)
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr)
        return ksl::pair<CVariableGroup*, CVariableGroup*>(nullptr, nullptr);
    return console->PushGroup(name, defaultDisplay);
}

void PopVariableGroup(CVariableGroup* group)
{
    CEngineConsole* console = GetEngineConsole();
    if (console != nullptr && group != nullptr)
        console->SetCurrentGroup(group);
}

CVariableGroup* GetCurrentVariableGroup()
{
    const CEngineConsole* console = GetEngineConsole();
    return console != nullptr ? console->GetCurrentGroup() : nullptr;
}

CVariableGroup* FindVariableGroup(const char* name)
{
    const CEngineConsole* console = GetEngineConsole();
    return console != nullptr ? console->FindGroup(name) : nullptr;
}

void RegisterVariablePointer(IVariable* variable)
{
    if (CEngineConsole* console = GetEngineConsole(); console != nullptr && variable != nullptr)
        console->GetRegistry().insert(variable);
}

void UnregisterVariablePointer(IVariable* variable)
{
    if (CEngineConsole* console = GetEngineConsole(); console != nullptr)
        console->GetRegistry().erase(variable);
}

// ---- per frame --------------------------------------------------------------------

void ResetFrameStatistics()
{
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr)
        return;
    if (console->TakeFreezeRequest())
        console->SetFrozen(true);
    if (console->IsFrozen())
        return;
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    for (CVariableGroup* group : console->GetGroups()) {
        for (IVariable* v : group->GetVariables()) {
            if (!v->IsResetEachFrame())
                continue;
            void** location = v->GetValueLocation();
            if (location == nullptr || *location == nullptr)
                continue;
            switch (v->GetType()) {
            case EVarType::FLOAT: *static_cast<float*>(*location) = 0.0f; break;
            case EVarType::INT: *static_cast<int32_t*>(*location) = 0; break;
            case EVarType::INT64: *static_cast<int64_t*>(*location) = 0; break;
            default: break;
            }
        }
    }
}

void UpdateVariableGraph(SVariableGraph* graph, float graphScale)
{
    if (graph == nullptr || !graph->m_Enabled || graph->m_Owner == nullptr || graph->m_Samples.empty() ||
        console::StatisticsFrozen())
        return;
    // A scale of 0 or less (or not a number) counts as 1: never divide by it.
    const float perFrame = graphScale > 0.0f ? std::fmin(1.0f / graphScale, MAX_FRAMES_PER_SAMPLE) : 1.0f;
    const int32_t framesPerSample = perFrame >= 1.0f ? int32_t(perFrame) : 1;

    if (graph->m_TargetScale != graph->m_AppliedScale) {
        float target = graph->m_TargetScale;
        if (!(target <= 1.0f))
            target = 1.0f;
        if (!(target >= 0.00001f))
            target = 0.00001f;
        target = std::pow(10.0f, std::floor(std::log10(target) + 0.5f));
        const float ratio = target / graph->m_AppliedScale;
        for (float& s : graph->m_Samples)
            if (s != 0.0f)
                s = std::log10(ratio * (std::pow(10.0f, s) - 1.0f) + 1.0f);
        graph->m_AppliedScale = target;
        graph->m_TargetScale = target;
    }

    float value = 0.0f;
    if (void** location = graph->m_Owner->GetValueLocation(); location != nullptr && *location != nullptr) {
        if (graph->m_Owner->GetType() == EVarType::FLOAT)
            value = *static_cast<const float*>(*location);
        else if (graph->m_Owner->GetType() == EVarType::INT)
            value = float(*static_cast<const int32_t*>(*location));
    }
    ++graph->m_Frames;
    graph->m_Total += value;
    if (graph->m_Frames < framesPerSample)
        return;
    const int32_t count = int32_t(graph->m_Samples.size());
    if (graph->m_WritePos < 0 || graph->m_WritePos >= count)
        graph->m_WritePos = 0;
    graph->m_Samples[uint32_t(graph->m_WritePos)] =
        std::log10(graph->m_Total / float(graph->m_Frames) * graph->m_AppliedScale + 1.0f);
    if (++graph->m_WritePos >= count)
        graph->m_WritePos = 0;
    graph->m_Total = 0.0f;
    graph->m_Frames = 0;
}

void DumpVariables(fs::ifile* file)
{
    CEngineConsole* console = GetEngineConsole();
    if (file == nullptr || console == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(console->GetStatisticsLock());
    file->printf("%lu\t", static_cast<unsigned long>(engineclock::NowMs()));
    for (CVariableGroup* group : console->GetGroups()) {
        file->printf("%s\r\n", group->GetName());
        for (IVariable* v : group->GetVariables()) {
            void** location = v->GetValueLocation();
            if (location == nullptr || *location == nullptr)
                continue;
            const void* value = *location;
            switch (v->GetType()) {
            case EVarType::FLOAT:
                file->printf("%s: %f\r\n", v->GetName(), double(*static_cast<const float*>(value)));
                break;
            case EVarType::INT: file->printf("%s: %d\r\n", v->GetName(), *static_cast<const int32_t*>(value)); break;
            case EVarType::STRING: file->printf("%s: \"%s\"\r\n", v->GetName(), static_cast<const char*>(value)); break;
            case EVarType::INT64:
                file->printf("%s: %" PRId64 "\r\n", v->GetName(), *static_cast<const int64_t*>(value));
                break;
            default: break;
            }
        }
    }
    file->printf("\n");
}

uint32_t ColourLerp(uint32_t a, uint32_t b, float t)
{
    if (!(t >= 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 0xFF);
        const float cb = float((b >> shift) & 0xFF);
        result |= (uint32_t(int32_t(ca + (cb - ca) * t)) & 0xFF) << shift;
    }
    return result;
}

int32_t FontLinesPerHundredPixels(float lineHeight)
{
    if (!(lineHeight > 0.0f))
        return 0;
    const float lines = 100.0f / lineHeight;
    return lines < 1.0e9f ? int32_t(lines) : 1000000000;
}
