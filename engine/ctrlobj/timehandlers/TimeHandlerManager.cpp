// Timed calls of the time-handler manager: scheduling, freezing, removal and
// the pass that fires the due calls.
//
// Records are unlinked only by the passes (RunCallMethods, PurgeCallMethods)
// and by DisableAllCallMethods; every other removal just blanks the record's
// engine object. So a method fired by the pass may schedule, cancel, freeze or
// destroy objects without invalidating the record the pass stands on; a full
// clear requested from inside a call is finished when the pass ends.
#include "enginecore/ctrlobj/TimeHandlerManager.h"

#include "TimeBackList.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTIMethod.h"
#include "ksl/assert.h"
#include "vfsys/Log.h"

#include <mutex>

namespace {
// One lock for the managers of all levels, as scheduling may reach another
// level's manager. Recursive: a fired method may schedule.
std::recursive_mutex& CallLock()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}
} // namespace

ITimeHandlerManager::~ITimeHandlerManager() = default;

CTimeHandlerManager::CTimeHandlerManager(CLevel* level) : m_Level(level), m_OwnerThread(std::this_thread::get_id())
{
    m_OnFrame.reserve(64);
    m_OnFrameEditor.reserve(64);
    m_OnPreAnimUpdate.reserve(20);
    m_OnPostAnimUpdate.reserve(20);
    m_OnPostUpdate.reserve(64);
    m_OnPostUpdateEditor.reserve(64);
}

CTimeHandlerManager::~CTimeHandlerManager() { DisableAllCallMethods(0); }

void CTimeHandlerManager::AssertOwnerThread() const { KSL_ASSERT(std::this_thread::get_id() == m_OwnerThread); }

float CTimeHandlerManager::LevelTime() const
{
    const SGSLevelAccess& access = GSGetLevelAccess();
    return (m_Level != nullptr && access.GetTime != nullptr) ? access.GetTime(m_Level) : 0.0f;
}

STimedCall* CTimeHandlerManager::AppendCall()
{
    STimedCall* call = m_Calls.Alloc();
    *call = STimedCall{};
    call->m_Prev = m_Tail;
    if (m_Tail != nullptr)
        m_Tail->m_Next = call;
    else
        m_Head = call;
    m_Tail = call;
    return call;
}

void CTimeHandlerManager::UnlinkCall(STimedCall* call)
{
    if (call->m_Prev != nullptr)
        call->m_Prev->m_Next = call->m_Next;
    else
        m_Head = call->m_Next;
    if (call->m_Next != nullptr)
        call->m_Next->m_Prev = call->m_Prev;
    else
        m_Tail = call->m_Prev;
    if (call->m_Method != nullptr) {
        AssertOwnerThread();
        const_cast<CRTTIVoidMethod*>(call->m_Method)->DecTimeHandlerRefcount();
    }
    m_Calls.Free(call);
}

void CTimeHandlerManager::RetireBackLink(STimedCall* call)
{
    if (call->m_BackLink != nullptr && call->m_EngineObject != nullptr) {
        CGSObject* engine = call->m_EngineObject;
        timebacklist::Remove(engine, call->m_BackLink);
        if (engine->m_TimeBackList == nullptr)
            engine->ClearFlags(FGSObject::HAS_CALL_METHODS);
    }
    call->m_BackLink = nullptr;
    call->m_EngineObject = nullptr;
}

void CTimeHandlerManager::AddCallMethod(const STimeHandlerKey* key, float interval, float range, float offset,
                                        bool repeat)
{
    if (key == nullptr || key->m_Object == nullptr || key->m_Method == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "Game", "[CTimeHandlerManager::AddCallMethod] no object or no method\n");
        return;
    }
    CGSObject* engine = key->m_Object->GetEngineObject();
    if (engine == nullptr || engine->TestFlags(FGSObject::DESTROYED))
        return;

    std::lock_guard<std::recursive_mutex> lock(CallLock());
    STimedCall* call = nullptr;
    if (repeat) {
        for (STimedCall* c = m_Head; c != nullptr; c = c->m_Next) {
            if (c->m_ScriptObject == key->m_Object && c->m_Method == key->m_Method) {
                call = c;
                break;
            }
        }
    }
    if (call == nullptr)
        call = AppendCall();
    if (call->m_EngineObject == nullptr) {
        if (call->m_Method != key->m_Method) {
            AssertOwnerThread();
            const_cast<CRTTIVoidMethod*>(key->m_Method)->IncTimeHandlerRefcount();
            if (call->m_Method != nullptr)
                const_cast<CRTTIVoidMethod*>(call->m_Method)->DecTimeHandlerRefcount();
        }
        call->m_EngineObject = engine;
        call->m_ScriptObject = key->m_Object;
        call->m_Method = key->m_Method;
        call->m_Frozen = engine->TestFlags(FGSObject::CALLS_FROZEN);
        call->m_BackLink = timebacklist::Append(engine, call);
    }
    call->m_Base = call->m_Frozen ? interval + offset : LevelTime() + offset;
    call->m_Repeat = repeat;
    call->m_Interval = interval;
    call->m_Range = range;
    call->m_HasRange = range > 0.0f;
    engine->SetFlags(FGSObject::HAS_CALL_METHODS);
}

void CTimeHandlerManager::ClearCalls(CGSObject* engine, const CRTTIVoidMethod* method, bool anyMethod)
{
    STimeBackList* list = engine->m_TimeBackList;
    if (list != nullptr) {
        for (STimeBackLink* link = list->m_Head; link != nullptr;) {
            STimeBackLink* next = link->m_Next;
            STimedCall* call = link->m_Call;
            if (anyMethod || call->m_Method == method) {
                call->m_EngineObject = nullptr;
                call->m_BackLink = nullptr;
                if (!anyMethod)
                    timebacklist::Remove(engine, link);
            }
            link = next;
        }
        if (anyMethod)
            timebacklist::Free(engine);
    }
    if (engine->m_TimeBackList == nullptr)
        engine->ClearFlags(FGSObject::HAS_CALL_METHODS);
}

