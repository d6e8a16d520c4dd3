// The profiler's samples and views, the per-frame update and the dump.
#include "enginecore/profiler/Profiler.h"

#include "enginecore/console/EngineConsole.h"
#include "enginecore/time/EngineClock.h"

#include "ksl/string.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t GRAPH_SAMPLES = 1280;
constexpr uint32_t TEXT_SIZE = 128;
constexpr uint32_t ALARM_THRESHOLD = 2;

std::atomic<CProfiler*> g_Profiler{nullptr};

uint32_t SystemMilliseconds() { return uint32_t(engineclock::NowMs()); }

/// The console's statistics lock; a lock of our own while there is no console.
std::unique_lock<std::recursive_mutex> StatisticsLock()
{
    static std::recursive_mutex s_Fallback;
    CEngineConsole* console = GetEngineConsole();
    return std::unique_lock<std::recursive_mutex>(console != nullptr ? console->GetStatisticsLock() : s_Fallback);
}

bool ConsoleOpen()
{
    const CEngineConsole* console = GetEngineConsole();
    return console != nullptr && !console->IsClosed();
}

bool Frozen()
{
    const CEngineConsole* console = GetEngineConsole();
    return console != nullptr && console->IsFrozen();
}

bool SameText(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

void ResizeGraph(SVariableGraph& graph, bool graphed)
{
    graph.m_Samples.clear();
    if (graphed)
        for (uint32_t i = 0; i < GRAPH_SAMPLES; ++i)
            graph.m_Samples.push_back(0.0f);
    graph.m_WritePos = 0;
}

bool IsGraphType(int32_t type) { return type == EProfileDisplay::GFAVG || type == EProfileDisplay::GPOS; }

void Append(char* out, uint32_t size, const char* text)
{
    const size_t used = std::strlen(out);
    if (used + 1 < size)
        std::snprintf(out + used, size - used, "%s", text);
}

} // namespace

SProfileSample::SProfileSample() : m_Graph(&m_Display) { m_Graph.m_Enabled = false; }

SProfileSample::~SProfileSample()
{
    delete[] m_Name;
    delete[] m_GroupName;
}

SProfileView::SProfileView() : m_Graph(&m_Display) { m_Graph.m_Enabled = false; }

SProfileView::~SProfileView()
{
    delete[] m_Name;
    delete[] m_GroupName;
}

float ProfileTicksPerMs()
{
#if defined(__x86_64__) || defined(__i386__)
    static const float s_PerMs = [] {
        // About 5 ms of counting against the steady clock.
        const auto t0 = std::chrono::steady_clock::now();
        const int64_t c0 = ProfileTicks();
        auto t1 = t0;
        while (t1 - t0 < std::chrono::milliseconds(5))
            t1 = std::chrono::steady_clock::now();
        const int64_t c1 = ProfileTicks();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        return ms > 0.0 && c1 > c0 ? float(double(c1 - c0) / ms) : 1.0e6f;
    }();
    return s_PerMs;
#else
    return 1.0e6f;
#endif
}

CProfiler* GetProfiler() { return g_Profiler.load(std::memory_order_acquire); }

void SetProfiler(CProfiler* profiler) { g_Profiler.store(profiler, std::memory_order_release); }

CProfiler::CProfiler() : m_TicksPerMs(ProfileTicksPerMs()), m_Clock(&SystemMilliseconds)
{
    m_Period.Reset();
    m_GraphScale.Reset();
    m_Period.Init("prof_period", EVarType::FLOAT, "1.0", false, false, false);
    m_GraphScale.Init("graph_scale", EVarType::FLOAT, "1.0", false, false, false);
    if (!Frozen())
        m_Period.SetFloat(0.5f);
}

