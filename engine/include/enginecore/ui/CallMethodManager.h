#pragma once
// Delayed calls of user-interface objects. Each level owns one
// gui::CCallMethodManager, advanced once per frame with the level's step right
// after the level's time handlers; UIFrameEndCalls is the one process-wide
// list of calls made when the frame ends.
//
// Threads: Update, the freeze operations, Clear and PurgeDead run on the
// thread that advances the levels. Schedule may come from any thread: it takes
// the manager's lock, and so does Update while it touches the list (never
// while it calls a method), so a call scheduled from another thread during an
// update waits for the list, and a method that schedules from inside a call
// does not deadlock.
#include "enginecore/Export.h"
#include "enginecore/ctrlobj/BlockPool.h"

#include <cstdint>
#include <mutex>

class CRTTIVoidMethod;

namespace gui {

class CObject;
class IObject;

class ENGINE_API CCallMethodManager {
public:
    struct SEntry {
        SEntry* m_Next = nullptr;
        SEntry* m_Prev = nullptr;
        /// Null marks a dead entry, recycled by the next update or purge.
        CObject* m_State = nullptr;
        IObject* m_Object = nullptr;
        const CRTTIVoidMethod* m_Method = nullptr;
        bool m_Frozen = false;
        bool m_Repeating = false;
        float m_Remaining = 0.0f;
        float m_Period = 0.0f;
    };

    CCallMethodManager() = default;
    virtual ~CCallMethodManager();
    CCallMethodManager(const CCallMethodManager&) = delete;
    CCallMethodManager& operator=(const CCallMethodManager&) = delete;

    virtual void FreezeCallMethod(IObject* object, const CRTTIVoidMethod* method);
    /// Also marks the object so that calls scheduled later start frozen.
    virtual void FreezeCallMethods(IObject* object);
    virtual void UnfreezeCallMethod(IObject* object, const CRTTIVoidMethod* method);
    virtual void UnfreezeCallMethods(IObject* object);

    /// Calls `method` on `object` after `time` seconds; a repeating call
    /// re-arms an existing entry of the same method and object.
    void Schedule(IObject* object, const CRTTIVoidMethod* method, float time, bool repeating, float period);
    /// Counts entries down by `dt` and makes the due calls; entries added by
    /// those calls are first counted at the next update.
    void Update(float dt);
    /// Drops every entry.
    void Clear();
    /// Recycles the dead entries.
    void PurgeDead();
    /// The object goes away: its entries die (the UI factory calls this).
    void BlankObject(CObject* state);

    int32_t GetCount() const { return m_Pool.GetCount(); }
    uint32_t GetBlockCount() const { return m_Pool.GetBlockCount(); }

private:
    SEntry* Append();
    void Release(SEntry* entry);
    void SetFrozen(IObject* object, const CRTTIVoidMethod* method, bool anyMethod, bool frozen);

    TBlockPool<SEntry> m_Pool;
    SEntry* m_First = nullptr;
    SEntry* m_Last = nullptr;
    std::recursive_mutex m_Lock;
    bool m_Updating = false;
    bool m_ClearPending = false;
};

} // namespace gui

/// The process-wide list of frame-end calls of UI objects.
namespace UIFrameEndCalls {
/// Queues a call once per frame; nothing for a destroyed or null object.
ENGINE_API void Add(gui::IObject* object, const CRTTIVoidMethod* method);
/// Makes the queued calls in order and empties the list.
ENGINE_API void Flush();
/// The object goes away: its queued calls are skipped.
ENGINE_API void BlankObject(gui::IObject* object);
ENGINE_API uint32_t GetCount();
} // namespace UIFrameEndCalls
