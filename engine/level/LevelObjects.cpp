// The level's game objects: id counters, the id map of a file being read,
// the list of objects outside the object grid, lookup and renumbering.
#include "enginecore/factory/Factory.h"
#include "enginecore/game/Game.h"
#include "enginecore/level/Level.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <climits>

namespace {

/// Shared by all levels: objects join lists from loader threads too.
std::mutex& LevelObjectLock()
{
    static std::mutex lock;
    return lock;
}

void RemoveAll(ksl::vector<CGSObject*>& list, CGSObject* object)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size(); ++i)
        if (list[i] != object)
            list[kept++] = list[i];
    while (list.size() > kept)
        list.pop_back();
}

} // namespace

int32_t CLevel::SRenumberMap::FindOld(int32_t newID) const
{
    for (const SRenumberEntry& e : m_Buckets[Bucket(newID)])
        if (e.m_NewID == newID)
            return e.m_OldID;
    return -1;
}

int32_t CLevel::TakeNextObjectID()
{
    int32_t current = m_NextObjectID.load();
    for (;;) {
        // Ids stay positive: a counter at its end (or corrupted below 1)
        // hands out nothing rather than wrapping onto ids in use.
        if (current < 1 || current == INT32_MAX) {
            LOG_FUNC(Log::ELevel::ERRR, "Level", "CLevel::TakeNextObjectID", "Object ids of level %s are used up\n",
                     m_LevelName.c_str());
            return -1;
        }
        if (m_NextObjectID.compare_exchange_weak(current, current + 1))
            return current;
    }
}

bool CLevel::IsBeingLoaded() const
{
    const CGame* game = CGame::GetGame();
    return game != nullptr && game->m_LoadingLevel.load() == this;
}

void CLevel::RegisterObjectID(CGSObject* object)
{
    if (object == nullptr || !IsBeingLoaded())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // multimap insertion puts the pair after the pairs of the same id.
    m_IdMap.emplace(object->GetID(), object);
}

void CLevel::UnregisterObjectID(CGSObject* object)
{
    if (object == nullptr || !IsBeingLoaded())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto range = m_IdMap.equal_range(object->GetID());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == object) {
            m_IdMap.erase(it);
            return;
        }
    }
}

void CLevel::ClearIdMap()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_IdMap.clear();
}

CGSObject* CLevel::FindEngineObjectByID(int32_t id) const
{
    if (!IsBeingLoaded())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto range = m_IdMap.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        if (!it->second->TestFlags(FLevelObject::DESTROYED))
            return it->second;
    return nullptr;
}

IGSObject* CLevel::FindObjectByID(int32_t id) const
{
    const CGSObject* found = FindEngineObjectByID(id);
    return found != nullptr ? found->GetGameObject() : nullptr;
}

CGSObject* CLevel::FindObject(int32_t id) const
{
    if (CGSObject* found = FindEngineObjectByID(id))
        return found;
    CFactoryBind* factory = GetFactory();
    return factory != nullptr ? factory->CFactory::FindObjectByID(const_cast<CLevel*>(this), id) : nullptr;
}

void CLevel::AddGameObject(CGSObject* object, bool fromFile)
{
    if (object == nullptr || object->TestFlags(FLevelObject::DESTROYED))
        return;
    std::lock_guard<std::mutex> lock(LevelObjectLock());
    if (!object->TestFlags(FLevelObject::IN_LEVEL_LIST)) {
        m_GameObjects.push_back(object);
        object->SetFlags(FLevelObject::IN_LEVEL_LIST);
    }
    if (fromFile)
        object->SetFlags(FLevelObject::FROM_FILE);
}

bool CLevel::RemoveGameObject(CGSObject* object)
{
    if (object == nullptr || !object->TestFlags(FLevelObject::IN_LEVEL_LIST))
        return false;
    const uint32_t at = m_GameObjects.find(object);
    if (at == ksl::vector<CGSObject*>::npos)
        return false;
    m_GameObjects.erase_unordered(at);
    object->ClearFlags(FLevelObject::IN_LEVEL_LIST);
    return true;
}

void CLevel::ForgetGameObject(CGSObject* object, bool alsoLoaded)
{
    if (RemoveGameObject(object))
        object->ClearFlags(FLevelObject::FROM_FILE);
    std::lock_guard<std::mutex> lock(LevelObjectLock());
    if (alsoLoaded)
        RemoveAll(m_LoadedObjects, object);
    RemoveAll(m_FileObjects, object);
}

void CLevel::AddLoadedObject(CGSObject* object)
{
    if (object == nullptr || object == this)
        return;
    std::lock_guard<std::mutex> lock(LevelObjectLock());
    m_LoadedObjects.push_back(object);
}

void CLevel::RenumberObjects(SRenumberMap* map)
{
    // The object grid belongs to another area; until it exists the level
    // has no placed objects.
    RenumberObjects(map, ksl::vector<CGSObject*>());
}

void CLevel::RenumberObjects(SRenumberMap* map, const ksl::vector<CGSObject*>& gridObjects)
{
    SetID(0);
    m_NextObjectID.store(1);
    auto renumber = [&](CGSObject* object) {
        if (object == nullptr)
            return;
        const int32_t oldID = object->GetID();
        const int32_t newID = TakeNextObjectID();
        object->SetID(newID);
        if (map != nullptr)
            map->Add(newID, oldID);
    };
    for (CGSObject* object : gridObjects)
        renumber(object);
    for (CGSObject* object : m_GameObjects)
        renumber(object);
}

bool CLevel::WriteLocalIdCounter(fs::ifile* file)
{
    return file != nullptr && file->write(&m_LocalIdCounter, sizeof(m_LocalIdCounter)) == sizeof(m_LocalIdCounter);
}

bool CLevel::ReadLocalIdCounter(fs::ifile* file)
{
    uint32_t value = 0;
    if (file == nullptr || file->read(&value, sizeof(value)) != sizeof(value))
        return false;
    m_LocalIdCounter = value;
    return true;
}