CProfiler::~CProfiler()
{
    {
        auto lock = StatisticsLock();
        for (SProfileSample* sample : m_Samples) {
            sample->m_Display.Unregister();
            if (CVariableGroup* group = FindVariableGroup(sample->m_GroupName); group != nullptr)
                group->RemoveGraph(&sample->m_Graph);
            delete sample;
        }
        m_Samples.clear();
        for (SProfileView* view : m_Views) {
            view->m_Display.Unregister();
            if (CVariableGroup* group = FindVariableGroup(view->m_GroupName); group != nullptr)
                group->RemoveGraph(&view->m_Graph);
            delete view;
        }
        m_Views.clear();
    }
    m_Period.Unregister();
    m_GraphScale.Unregister();
    if (GetProfiler() == this)
        SetProfiler(nullptr);
}

void CProfiler::ApplyDisplayType(int32_t& type, int32_t defaultType, const char* group, SVariableGraph& graph,
                                 int32_t wanted)
{
    type = wanted == EProfileDisplay::GROUP_DEFAULT ? defaultType : wanted;
    CVariableGroup* owner = FindVariableGroup(group);
    const bool graphed = IsGraphType(type);
    if (owner != nullptr) {
        if (graphed)
            owner->AddGraph(&graph);
        else
            owner->RemoveGraph(&graph);
    }
    ResizeGraph(graph, graphed);
}

SProfileSample* CProfiler::Find(const char* group, const char* name) const
{
    for (SProfileSample* sample : m_Samples) {
        if (group != nullptr && group[0] != '\0' && !SameText(sample->m_GroupName, group))
            continue;
        if (name == nullptr ? sample->m_Name[0] == '\0' : std::strcmp(sample->m_Name, name) == 0)
            return sample;
    }
    return nullptr;
}

SProfileSample* CProfiler::FindOrCreate(const char* group, const char* name, int32_t displayType)
{
    auto lock = StatisticsLock();
    if (SProfileSample* found = Find(group, name); found != nullptr) {
        ++found->m_RefCount;
        return found;
    }
    if (displayType == EProfileDisplay::GROUP_DEFAULT) {
        const CVariableGroup* current = GetCurrentVariableGroup();
        displayType = current != nullptr ? current->GetDefaultDisplay() : 0;
    }
    SProfileSample* sample = new SProfileSample();
    sample->m_Name = ksl::strdup(name != nullptr ? name : "");
    sample->m_GroupName = ksl::strdup(group != nullptr ? group : "");
    m_Samples.push_back(sample);
    ApplyDisplayType(sample->m_DisplayType, displayType, sample->m_GroupName, sample->m_Graph, displayType);
    sample->m_DefaultDisplayType = displayType;
    const auto pushed = PushVariableGroup(sample->m_GroupName, 0);
    sample->m_Display.Init(sample->m_Name, EVarType::STRING, "null", true, false, false);
    if (IsGraphType(sample->m_DisplayType) && pushed.second != nullptr)
        pushed.second->AddGraph(&sample->m_Graph);
    PopVariableGroup(pushed.first);
    return sample;
}

void CProfiler::Release(SProfileSample* sample)
{
    if (sample == nullptr)
        return;
    auto lock = StatisticsLock();
    if (--sample->m_RefCount > 0)
        return;
    sample->m_Display.Unregister();
    if (CVariableGroup* group = FindVariableGroup(sample->m_GroupName); group != nullptr)
        group->RemoveGraph(&sample->m_Graph);
    for (SProfileView* view : m_Views)
        if (view->m_Sample == sample)
            view->m_Sample = nullptr;
    const uint32_t at = m_Samples.find(sample);
    if (at != m_Samples.npos)
        m_Samples.erase(m_Samples.begin() + at);
    delete sample;
}

