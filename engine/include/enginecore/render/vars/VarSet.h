#pragma once
// The values of the render variables, kept twice: the simulation copy, used
// by threads of context index 0 or 1, and the render copy, used by every
// other index. A write goes to the calling thread's copy and queues the set
// with the thread-context manager, whose synchronisation copies the
// simulation copy whole over the render copy.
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

    /// The render copy becomes a copy of the simulation copy.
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
