// The factory's face for the game library, and the process's factory.
#include "enginecore/factory/Factory.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/level/ILevel.h"
#include "enginecore/level/Level.h"
#include "enginecore/rtti/RTTIObject.h"

namespace {
CFactoryBind* s_Factory = nullptr;

// Reflection destroys private objects and resolves ids through these while a
// factory exists.
void HookDestroyObject(IGSObject* object)
{
    if (s_Factory != nullptr)
        s_Factory->DestroyObject(object);
}

// The context is the level to search (null: objects without a level).
IGSObject* HookFindObjectByID(int32_t id, void* context)
{
    if (s_Factory == nullptr)
        return nullptr;
    CGSObject* object = s_Factory->CFactory::FindObjectByID(static_cast<CLevel*>(context), id);
    return object != nullptr ? object->GetGameObject() : nullptr;
}
} // namespace

IFactory::~IFactory() = default;

CFactoryBind::CFactoryBind(IScriptManager* scriptManager) : CFactory(scriptManager)
{
    if (s_Factory != nullptr)
        return;
    s_Factory = this;
    SRTTIFactoryHooks hooks;
    hooks.m_DestroyObject = &HookDestroyObject;
    hooks.m_FindObjectByID = &HookFindObjectByID;
    CRTTIObject::SetFactoryHooks(hooks);
}

CFactoryBind::~CFactoryBind()
{
    if (s_Factory != this)
        return;
    s_Factory = nullptr;
    CRTTIObject::SetFactoryHooks(SRTTIFactoryHooks());
}

void CFactoryBind::DeletePendingObjects() { CFactory::DeletePendingObjects(); }

IGSObject* CFactoryBind::CreateObjectByName(const char* name, IGSObject* creator, bool runCreation, uint8_t group,
                                            int64_t replicationId, bool assignId)
{
    CGSObject* object = CFactory::CreateObjectByName(name, creator != nullptr ? creator->GetEngineObject() : nullptr,
                                                     runCreation, group, replicationId, assignId);
    return object != nullptr ? object->GetGameObject() : nullptr;
}

IGSObject* CFactoryBind::CreateObject(const CRTTI* cls, IGSObject* creator, bool runCreation, uint8_t group,
                                      int64_t replicationId, bool assignId)
{
    CGSObject* object = CFactory::CreateObject(cls, creator != nullptr ? creator->GetEngineObject() : nullptr,
                                               runCreation, group, replicationId, assignId);
    return object != nullptr ? object->GetGameObject() : nullptr;
}

void CFactoryBind::DestroyObject(IGSObject* object)
{
    if (object != nullptr)
        CFactory::DestroyObject(object->GetEngineObject());
}

int32_t CFactoryBind::GetObjectsCount() const { return m_ObjectsCount; }

IGSObject* CFactoryBind::GetFirstObject() const { return m_Objects != nullptr ? m_Objects->GetGameObject() : nullptr; }

IGSObject* CFactoryBind::FindObjectByID(ILevel* level, int32_t id) const
{
    // A facade without its engine level has no objects to find.
    CLevel* engineLevel = level != nullptr ? level->GetLevel() : nullptr;
    if (level != nullptr && engineLevel == nullptr)
        return nullptr;
    CGSObject* object = engineLevel != nullptr ? engineLevel->FindObject(id) : CFactory::FindObjectByID(nullptr, id);
    return object != nullptr ? object->GetGameObject() : nullptr;
}

CFactoryBind* GetFactory() { return s_Factory; }
IFactory* GetIFactory() { return s_Factory; }
