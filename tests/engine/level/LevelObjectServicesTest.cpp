// A level and the game objects on it, end to end: the level's access table,
// ids from the level's counter, the id index and loaded list while the level
// is read, delayed calls and frame hooks run by the level's passes, and
// destruction leaving every list.
#include "LevelFixture.h"

#include "enginecore/ctrlobj/TimeHandlerManager.h"
#include "enginecore/gameobject/ObjectChunks.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/time/TimeManager.h"
#include "enginecore/ui/CallMethodManager.h"

#include "gamelogic/ScriptClass.h"
#include "vfsys/fs/VectorFile.h"

#include <cstring>
#include <gtest/gtest.h>

using leveltest::LevelFixture;

namespace {
::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new leveltest::CLevelClassesEnvironment);

/// A game object that records when its delayed method and its hooks ran.
class CTimedThing : public gstest::CCountingObject {
public:
    using gstest::CCountingObject::CCountingObject;
    void OnFrame() override { ++m_Frames; }
    static void Tick(CRTTIObject* object)
    {
        auto* self = static_cast<CTimedThing*>(object);
        self->m_Ticks.push_back(self->GetTime());
    }
    std::vector<float> m_Ticks;
    int m_Frames = 0;
};

const CRTTIVoidMethod& TickMethod()
{
    static const CRTTIVoidMethod s_Method(nullptr, "Tick", &CTimedThing::Tick);
    return s_Method;
}

class LevelObjectServices : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        m_Level = MakeLevel("", &m_LevelObject);
        // The level is its own objects' creator level.
        m_Level->CGSObject::SetLevel(m_Level.get(), 0);
    }
    void TearDown() override
    {
        m_Factory.DestroyAllObjectsOnLevel(m_Level.get());
        m_Level.reset();
        LevelFixture::TearDown();
    }
    CTimedThing* Create()
    {
        CGSObject* o = m_Factory.CFactory::CreateObject(&m_Class, m_Level.get(), true, CFactory::NO_GROUP,
                                                        CFactory::NO_REPLICATION_ID, true);
        return o != nullptr ? static_cast<CTimedThing*>(o->GetGameObject()) : nullptr;
    }
    void SetTime(float seconds) { m_Level->GetTimer().Set(m_Time, seconds); }

    CScriptClassRTTI<CTimedThing> m_Class{"LevelTimedThing", nullptr, CGSObject::GetStaticRTTI(), &m_Manager, 0x50231};
    CTimeManager m_Time;
    leveltest::CTestLevelObject m_LevelObject;
    std::unique_ptr<CLevel> m_Level;
};

} // namespace

TEST_F(LevelObjectServices, LevelOwnsItsServicesAndInstallsTheAccess)
{
    ASSERT_NE(m_Level->GetTimeHandlerManager(), nullptr);
    ASSERT_NE(m_Level->GetCallMethodManager(), nullptr);
    EXPECT_EQ(m_Level->GetTimeHandlerManager()->GetLevel(), m_Level.get());
    EXPECT_TRUE(CLevel::IsLiveLevel(m_Level.get()));
    const SGSLevelAccess& access = GSGetLevelAccess();
    ASSERT_NE(access.GetTimeHandlerManager, nullptr);
    EXPECT_EQ(access.GetTimeHandlerManager(m_Level.get()), m_Level->GetTimeHandlerManager());
    EXPECT_EQ(access.GetCallMethodManager(m_Level.get()), m_Level->GetCallMethodManager());
    // A pointer that is no level has no services.
    CLevel* notALevel = reinterpret_cast<CLevel*>(uintptr_t(0x1000));
    EXPECT_FALSE(CLevel::IsLiveLevel(notALevel));
    EXPECT_EQ(access.GetTimeHandlerManager(notALevel), nullptr);

    EXPECT_EQ(access.GetFacade(m_Level.get()), &m_LevelObject);
    std::unique_ptr<CLevel> other = MakeLevel();
    EXPECT_NE(other->GetTimeHandlerManager(), m_Level->GetTimeHandlerManager()) << "one manager per level";
    CLevel* gone = other.get();
    other.reset();
    EXPECT_FALSE(CLevel::IsLiveLevel(gone));
}

TEST_F(LevelObjectServices, ObjectsAreNumberedByTheirLevel)
{
    m_Level->SetNextIDValue(40);
    CTimedThing* a = Create();
    CTimedThing* b = Create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetID(), 40);
    EXPECT_EQ(b->GetID(), 41);
    EXPECT_EQ(m_Level->GetNextObjectID(), 42);
    EXPECT_EQ(a->GetLevel(), &m_LevelObject);
    EXPECT_EQ(a->AssignNewID(), 42) << "the facade takes the level's next id too";
}