SProfileView* CProfiler::CreateView(SProfileSample* sample, const char* name, int32_t displayType)
{
    if (sample == nullptr)
        return nullptr;
    auto lock = StatisticsLock();
    CVariableGroup* current = GetCurrentVariableGroup();
    SProfileView* view = new SProfileView();
    view->m_Name = ksl::strdup(name != nullptr && name[0] != '\0' ? name : sample->m_Name);
    view->m_GroupName = ksl::strdup(current != nullptr ? current->GetName() : "");
    view->m_Sample = sample;
    ++sample->m_RefCount;
    m_Views.push_back(view);
    if (displayType == EProfileDisplay::GROUP_DEFAULT)
        displayType = current != nullptr ? current->GetDefaultDisplay() : 0;
    ApplyDisplayType(view->m_DisplayType, displayType, view->m_GroupName, view->m_Graph, displayType);
    view->m_DefaultDisplayType = displayType;
    view->m_Display.Init(view->m_Name, EVarType::STRING, "null", true, false, false);
    if (IsGraphType(view->m_DisplayType) && current != nullptr)
        current->AddGraph(&view->m_Graph);
    return view;
}

void CProfiler::ReleaseView(SProfileView* view)
{
    if (view == nullptr)
        return;
    auto lock = StatisticsLock();
    view->m_Display.Unregister();
    if (CVariableGroup* group = FindVariableGroup(view->m_GroupName); group != nullptr)
        group->RemoveGraph(&view->m_Graph);
    const uint32_t at = m_Views.find(view);
    if (at != m_Views.npos)
        m_Views.erase(m_Views.begin() + at);
    // The view's reference of its sample goes with it.
    SProfileSample* sample = view->m_Sample;
    delete view;
    Release(sample);
}

void CProfiler::SetDisplayType(const char* group, int32_t displayType)
{
    auto lock = StatisticsLock();
    for (SProfileSample* s : m_Samples)
        if (SameText(s->m_GroupName, group))
            ApplyDisplayType(s->m_DisplayType, s->m_DefaultDisplayType, s->m_GroupName, s->m_Graph, displayType);
    for (SProfileView* v : m_Views)
        if (SameText(v->m_GroupName, group))
            ApplyDisplayType(v->m_DisplayType, v->m_DefaultDisplayType, v->m_GroupName, v->m_Graph, displayType);
}

void CProfiler::ResetOpenCounts()
{
    auto lock = StatisticsLock();
    for (SProfileSample* sample : m_Samples) {
        SpinLock::Lock(&sample->m_Lock);
        sample->m_OpenCount = 0;
        SpinLock::Unlock(&sample->m_Lock);
    }
}

void CProfiler::FormatDisplay(const SProfileSample& s, int32_t type, char* text, uint32_t size, float& value) const
{
    const double t = m_TicksPerMs;
    const double period = m_Period.GetFloat();
    auto ms = [t](int64_t ticks) { return double(ticks) / t; };
    // A minimum of a period without measurements shows 0, not the sentinel.
    auto minimum = [&](int64_t ticks) { return ticks == SProfileSample::NONE ? 0.0 : ms(ticks); };
    const int32_t frames = s.m_LastPeriodFrames + s.m_Frames;
    const int32_t count = s.m_LastPeriodCount + s.m_PeriodCount;
    const double favg = frames > 0 ? double(s.m_LastPeriodTotal + s.m_PeriodTotal) / (double(frames) * t) : 0.0;
    const double pos = m_StepsLastPeriod >= 1 ? double(s.m_LastPeriodTotal) / (double(m_StepsLastPeriod) * t) : 0.0;
    double v = 0.0;
    switch (type) {
    case EProfileDisplay::FSUM:
        v = ms(s.m_FrameSum);
        std::snprintf(text, size, "%.3f fsum", v);
        break;
    case EProfileDisplay::FAVG:
        v = favg;
        std::snprintf(text, size, "%.3f favg", v);
        break;
    case EProfileDisplay::AVG:
        v = count > 0 ? double(s.m_LastPeriodTotal + s.m_PeriodTotal) / (double(count) * t) : 0.0;
        std::snprintf(text, size, "%.3f avg", v);
        break;
    case EProfileDisplay::MIN:
        v = minimum(s.m_PeriodMin);
        std::snprintf(text, size, "%.3f min", v);
        break;
    case EProfileDisplay::MAX:
        v = ms(s.m_PeriodMax);
        std::snprintf(text, size, "%.3f max", v);
        break;
    case EProfileDisplay::FMIN:
        v = minimum(s.m_FrameMin);
        std::snprintf(text, size, "%.3f fmin", v);
        break;
    case EProfileDisplay::FMAX:
        v = ms(s.m_FrameMax);
        std::snprintf(text, size, "%.3f fmax", v);
        break;
    case EProfileDisplay::RANGE:
        std::snprintf(text, size, "%.3f;%.3f;%.3f", minimum(s.m_FrameMin), favg, ms(s.m_FrameMax));
        break;
    case EProfileDisplay::POS:
        v = pos;
        std::snprintf(text, size, "%.3f pos", v);
        break;
    case EProfileDisplay::FI: {
        const double c = period > 0.0 ? double(s.m_LastPeriodTotal) / (period * t) * 0.001 : 1.0;
        v = c >= 1.0 ? 1000.0 : m_FrameTimeFigure / (1.0 - c) - m_FrameTimeFigure;
        std::snprintf(text, size, "%.1f fi", v);
        break;
    }
    case EProfileDisplay::PERCENT:
        v = period > 0.0 ? double(s.m_LastPeriodTotal) * 0.1 / (period * t) : 0.0;
        std::snprintf(text, size, "%.3f %%", v);
        break;
    case EProfileDisplay::GFAVG:
        v = favg;
        std::snprintf(text, size, "%.3f gfavg", v);
        break;
    case EProfileDisplay::GPOS:
        v = pos;
        std::snprintf(text, size, "%.3f gpos", v);
        break;
    default: std::snprintf(text, size, "?"); break;
    }
    if (s.m_LastPeriodCount - s.m_PeriodCount > 100)
        Append(text, size, "!");
    value = float(v);
}

