#pragma once
// The level's time-handler manager: the delayed and repeated script-method
// calls of a level, and one list of subscribed engine objects per kind of
// per-frame hook, each list walked by its own pass at the matching point of
// the level update. The level owns one; the game library sees it as
// ITimeHandlerManager.
//
// Threads: scheduling (AddCallMethod) may come from any thread and takes one
// process-wide recursive lock, which the passes hold too, so a method that
// schedules from inside a call does not deadlock. Everything else runs on the
// thread that owns the level (the thread that built the manager, or the one
// given to SetOwnerThread).
//
// The engine's own per-object services (importance, physics level of detail,
// sleeping cloth, object and sound updates) are added by the control objects
// on top of this class; their flag bits are reserved here.
#include "enginecore/Export.h"
#include "enginecore/ctrlobj/BlockPool.h"

#include "ksl/vector.h"

#include <cstdint>
#include <thread>

class CGSObject;
class CLevel;
class CRTTIVoidMethod;
class IGSObject;

/// Names one timed call: the script object and its method.
struct STimeHandlerKey {
    IGSObject* m_Object = nullptr;
    const CRTTIVoidMethod* m_Method = nullptr;
};

class ENGINE_API ITimeHandlerManager {
public:
    virtual ~ITimeHandlerManager();
    /// Schedules key's method `interval` + `offset` seconds from now; with
    /// `repeat`, then every `interval`, reusing an existing record of the key.
    virtual void AddCallMethod(const STimeHandlerKey* key, float interval, float range, float offset, bool repeat) = 0;
    virtual void DisableCallMethods(IGSObject* object) = 0;
    virtual void DisableCallMethod(const STimeHandlerKey* key) = 0;
    virtual void FreezeCallMethod(const STimeHandlerKey* key) = 0;
    virtual void FreezeCallMethods(IGSObject* object) = 0;
    virtual void UnfreezeCallMethod(const STimeHandlerKey* key) = 0;
    virtual void UnfreezeCallMethods(IGSObject* object) = 0;
    /// Removes every timed call of the level; the argument is ignored.
    virtual void DisableAllCallMethods(int32_t unused) = 0;
};

/// The handler kinds' bits in the engine object's flag word.
namespace ETimeHandler {
enum FLAGS : uint64_t {
    ON_POST_UPDATE_EDITOR = 0x2000,
    ON_FRAME_EDITOR = 0x4000,
    ON_FRAME = 0x8000,
    ON_POST_UPDATE = 0x10000,
    UPDATE_SLEEPING_MPC = 0x40000,
    ON_PRE_ANIM_UPDATE = 0x80000,
    ON_POST_ANIM_UPDATE = 0x100000,
    CALC_IMPORTANCE = 0x1000000,
    CALC_PHYSICS_LOD = 0x2000000,
    UPDATE_OBJECT = 0x4000000,
    UPDATE_SOUNDS = 0x8000000,
    ON_FRAME_PRIORITY = 0x1C00,
    ON_POST_UPDATE_PRIORITY = 0x380,
    SCRIPT_HOOKS =
        ON_FRAME | ON_FRAME_EDITOR | ON_PRE_ANIM_UPDATE | ON_POST_ANIM_UPDATE | ON_POST_UPDATE | ON_POST_UPDATE_EDITOR,
};
} // namespace ETimeHandler

struct STimeBackLink;

/// One timed call. A record without engine object is removed: it stays in
/// the list until a pass or a purge drops it.
struct STimedCall {
    STimedCall* m_Next = nullptr;
    STimedCall* m_Prev = nullptr;
    CGSObject* m_EngineObject = nullptr;
    IGSObject* m_ScriptObject = nullptr;
    const CRTTIVoidMethod* m_Method = nullptr;
    STimeBackLink* m_BackLink = nullptr;
    bool m_Frozen = false;
    bool m_Repeat = false;
    bool m_HasRange = false;
    float m_Interval = 0.0f;
    float m_Range = 0.0f;
    /// The level time the wait is measured from; while frozen, the time left.
    float m_Base = 0.0f;
};