TEST_F(LevelObjectServices, ObjectsCreatedWhileTheLevelIsReadAreIndexedAndForgotten)
{
    m_Game->m_LoadingLevel = m_Level.get();
    m_Level->SetNextIDValue(7);
    CTimedThing* a = Create();
    ASSERT_NE(a, nullptr);
    CGSObject* engine = a->GetEngineObject();
    EXPECT_EQ(m_Level->FindEngineObjectByID(7), engine);
    EXPECT_EQ(m_Level->FindObjectByID(7), a);
    ASSERT_EQ(m_Level->GetLoadedObjects().size(), 1u);
    EXPECT_EQ(m_Level->GetLoadedObjects()[0], engine);

    // A new id moves its index entry.
    const int32_t id = a->AssignNewID();
    EXPECT_EQ(m_Level->FindEngineObjectByID(7), nullptr);
    EXPECT_EQ(m_Level->FindEngineObjectByID(id), engine);

    m_Level->AddGameObject(engine, true);
    m_Factory.CFactory::DestroyObject(engine);
    EXPECT_EQ(m_Level->FindEngineObjectByID(id), nullptr);
    EXPECT_TRUE(m_Level->GetLoadedObjects().empty());
    EXPECT_TRUE(m_Level->GetGameObjects().empty());
    m_Factory.DeletePendingObjects();
    m_Game->m_LoadingLevel = nullptr;
}

TEST_F(LevelObjectServices, FileObjectsAreNotTakenForActiveOnes)
{
    CTimedThing* a = Create();
    ASSERT_NE(a, nullptr);
    m_Level->AddGameObject(a->GetEngineObject(), true);
    EXPECT_FALSE(a->IsActiveOnModule());
}

TEST_F(LevelObjectServices, DelayedCallsAndHooksRunInTheLevelsPasses)
{
    SetTime(1.0f);
    CTimedThing* a = Create();
    ASSERT_NE(a, nullptr);
    a->CallMethodIn(&TickMethod(), 0.5f);
    a->CallMethodEvery(nullptr, 1.0f, 0.0f); // a null method is never scheduled into a crash
    a->EnableOnFrameHandler(1, false);

    struct Step {
        float m_Time;
        size_t m_Ticks;
    };
    for (const Step& step : {Step{1.2f, 0}, Step{1.5f, 1}, Step{3.0f, 1}}) {
        SetTime(step.m_Time);
        m_Level->RunObjectCallMethods(0.1f);
        EXPECT_EQ(a->m_Ticks.size(), step.m_Ticks) << "at " << step.m_Time;
    }
    EXPECT_FLOAT_EQ(a->m_Ticks[0], 1.5f);

    m_Level->RunObjectFrameHooks(false);
    m_Level->RunObjectFrameHooks(true); // the editor pass has no OnFrame subscribers
    EXPECT_EQ(a->m_Frames, 1);

    // Destroyed: no pass reaches the object again.
    a->CallMethodIn(&TickMethod(), 0.1f);
    CGSObject* engine = a->GetEngineObject();
    m_Factory.CFactory::DestroyObject(engine);
    m_Factory.DeletePendingObjects();
    SetTime(5.0f);
    m_Level->RunObjectCallMethods(0.1f);
    m_Level->RunObjectFrameHooks(false);
    EXPECT_EQ(m_Level->GetTimeHandlerManager()->GetCallMethodCount(), 0);
}

TEST_F(LevelObjectServices, ObjectsOutlivingTheirLevelDoNotReachIt)
{
    std::unique_ptr<CLevel> brief = MakeLevel();
    m_Game->m_LoadingLevel = brief.get();
    CGSObject loose(nullptr);
    loose.SetLevel(brief.get(), 3);
    EXPECT_EQ(brief->FindEngineObjectByID(3), &loose);
    m_Game->m_LoadingLevel = nullptr;
    brief.reset();
    // The level is gone: leaving it (and destruction) must not touch it.
    loose.SetLevel(nullptr, 3);
}

