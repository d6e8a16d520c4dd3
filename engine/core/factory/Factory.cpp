// The object factory: creation, destruction, deferred deletion, level walks.
#include "enginecore/factory/Factory.h"

#include "enginecore/ctrlobj/ControlObject.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/ScriptManager.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/level/ILevel.h"
#include "enginecore/level/Level.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"

#include "vfsys/Log.h"

#include <strings.h>

namespace {

/// Engine classes of the creation table that this build cannot make yet.
bool IsKnownUnbuiltKind(int32_t id)
{
    switch (id) {
    case 0x1000:
    case 0x2000:
    case 0x4001:
    case 0x4002:
    case 0x4003:
    case 0x4004:
    case 0x4005:
    case 0x4006:
    case 0x5003:
    case 0xD007:
    case 0xE000: return true;
    default: return false;
    }
}

void FreeGameObject(const CRTTI* cls, CRTTIObject* instance)
{
    if (instance == nullptr)
        return;
    IScriptManager* manager = cls != nullptr ? cls->GetFactory() : nullptr;
    IGSObject* game = dynamic_cast<IGSObject*>(instance);
    if (manager != nullptr && game != nullptr)
        manager->DestroyObject(game);
    else
        delete instance;
}

const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }
} // namespace

CFactory::CFactory(IScriptManager* scriptManager)
    : m_PendingDelete(EMem::RTTI_OBJECT), m_ScriptManagers(EMem::RTTI_OBJECT)
{
    if (scriptManager != nullptr)
        m_ScriptManagers.push_back(scriptManager);
}

CFactory::~CFactory() = default;

void CFactory::Link(CGSObject* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    object->m_FactoryPrev = nullptr;
    object->m_FactoryNext = m_Objects;
    if (m_Objects != nullptr)
        m_Objects->m_FactoryPrev = object;
    m_Objects = object;
    ++m_ObjectsCount;
}

void CFactory::Unlink(CGSObject* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (CGSObject** cursor : m_Cursors)
        if (*cursor == object)
            *cursor = object->m_FactoryNext;
    if (object->m_FactoryPrev != nullptr)
        object->m_FactoryPrev->m_FactoryNext = object->m_FactoryNext;
    else if (m_Objects == object)
        m_Objects = object->m_FactoryNext;
    if (object->m_FactoryNext != nullptr)
        object->m_FactoryNext->m_FactoryPrev = object->m_FactoryPrev;
    object->m_FactoryPrev = nullptr;
    --m_ObjectsCount;
}

CGSObject* CFactory::CreateObjectByName(const char* name, CGSObject* creator, bool runCreation, uint8_t group,
                                        int64_t replicationId, bool assignId)
{
    const CRTTI* cls = name != nullptr ? GetRTTIManager()->FindClass(name) : nullptr;
    if (cls == nullptr)
        return nullptr;
    return CreateObject(cls, creator, runCreation, group, replicationId, assignId);
}

