#pragma once
// The timers of every loaded level moved together: freezing and thawing them
// around menus and loads, stepping or setting them all, and remembering which
// ones were stopped so that a pause can be undone without starting a level
// that was stopped on purpose. The levels are given in their update order.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

class ILevel;
class CTimeManager;

class ENGINE_API CLevelTimers {
public:
    using TLevels = ksl::vector<ILevel*>;

    /// Sets every level timer's stopped flag.
    static void Freeze(const TLevels& levels);
    /// Clears every level timer's stopped flag.
    static void Unfreeze(const TLevels& levels);
    static void SetSpeedUp(const TLevels& levels, float factor);
    /// Some level's timer is stopped and not driven directly.
    static bool AnyStopped(const TLevels& levels);
    /// Every timer moves forward by `seconds` from its current time.
    static void NextStep(const TLevels& levels, CTimeManager& time, float seconds);
    /// Every timer is set to `seconds`.
    static void SetTime(const TLevels& levels, CTimeManager& time, float seconds);
    /// Every timer restarts at its own current time.
    static void Reset(const TLevels& levels, CTimeManager& time);

    /// One byte per level: 1 when its timer is stopped and not driven
    /// directly. Replaces an earlier save.
    void SaveStoppedStates(const TLevels& levels);
    /// Levels saved as running (or beyond the save) run again; those saved as
    /// stopped keep their flag. Nothing happens without a save.
    void RestoreStoppedStates(const TLevels& levels) const;
    bool HasSavedStates() const { return m_HasSaved; }

private:
    ksl::vector<uint8_t> m_Saved{EMem::ENGINE};
    bool m_HasSaved = false;
};
