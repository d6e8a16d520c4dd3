// IGSObject's per-frame hooks and delayed method calls: the facade over the
// time-handler manager of the object's level, and the engine-side forwarders
// the manager calls.
#include "enginecore/ctrlobj/TimeHandlerManager.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/gamescript/GSObject.h"

#include "vfsys/Log.h"

namespace {

// Priority stored in the flags for an EFrameHandlerPriority value; OnFrame
// skips 0x1000 (1, 2, 3, 5 and 6 times 0x400).
uint64_t OnFramePriority(int32_t priority)
{
    switch (priority) {
    case 2: return 0x800;
    case 3: return 0xC00;
    case 4: return 0x1400;
    case 5: return 0x1800;
    default: return 0x400;
    }
}

uint64_t OnPostUpdatePriority(int32_t priority)
{
    return (priority >= 2 && priority <= 5) ? static_cast<uint64_t>(priority) * 0x80 : 0x80;
}

CTimeHandlerManager* ManagerOf(const CGSObject* object)
{
    if (object == nullptr || object->GetLevel() == nullptr)
        return nullptr;
    const SGSLevelAccess& access = GSGetLevelAccess();
    return access.GetTimeHandlerManager != nullptr ? access.GetTimeHandlerManager(object->GetLevel()) : nullptr;
}

void EnableWithPriority(CGSObject* object, uint64_t field, uint64_t priority, uint64_t bit, bool remember)
{
    CTimeHandlerManager* manager = ManagerOf(object);
    if (manager == nullptr)
        return;
    object->ClearFlags(field);
    if (remember) {
        object->SetFlags(priority);
        // An inactive object starts the hook when it is activated.
        if (!object->TestFlags(FGSObject::ACTIVE_ON_MODULE))
            return;
    }
    manager->EnableHandlers(object, bit | priority);
}

void Enable(CGSObject* object, uint64_t bit)
{
    if (CTimeHandlerManager* manager = ManagerOf(object))
        manager->EnableHandlers(object, bit);
}

void Disable(CGSObject* object, uint64_t bit, uint64_t field)
{
    CTimeHandlerManager* manager = ManagerOf(object);
    if (manager == nullptr)
        return;
    manager->DisableHandlers(object, bit);
    object->ClearFlags(field);
}

} // namespace

void IGSObject::EnableOnFrameHandler(int32_t priority, bool remember)
{
    EnableWithPriority(m_EngineObject, ETimeHandler::ON_FRAME_PRIORITY, OnFramePriority(priority),
                       ETimeHandler::ON_FRAME, remember);
}

void IGSObject::EnableOnPostUpdateHandler(int32_t priority, bool remember)
{
    EnableWithPriority(m_EngineObject, ETimeHandler::ON_POST_UPDATE_PRIORITY, OnPostUpdatePriority(priority),
                       ETimeHandler::ON_POST_UPDATE, remember);
}

void IGSObject::EnableOnFrameEditorHandler() { Enable(m_EngineObject, ETimeHandler::ON_FRAME_EDITOR); }
void IGSObject::EnableOnPreAnimUpdateHandler() { Enable(m_EngineObject, ETimeHandler::ON_PRE_ANIM_UPDATE); }
void IGSObject::EnableOnPostAnimUpdateHandler() { Enable(m_EngineObject, ETimeHandler::ON_POST_ANIM_UPDATE); }
void IGSObject::EnableOnPostUpdateEditorHandler() { Enable(m_EngineObject, ETimeHandler::ON_POST_UPDATE_EDITOR); }

void IGSObject::DisableOnFrameHandler()
{
    Disable(m_EngineObject, ETimeHandler::ON_FRAME, ETimeHandler::ON_FRAME_PRIORITY);
}
void IGSObject::DisableOnPostUpdateHandler()
{
    Disable(m_EngineObject, ETimeHandler::ON_POST_UPDATE, ETimeHandler::ON_POST_UPDATE_PRIORITY);
}
void IGSObject::DisableOnFrameEditorHandler() { Disable(m_EngineObject, ETimeHandler::ON_FRAME_EDITOR, 0); }
void IGSObject::DisableOnPreAnimUpdateHandler() { Disable(m_EngineObject, ETimeHandler::ON_PRE_ANIM_UPDATE, 0); }
void IGSObject::DisableOnPostAnimUpdateHandler() { Disable(m_EngineObject, ETimeHandler::ON_POST_ANIM_UPDATE, 0); }
void IGSObject::DisableOnPostUpdateEditorHandler() { Disable(m_EngineObject, ETimeHandler::ON_POST_UPDATE_EDITOR, 0); }