CGSObject* CFactory::CreateObject(const CRTTI* cls, CGSObject* creator, bool runCreation, uint8_t group,
                                  int64_t replicationId, bool assignId)
{
    (void)group;
    (void)replicationId;
    if (cls == nullptr)
        return nullptr;
    CThreadContextScope neutral(CThreadContextManager::CONTEXT_NEUTRAL);

    const CRTTI* engineClass = cls->GetNativeClass();
    CRTTIObject* instance = nullptr;
    if (engineClass != nullptr) {
        IScriptManager* manager = cls->GetFactory();
        instance = manager != nullptr ? manager->CreateObject(cls) : cls->CreateInstance();
        if (instance == nullptr)
            return nullptr;
    }
    else {
        LOG_FUNC(Log::ELevel::ERRR, "Factory", "CFactory::CreateObject", "Can not find engine class for class <%s>\n",
                 NameOrEmpty(cls->GetClassNameA()));
        engineClass = cls;
    }
    CLevel* level = creator != nullptr ? creator->GetLevel() : nullptr;

    CGSObject* object = nullptr;
    const int32_t kind = engineClass->GetClassID();
    switch (kind) {
    case CGSObject::CLASS_ID:
    case 0xD009:
    case 0xD00A:
    case 0xD00B: object = new CGSObject(dynamic_cast<IGSObject*>(instance)); break;
    case CGame::CLASS_ID: object = new CGame(dynamic_cast<IGame*>(instance)); break;
    case CLevel::CLASS_ID: object = new CLevel(dynamic_cast<ILevel*>(instance)); break;
    case CControlObject::CLASS_ID: object = new CControlObject(dynamic_cast<IGSObject*>(instance)); break;
    default:
        if (IsKnownUnbuiltKind(kind)) {
            LOG_FUNC(Log::ELevel::ERRR, "Factory", "CFactory::CreateObject",
                     "Engine class '%s' of class '%s' cannot be built yet\n", NameOrEmpty(engineClass->GetClassNameA()),
                     NameOrEmpty(cls->GetClassNameA()));
            FreeGameObject(cls, instance);
            return nullptr;
        }
        LOG_FUNC(Log::ELevel::FATL, "Factory", "CFactory::CreateObject", "Unknown class '%s'\n",
                 NameOrEmpty(cls->GetClassNameA()));
        LOG_LINE(Log::ELevel::FATL, "EXIT", "FATAL ERROR [CFactory::CreateObject] Unknown class '%s'\n",
                 NameOrEmpty(cls->GetClassNameA()));
        FreeGameObject(cls, instance);
        return nullptr;
    }
    // An instance of the wrong interface is handed on as null; free it here.
    if (instance != nullptr && object->GetGameObject() == nullptr)
        FreeGameObject(cls, instance);
    object->SetClass(cls);

    if (level == nullptr)
        LOG_FUNC(Log::ELevel::WARN, "Factory", "CFactory::CreateObject", "Object of class <%s> creator_level==NULL!\n",
                 NameOrEmpty(cls->GetClassNameA()));

    // Held until the creation sequence ends: another thread must not find
    // and destroy the object while it is still being created.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Link(object);
    int32_t id = -1;
    if (assignId && level != nullptr)
        id = CLevel::IsLiveLevel(level) ? level->TakeNextObjectID() : m_NextId++;
    object->SetLevel(level, id);
    object->OnCreator(creator);

    if (runCreation)
        RunCreation(object, creator);
    return object;
}

void CFactory::RunCreation(CGSObject* object, CGSObject* creator)
{
    IGSObject* game = object != nullptr ? object->GetGameObject() : nullptr;
    if (game == nullptr)
        return;
    IGSObject* parent = creator != nullptr ? creator->GetGameObject() : nullptr;
    game->OnPreCreate(parent);
    if (m_EditorHooks) {
        game->OnCreateEditor(parent);
        game->OnPostCreateEditor(parent);
    }
    else {
        game->OnCreate(parent);
        game->OnPostCreate(parent);
    }
}

void CFactory::DestroyObject(CGSObject* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (object == nullptr || object->TestFlags(FGSObject::DESTRUCTION_STARTED | FGSObject::DESTRUCTION_FORBIDDEN))
        return;
    const bool keepMemory = object->TestFlags(FGSObject::NO_DELETE_QUEUE);
    object->DestroyStart(m_EditorHooks);
    object->DestroyEngineSide();
    Unlink(object);
    CheckIfDeletedObjectStillReferenced(object);
    const CRTTI* cls = object->GetRTTI();
    IScriptManager* manager = cls != nullptr ? cls->GetFactory() : nullptr;
    if (manager != nullptr && object->GetGameObject() != nullptr)
        manager->OnObjectDestroyed(object->GetGameObject());
    if (!keepMemory)
        m_PendingDelete.push_back(object);
}

void CFactory::DeleteObjectNow(CGSObject* object)
{
    object->SetFlags(FGSObject::BEING_DELETED);
    IGSObject* game = object->GetGameObject();
    object->SetGameObject(nullptr);
    if (game != nullptr) {
        const CRTTI* cls = object->GetRTTI();
        IScriptManager* manager = cls != nullptr ? cls->GetFactory() : nullptr;
        game->SetEngineObject(nullptr);
        if (manager != nullptr)
            manager->DestroyObject(game);
        else
            delete game;
    }
    delete object;
}

void CFactory::DeletePendingObjects()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Deleting may queue further objects: those wait for the next call.
    ksl::vector<CGSObject*> queued(EMem::RTTI_OBJECT);
    queued.swap(m_PendingDelete);
    for (CGSObject* object : queued)
        DeleteObjectNow(object);
}

void CFactory::DeletePendingObjectsOfLevel(CLevel* level)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_PendingDelete.size(); ++i) {
        CGSObject* object = m_PendingDelete[i];
        if (object->GetLevel() == level && static_cast<void*>(object) != static_cast<void*>(level))
            DeleteObjectNow(object);
        else
            m_PendingDelete[kept++] = object;
    }
    m_PendingDelete.resize(kept);
}

