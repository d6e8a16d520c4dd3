#pragma once
// What the game-object layer asks of an object's level. The level module
// installs one table at start-up (GSSetLevelAccess); until it does, and for
// every entry it leaves null, an object behaves as if it had no level: time 0,
// no time handlers, ids unchanged. Tests install a table over a level of
// their own. The table must outlive every object that uses it.
#include "enginecore/Export.h"

#include <cstdint>

class CGSObject;
class CLevel;
class CTimeHandlerManager;
class ILevel;
namespace gui {
class CCallMethodManager;
}

struct SGSLevelAccess {
    ILevel* (*GetFacade)(CLevel* level) = nullptr;
    CTimeHandlerManager* (*GetTimeHandlerManager)(CLevel* level) = nullptr;
    gui::CCallMethodManager* (*GetCallMethodManager)(CLevel* level) = nullptr;
    /// Level time and previous level time, seconds.
    float (*GetTime)(const CLevel* level) = nullptr;
    float (*GetLastTime)(const CLevel* level) = nullptr;
    /// The forced step of the level's objects; negative when none.
    float (*GetTimeDeltaOverride)(const CLevel* level) = nullptr;
    void (*SetTimeDeltaOverride)(CLevel* level, float dt) = nullptr;
    /// Tick clock and its previous value.
    int64_t (*GetTickTime)(const CLevel* level) = nullptr;
    int64_t (*GetLastTickTime)(const CLevel* level) = nullptr;
    /// Atomically raises the global id counter and answers the new value.
    int32_t (*NextGlobalId)(CLevel* level) = nullptr;
    /// Answers the acquired-objects counter, then raises it.
    int32_t (*NextAcquiredId)(CLevel* level) = nullptr;
    /// The object's id changed from `oldId`: the level re-indexes it.
    void (*ReindexObject)(CLevel* level, CGSObject* object, int32_t oldId) = nullptr;
    /// The level's list of active objects (sets / clears the active flag).
    void (*AddActiveObject)(CLevel* level, CGSObject* object) = nullptr;
    void (*RemoveActiveObject)(CLevel* level, CGSObject* object) = nullptr;
    /// The object joined / left the level (its id index and loading lists).
    void (*RegisterObject)(CLevel* level, CGSObject* object) = nullptr;
    void (*UnregisterObject)(CLevel* level, CGSObject* object) = nullptr;
    /// The object is destroyed: the level drops it from all its lists.
    void (*ForgetObject)(CLevel* level, CGSObject* object) = nullptr;
    /// An object of the level was read with `id`: ids handed out later
    /// must lie above it.
    void (*NoteLoadedId)(CLevel* level, int32_t id) = nullptr;
};

/// Installs the table (null removes it). Called once at start-up.
ENGINE_API void GSSetLevelAccess(const SGSLevelAccess* access);
/// The installed table; never null (an empty table when none is installed).
ENGINE_API const SGSLevelAccess& GSGetLevelAccess();