void IGSObject::CallMethodIn(const CRTTIVoidMethod* method, float delay)
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject)) {
        const STimeHandlerKey key{this, method};
        manager->AddCallMethod(&key, delay, 0.0f, 0.0f, false);
    }
}

void IGSObject::CallMethodEvery(const CRTTIVoidMethod* method, float period, float firstDelay)
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject)) {
        const STimeHandlerKey key{this, method};
        manager->AddCallMethod(&key, period, 0.0f, firstDelay, true);
    }
}

void IGSObject::DisableCallMethods()
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject))
        manager->DisableCallMethods(this);
}

void IGSObject::DisableCallMethod(const CRTTIVoidMethod* method)
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject)) {
        const STimeHandlerKey key{this, method};
        manager->DisableCallMethod(&key);
    }
}

void IGSObject::FreezeCallMethods()
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject))
        manager->FreezeCallMethods(this);
}

void IGSObject::UnfreezeCallMethods()
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject))
        manager->UnfreezeCallMethods(this);
}

void IGSObject::FreezeCallMethod(const CRTTIVoidMethod* method)
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject)) {
        const STimeHandlerKey key{this, method};
        manager->FreezeCallMethod(&key);
    }
}

void IGSObject::UnfreezeCallMethod(const CRTTIVoidMethod* method)
{
    if (CTimeHandlerManager* manager = ManagerOf(m_EngineObject)) {
        const STimeHandlerKey key{this, method};
        manager->UnfreezeCallMethod(&key);
    }
}

void CGSObject::CallOnFrame()
{
    if (m_GameObject != nullptr)
        m_GameObject->OnFrame();
}
void CGSObject::CallOnFrameEditor()
{
    if (m_GameObject != nullptr)
        m_GameObject->OnFrameEditor();
}
void CGSObject::CallOnPreAnimUpdate()
{
    if (m_GameObject != nullptr)
        m_GameObject->OnPreAnimUpdate();
}
void CGSObject::CallOnPostAnimUpdate()
{
    if (m_GameObject != nullptr)
        m_GameObject->OnPostAnimUpdate();
}
void CGSObject::CallOnPostUpdate()
{
    if (m_GameObject != nullptr)
        m_GameObject->OnPostUpdate();
}
void CGSObject::CallOnPostUpdateEditor()
{
    if (m_GameObject != nullptr)
        m_GameObject->OnPostUpdateEditor();
}

void CGSObject::DestroyEngineSide()
{
    // Objects asked to be tracked write each step, so a crash in one shows where.
    const bool track = TestFlags(FGSObject::TRACK_DELETION);
    auto step = [track](const char* text) {
        if (track)
            LOG_LINE(Log::ELevel::DEBG, "CLOG", "[~CGSObject] %s\n", text);
    };
    step("Start");
    step("Removing GSObject from level");
    // The object leaves the time handlers before its memory can go, so no pass
    // or delayed call can reach it afterwards.
    CTimeHandlerManager* manager = ManagerOf(this);
    step("Removing GSObject from time handlers");
    if (manager != nullptr && TestFlags(FGSObject::HAS_CALL_METHODS))
        manager->DisableEngineObjectCallMethods(this);
    step("Removing GSObject from frame handlers");
    if (manager != nullptr)
        manager->DisableHandlers(this, GetFlags());
    if (m_Level != nullptr && GSGetLevelAccess().ForgetObject != nullptr)
        GSGetLevelAccess().ForgetObject(m_Level, this);
    SetFlags(FGSObject::DESTROYED);
    step("End");
}
