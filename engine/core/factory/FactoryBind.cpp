// The factory's face for the game library, and the process's factory.
#include "enginecore/factory/Factory.h"

#include "enginecore/gamescript/GSObject.h"

namespace {
CFactoryBind* s_Factory = nullptr;
}

IFactory::~IFactory() = default;

CFactoryBind::CFactoryBind(IScriptManager* scriptManager) : CFactory(scriptManager)
{
    if (s_Factory == nullptr)
        s_Factory = this;
}

CFactoryBind::~CFactoryBind()
{
    if (s_Factory == this)
        s_Factory = nullptr;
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

IGSObject* CFactoryBind::GetFirstObject() const
{
    return m_Objects != nullptr ? m_Objects->GetGameObject() : nullptr;
}

IGSObject* CFactoryBind::FindObjectByID(ILevel* level, int32_t id) const
{
    // Level facades pair with engine levels once levels exist; until then
    // only objects without a level can be found.
    if (level != nullptr)
        return nullptr;
    CGSObject* object = CFactory::FindObjectByID(nullptr, id);
    return object != nullptr ? object->GetGameObject() : nullptr;
}

CFactoryBind* GetFactory() { return s_Factory; }
IFactory* GetIFactory() { return s_Factory; }
