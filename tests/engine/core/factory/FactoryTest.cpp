// The object factory: creation, destroy hooks, deferred deletion, level
// destruction, swaps, statistics and the shut-down report.
#include "TestScriptClasses.h"

#include "enginecore/factory/GSObject2IntMap.h"
#include "enginecore/game/Game.h"
#include "enginecore/rtti/RTTIManager.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

using gstest::CCountingObject;

namespace {
::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new gstest::CEngineClassesEnvironment);

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Class = std::make_unique<CScriptClassRTTI<CCountingObject>>("FactoryThing", nullptr,
                                                                      CGSObject::GetStaticRTTI(), &m_Manager, 0x50001);
        m_Other = std::make_unique<CScriptClassRTTI<CCountingObject>>("FactoryOther", nullptr,
                                                                      CGSObject::GetStaticRTTI(), &m_Manager, 0x50002);
    }
    void TearDown() override
    {
        m_Factory.Shutdown();
        EXPECT_EQ(CCountingObject::Live(), 0);
    }

    CGSObject* Make(CGSObject* creator = nullptr)
    {
        return m_Factory.CreateObject(m_Class.get(), creator, true, CFactory::NO_GROUP, CFactory::NO_REPLICATION_ID,
                                      true);
    }
    static CCountingObject* Game(CGSObject* o) { return static_cast<CCountingObject*>(o->GetGameObject()); }

    gstest::CTestScriptManager m_Manager;
    CFactory m_Factory{&m_Manager};
    std::unique_ptr<CRTTI> m_Class;
    std::unique_ptr<CRTTI> m_Other;
};

TEST_F(FactoryTest, CreatedObjectIsPairedLinkedAndRanItsCreation)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    CGSObject* o = Make();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(m_Factory.GetFirstObject(), o);
    EXPECT_EQ(m_Factory.GetObjectsCount(), 1);
    EXPECT_EQ(o->GetRTTI(), m_Class.get());
    EXPECT_EQ(o->GetEngineRTTI(), CGSObject::GetStaticRTTI());
    ASSERT_NE(Game(o), nullptr);
    EXPECT_EQ(Game(o)->GetEngineObject(), o);
    EXPECT_EQ(Game(o)->m_PreCreates, 1);
    EXPECT_EQ(Game(o)->m_Creates, 1);
    EXPECT_NE(log.Text().find("creator_level==NULL"), std::string::npos);
    m_Factory.DestroyObject(o);
    m_Factory.DeletePendingObjects();
}

TEST_F(FactoryTest, ByNameFindsRegisteredClassesOnly)
{
    CGSObject* o = m_Factory.CreateObjectByName("FactoryThing", nullptr, false, 255, -1, true);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Game(o)->m_Creates, 0) << "creation not run when not asked";
    EXPECT_EQ(m_Factory.CreateObjectByName("NoSuchClass", nullptr, true, 255, -1, true), nullptr);
    EXPECT_EQ(m_Factory.CreateObjectByName(nullptr, nullptr, true, 255, -1, true), nullptr);
    EXPECT_EQ(m_Factory.GetObjectsCount(), 1);
    m_Factory.DestroyObject(o);
    m_Factory.DeletePendingObjects();
}

TEST_F(FactoryTest, DestroyHooksRunOnceAndMemoryWaitsForTheDeletionPoint)
{
    CGSObject* a = Make();
    CGSObject* b = Make();
    // Destroying itself again from its own hook, and a second request, do nothing.
    Game(a)->m_OnDestroy = [this, a](CCountingObject*) { m_Factory.DestroyObject(a); };
    m_Factory.DestroyObject(a);
    m_Factory.DestroyObject(a);
    EXPECT_EQ(Game(a)->m_Destroys, 1);
    EXPECT_EQ(m_Manager.m_Notified, 1);
    EXPECT_EQ(m_Factory.GetObjectsCount(), 1);
    EXPECT_EQ(m_Factory.GetFirstObject(), b);
    EXPECT_EQ(m_Factory.GetPendingCount(), 1u);
    EXPECT_EQ(a->GetGameObject()->GetEngineObject(), a) << "still readable until deleted";
    m_Factory.DeletePendingObjects();
    EXPECT_EQ(m_Manager.m_Deleted, 1);
    EXPECT_EQ(m_Factory.GetPendingCount(), 0u);
    m_Factory.DestroyObject(b);
    m_Factory.DeletePendingObjects();
}

TEST_F(FactoryTest, ObjectMarkedNotToQueueIsNeverDeletedByTheFactory)
{
    CGSObject* o = Make();
    o->SetFlags(FGSObject::NO_DELETE_QUEUE);
    m_Factory.DestroyObject(o);
    m_Factory.DeletePendingObjects();
    EXPECT_EQ(m_Factory.GetObjectsCount(), 0);
    EXPECT_EQ(CCountingObject::Live(), 1);
    m_Factory.DeleteObjectNow(o);
}