TEST_F(LevelObjectServices, LookUpsAndCreationThroughTheFacade)
{
    m_Level->SetNextIDValue(20);
    CTimedThing* a = Create();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->FindObjectByID(20), a);
    EXPECT_EQ(a->GetEngineObject()->FindObjectByID(20), a);
    EXPECT_EQ(a->FindObjectByID(99), nullptr);

    // Creation with presets: stored first, creation hooks only when asked.
    struct Case {
        const char* m_Presets;
        bool m_CreateNow;
        int m_Creates;
    };
    for (const Case& c :
         {Case{nullptr, true, 1}, Case{nullptr, false, 0}, Case{"", false, 0}, Case{"Heavy", true, 1}}) {
        auto* made = static_cast<CTimedThing*>(a->CreateObject(&m_Class, c.m_CreateNow, c.m_Presets));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_Creates, c.m_Creates);
        EXPECT_EQ(made->GetPresetsData(), ksl::string(c.m_Presets != nullptr ? c.m_Presets : ""));
        EXPECT_EQ(made->GetPresetsId(), 0) << "no presets service: no preset id";
        EXPECT_EQ(made->GetLevel(), &m_LevelObject);
    }
    IGSObject* withId = a->CreateObjectWithID(&m_Class, 555, true, nullptr);
    ASSERT_NE(withId, nullptr);
    EXPECT_EQ(withId->GetID(), 555);
    EXPECT_EQ(a->FindObjectByID(555), withId);
    IGSObject* keeps = a->CreateObjectWithID(&m_Class, -1, true, nullptr);
    ASSERT_NE(keeps, nullptr);
    EXPECT_NE(keeps->GetID(), -1) << "id -1 keeps the one the creation gave";
    EXPECT_EQ(a->CreateObject(nullptr, true, nullptr), nullptr);

    EXPECT_GT(a->GetMemUsage(), 0);
    EXPECT_EQ(a->GetFXManager(), nullptr);

    // While the level is torn down its objects see the shutdown.
    EXPECT_FALSE(a->IsLevelShutdown());
    bool sawShutdown = false;
    a->m_OnDestroy = [&](gstest::CCountingObject* self) { sawShutdown = self->IsLevelShutdown(); };
    m_Factory.DestroyAllObjectsOnLevel(m_Level.get());
    EXPECT_TRUE(sawShutdown);
}

TEST(LevelObjectServicesNoFactory, FacadeAnswersWithoutEngineObject)
{
    struct CBare : public IGSObject {};
    CBare bare;
    EXPECT_EQ(bare.FindObjectByID(1), nullptr);
    EXPECT_FALSE(bare.IsLevelShutdown());
    EXPECT_EQ(bare.GetMemUsage(), 0);
    EXPECT_EQ(bare.GetPresetsId(), 0);
    EXPECT_TRUE(bare.GetPresetsData().empty());
    bare.SetAndProcessPresets("x");
    bare.AssignNewLocalID();
}

TEST_F(LevelObjectServices, LoadedIdsStayBelowTheIdsHandedOutLater)
{
    m_Level->SetNextIDValue(5);
    CTimedThing* a = Create();
    ASSERT_NE(a, nullptr);
    struct Case {
        int32_t m_Loaded;
        int32_t m_Next;
    };
    // A higher loaded id raises the counter; a lower one leaves it.
    for (const Case& c : {Case{500, 501}, Case{20, 501}, Case{-3, 501}}) {
        ksl::vector<uint8_t> data;
        fs::vectorfile file;
        file.open_from_memory(EFSMode::WRITE, data, false);
        ChunkSaveStart(&file, EGSObjectChunk::ID);
        file.write(&c.m_Loaded, sizeof(c.m_Loaded));
        ChunkSaveEnd(&file, EGSObjectChunk::ID);
        file.close();
        file.open_from_memory(EFSMode::READ, data, false);
        a->GetEngineObject()->LoadChunks(&file, int32_t(data.size()));
        EXPECT_EQ(a->GetID(), c.m_Loaded);
        EXPECT_EQ(m_Level->GetNextObjectID(), c.m_Next) << "after loading id " << c.m_Loaded;
    }
}

TEST_F(LevelObjectServices, PrivateObjectRecordsNestOnlySoDeep)
{
    // A record holding its private object's record, a hundred levels deep.
    constexpr int DEPTH = 100;
    ksl::vector<uint8_t> data;
    fs::vectorfile file;
    file.open_from_memory(EFSMode::WRITE, data, false);
    const char* name = "LevelTimedThing";
    for (int i = 0; i < DEPTH; ++i) {
        ChunkSaveStart(&file, EObjectChunk::CLASS_NAME);
        file.write_string(name, std::strlen(name));
        ChunkSaveEnd(&file, EObjectChunk::CLASS_NAME);
        ChunkSaveStart(&file, EGSObjectChunk::PRIVATE_OBJECT);
    }
    for (int i = 0; i < DEPTH; ++i)
        ChunkSaveEnd(&file, EGSObjectChunk::PRIVATE_OBJECT);
    file.close();

    const int32_t before = m_Factory.GetObjectsCount();
    file.open_from_memory(EFSMode::READ, data, false);
    CGSObject* outer = CSerializableObject::LoadObject(&file, int32_t(data.size()), nullptr, m_Level.get(), nullptr);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(file.tell(), data.size()) << "the reader ends at the record's end";
    EXPECT_EQ(m_Factory.GetObjectsCount() - before, int32_t(CGSObject::MAX_PRIVATE_DEPTH) + 1)
        << "records deeper than the limit are skipped";
}
