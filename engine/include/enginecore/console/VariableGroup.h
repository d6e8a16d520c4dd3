#pragma once
// Statistics groups: one console page of variables per subsystem ("Terrain",
// "collisions", ...). Publishing statistics goes: PushVariableGroup, Init
// each variable (Init lists it in whichever group is current), then
// PopVariableGroup with the group that was current before. Each group also
// owns the history graphs of its variables (1280 samples, palette colours by
// list position) and remembers which variables raised an alarm.
//
// Groups belong to the engine console and live until its shut-down. Their
// lists and the console's registry change under the statistics lock, which
// the per-frame reset and the dump hold as well; a graph update touches only
// its own record. The current group is switched without the lock: only
// start-up and loading code switch it, never two threads at once.
#include "enginecore/Export.h"

#include "ksl/pair.h"
#include "ksl/vector.h"

#include <cstdint>

class IVariable;
namespace fs {
class ifile;
}

/// The rolling history of one graphed variable. Samples are stored as
/// log10(1 + value x scale).
struct ENGINE_API SVariableGraph {
    static constexpr uint32_t SAMPLE_COUNT = 1280;
    static constexpr uint32_t UNSET_COLOUR = 0xFFFFFFFFu;

    explicit SVariableGraph(IVariable* owner);

    ksl::vector<float> m_Samples{EMem::ENGINE};
    int32_t m_WritePos = 0;
    uint32_t m_Colour = UNSET_COLOUR;
    IVariable* m_Owner = nullptr;
    bool m_Enabled = true;
    float m_Total = 0.0f; ///< sum of the values since the last sample
    int32_t m_Frames = 0; ///< frames summed since the last sample
    float m_AppliedScale = 1.0f;
    float m_TargetScale = 1.0f; ///< applied at the next update
};

class ENGINE_API CVariableGroup {
public:
    static constexpr uint32_t NAME_SIZE = 128;
    static constexpr uint32_t PALETTE_SIZE = 16;

    CVariableGroup(const char* name, int32_t id, int32_t defaultDisplay);
    /// Every listed variable forgets the group and leaves the registry.
    ~CVariableGroup();
    CVariableGroup(const CVariableGroup&) = delete;
    CVariableGroup& operator=(const CVariableGroup&) = delete;

    /// Lists the variable and registers it (under the statistics lock).
    bool AddVariable(IVariable* variable);
    /// Unlists and unregisters it (under the statistics lock).
    void RemoveVariable(IVariable* variable);
    bool HasVariable(const IVariable* variable) const;
    /// Puts a listed variable on the page (again, when already there); false
    /// for a variable not listed here.
    bool Show(IVariable* variable);
    /// Takes a listed variable off the page; false for one not listed here.
    bool Hide(IVariable* variable);
    /// Enables or disables the graph of every shown int or float variable as
    /// its graph-requested flag says.
    void ReapplyGraphs();
    /// Appends the graph unless listed, then recolours every graph.
    void AddGraph(SVariableGraph* graph);
    /// Removes every occurrence (last entry moved into the gap), then recolours.
    void RemoveGraph(SVariableGraph* graph);
    void AddAlarm(IVariable* variable);

    /// Palette colour of a position in the graph list.
    static uint32_t PaletteColour(uint32_t position);

    const char* GetName() const { return m_Name; }
    int32_t GetId() const { return m_Id; }
    int32_t GetDefaultDisplay() const { return m_DefaultDisplay; }
    const ksl::vector<IVariable*>& GetVariables() const { return m_Variables; }
    const ksl::vector<IVariable*>& GetShown() const { return m_Shown; }
    const ksl::vector<SVariableGraph*>& GetGraphs() const { return m_Graphs; }
    const ksl::vector<IVariable*>& GetAlarms() const { return m_Alarms; }

private:
    void Recolour();

    ksl::vector<SVariableGraph*> m_Graphs{EMem::ENGINE};
    ksl::vector<IVariable*> m_Alarms{EMem::ENGINE};
    char m_Name[NAME_SIZE];
    int32_t m_Id;
    ksl::vector<IVariable*> m_Variables{EMem::ENGINE};
    ksl::vector<IVariable*> m_Shown{EMem::ENGINE};
    int32_t m_DefaultDisplay;
};

/// Makes the group of that name (letter case ignored) current, creating it
/// with the next id and `defaultDisplay` when missing. Returns {the previous
/// current group, the named group}; both null without a console or name.
ENGINE_API ksl::pair<CVariableGroup*, CVariableGroup*> PushVariableGroup(const char* name, int32_t defaultDisplay);
/// Makes `group` current again after a PushVariableGroup; null keeps the
/// current one.
ENGINE_API void PopVariableGroup(CVariableGroup* group);
ENGINE_API CVariableGroup* GetCurrentVariableGroup();
/// First group of that name, letter case ignored.
ENGINE_API CVariableGroup* FindVariableGroup(const char* name);

/// Registry of listed variables; the caller holds the statistics lock.
ENGINE_API void RegisterVariablePointer(IVariable* variable);
ENGINE_API void UnregisterVariablePointer(IVariable* variable);

/// Once a frame: applies a requested freeze, then zeroes every
/// reset-each-frame variable unless statistics are frozen.
ENGINE_API void ResetFrameStatistics();
/// One frame of a graph. `graphScale` is the profiler's "graph_scale": a
/// sample is written every max(1, 1 / graphScale) frames (0 or less counts
/// as 1).
ENGINE_API void UpdateVariableGraph(SVariableGraph* graph, float graphScale);
/// Writes every group and variable as text.
ENGINE_API void DumpVariables(fs::ifile* file);
/// Each ARGB channel a + (b - a) x t, t clamped to 0..1.
ENGINE_API uint32_t ColourLerp(uint32_t a, uint32_t b, float t);
/// 100 / the debug font's line height (0 for a height of 0 or less).
ENGINE_API int32_t FontLinesPerHundredPixels(float lineHeight);