TEST_F(FactoryTest, LevelDestructionTakesHookCreatedObjectsAndLeavesOthers)
{
    CLevel* level = gstest::FakeLevel(0);
    CGSObject* onLevel = Make();
    onLevel->SetLevel(level, 1);
    CGSObject* child = Make(onLevel);
    CGSObject* sibling = Make(onLevel);
    CGSObject* elsewhere = Make();
    elsewhere->SetLevel(gstest::FakeLevel(1), 1);
    CGSObject* noLevel = Make();
    // A hook destroys the object the walk would visit next, another creates
    // a new object on the same level.
    Game(child)->m_OnDestroy = [this, sibling, onLevel](CCountingObject*) {
        m_Factory.DestroyObject(sibling);
        Make(onLevel);
    };
    m_Factory.DestroyAllObjectsOnLevel(level);
    EXPECT_EQ(m_Factory.GetObjectsCount(), 2);
    EXPECT_EQ(m_Factory.GetPendingCount(), 0u) << "objects of the level are deleted at once";
    for (CGSObject* o = m_Factory.GetFirstObject(); o != nullptr; o = o->m_FactoryNext)
        EXPECT_TRUE(o == elsewhere || o == noLevel);
    EXPECT_EQ(m_Factory.GetDestroyedLevel(), nullptr);
    m_Factory.DestroyObject(elsewhere);
    m_Factory.DestroyObject(noLevel);
    m_Factory.DeletePendingObjects();
}

TEST_F(FactoryTest, SwapNeedsRelatedClasses)
{
    CGSObject* a = Make();
    CGSObject* b = m_Factory.CreateObject(m_Other.get(), nullptr, true, 255, -1, true);
    IGSObject* gameA = a->GetGameObject();
    IGSObject* gameB = b->GetGameObject();
    EXPECT_TRUE(m_Factory.SwapScriptObjects(a, b)) << "both pair with the engine's game-script object";
    EXPECT_EQ(a->GetGameObject(), gameB);
    EXPECT_EQ(gameB->GetEngineObject(), a);
    EXPECT_EQ(gameA->GetEngineObject(), b);

    // Paired with the engine's game object instead: unrelated.
    CScriptClassRTTI<CCountingObject> other("FactoryGameLike", nullptr, CGame::GetStaticRTTI(), &m_Manager, 0x50003);
    CGSObject* c = m_Factory.CreateObject(&other, nullptr, true, 255, -1, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetGameObject(), nullptr) << "an object of the wrong interface is not paired";
    EXPECT_FALSE(m_Factory.SwapScriptObjects(a, c));
    EXPECT_EQ(a->GetGameObject(), gameB);
    for (CGSObject* o : {a, b, c})
        m_Factory.DestroyObject(o);
    m_Factory.DeletePendingObjects();
}

TEST_F(FactoryTest, FindByIdAndByName)
{
    CGSObject* a = Make();
    a->SetLevel(gstest::FakeLevel(2), 7);
    a->SetName("Door");
    CGSObject* b = Make();
    EXPECT_EQ(m_Factory.FindObjectByID(gstest::FakeLevel(2), 7), a);
    EXPECT_EQ(m_Factory.FindObjectByID(nullptr, 7), nullptr);
    EXPECT_EQ(m_Factory.FindObjectByName("dOOR"), a);
    EXPECT_EQ(m_Factory.FindObjectByName(""), b) << "no name compares as empty";
    m_Factory.DestroyObject(a);
    m_Factory.DestroyObject(b);
    m_Factory.DeletePendingObjects();
}

TEST_F(FactoryTest, StatisticsOfEmptyAndFilledFactory)
{
    EXPECT_EQ(std::string(m_Factory.BuildStatisticsText().c_str()), "Objects number: 0\n");
    CGSObject* a = Make();
    a->SetFlags(FGSObject::ACTIVE_ON_MODULE);
    CGSObject* b = Make();
    const std::string text = m_Factory.BuildStatisticsText().c_str();
    EXPECT_EQ(text.rfind("Objects number: 2\n", 0), 0u);
    EXPECT_NE(text.find("CGSObject                     2       1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CGSObject                FactoryThing                            2       1\n"),
              std::string::npos)
        << text;
    m_Factory.DestroyObject(a);
    m_Factory.DestroyObject(b);
    m_Factory.DeletePendingObjects();
}

TEST_F(FactoryTest, ShutdownReportsLeftoversWithoutDestroyingThem)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    CGSObject* o = Make();
    o->SetName("Left");
    m_Factory.Shutdown();
    EXPECT_NE(log.Text().find("There are still 1 objects not deleted!"), std::string::npos);
    EXPECT_NE(log.Text().find(" class: FactoryThing, name: Left, id: -1"), std::string::npos);
    EXPECT_EQ(m_Factory.GetObjectsCount(), 0);
    EXPECT_EQ(Game(o)->m_Destroys, 0);
    m_Factory.DeleteObjectNow(o);
}