class ENGINE_API CTimeHandlerManager : public ITimeHandlerManager {
public:
    /// `level` gives the time (through the level access); may be null.
    explicit CTimeHandlerManager(CLevel* level = nullptr);
    ~CTimeHandlerManager() override;
    CTimeHandlerManager(const CTimeHandlerManager&) = delete;
    CTimeHandlerManager& operator=(const CTimeHandlerManager&) = delete;

    void AddCallMethod(const STimeHandlerKey* key, float interval, float range, float offset, bool repeat) override;
    void DisableCallMethods(IGSObject* object) override;
    void DisableCallMethod(const STimeHandlerKey* key) override;
    void FreezeCallMethod(const STimeHandlerKey* key) override;
    void FreezeCallMethods(IGSObject* object) override;
    void UnfreezeCallMethod(const STimeHandlerKey* key) override;
    void UnfreezeCallMethods(IGSObject* object) override;
    void DisableAllCallMethods(int32_t unused) override;
    /// Removes every timed call of the engine object.
    void DisableEngineObjectCallMethods(CGSObject* object);
    /// The same without knowing the manager: an engine object that goes away
    /// with calls left blanks them, so no pass reaches its memory.
    static void ForgetEngineObject(CGSObject* object);

    /// Fires the due timed calls; `now` is the level time in seconds.
    void RunCallMethods(float now);
    /// Drops the records of removed calls.
    void PurgeCallMethods();

    /// Adds the object to the list of every kind in `mask` (the priority
    /// bits of the mask order OnFrame and OnPostUpdate).
    void EnableHandlers(CGSObject* object, uint64_t mask);
    /// Removes the object from the lists of the kinds in `mask`.
    void DisableHandlers(CGSObject* object, uint64_t mask);

    void RunOnFrame();
    void RunOnPreAnimUpdate();
    void RunOnPostAnimUpdate();
    void RunOnPostUpdate();
    void RunOnFrameEditor();
    void RunOnPostUpdateEditor();

    CLevel* GetLevel() const { return m_Level; }
    /// Timed-call records held (live, frozen or removed but not yet dropped).
    int32_t GetCallMethodCount() const { return m_Calls.GetCount(); }
    /// Entries in a kind's list, cleared ones included (one kind bit).
    uint32_t GetHandlerCount(uint64_t kind) const;
    /// Which thread owns the level; method-record counts change only there.
    void SetOwnerThread(std::thread::id owner) { m_OwnerThread = owner; }

    struct SPair {
        int32_t m_Key;
        CGSObject* m_Object;
    };

private:
    float LevelTime() const;
    STimedCall* AppendCall();
    void UnlinkCall(STimedCall* call);
    void RetireBackLink(STimedCall* call);
    static void ClearCalls(CGSObject* object, const CRTTIVoidMethod* method, bool anyMethod);
    void SetFrozen(CGSObject* engine, IGSObject* object, const CRTTIVoidMethod* method, bool freeze);
    ksl::vector<SPair>* PairList(uint64_t kind);
    void RunSnapshot(ksl::vector<SPair>& list, uint64_t kind, void (CGSObject::*hook)());
    void RunDirect(ksl::vector<SPair>& list, uint64_t kind, void (CGSObject::*hook)());
    void AssertOwnerThread() const;

    TBlockPool<STimedCall> m_Calls;
    STimedCall* m_Head = nullptr;
    STimedCall* m_Tail = nullptr;
    CLevel* m_Level;
    ksl::vector<SPair> m_OnFrame;
    ksl::vector<SPair> m_OnPreAnimUpdate;
    ksl::vector<CGSObject*> m_OnPostAnimUpdate;
    ksl::vector<SPair> m_OnPostUpdate;
    ksl::vector<SPair> m_OnPostUpdateEditor;
    ksl::vector<SPair> m_OnFrameEditor;
    ksl::vector<SPair> m_Snapshot;
    std::thread::id m_OwnerThread;
    bool m_Running = false;
    bool m_SnapshotRunning = false;
    bool m_ClearPending = false;
};
