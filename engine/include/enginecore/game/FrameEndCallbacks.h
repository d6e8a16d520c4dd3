#pragma once
// Calls that objects ask for at the end of the current simulation step.
//
// An entry is an object and one of its callbacks. While an object has an
// entry it carries the frame-end-callback mark; objects being destroyed are
// never added. Removal blanks entries (they stay until the next run), so
// removing from inside a callback is safe.
//
// Used on the simulation thread only.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

/// What the list needs of an object. The game-script object base implements
/// it once it exists.
class IFrameEndObject {
public:
    virtual bool IsBeingDestroyed() const = 0;
    /// Sets or clears the object's frame-end-callback mark.
    virtual void SetFrameEndMark(bool on) = 0;
    virtual bool HasFrameEndMark() const = 0;

protected:
    ~IFrameEndObject() = default;
};

typedef void (*FrameEndCallback)(IFrameEndObject* object);

class ENGINE_API CFrameEndCallbacks {
public:
    struct SEntry {
        IFrameEndObject* m_Object; ///< null once blanked
        FrameEndCallback m_Callback;
    };

    /// Ignored for a null object or callback, an object being destroyed, or
    /// a pair already listed; otherwise appended and the object marked.
    void Add(IFrameEndObject* object, FrameEndCallback callback);
    /// Blanks that pair; the object keeps its mark while another entry names it.
    void Remove(IFrameEndObject* object, FrameEndCallback callback);
    /// Clears the object's mark and blanks every entry naming it.
    void RemoveObject(IFrameEndObject* object);
    /// Calls every entry that is not blank, in order (entries added meanwhile
    /// run in the same pass), clears the marks and empties the list.
    void Run();

    uint32_t GetCount() const { return m_Entries.size(); }
    const ksl::vector<SEntry>& GetEntries() const { return m_Entries; }

private:
    ksl::vector<SEntry> m_Entries{EMem::ENGINE};
};
