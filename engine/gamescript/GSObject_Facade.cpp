// IGSObject's facade for identity, flags, level membership, activation on
// the level's module and level time. Every operation reads the engine object;
// without one (or without a level, where one is needed) it answers the
// neutral value.
#include "enginecore/ctrlobj/TimeHandlerManager.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"

namespace {

CLevel* LevelOf(const CGSObject* object) { return object != nullptr ? object->GetLevel() : nullptr; }

template <typename TResult, typename TFunction>
TResult AskLevel(const CGSObject* object, TFunction SGSLevelAccess::*entry, TResult absent)
{
    CLevel* level = LevelOf(object);
    const TFunction function = GSGetLevelAccess().*entry;
    return (level != nullptr && function != nullptr) ? function(level) : absent;
}

} // namespace

float IGSObject::GetTime() const { return AskLevel(m_EngineObject, &SGSLevelAccess::GetTime, 0.0f); }
float IGSObject::GetLastTime() const { return AskLevel(m_EngineObject, &SGSLevelAccess::GetLastTime, 0.0f); }

float IGSObject::GetTimeDelta() const
{
    if (LevelOf(m_EngineObject) == nullptr)
        return 0.0f;
    const float forced = AskLevel(m_EngineObject, &SGSLevelAccess::GetTimeDeltaOverride, -1.0f);
    return forced >= 0.0f ? forced : GetTime() - GetLastTime();
}

void IGSObject::SetTimeDeltaForGSObjects(float dt)
{
    CLevel* level = LevelOf(m_EngineObject);
    if (level != nullptr && GSGetLevelAccess().SetTimeDeltaOverride != nullptr)
        GSGetLevelAccess().SetTimeDeltaOverride(level, dt);
}

int64_t IGSObject::GetTimeDeltaLongLong() const
{
    const int64_t now = AskLevel(m_EngineObject, &SGSLevelAccess::GetTickTime, int64_t{0});
    const int64_t last = AskLevel(m_EngineObject, &SGSLevelAccess::GetLastTickTime, int64_t{0});
    // Integer division rounds toward zero, as the step must.
    return (now - last) / 1000;
}

ILevel* IGSObject::GetLevel() const { return AskLevel(m_EngineObject, &SGSLevelAccess::GetFacade, (ILevel*)nullptr); }

void IGSObject::SetLevel(CLevel* level, bool assignNewId)
{
    if (m_EngineObject == nullptr)
        return;
    m_EngineObject->SetLevel(level, m_EngineObject->GetID());
    if (assignNewId)
        AssignNewID();
}

int32_t IGSObject::AssignNewID()
{
    CGSObject* engine = m_EngineObject;
    CLevel* level = LevelOf(engine);
    const SGSLevelAccess& access = GSGetLevelAccess();
    if (level == nullptr || access.NextGlobalId == nullptr)
        return engine != nullptr ? engine->GetID() : -1;
    const int32_t oldId = engine->GetID();
    const int32_t id = access.NextGlobalId(level);
    engine->SetID(id);
    if (access.ReindexObject != nullptr)
        access.ReindexObject(level, engine, oldId);
    return id;
}

void IGSObject::AcquireObjectModule(IGSObject* other)
{
    CGSObject* engine = m_EngineObject;
    CGSObject* otherEngine = other != nullptr ? other->GetEngineObject() : nullptr;
    CLevel* level = LevelOf(engine);
    if (level == nullptr || otherEngine == nullptr)
        return;
    other->SetLevel(level, false);
    const SGSLevelAccess& access = GSGetLevelAccess();
    if (access.NextAcquiredId != nullptr)
        otherEngine->SetID(access.NextAcquiredId(level));
}

bool IGSObject::IsActiveOnModule() const
{
    return m_EngineObject != nullptr && m_EngineObject->TestFlags(FGSObject::ACTIVE_ON_MODULE);
}

