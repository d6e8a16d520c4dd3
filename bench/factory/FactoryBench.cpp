// Factory objects against plain allocation: create, destroy and delete by
// class name, and finding a class by name.
#include "enginecore/factory/Factory.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/ScriptManager.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIRegistration.h"
#include "gamelogic/ScriptClass.h"

#include "vfsys/Log.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int OBJECTS = 100000;

class CBenchObject : public IGSObject {
public:
    explicit CBenchObject(const CRTTI* cls) : m_Class(cls) {}
    const CRTTI* GetRTTI() const override { return m_Class; }

private:
    const CRTTI* m_Class;
};

class CBenchManager : public IScriptManager {
public:
    void Initialize(ITools*, IFactory*, CRTTIManager*, bool, bool) override {}
    void Shutdown() override {}
    void SetGame(IGame*) override {}
    CRTTIObject* CreateObject(const CRTTI* cls) override { return cls->CreateInstance(); }
    void DestroyObject(IGSObject* object) override { delete object; }
    void OnObjectDestroyed(IGSObject*) override {}
};

/// Engine classes and 200 game classes, so that look-ups search a real map.
struct SBenchClasses {
    SBenchClasses()
    {
        Log::Settings::Instance().SetCategoryLevel("Factory", Log::ELevel::ERRR);
        RTTIRegisterRootClass();
        GameObjectRegisterClasses();
        for (int i = 0; i < 200; ++i) {
            m_Names.push_back("BenchClass" + std::to_string(i));
            m_Classes.push_back(std::make_unique<CScriptClassRTTI<CBenchObject>>(
                m_Names.back().c_str(), nullptr, CGSObject::GetStaticRTTI(), &m_Manager, 0x70000 + i));
        }
    }
    CBenchManager m_Manager;
    std::vector<std::string> m_Names;
    std::vector<std::unique_ptr<CRTTI>> m_Classes;
};

SBenchClasses& Classes()
{
    static SBenchClasses s_Classes;
    return s_Classes;
}

void BM_FactoryCreateDestroyDelete(benchmark::State& state)
{
    SBenchClasses& classes = Classes();
    CFactory factory(&classes.m_Manager);
    std::vector<CGSObject*> objects(OBJECTS);
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i)
            objects[i] = factory.CreateObjectByName("BenchClass137", nullptr, true, 255, -1, true);
        for (int i = 0; i < OBJECTS; ++i)
            factory.DestroyObject(objects[i]);
        factory.DeletePendingObjects();
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_FactoryCreateDestroyDelete)->Unit(benchmark::kMillisecond);

/// The same two allocations of the same sizes with plain new and delete.
void BM_PlainNewDelete(benchmark::State& state)
{
    SBenchClasses& classes = Classes();
    const CRTTI* cls = classes.m_Classes[137].get();
    std::vector<CGSObject*> objects(OBJECTS);
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i)
            objects[i] = new CGSObject(new CBenchObject(cls));
        for (int i = 0; i < OBJECTS; ++i) {
            IGSObject* game = objects[i]->GetGameObject();
            objects[i]->SetGameObject(nullptr);
            delete game;
            delete objects[i];
        }
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_PlainNewDelete)->Unit(benchmark::kMillisecond);

void BM_FindClassByName(benchmark::State& state)
{
    SBenchClasses& classes = Classes();
    CRTTIManager* registry = GetRTTIManager();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry->FindClass(classes.m_Names[i].c_str()));
        i = (i + 61) % classes.m_Names.size();
    }
}
BENCHMARK(BM_FindClassByName);
} // namespace

BENCHMARK_MAIN();
