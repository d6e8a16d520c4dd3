#pragma once
// Storage of render-variable values, doubled so the simulation can write
// while rendering reads last frame's values. Context indices 0 and 1 work on
// the first copy, any other index on the second. Writing marks the set
// changed with the thread-context manager; its per-frame sync then
// overwrites the second copy with the first.
//
// Each copy is a byte buffer handed out in the same order in every set
// (growing in 128-byte steps) plus a list of strings.
#include "enginecore/Export.h"
#include "enginecore/kernel/ThreadContextData.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class ENGINE_API CVarSet : public CThreadContextDataNode<1, 0> {
public:
    static constexpr uint32_t GROWTH = 128;

    struct SFrameData {
        uint8_t* m_Data = nullptr;
        uint32_t m_Used = 0;
        uint32_t m_Capacity = 0;
        ksl::vector<ksl::string> m_Strings{EMem::ENGINE};
    };

    explicit CVarSet(const char* name);
    /// The calling thread's copy receives a copy of `source`'s; the set is
    /// queued.
    CVarSet(const char* name, const CVarSet& source);
    /// Frees both copies and leaves the synchronisation queue.
    ~CVarSet() override;
    CVarSet(const CVarSet&) = delete;
    CVarSet& operator=(const CVarSet&) = delete;

    /// Overwrites the render side's buffer and strings with the simulation side's.
    void SyncContextData(uint32_t kind) override;
    void Synchronize() { SyncContextData(0); }

    /// Reserves `size` bytes in the calling thread's copy; returns their
    /// offset and queues the set.
    uint32_t AllocValue(uint32_t size);
    /// The calling thread's bytes at [offset, offset + size), or null when the
    /// used part of the buffer does not cover them. No lock.
    void* GetValuePtr(uint32_t offset, uint32_t size);
    /// The calling thread's string at `index`, or null.
    ksl::string* GetString(uint32_t index);
    /// Appends to the calling thread's string list; returns the new index.
    uint32_t AddString(const char* text);
    /// Queues the set for the next synchronisation (once until it runs).
    void Queue() { MarkChanged(); }

    /// The copy the calling thread uses.
    SFrameData& Current();
    const char* GetName() const { return m_Name.c_str(); }

    SFrameData m_Simulation;
    SFrameData m_Render;
    ksl::string m_Name;
};
