#pragma once
// A stand-in level for the game-object tests: time, id counters, an
// active-object list, a time-handler manager and a UI call manager, reached
// through the level access table the way the real level is. Construct one per
// test; it installs the table and removes it again.
#include "enginecore/ctrlobj/TimeHandlerManager.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/ui/CallMethodManager.h"

#include <algorithm>
#include <vector>

namespace leveltest {

struct CTestLevel {
    float m_Time = 0.0f;
    float m_LastTime = 0.0f;
    float m_DeltaOverride = -1.0f;
    int64_t m_Tick = 0;
    int64_t m_LastTick = 0;
    int32_t m_GlobalIds = 100;
    int32_t m_AcquiredIds = 5000;
    std::vector<CGSObject*> m_Active;
    CTimeHandlerManager m_Handlers{AsLevel()};
    gui::CCallMethodManager m_UICalls;

    CTestLevel() { GSSetLevelAccess(&Access()); }
    ~CTestLevel() { GSSetLevelAccess(nullptr); }
    CTestLevel(const CTestLevel&) = delete;
    CTestLevel& operator=(const CTestLevel&) = delete;

    CLevel* AsLevel() { return reinterpret_cast<CLevel*>(this); }
    static CTestLevel* Of(const CLevel* level) { return reinterpret_cast<CTestLevel*>(const_cast<CLevel*>(level)); }

    /// Moves level time on and runs the delayed calls, as the level's update does.
    void Advance(float dt)
    {
        m_LastTime = m_Time;
        m_Time += dt;
        if (m_Time > m_LastTime)
            m_Handlers.RunCallMethods(m_Time);
        else
            m_Handlers.PurgeCallMethods();
    }

    static const SGSLevelAccess& Access()
    {
        static const SGSLevelAccess s_Access = [] {
            SGSLevelAccess a;
            a.GetTimeHandlerManager = [](CLevel* l) { return &Of(l)->m_Handlers; };
            a.GetCallMethodManager = [](CLevel* l) { return &Of(l)->m_UICalls; };
            a.GetTime = [](const CLevel* l) { return Of(l)->m_Time; };
            a.GetLastTime = [](const CLevel* l) { return Of(l)->m_LastTime; };
            a.GetTimeDeltaOverride = [](const CLevel* l) { return Of(l)->m_DeltaOverride; };
            a.SetTimeDeltaOverride = [](CLevel* l, float dt) { Of(l)->m_DeltaOverride = dt; };
            a.GetTickTime = [](const CLevel* l) { return Of(l)->m_Tick; };
            a.GetLastTickTime = [](const CLevel* l) { return Of(l)->m_LastTick; };
            a.NextGlobalId = [](CLevel* l) { return ++Of(l)->m_GlobalIds; };
            a.NextAcquiredId = [](CLevel* l) { return Of(l)->m_AcquiredIds++; };
            a.AddActiveObject = [](CLevel* l, CGSObject* o) { Of(l)->m_Active.push_back(o); };
            a.RemoveActiveObject = [](CLevel* l, CGSObject* o) {
                auto& v = Of(l)->m_Active;
                v.erase(std::remove(v.begin(), v.end(), o), v.end());
            };
            return a;
        }();
        return s_Access;
    }
};

} // namespace leveltest
