#pragma once
// The game's levels as the frame sees them: those running (in the order they
// update), those loaded and queued to start running when the next frame is
// prepared, and the one whose update is under way. Levels are only pointers here; their
// hooks (activation, render preparation, deactivation) join when levels do.
//
// Changed on the main thread between frames (pending list, activation) and
// by the loader; the active list is read by the simulation step.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

class ILevel;

class ENGINE_API CLevelActivation {
public:
    /// Queues a level for the next activation; ignored for null or a level
    /// already active or queued.
    void AddPending(ILevel* level);
    /// Takes a level out of both lists, keeping their order; the active level
    /// is cleared when it was this one.
    void Remove(ILevel* level);
    /// Appends every queued level to the active list in order; empties the queue.
    void ActivatePending();

    void SetActiveLevel(ILevel* level) { m_ActiveLevel = level; }
    ILevel* GetActiveLevel() const { return m_ActiveLevel; }
    const ksl::vector<ILevel*>& GetLevels() const { return m_Levels; }
    const ksl::vector<ILevel*>& GetPendingLevels() const { return m_PendingLevels; }

    /// New capacity of a full level vector: a quarter more plus 16, cut to
    /// a multiple of 16, but never below `needed`.
    static uint32_t GrownCapacity(uint32_t capacity, uint32_t needed);

private:
    static void Append(ksl::vector<ILevel*>& list, ILevel* level);

    ksl::vector<ILevel*> m_Levels{EMem::TYPE(35)};
    ksl::vector<ILevel*> m_PendingLevels{EMem::TYPE(35)};
    ILevel* m_ActiveLevel = nullptr;
};
