// The services a level gives its game objects: the access table through
// which the game-object layer reaches its level, the time-handler manager and
// the UI call manager each level owns, and the passes the level update runs
// over them.
#include "enginecore/ctrlobj/TimeHandlerManager.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/level/ILevel.h"
#include "enginecore/level/Level.h"
#include "enginecore/services/Tools.h"
#include "enginecore/ui/CallMethodManager.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace {

/// The levels built and not yet destroyed. Few at a time: a plain list.
std::mutex& LiveLevelsLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<const CLevel*>& LiveLevels()
{
    static std::vector<const CLevel*> levels;
    return levels;
}

void RegisterObject(CLevel* level, CGSObject* object)
{
    if (object == level || !CLevel::IsLiveLevel(level))
        return;
    level->RegisterObjectID(object);
    if (level->IsBeingLoaded() && !object->TestFlags(FGSObject::DESTROYED))
        level->AddLoadedObject(object);
}

void UnregisterObject(CLevel* level, CGSObject* object)
{
    if (object == level || !CLevel::IsLiveLevel(level))
        return;
    level->UnregisterObjectID(object);
    level->ForgetGameObject(object, true);
}

void ReindexObject(CLevel* level, CGSObject* object, int32_t oldID)
{
    if (object != level && CLevel::IsLiveLevel(level))
        level->ReindexObjectID(object, oldID);
}

void NoteLoadedId(CLevel* level, int32_t id)
{
    // Ids at the end of the range stay where they are: the counter reports
    // its exhaustion itself.
    if (CLevel::IsLiveLevel(level) && id > 0 && id < INT32_MAX && level->GetNextObjectID() <= id)
        level->SetNextIDValue(id + 1);
}

const SGSLevelAccess& LevelAccess()
{
    static const SGSLevelAccess s_Access = [] {
        SGSLevelAccess a;
        a.GetFacade = [](CLevel* l) { return l->GetLevelObject(); };
        // Objects of tests and tools may carry level pointers that are no
        // level: those have no services.
        a.GetTimeHandlerManager = [](CLevel* l) {
            return CLevel::IsLiveLevel(l) ? l->GetTimeHandlerManager() : nullptr;
        };
        a.GetCallMethodManager = [](CLevel* l) { return CLevel::IsLiveLevel(l) ? l->GetCallMethodManager() : nullptr; };
        a.GetTime = [](const CLevel* l) { return const_cast<CLevel*>(l)->GetTimer().GetCurrentSeconds(); };
        a.GetLastTime = [](const CLevel* l) { return const_cast<CLevel*>(l)->GetTimer().GetPreviousSeconds(); };
        a.GetTimeDeltaOverride = [](const CLevel* l) { return l->GetTimeDeltaOverride(); };
        a.SetTimeDeltaOverride = [](CLevel* l, float dt) { l->SetTimeDeltaOverride(dt); };
        a.GetTickTime = [](const CLevel* l) { return const_cast<CLevel*>(l)->GetTimer().GetCurrent(); };
        a.GetLastTickTime = [](const CLevel* l) { return const_cast<CLevel*>(l)->GetTimer().GetPrevious(); };
        a.NextGlobalId = [](CLevel* l) { return l->TakeNextObjectID(); };
        a.NextAcquiredId = [](CLevel* l) { return l->TakeAcquiredObjectID(); };
        a.ReindexObject = &ReindexObject;
        a.RegisterObject = &RegisterObject;
        a.UnregisterObject = &UnregisterObject;
        a.ForgetObject = &UnregisterObject;
        a.NoteLoadedId = &NoteLoadedId;
        return a;
    }();
    return s_Access;
}

CLevel* ResolveToolsLevel(ILevel* level) { return level != nullptr ? level->GetLevel() : nullptr; }

} // namespace

bool CLevel::IsLiveLevel(const CLevel* level)
{
    if (level == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(LiveLevelsLock());
    const std::vector<const CLevel*>& levels = LiveLevels();
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

void CLevel::InstallGameObjectAccess()
{
    // A table someone else installed (a test's stand-in level) stays; an
    // empty one means nobody has, and the levels' own goes in.
    if (GSGetLevelAccess().GetTimeHandlerManager == nullptr)
        GSSetLevelAccess(&LevelAccess());
    SetToolsLevelResolver(&ResolveToolsLevel);
}

void CLevel::CreateObjectServices()
{
    InstallGameObjectAccess();
    {
        std::lock_guard<std::mutex> lock(LiveLevelsLock());
        LiveLevels().push_back(this);
    }
    m_OwnedTimeHandlers = new CTimeHandlerManager(this);
    m_TimeHandlers = m_OwnedTimeHandlers;
    m_CallMethods = new gui::CCallMethodManager();
}

void CLevel::ReleaseObjectServices()
{
    {
        std::lock_guard<std::mutex> lock(LiveLevelsLock());
        std::vector<const CLevel*>& levels = LiveLevels();
        levels.erase(std::remove(levels.begin(), levels.end(), this), levels.end());
    }
    if (m_TimeHandlers == m_OwnedTimeHandlers)
        m_TimeHandlers = nullptr;
    delete m_OwnedTimeHandlers;
    m_OwnedTimeHandlers = nullptr;
    delete m_CallMethods;
    m_CallMethods = nullptr;
}

void CLevel::ReindexObjectID(CGSObject* object, int32_t oldID)
{
    if (object == nullptr || !IsBeingLoaded())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto range = m_IdMap.equal_range(oldID);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == object) {
            m_IdMap.erase(it);
            m_IdMap.emplace(object->GetID(), object);
            return;
        }
    }
}

void CLevel::RunObjectCallMethods(float dt)
{
    if (m_TimeHandlers != nullptr)
        m_TimeHandlers->RunCallMethods(m_Timer.GetCurrentSeconds());
    if (m_CallMethods != nullptr)
        m_CallMethods->Update(dt);
}

void CLevel::RunObjectFrameHooks(bool editor)
{
    if (m_TimeHandlers == nullptr)
        return;
    if (editor)
        m_TimeHandlers->RunOnFrameEditor();
    else
        m_TimeHandlers->RunOnFrame();
}

void CLevel::RunObjectPreAnimHooks()
{
    if (m_TimeHandlers != nullptr)
        m_TimeHandlers->RunOnPreAnimUpdate();
}

void CLevel::RunObjectPostAnimHooks()
{
    if (m_TimeHandlers != nullptr)
        m_TimeHandlers->RunOnPostAnimUpdate();
}

void CLevel::RunObjectPostUpdateHooks(bool editor)
{
    if (m_TimeHandlers == nullptr)
        return;
    if (editor)
        m_TimeHandlers->RunOnPostUpdateEditor();
    else
        m_TimeHandlers->RunOnPostUpdate();
}
