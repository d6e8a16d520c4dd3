// A level's object look-up by id over 50,000 objects: through the id map
// while its file is read, and through the factory's live objects after; and
// the per-frame wind update with the variable reads behind it.
#include "enginecore/factory/Factory.h"
#include "enginecore/game/Game.h"
#include "enginecore/gameobject/GameObjectRegistration.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/ScriptManager.h"
#include "enginecore/level/Level.h"
#include "enginecore/level/LevelPackRuntime.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIRegistration.h"

#include "ksl/string.h"
#include "vfsys/Log.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
constexpr int OBJECTS = 50000;

class CNoScripts : public IScriptManager {
public:
    void Initialize(ITools*, IFactory*, CRTTIManager*, bool, bool) override {}
    void Shutdown() override {}
    void SetGame(IGame*) override {}
    CRTTIObject* CreateObject(const CRTTI* cls) override { return cls->CreateInstance(); }
    void DestroyObject(IGSObject* object) override { delete object; }
    void OnObjectDestroyed(IGSObject*) override {}
};

/// Every variable a level binds, registered with its starting value.
void RegisterLevelVariables(CVarSet* set)
{
    const char* floats[] = {"f_engine_simrange_fx",
                            "f_engine_visrange_terrain",
                            "f_engine_visrange_objects",
                            "f_engine_visrange_fx",
                            "f_engine_visrange_decals",
                            "f_engine_visrange_dynlights",
                            "f_engine_visrange_envprobes",
                            "f_engine_mesh_cull_size",
                            "f_engine_mesh_cull_dist_threshold",
                            "f_engine_shadow_mesh_cull_size",
                            "f_rain_strength",
                            "f_wind_power",
                            "f_wind_speed",
                            "f_wind_omni_power",
                            "f_wind_omni_range"};
    for (const char* name : floats)
        (new CVarFloat())->InitInSet(name, 1.0f, set);
    (new CVarVec3())->InitInSet("v_wind_dir", vec3(1, 0, 0), set);
    (new CVarVec3())->InitInSet("v_wind_omni_pos", vec3(0, 0, 0), set);
}

/// The engine classes, the variables, a game object and one level with its
/// objects in the factory and in the id map.
struct SWorld {
    SWorld()
    {
        Log::Settings::Instance().SetCategoryLevel("Factory", Log::ELevel::ERRR);
        Log::Settings::Instance().SetCategoryLevel("Level", Log::ELevel::ERRR);
        RTTIRegisterRootClass();
        GameObjectRegisterClasses();
        g_VarMgr = new CVarMgr();
        RegisterLevelVariables(g_VarMgr->GetDefaultVarSet());
        m_Game = std::make_unique<CGame>(nullptr);
        m_Factory = std::make_unique<CFactoryBind>(&m_Scripts);
        m_Level = std::make_unique<CLevel>(nullptr);
        m_Game->m_LoadingLevel = m_Level.get();
        for (int i = 0; i < OBJECTS; ++i) {
            CGSObject* object = new CGSObject(nullptr);
            m_Factory->AddObject(object, m_Level.get());
            object->SetID(m_Level->TakeNextObjectID());
            m_Level->RegisterObjectID(object);
        }
        m_Game->m_LoadingLevel = nullptr;
    }
    ~SWorld()
    {
        m_Factory->DestroyAllObjectsOnLevel(m_Level.get());
        m_Factory->DeletePendingObjects();
        m_Level.reset();
        m_Factory.reset();
        m_Game.reset();
        delete g_VarMgr;
        g_VarMgr = nullptr;
        GameObjectUnregisterClasses();
        RTTIUnregisterRootClass();
    }
    CNoScripts m_Scripts;
    std::unique_ptr<CGame> m_Game;
    std::unique_ptr<CFactoryBind> m_Factory;
    std::unique_ptr<CLevel> m_Level;
};

SWorld& World()
{
    static SWorld world;
    return world;
}

void BM_FindObjectByIdDuringLoad(benchmark::State& state)
{
    SWorld& w = World();
    w.m_Game->m_LoadingLevel = w.m_Level.get();
    int32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.m_Level->FindObject(id));
        id = (id + 7919) % OBJECTS + 1;
    }
    w.m_Game->m_LoadingLevel = nullptr;
}
BENCHMARK(BM_FindObjectByIdDuringLoad);

void BM_FindObjectByIdAfterLoad(benchmark::State& state)
{
    SWorld& w = World();
    int32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.m_Level->FindObject(id));
        id = (id + 7919) % OBJECTS + 1;
    }
}
BENCHMARK(BM_FindObjectByIdAfterLoad);

void BM_UpdateWindAndReadRanges(benchmark::State& state)
{
    SWorld& w = World();
    for (auto _ : state) {
        w.m_Level->UpdateWind();
        benchmark::DoNotOptimize(w.m_Level->GetObjectsVisibilityRange());
        benchmark::DoNotOptimize(w.m_Level->GetMeshCullSize());
        benchmark::DoNotOptimize(w.m_Level->GetWindPower());
    }
}
BENCHMARK(BM_UpdateWindAndReadRanges);

} // namespace

BENCHMARK_MAIN();
