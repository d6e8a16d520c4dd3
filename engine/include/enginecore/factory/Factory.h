#pragma once
// CFactory: creates engine/game-library object pairs from class records,
// keeps every live engine object in one list, destroys objects with their
// hooks, defers freeing to DeletePendingObjects, destroys whole levels and
// reports leftovers at shut-down. One per process, made when the game
// library is bound.
//
// The level loader creates objects on its thread while the main thread
// destroys others, so the list, the pending queue and the level walks are
// changed and walked under the factory's lock (recursive: hooks create and
// destroy objects from inside those walks).
#include "enginecore/Export.h"
#include "enginecore/factory/IFactory.h"

#include "ksl/list.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>
#include <mutex>

class CGSObject;
class CLevel;
class CRTTI;
class IScriptManager;

class ENGINE_API CFactory {
public:
    static constexpr uint8_t NO_GROUP = 255;
    static constexpr int64_t NO_REPLICATION_ID = -1;
    /// Longest information text of a statistics record.
    static constexpr uint32_t INFO_TEXT_MAX = 254;

    explicit CFactory(IScriptManager* scriptManager);
    virtual ~CFactory();
    CFactory(const CFactory&) = delete;
    CFactory& operator=(const CFactory&) = delete;

    virtual void DeletePendingObjects();
    /// Exchanges the game-library objects of two compatible objects.
    virtual bool SwapScriptObjects(CGSObject* a, CGSObject* b);
    /// Writes the object statistics text; nothing for a null path or a
    /// failed open.
    virtual void DumpObjectStatistics(const char* path);

    CGSObject* CreateObject(const CRTTI* cls, CGSObject* creator, bool runCreation, uint8_t group,
                            int64_t replicationId, bool assignId);
    CGSObject* CreateObjectByName(const char* name, CGSObject* creator, bool runCreation, uint8_t group,
                                  int64_t replicationId, bool assignId);
    /// The creation sequence of an object made without it: pre-creation,
    /// then creation and post-creation (their editor forms in the editor),
    /// with `creator`'s game object as parent.
    void RunCreation(CGSObject* object, CGSObject* creator);
    void DestroyObject(CGSObject* object);
    void DestroyAllObjectsOnLevel(CLevel* level);
    void DeleteObjectNow(CGSObject* object);
    void DeletePendingObjectsOfLevel(CLevel* level);
    /// Links an object built elsewhere; with a level it joins that level
    /// keeping its id.
    void AddObject(CGSObject* object, CLevel* level);
    CGSObject* FindObjectByID(CLevel* level, int32_t id) const;
    CGSObject* FindObjectByName(const char* name) const;
    /// Reports (not destroys) what is left, deletes the queue, forgets the list.
    void Shutdown();
    void CheckIfDeletedObjectStillReferenced(CGSObject* object);

    CGSObject* GetFirstObject() const { return m_Objects; }
    int32_t GetObjectsCount() const { return m_ObjectsCount; }
    uint32_t GetPendingCount() const;
    CLevel* GetDestroyedLevel() const { return m_DestroyedLevel; }
    const ksl::list<IScriptManager*>& GetScriptManagers() const { return m_ScriptManagers; }

    /// The statistics text (what DumpObjectStatistics writes).
    ksl::string BuildStatisticsText() const;

    bool m_LoadingModule = false;
    bool m_EditorHooks = false;
    bool m_CheckReferences = false;

protected:
    void Link(CGSObject* object);
    void Unlink(CGSObject* object);

    CGSObject* m_Objects = nullptr;
    int32_t m_ObjectsCount = 0;
    ksl::vector<CGSObject*> m_PendingDelete;
    CLevel* m_DestroyedLevel = nullptr;
    ksl::list<IScriptManager*> m_ScriptManagers;
    int32_t m_NextId = 0;
    /// Next-object cursors of walks in progress; unlinking an object moves
    /// a cursor that points at it on to its successor.
    ksl::vector<CGSObject**> m_Cursors;
    mutable std::recursive_mutex m_Lock;
};

/// The factory with its game-library face.
class ENGINE_API CFactoryBind : public CFactory, public IFactory {
public:
    explicit CFactoryBind(IScriptManager* scriptManager);
    ~CFactoryBind() override;

    void DeletePendingObjects() override;

    IGSObject* CreateObjectByName(const char* name, IGSObject* creator, bool runCreation, uint8_t group,
                                  int64_t replicationId, bool assignId) override;
    IGSObject* CreateObject(const CRTTI* cls, IGSObject* creator, bool runCreation, uint8_t group,
                            int64_t replicationId, bool assignId) override;
    void DestroyObject(IGSObject* object) override;
    int32_t GetObjectsCount() const override;
    IGSObject* GetFirstObject() const override;
    IGSObject* FindObjectByID(ILevel* level, int32_t id) const override;
    void* Reserved() const override { return nullptr; }
};

/// The process's factory and its face; null outside a bound game library.
ENGINE_API CFactoryBind* GetFactory();
ENGINE_API IFactory* GetIFactory();
