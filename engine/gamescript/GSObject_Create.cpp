// IGSObject's creation of further objects and look-ups through the factory,
// the presets facade and the questions about the object's level and memory.
#include "enginecore/factory/Factory.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/gamescript/GSObject.h"

namespace {

/// The level facade the factory searches: the object's level (null: the
/// objects that have none).
ILevel* FacadeOf(const CGSObject* object)
{
    CLevel* level = object != nullptr ? object->GetLevel() : nullptr;
    const SGSLevelAccess& access = GSGetLevelAccess();
    return (level != nullptr && access.GetFacade != nullptr) ? access.GetFacade(level) : nullptr;
}

IGSObject* FindInLevelOf(const CGSObject* object, int32_t id)
{
    CFactoryBind* factory = GetFactory();
    if (factory == nullptr)
        return nullptr;
    // A level without a game-side facade cannot be asked by facade: search
    // the factory's list for the engine level itself.
    CLevel* level = object != nullptr ? object->GetLevel() : nullptr;
    ILevel* facade = FacadeOf(object);
    if (level != nullptr && facade == nullptr) {
        CGSObject* found = factory->CFactory::FindObjectByID(level, id);
        return found != nullptr ? found->GetGameObject() : nullptr;
    }
    return factory->FindObjectByID(facade, id);
}

} // namespace

IGSObject* IGSObject::FindObjectByID(int32_t id) const { return FindInLevelOf(m_EngineObject, id); }
IGSObject* CGSObject::FindObjectByID(int32_t id) const { return FindInLevelOf(this, id); }

bool IGSObject::IsLevelShutdown() const
{
    const CFactoryBind* factory = GetFactory();
    CLevel* level = m_EngineObject != nullptr ? m_EngineObject->GetLevel() : nullptr;
    return level != nullptr && factory != nullptr && factory->GetDestroyedLevel() == level;
}

IGSObject* IGSObject::CreateObject(const CRTTI* cls, bool createNow, const char* presets)
{
    CFactoryBind* factory = GetFactory();
    if (factory == nullptr || cls == nullptr)
        return nullptr;
    CGSObject* creator = m_EngineObject;
    if (presets == nullptr) {
        CGSObject* made = factory->CFactory::CreateObject(cls, creator, createNow, CFactory::NO_GROUP,
                                                          CFactory::NO_REPLICATION_ID, true);
        return made != nullptr ? made->GetGameObject() : nullptr;
    }
    // Presets set fields the creation hooks read: they go in first.
    CGSObject* made =
        factory->CFactory::CreateObject(cls, creator, false, CFactory::NO_GROUP, CFactory::NO_REPLICATION_ID, true);
    IGSObject* object = made != nullptr ? made->GetGameObject() : nullptr;
    if (object == nullptr)
        return nullptr;
    object->SetAndProcessPresets(presets);
    if (createNow)
        factory->RunCreation(made, creator);
    return object;
}

IGSObject* IGSObject::CreateObjectWithID(const CRTTI* cls, int32_t id, bool createNow, const char* presets)
{
    IGSObject* object = CreateObject(cls, createNow, presets);
    if (object != nullptr && id != -1) {
        CGSObject* engine = object->GetEngineObject();
        const int32_t oldId = engine->GetID();
        engine->SetID(id);
        const SGSLevelAccess& access = GSGetLevelAccess();
        if (engine->GetLevel() != nullptr && access.ReindexObject != nullptr)
            access.ReindexObject(engine->GetLevel(), engine, oldId);
    }
    return object;
}

int32_t IGSObject::GetMemUsage() const
{
    if (m_EngineObject == nullptr)
        return 0;
    SRTTIMemoryUsage usage;
    m_EngineObject->CalcMemoryUsage(usage);
    return static_cast<int32_t>(usage.m_Size);
}

IFXManager* IGSObject::GetFXManager() const { return nullptr; }
void IGSObject::AssignNewLocalID() {}

void IGSObject::SetAndProcessPresets(const char* text)
{
    if (m_EngineObject == nullptr)
        return;
    m_EngineObject->SetPresetsData(text);
    // No presets service answers for any text: the text denotes no preset.
    m_EngineObject->SetPresetsId(0);
    ProcessPresets(text);
}

void IGSObject::ProcessPresets(const char*) {}

ksl::string IGSObject::GetPresetsData() const
{
    return m_EngineObject != nullptr ? m_EngineObject->GetPresetsData() : ksl::string();
}

int32_t IGSObject::GetPresetsId() const { return m_EngineObject != nullptr ? m_EngineObject->GetPresetsId() : 0; }