void CTimeHandlerManager::DisableCallMethods(IGSObject* object)
{
    if (object != nullptr)
        DisableEngineObjectCallMethods(object->GetEngineObject());
}

void CTimeHandlerManager::DisableEngineObjectCallMethods(CGSObject* object) { ForgetEngineObject(object); }

void CTimeHandlerManager::ForgetEngineObject(CGSObject* object)
{
    if (object == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    ClearCalls(object, nullptr, true);
}

void CTimeHandlerManager::DisableCallMethod(const STimeHandlerKey* key)
{
    if (key == nullptr || key->m_Object == nullptr || key->m_Object->GetEngineObject() == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    ClearCalls(key->m_Object->GetEngineObject(), key->m_Method, false);
}

void CTimeHandlerManager::SetFrozen(CGSObject* engine, IGSObject* object, const CRTTIVoidMethod* method, bool freeze)
{
    const STimeBackList* list = engine->m_TimeBackList;
    if (list == nullptr)
        return;
    const float now = LevelTime();
    for (STimeBackLink* link = list->m_Head; link != nullptr; link = link->m_Next) {
        STimedCall* call = link->m_Call;
        if (object != nullptr && (call->m_ScriptObject != object || call->m_Method != method))
            continue;
        if (freeze && !call->m_Frozen) {
            call->m_Frozen = true;
            call->m_Base = call->m_Interval - now + call->m_Base;
        }
        else if (!freeze && call->m_Frozen) {
            call->m_Frozen = false;
            call->m_Base = now - call->m_Interval + call->m_Base;
        }
    }
}

void CTimeHandlerManager::FreezeCallMethod(const STimeHandlerKey* key)
{
    if (key == nullptr || key->m_Object == nullptr || key->m_Object->GetEngineObject() == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    SetFrozen(key->m_Object->GetEngineObject(), key->m_Object, key->m_Method, true);
}

void CTimeHandlerManager::UnfreezeCallMethod(const STimeHandlerKey* key)
{
    if (key == nullptr || key->m_Object == nullptr || key->m_Object->GetEngineObject() == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    SetFrozen(key->m_Object->GetEngineObject(), key->m_Object, key->m_Method, false);
}

void CTimeHandlerManager::FreezeCallMethods(IGSObject* object)
{
    CGSObject* engine = object != nullptr ? object->GetEngineObject() : nullptr;
    if (engine == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    engine->SetFlags(FGSObject::CALLS_FROZEN);
    SetFrozen(engine, nullptr, nullptr, true);
}

void CTimeHandlerManager::UnfreezeCallMethods(IGSObject* object)
{
    CGSObject* engine = object != nullptr ? object->GetEngineObject() : nullptr;
    if (engine == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    engine->ClearFlags(FGSObject::CALLS_FROZEN);
    SetFrozen(engine, nullptr, nullptr, false);
}

void CTimeHandlerManager::DisableAllCallMethods(int32_t)
{
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    for (STimedCall* c = m_Head; c != nullptr; c = c->m_Next) {
        if (c->m_EngineObject == nullptr)
            continue;
        CGSObject* engine = c->m_EngineObject;
        timebacklist::Free(engine);
        engine->ClearFlags(FGSObject::HAS_CALL_METHODS);
        c->m_EngineObject = nullptr;
        c->m_BackLink = nullptr;
    }
    // A method fired by the pass asked for this: the pass stands on one of
    // the records, so it returns them when it ends.
    if (m_Running) {
        m_ClearPending = true;
        return;
    }
    while (m_Tail != nullptr)
        UnlinkCall(m_Tail);
}

void CTimeHandlerManager::PurgeCallMethods()
{
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    if (m_Running)
        return;
    for (STimedCall* c = m_Head; c != nullptr;) {
        STimedCall* next = c->m_Next;
        if (c->m_EngineObject == nullptr)
            UnlinkCall(c);
        c = next;
    }
}

void CTimeHandlerManager::RunCallMethods(float now)
{
    std::lock_guard<std::recursive_mutex> lock(CallLock());
    // A pass started from inside a fired method would walk under the outer one.
    if (m_Running)
        return;
    const int32_t n = m_Calls.GetCount();
    if (n == 0)
        return;
    m_Running = true;
    // Exactly n records: calls scheduled by fired methods wait for the next pass.
    STimedCall* call = m_Head;
    for (int32_t i = 0; i < n && call != nullptr; ++i) {
        if (call->m_EngineObject == nullptr) {
            STimedCall* next = call->m_Next;
            UnlinkCall(call);
            call = next;
            continue;
        }
        // Plain engine objects count as fully important: a range adds nothing
        // until the control objects supply their unimportance.
        if (call->m_Frozen || !(now - call->m_Base >= call->m_Interval)) {
            call = call->m_Next;
            continue;
        }
        if (call->m_Repeat)
            call->m_Base = now;
        call->m_Method->CallVoid(call->m_ScriptObject);
        STimedCall* next = call->m_Next;
        // The method may have made the record repeating (CallMethodEvery of
        // the same method) or removed it; a removed record goes either way.
        if (!call->m_Repeat || call->m_EngineObject == nullptr) {
            RetireBackLink(call);
            UnlinkCall(call);
        }
        call = next;
    }
    m_Running = false;
    if (m_ClearPending) {
        m_ClearPending = false;
        DisableAllCallMethods(0);
    }
}