void CProfiler::SampleGraph(SProfileSample& sample, int32_t type, SVariableGraph& graph, bool frozen)
{
    if (!IsGraphType(type) || frozen || graph.m_Samples.empty())
        return;
    const float scale = m_GraphScale.GetFloat();
    const int32_t framesPerSample = scale <= 0.0f ? 1 : std::max(1, int32_t(1.0f / scale));
    const double ticks = double(type == EProfileDisplay::GFAVG ? sample.m_FrameSum : sample.m_StepSum);
    graph.m_Frames += 1;
    graph.m_Total += float(ticks / m_TicksPerMs);
    if (graph.m_Frames < framesPerSample)
        return;
    const int32_t count = int32_t(graph.m_Samples.size());
    if (graph.m_WritePos < 0 || graph.m_WritePos >= count)
        graph.m_WritePos = 0;
    graph.m_Samples[graph.m_WritePos] = std::log10(graph.m_Total / float(graph.m_Frames) + 1.0f);
    graph.m_WritePos = (graph.m_WritePos + 1) % count;
    graph.m_Frames = 0;
    graph.m_Total = 0.0f;
}

void CProfiler::ShowRecord(SProfileSample& sample, int32_t type, const char* group, CVariable& display,
                           SVariableGraph& graph, const float* thresholds, bool open, bool frozen)
{
    sample.m_FrameMin = std::min(sample.m_FrameMin, sample.m_FrameSum);
    sample.m_FrameMax = std::max(sample.m_FrameMax, sample.m_FrameSum);
    char text[TEXT_SIZE] = "";
    if (open) {
        float value = 0.0f;
        FormatDisplay(sample, type, text, sizeof(text), value);
        sample.m_LastValue = value;
        if (thresholds[ALARM_THRESHOLD] >= 0.0f && value > thresholds[ALARM_THRESHOLD])
            if (CVariableGroup* g = FindVariableGroup(group); g != nullptr)
                g->AddAlarm(&display);
        SampleGraph(sample, type, graph, frozen);
    }
    if (!frozen)
        display.SetString(text);
}

