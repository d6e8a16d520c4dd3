#pragma once
// Game-library stand-ins for the engine-side tests: an object that counts
// its hooks, a script manager that makes and deletes such objects, and the
// engine's own class descriptions for the length of a test program.
#include "enginecore/factory/Factory.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/ScriptManager.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIRegistration.h"
#include "gamelogic/ScriptClass.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace gstest {

class CCountingObject : public IGSObject {
public:
    explicit CCountingObject(const CRTTI* cls) : m_Class(cls) { ++Live(); }
    ~CCountingObject() override { --Live(); }
    const CRTTI* GetRTTI() const override { return m_Class; }
    void OnPreCreate(IGSObject*) override { ++m_PreCreates; }
    void OnCreate(IGSObject*) override { ++m_Creates; }
    void OnDestroy() override
    {
        ++m_Destroys;
        if (m_OnDestroy)
            m_OnDestroy(this);
    }
    void OnDestroyEditor() override { ++m_EditorDestroys; }
    void ActivateOnModule() override { ++m_Activations; }
    void DeactivateOnModule() override { ++m_Deactivations; }

    static std::atomic<int>& Live()
    {
        static std::atomic<int> s_Live{0};
        return s_Live;
    }

    const CRTTI* m_Class;
    int m_PreCreates = 0;
    int m_Creates = 0;
    int m_Destroys = 0;
    int m_EditorDestroys = 0;
    int m_Activations = 0;
    int m_Deactivations = 0;
    std::function<void(CCountingObject*)> m_OnDestroy;
};

class CTestScriptManager : public IScriptManager {
public:
    void Initialize(ITools*, IFactory*, CRTTIManager*, bool, bool) override {}
    void Shutdown() override {}
    void SetGame(IGame*) override {}
    CRTTIObject* CreateObject(const CRTTI* cls) override { return cls->CreateInstance(); }
    void DestroyObject(IGSObject* object) override
    {
        ++m_Deleted;
        delete object;
    }
    void OnObjectDestroyed(IGSObject*) override { ++m_Notified; }

    int m_Deleted = 0;
    int m_Notified = 0;
};

/// The root and game-object descriptions for the whole test program.
class CEngineClassesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        RTTIRegisterRootClass();
        GameObjectRegisterClasses();
    }
    void TearDown() override
    {
        GameObjectUnregisterClasses();
        RTTIUnregisterRootClass();
    }
};

/// A fake level: levels are only compared by address here.
inline CLevel* FakeLevel(int n)
{
    static char s_Levels[4];
    return reinterpret_cast<CLevel*>(&s_Levels[n]);
}

} // namespace gstest