void CFactory::DestroyAllObjectsOnLevel(CLevel* level)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    LOG_FUNC(Log::ELevel::DEBG, "Factory", "CFactory::DestroyAllObjectsOnLevel", "Calling OnDestroys\n");
    const bool savedCheck = m_CheckReferences;
    CLevel* savedLevel = m_DestroyedLevel;
    m_CheckReferences = false;
    m_DestroyedLevel = level;

    CGSObject* next = nullptr;
    m_Cursors.push_back(&next);
    for (;;) {
        CGSObject* firstKept = nullptr;
        for (CGSObject* object = m_Objects; object != nullptr; object = next) {
            next = object->m_FactoryNext;
            if (object->GetLevel() == level && static_cast<void*>(object) != static_cast<void*>(level))
                DestroyObject(object);
            else if (firstKept == nullptr)
                firstKept = object;
        }
        if (m_Objects == firstKept)
            break;
    }
    m_Cursors.pop_back();

    m_CheckReferences = savedCheck;
    m_DestroyedLevel = savedLevel;
    DeletePendingObjectsOfLevel(level);
}

void CFactory::AddObject(CGSObject* object, CLevel* level)
{
    if (object == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Link(object);
    if (level == nullptr)
        return;
    object->SetLevel(level, object->GetID());
    // The restored flag says what the object was; the hooks bring it back there.
    IGSObject* game = object->GetGameObject();
    if (object->TestFlags(FGSObject::ACTIVE_ON_MODULE)) {
        object->ClearFlags(FGSObject::ACTIVE_ON_MODULE);
        if (game != nullptr)
            game->ActivateOnModule();
    }
    else {
        object->SetFlags(FGSObject::ACTIVE_ON_MODULE);
        if (game != nullptr)
            game->DeactivateOnModule();
    }
}

CGSObject* CFactory::FindObjectByID(CLevel* level, int32_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (CGSObject* object = m_Objects; object != nullptr; object = object->m_FactoryNext)
        if (object->GetLevel() == level && object->GetID() == id)
            return object;
    return nullptr;
}

CGSObject* CFactory::FindObjectByName(const char* name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const char* wanted = NameOrEmpty(name);
    for (CGSObject* object = m_Objects; object != nullptr; object = object->m_FactoryNext)
        if (strcasecmp(NameOrEmpty(object->GetName()), wanted) == 0)
            return object;
    return nullptr;
}

void CFactory::Shutdown()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_ObjectsCount > 0) {
        LOG_FUNC(Log::ELevel::WARN, "Factory", "CFactory::Shutdown", "There are still %i objects not deleted!\n",
                 m_ObjectsCount);
        for (CGSObject* object = m_Objects; object != nullptr; object = object->m_FactoryNext) {
            const CRTTI* cls = object->GetRTTI();
            LOG_FUNC(Log::ELevel::WARN, "Factory", "CFactory::Shutdown", " class: %s, name: %s, id: %i\n",
                     cls != nullptr ? NameOrEmpty(cls->GetClassNameA()) : "", NameOrEmpty(object->GetName()),
                     object->GetID());
        }
    }
    DeletePendingObjects();
    m_Objects = nullptr;
    m_ObjectsCount = 0;
}

void CFactory::CheckIfDeletedObjectStillReferenced(CGSObject* object)
{
    // Only control objects keep hierarchy links; none exist in this build,
    // so there is nothing to check yet.
    (void)object;
}

uint32_t CFactory::GetPendingCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_PendingDelete.size();
}

bool CFactory::SwapScriptObjects(CGSObject* a, CGSObject* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    const CRTTI* classA = a->GetRTTI();
    const CRTTI* classB = b->GetRTTI();
    const CRTTI* nativeA = classA != nullptr ? classA->GetNativeClass() : nullptr;
    const CRTTI* nativeB = classB != nullptr ? classB->GetNativeClass() : nullptr;
    const bool compatible = (nativeA != nullptr && nativeA == nativeB) || (nativeA != nullptr && nativeA == classB) ||
                            (nativeB != nullptr && nativeB == classA);
    if (!compatible)
        return false;
    IGSObject* gameA = a->GetGameObject();
    IGSObject* gameB = b->GetGameObject();
    a->SetGameObject(gameB);
    b->SetGameObject(gameA);
    if (gameA != nullptr)
        gameA->SetEngineObject(b);
    if (gameB != nullptr)
        gameB->SetEngineObject(a);
    return true;
}