void CProfiler::Update()
{
    auto lock = StatisticsLock();
    const uint32_t now = m_Clock();
    const float periodSeconds = m_Period.GetFloat();
    const uint32_t periodMs = periodSeconds > 0.0f ? uint32_t(std::min(periodSeconds * 1000.0f, 4.0e9f)) : 0;
    bool rollover = false;
    if (!m_PeriodHeld && m_PeriodStart + periodMs < now) {
        rollover = true;
        m_PeriodStart = m_PeriodStart == 0 ? now : m_PeriodStart + periodMs;
    }

    // Samples with measurements in flight stay locked so that none closes
    // while the frame is being closed.
    std::vector<std::pair<SProfileSample*, int32_t>> held;
    for (SProfileSample* sample : m_Samples) {
        SpinLock::Lock(&sample->m_Lock);
        if (sample->m_OpenCount > 0) {
            held.emplace_back(sample, sample->m_OpenCount);
            sample->m_OpenCount = 1;
        }
        else {
            sample->m_OpenCount = 0;
            SpinLock::Unlock(&sample->m_Lock);
        }
        ++sample->m_Frames;
    }

    const bool open = ConsoleOpen();
    const bool frozen = Frozen();
    for (SProfileView* view : m_Views)
        if (view->m_Sample != nullptr)
            ShowRecord(*view->m_Sample, view->m_DisplayType, view->m_GroupName, view->m_Display, view->m_Graph,
                       view->m_Thresholds, open, frozen);
    for (SProfileSample* sample : m_Samples)
        ShowRecord(*sample, sample->m_DisplayType, sample->m_GroupName, sample->m_Display, sample->m_Graph,
                   sample->m_Thresholds, open, frozen);

    if (open)
        if (CEngineConsole* console = GetEngineConsole(); console != nullptr)
            for (CVariableGroup* group : console->GetGroups())
                for (SVariableGraph* graph : group->GetGraphs())
                    if (graph->m_Enabled)
                        UpdateVariableGraph(graph, m_GraphScale.GetFloat());

    if (rollover) {
        m_StepsLastPeriod = m_StepsThisPeriod;
        m_StepsThisPeriod = 0;
    }
    for (SProfileSample* s : m_Samples) {
        const bool locked =
            std::find_if(held.begin(), held.end(), [s](const auto& h) { return h.first == s; }) != held.end();
        if (!locked)
            SpinLock::Lock(&s->m_Lock);
        s->m_PrevFrameSum = s->m_FrameSum;
        s->m_FrameSum = 0;
        if (rollover) {
            s->m_LastPeriodTotal = s->m_PeriodTotal;
            s->m_PeriodTotal = 0;
            s->m_PrevFrameSum = 0;
            s->m_ReservedA = 0;
            s->m_ReservedC = 0;
            s->m_LastPeriodCount = s->m_PeriodCount;
            s->m_PeriodCount = 0;
            s->m_LastPeriodFrames = s->m_Frames;
            s->m_Frames = 0;
            s->m_PeriodMin = SProfileSample::NONE;
            s->m_FrameMin = SProfileSample::NONE;
            s->m_PeriodMax = 0;
            s->m_FrameMax = 0;
            s->m_OpenCount = 0;
            s->m_ReservedFlag = 0;
            s->m_Active = 1;
        }
        if (!locked)
            SpinLock::Unlock(&s->m_Lock);
    }
    if (m_DumpRequested)
        Dump();
    for (auto& [sample, count] : held) {
        sample->m_OpenCount = count;
        SpinLock::Unlock(&sample->m_Lock);
    }
}

void CProfiler::OnSimulationStep()
{
    auto lock = StatisticsLock();
    ++m_StepsThisPeriod;
    for (SProfileSample* s : m_Samples) {
        SpinLock::Lock(&s->m_Lock);
        s->m_StepSum = s->m_PeriodTotal < s->m_StepSnapshot ? s->m_LastPeriodTotal - s->m_StepSnapshot
                                                            : s->m_PeriodTotal - s->m_StepSnapshot;
        s->m_StepSnapshot = s->m_PeriodTotal;
        SpinLock::Unlock(&s->m_Lock);
    }
}