TEST_F(FactoryTest, LoaderThreadCreatesWhileTheMainThreadDestroys)
{
    constexpr int COUNT = 1000;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < COUNT; ++i)
            Make();
        done = true;
    });
    int destroyed = 0;
    for (;;) {
        const bool finished = done;
        // Unnamed objects all match: the look-up hands out the list head under the lock.
        CGSObject* head = m_Factory.FindObjectByName("");
        if (head != nullptr) {
            m_Factory.DestroyObject(head);
            ++destroyed;
        }
        else if (finished) {
            break;
        }
        m_Factory.DeletePendingObjects();
    }
    loader.join();
    EXPECT_EQ(destroyed, COUNT);
    EXPECT_EQ(m_Factory.GetObjectsCount(), 0);
    EXPECT_EQ(CCountingObject::Live(), 0);
}

TEST_F(FactoryTest, AddedObjectsKeepTheirIdAndReapplyTheirActivation)
{
    gstest::CCountingObject* activeGame = new gstest::CCountingObject(m_Class.get());
    gstest::CCountingObject* idleGame = new gstest::CCountingObject(m_Class.get());
    CGSObject* active = new CGSObject(activeGame);
    CGSObject* idle = new CGSObject(idleGame);
    active->SetID(42);
    active->SetFlags(FGSObject::ACTIVE_ON_MODULE);
    m_Factory.AddObject(active, gstest::FakeLevel(3));
    m_Factory.AddObject(idle, gstest::FakeLevel(3));
    m_Factory.AddObject(nullptr, gstest::FakeLevel(3));
    EXPECT_EQ(m_Factory.GetObjectsCount(), 2);
    EXPECT_EQ(m_Factory.FindObjectByID(gstest::FakeLevel(3), 42), active);
    EXPECT_EQ(activeGame->m_Activations, 1);
    EXPECT_FALSE(active->TestFlags(FGSObject::ACTIVE_ON_MODULE));
    EXPECT_EQ(idleGame->m_Deactivations, 1);
    EXPECT_TRUE(idle->TestFlags(FGSObject::ACTIVE_ON_MODULE));
    m_Factory.DestroyAllObjectsOnLevel(gstest::FakeLevel(3));
    EXPECT_EQ(m_Factory.GetObjectsCount(), 0);
}

TEST_F(FactoryTest, EditorHooksReplaceGameHooks)
{
    m_Factory.m_EditorHooks = true;
    CGSObject* o = Make();
    CCountingObject* game = Game(o);
    EXPECT_EQ(game->m_Creates, 0);
    m_Factory.DestroyObject(o);
    EXPECT_EQ(game->m_EditorDestroys, 1);
    EXPECT_EQ(game->m_Destroys, 0);
    m_Factory.DeletePendingObjects();
}

TEST(FactoryHooksTest, ReflectionReachesTheFactoryOnlyWhileItExists)
{
    ASSERT_EQ(GetFactory(), nullptr);
    EXPECT_EQ(CRTTIObject::GetFactoryHooks().m_DestroyObject, nullptr);
    gstest::CTestScriptManager manager;
    {
        CFactoryBind factory(&manager);
        CScriptClassRTTI<CCountingObject> cls("HookThing", nullptr, CGSObject::GetStaticRTTI(), &manager, 0x50010);
        CGSObject* o =
            factory.CFactory::CreateObject(&cls, nullptr, true, CFactory::NO_GROUP, CFactory::NO_REPLICATION_ID, true);
        ASSERT_NE(o, nullptr);
        o->SetLevel(gstest::FakeLevel(3), 11);
        const SRTTIFactoryHooks& hooks = CRTTIObject::GetFactoryHooks();
        ASSERT_NE(hooks.m_FindObjectByID, nullptr);
        ASSERT_NE(hooks.m_DestroyObject, nullptr);
        EXPECT_EQ(hooks.m_FindObjectByID(11, gstest::FakeLevel(3)), o->GetGameObject());
        EXPECT_EQ(hooks.m_FindObjectByID(11, nullptr), nullptr) << "the context names the level searched";
        EXPECT_EQ(hooks.m_FindObjectByID(12, gstest::FakeLevel(3)), nullptr);
        hooks.m_DestroyObject(o->GetGameObject());
        EXPECT_TRUE(o->TestFlags(FGSObject::DESTRUCTION_STARTED));
        factory.DeletePendingObjects();
        EXPECT_EQ(factory.CFactory::GetObjectsCount(), 0);
        factory.Shutdown();
    }
    EXPECT_EQ(CRTTIObject::GetFactoryHooks().m_DestroyObject, nullptr);
    EXPECT_EQ(CRTTIObject::GetFactoryHooks().m_FindObjectByID, nullptr);
    EXPECT_EQ(CCountingObject::Live(), 0);
}

TEST(GSObject2IntMapTest, SetReplacesAndNullKeysAreIgnored)
{
    CGSObject2IntMap map;
    CGSObject* a = reinterpret_cast<CGSObject*>(0x100);
    int32_t v = 0;
    EXPECT_FALSE(map.Get(a, v));
    map.Set(a, 1);
    map.Set(a, 2);
    map.Set(nullptr, 3);
    EXPECT_TRUE(map.Get(a, v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(map.Get(nullptr, v));
    map.Erase(a);
    EXPECT_FALSE(map.Get(a, v));
    EXPECT_EQ(map.Visit(), nullptr);
}

} // namespace
