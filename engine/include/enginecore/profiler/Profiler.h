#pragma once
// Named time samples for the console's statistics pages. Subsystems create
// them by name (reference counted) and measure with Begin/End. Each rendered
// frame ends with Update: frame sums are closed, a new period starts every
// "prof_period" seconds, and every sample's display variable gets a short
// text of its chosen kind (frame time, averages, extremes, share). A view
// shows one sample again in a second group.
//
// Locks: the console's statistics lock covers the lists of samples and
// views and comes first; each sample's own spin lock then covers its
// counts, so a measurement never waits for the statistics lock.
#include "enginecore/Export.h"
#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"

#include "ksl/vector.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace SpinLock {

/// Test-and-set lock: waits with pause instructions, yielding every 256th
/// pass, then swaps 0 for 1.
inline void Lock(std::atomic<int32_t>* word)
{
    for (;;) {
        uint8_t passes = 0;
        while (word->load(std::memory_order_relaxed) != 0) {
            if (passes == 255) {
                std::this_thread::yield();
            }
            else {
                for (int i = 0; i < 8; ++i) {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                }
            }
            ++passes;
        }
        int32_t expected = 0;
        if (word->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
}

inline void Unlock(std::atomic<int32_t>* word) { word->store(0, std::memory_order_release); }

} // namespace SpinLock

namespace EProfileDisplay {
enum TYPE : int32_t {
    FSUM = 0,
    FAVG = 1,
    AVG = 2,
    MIN = 3,
    MAX = 4,
    FMIN = 5,
    FMAX = 6,
    RANGE = 7,
    POS = 8,
    FI = 9,
    PERCENT = 10,
    GFAVG = 11,
    GPOS = 12,
    GROUP_DEFAULT = 13, ///< the group's default display (or the record's default type)
};
} // namespace EProfileDisplay

/// Profiler ticks: the processor's time-stamp counter where there is one
/// (a few nanoseconds to read, where the steady clock takes tens), else
/// steady-clock nanoseconds.
inline int64_t ProfileTicks()
{
#if defined(__x86_64__) || defined(__i386__)
    return int64_t(__builtin_ia32_rdtsc());
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

/// Profiler ticks per millisecond (measured once against the steady clock).
ENGINE_API float ProfileTicksPerMs();

struct ENGINE_API SProfileSample {
    static constexpr int64_t NONE = std::numeric_limits<int64_t>::max();

    SProfileSample();
    ~SProfileSample();
    SProfileSample(const SProfileSample&) = delete;
    SProfileSample& operator=(const SProfileSample&) = delete;

    /// Opens a measurement; returns its start tick.
    int64_t Begin()
    {
        SpinLock::Lock(&m_Lock);
        ++m_OpenCount;
        SpinLock::Unlock(&m_Lock);
        return ProfileTicks();
    }
    /// Closes a measurement opened at `start`.
    void End(int64_t start)
    {
        const int64_t ticks = ProfileTicks() - start;
        SpinLock::Lock(&m_Lock);
        m_FrameSum += ticks;
        m_PeriodTotal += ticks;
        ++m_PeriodCount;
        if (ticks < m_PeriodMin)
            m_PeriodMin = ticks;
        if (ticks > m_PeriodMax)
            m_PeriodMax = ticks;
        if (m_OpenCount > 0)
            --m_OpenCount;
        SpinLock::Unlock(&m_Lock);
    }

    int32_t m_DisplayType = 0;
    int32_t m_DefaultDisplayType = 0;
    int32_t m_Active = 1;
    int64_t m_ReservedA = 0;
    int64_t m_PeriodMin = NONE;
    int64_t m_PeriodMax = 0;
    int64_t m_ReservedB = 0;
    int64_t m_FrameMin = NONE;
    int64_t m_FrameMax = 0;
    int64_t m_FrameSum = 0;
    int64_t m_PrevFrameSum = 0;
    int64_t m_PeriodTotal = 0;
    int64_t m_LastPeriodTotal = 0;
    int64_t m_ReservedC = 0;
    int64_t m_StepSum = 0;
    int64_t m_StepSnapshot = 0;
    int32_t m_PeriodCount = 0;
    int32_t m_OpenCount = 0;
    int32_t m_Frames = 0;
    int32_t m_LastPeriodCount = 0;
    int32_t m_LastPeriodFrames = 0;
    uint8_t m_ReservedFlag = 0;
    char* m_Name = nullptr;
    char* m_GroupName = nullptr;
    CVariable m_Display;
    int32_t m_RefCount = 1;
    float m_LastValue = 0.0f;
    SVariableGraph m_Graph;
    float m_Thresholds[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::atomic<int32_t> m_Lock{0};
};

struct ENGINE_API SProfileView {
    SProfileView();
    ~SProfileView();
    SProfileView(const SProfileView&) = delete;
    SProfileView& operator=(const SProfileView&) = delete;

    int32_t m_DisplayType = 0;
    int32_t m_DefaultDisplayType = 0;
    char* m_GroupName = nullptr;
    char* m_Name = nullptr;
    SProfileSample* m_Sample = nullptr;
    CVariable m_Display;
    SVariableGraph m_Graph;
    float m_Thresholds[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

/// Milliseconds of the system tick count (tests may set their own clock).
typedef uint32_t (*ProfilerClock)();

class ENGINE_API CProfiler {
public:
    CProfiler();
    ~CProfiler();
    CProfiler(const CProfiler&) = delete;
    CProfiler& operator=(const CProfiler&) = delete;

    SProfileSample* FindOrCreate(const char* group, const char* name, int32_t displayType);
    void Release(SProfileSample* sample);
    SProfileSample* Find(const char* group, const char* name) const;
    SProfileView* CreateView(SProfileSample* sample, const char* name, int32_t displayType);
    void ReleaseView(SProfileView* view);
    void SetDisplayType(const char* group, int32_t displayType);
    void ResetOpenCounts();
    /// Once per rendered frame.
    void Update();
    /// Writes "DumpProfile_<date>_<time>.txt" at the file system's root.
    void Dump();
    /// Per simulation step: steps and each sample's step sum.
    void OnSimulationStep();

    /// The text of a display type for a sample's counters, and its value.
    void FormatDisplay(const SProfileSample& sample, int32_t type, char* text, uint32_t size, float& value) const;

    void RequestDump() { m_DumpRequested = true; }
    void HoldPeriod(bool held) { m_PeriodHeld = held; }
    void SetClock(ProfilerClock clock) { m_Clock = clock; }
    /// The renderer's frame-time figure used by the "fi" texts (0 without one).
    void SetFrameTimeFigure(float figure) { m_FrameTimeFigure = figure; }
    uint32_t GetPeriodStart() const { return m_PeriodStart; }
    float GetTicksPerMs() const { return m_TicksPerMs; }
    CVariable& GetPeriodVariable() { return m_Period; }
    CVariable& GetGraphScaleVariable() { return m_GraphScale; }
    const ksl::vector<SProfileSample*>& GetSamples() const { return m_Samples; }
    const ksl::vector<SProfileView*>& GetViews() const { return m_Views; }
    int32_t GetStepsLastPeriod() const { return m_StepsLastPeriod; }

private:
    void ApplyDisplayType(int32_t& type, int32_t defaultType, const char* group, SVariableGraph& graph, int32_t wanted);
    void ShowRecord(SProfileSample& sample, int32_t type, const char* group, CVariable& display, SVariableGraph& graph,
                    const float* thresholds, bool open, bool frozen);
    void SampleGraph(SProfileSample& sample, int32_t type, SVariableGraph& graph, bool frozen);

    float m_TicksPerMs;
    uint32_t m_PeriodStart = 0;
    bool m_PeriodHeld = false;
    bool m_DumpRequested = false;
    CVariable m_Period;
    CVariable m_GraphScale;
    int32_t m_StepsThisPeriod = 0;
    int32_t m_StepsLastPeriod = 0;
    ksl::vector<SProfileSample*> m_Samples{EMem::ENGINE};
    ksl::vector<SProfileView*> m_Views{EMem::ENGINE};
    ProfilerClock m_Clock;
    float m_FrameTimeFigure = 0.0f;
};

/// The game's profiler; null while there is no game object.
ENGINE_API CProfiler* GetProfiler();
ENGINE_API void SetProfiler(CProfiler* profiler);

// The profiler's functions on the published profiler (null / nothing
// without one).
ENGINE_API SProfileSample* FindOrCreateVariable(const char* group, const char* name, int32_t displayType);
ENGINE_API void ReleaseProfileSample(SProfileSample* sample);
ENGINE_API SProfileSample* FindProfileSample(const char* group, const char* name);
ENGINE_API SProfileView* CreateProfileView(SProfileSample* sample, const char* name, int32_t displayType);
ENGINE_API void ReleaseProfileView(SProfileView* view);
ENGINE_API void SetProfileDisplayType(const char* group, int32_t displayType);
ENGINE_API void ResetProfileOpenCounts();
ENGINE_API void DumpProfile();

/// The dump's file name for a date and a time of day: characters other than
/// letters, digits, "_" and "-" become "_", so the name never leaves the
/// folder it is written to.
ENGINE_API void BuildProfileDumpName(const char* date, const char* time, char* out, uint32_t size);