void BuildProfileDumpName(const char* date, const char* time, char* out, uint32_t size)
{
    if (out == nullptr || size == 0)
        return;
    std::snprintf(out, size, "DumpProfile_%s_%s.txt", date != nullptr ? date : "", time != nullptr ? time : "");
    // Only the parts between the fixed texts are outside text.
    const size_t prefix = std::strlen("DumpProfile_");
    const size_t length = std::strlen(out);
    const size_t suffix = length >= 4 ? length - 4 : length;
    for (size_t i = prefix; i < suffix; ++i) {
        const char c = out[i];
        const bool safe =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!safe)
            out[i] = '_';
    }
}

void CProfiler::Dump()
{
    auto lock = StatisticsLock();
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char date[32], time[32], name[128];
    std::strftime(date, sizeof(date), "%Y-%m-%d", &local);
    std::strftime(time, sizeof(time), "%H%M%S", &local);
    BuildProfileDumpName(date, time, name, sizeof(name));
    fs::file file;
    if (!file.open(name, EFSMode::WRITE, FFSOpenFlags::NONE)) {
        LOG_LINE(Log::ELevel::ERRR, "CLOG", "Cannot write the profile dump '%s'\n", name);
    }
    else {
        static constexpr int32_t TYPES[] = {EProfileDisplay::FAVG, EProfileDisplay::AVG,  EProfileDisplay::MIN,
                                            EProfileDisplay::MAX,  EProfileDisplay::FMIN, EProfileDisplay::FMAX,
                                            EProfileDisplay::POS,  EProfileDisplay::FI};
        char line[256], text[TEXT_SIZE];
        for (SProfileSample* sample : m_Samples) {
            std::snprintf(line, sizeof(line), "%s: \t", sample->m_Name);
            file.write(line, std::strlen(line));
            for (int32_t type : TYPES) {
                FormatDisplay(*sample, type, text, sizeof(text), sample->m_LastValue);
                std::snprintf(line, sizeof(line), "  %s", text);
                file.write(line, std::strlen(line));
            }
            FormatDisplay(*sample, EProfileDisplay::PERCENT, text, sizeof(text), sample->m_LastValue);
            std::snprintf(line, sizeof(line), "  %s\r\n", text);
            file.write(line, std::strlen(line));
        }
        DumpVariables(&file);
        file.close();
    }
    m_PeriodHeld = false;
    m_DumpRequested = false;
    LOG_LINE(Log::ELevel::INFO, "CLOG", "PROFILE DUMP END\n");
}

SProfileSample* FindOrCreateVariable(const char* group, const char* name, int32_t displayType)
{
    CProfiler* p = GetProfiler();
    return p != nullptr ? p->FindOrCreate(group, name, displayType) : nullptr;
}

void ReleaseProfileSample(SProfileSample* sample)
{
    if (CProfiler* p = GetProfiler(); p != nullptr)
        p->Release(sample);
}

SProfileSample* FindProfileSample(const char* group, const char* name)
{
    CProfiler* p = GetProfiler();
    if (p == nullptr)
        return nullptr;
    auto lock = StatisticsLock();
    return p->Find(group, name);
}

SProfileView* CreateProfileView(SProfileSample* sample, const char* name, int32_t displayType)
{
    CProfiler* p = GetProfiler();
    return p != nullptr ? p->CreateView(sample, name, displayType) : nullptr;
}

void ReleaseProfileView(SProfileView* view)
{
    if (CProfiler* p = GetProfiler(); p != nullptr)
        p->ReleaseView(view);
}

void SetProfileDisplayType(const char* group, int32_t displayType)
{
    if (CProfiler* p = GetProfiler(); p != nullptr)
        p->SetDisplayType(group, displayType);
}

void ResetProfileOpenCounts()
{
    if (CProfiler* p = GetProfiler(); p != nullptr)
        p->ResetOpenCounts();
}

void DumpProfile()
{
    if (CProfiler* p = GetProfiler(); p != nullptr)
        p->Dump();
}