void IGSObject::ActivateOnModule()
{
    CGSObject* engine = m_EngineObject;
    CLevel* level = LevelOf(engine);
    if (level == nullptr || engine->TestFlags(FGSObject::ACTIVE_ON_MODULE))
        return;
    const SGSLevelAccess& access = GSGetLevelAccess();
    if (access.AddActiveObject != nullptr)
        access.AddActiveObject(level, engine);
    engine->SetFlags(FGSObject::ACTIVE_ON_MODULE);
    // Hooks enabled with a remembered priority while inactive start now.
    const uint64_t priorities =
        engine->GetFlags() & (ETimeHandler::ON_FRAME_PRIORITY | ETimeHandler::ON_POST_UPDATE_PRIORITY);
    uint64_t mask = priorities;
    if ((priorities & ETimeHandler::ON_FRAME_PRIORITY) != 0)
        mask |= ETimeHandler::ON_FRAME;
    if ((priorities & ETimeHandler::ON_POST_UPDATE_PRIORITY) != 0)
        mask |= ETimeHandler::ON_POST_UPDATE;
    if (mask != priorities && access.GetTimeHandlerManager != nullptr) {
        if (CTimeHandlerManager* manager = access.GetTimeHandlerManager(level))
            manager->EnableHandlers(engine, mask);
    }
    OnActivateOnModule();
}

void IGSObject::DeactivateOnModule()
{
    CGSObject* engine = m_EngineObject;
    CLevel* level = LevelOf(engine);
    if (level == nullptr || !engine->TestFlags(FGSObject::ACTIVE_ON_MODULE))
        return;
    OnDeactivateOnModule();
    const SGSLevelAccess& access = GSGetLevelAccess();
    if (access.GetTimeHandlerManager != nullptr) {
        if (CTimeHandlerManager* manager = access.GetTimeHandlerManager(level))
            manager->DisableHandlers(engine, engine->GetFlags());
    }
    if (access.RemoveActiveObject != nullptr)
        access.RemoveActiveObject(level, engine);
    engine->ClearFlags(FGSObject::ACTIVE_ON_MODULE);
}

ksl::string IGSObject::GetName() const
{
    const char* name = m_EngineObject != nullptr ? m_EngineObject->GetName() : nullptr;
    return ksl::string(name != nullptr ? name : "");
}

void IGSObject::SetName(const char* name)
{
    if (m_EngineObject != nullptr)
        m_EngineObject->SetName(name != nullptr ? name : "");
}

namespace {
uint64_t FlagsOf(const CGSObject* object) { return object != nullptr ? object->GetFlags() : 0; }
} // namespace

uint32_t IGSObject::GetGSOFlags() const { return static_cast<uint32_t>(FlagsOf(m_EngineObject)); }
void IGSObject::SetGSOFlags(uint32_t mask)
{
    if (m_EngineObject != nullptr)
        m_EngineObject->SetFlags(mask);
}
void IGSObject::ClearGSOFlags(uint32_t mask)
{
    if (m_EngineObject != nullptr)
        m_EngineObject->ClearFlags(mask);
}

bool IGSObject::IsCreating() const
{
    return (FlagsOf(m_EngineObject) & (FGSObject::PRE_CREATED | FGSObject::CREATED)) == FGSObject::PRE_CREATED;
}
bool IGSObject::IsCreated() const { return (FlagsOf(m_EngineObject) & FGSObject::CREATED) != 0; }
bool IGSObject::IsDestroying() const
{
    return (FlagsOf(m_EngineObject) & (FGSObject::DESTROYING | FGSObject::DESTROYED)) == FGSObject::DESTROYING;
}
bool IGSObject::IsDestroyed() const { return (FlagsOf(m_EngineObject) & FGSObject::DESTROYED) != 0; }
void IGSObject::TrackObjectDeletion() { SetGSOFlags(FGSObject::TRACK_DELETION); }

bool IGSObject::IsAssignable(const char* className) const
{
    if (m_EngineObject == nullptr || className == nullptr)
        return false;
    const CRTTIManager* registry = GetRTTIManagerIfExists();
    const CRTTI* own = m_EngineObject->GetRTTI();
    if (registry == nullptr || own == nullptr)
        return false;
    const CRTTI* cls = registry->FindClass(own->GetClassNameA());
    const CRTTI* named = registry->FindClass(className);
    if (cls == nullptr || named == nullptr)
        return false;
    return cls->FromClass(named) || cls->IsImplementingInterface(named);
}
