// The level's objects: ids, the id map of a load, the game-object list,
// lookup across levels, renumbering and object groups saved as images.
#include "LevelFixture.h"

#include "enginecore/EngineEntry.h"
#include "enginecore/gamescript/GSSerializer.h"

#include "gamelogic/ScriptClass.h"
#include "vfsys/fs/File.h"

#include <climits>
#include <gtest/gtest.h>
#include <thread>

using leveltest::LevelFixture;

namespace {
::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new leveltest::CLevelClassesEnvironment);

/// Plain engine objects owned by the test.
class LevelObjects : public LevelFixture {
protected:
    CGSObject* Object(int32_t id)
    {
        m_Objects.push_back(std::make_unique<CGSObject>(nullptr));
        m_Objects.back()->SetID(id);
        return m_Objects.back().get();
    }
    std::vector<std::unique_ptr<CGSObject>> m_Objects;
};

} // namespace

TEST_F(LevelObjects, IdMapFindsTheFirstLiveObjectOfAnIdOnlyWhileLoading)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    CGSObject* first = Object(5);
    CGSObject* second = Object(5);
    level->RegisterObjectID(first);
    EXPECT_EQ(level->FindEngineObjectByID(5), nullptr) << "not the level being loaded: nothing registered";

    m_Game->m_LoadingLevel = level.get();
    level->RegisterObjectID(first);
    level->RegisterObjectID(second);
    EXPECT_EQ(level->FindEngineObjectByID(5), first);
    first->SetFlags(FLevelObject::DESTROYED);
    EXPECT_EQ(level->FindEngineObjectByID(5), second) << "a destroyed object is passed over";
    first->ClearFlags(FLevelObject::DESTROYED);
    level->UnregisterObjectID(first);
    EXPECT_EQ(level->FindEngineObjectByID(5), second) << "removing one pair leaves the other";
    EXPECT_EQ(level->FindEngineObjectByID(6), nullptr);

    m_Game->m_LoadingLevel = nullptr;
    EXPECT_EQ(level->FindEngineObjectByID(5), nullptr) << "the map serves only during the load";
}

TEST_F(LevelObjects, IdMapTakesInsertsFromALoaderThreadWhileLookedUp)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    m_Game->m_LoadingLevel = level.get();
    constexpr int COUNT = 2000;
    for (int i = 0; i < COUNT; ++i)
        Object(i + 1);
    std::thread loader([&] {
        for (int i = 0; i < COUNT; ++i)
            level->RegisterObjectID(m_Objects[i].get());
    });
    int found = 0;
    while (found < COUNT)
        found = level->FindEngineObjectByID(found + 1) != nullptr ? found + 1 : found;
    loader.join();
    EXPECT_EQ(level->FindEngineObjectByID(COUNT), m_Objects[COUNT - 1].get());
    m_Game->m_LoadingLevel = nullptr;
}

TEST_F(LevelObjects, FindObjectLooksOnlyInItsOwnLevel)
{
    CScriptClassRTTI<gstest::CCountingObject> cls("LevelFindThing", nullptr, CGSObject::GetStaticRTTI(), &m_Manager,
                                                  0x50201);
    std::unique_ptr<CLevel> one = MakeLevel();
    std::unique_ptr<CLevel> two = MakeLevel();
    auto make = [&](CLevel* level) {
        CGSObject* o = m_Factory.CFactory::CreateObject(&cls, nullptr, false, CFactory::NO_GROUP,
                                                        CFactory::NO_REPLICATION_ID, false);
        o->SetLevel(level, 7);
        return o;
    };
    CGSObject* inOne = make(one.get());
    CGSObject* inTwo = make(two.get());
    EXPECT_EQ(one->FindObject(7), inOne);
    EXPECT_EQ(two->FindObject(7), inTwo);
    EXPECT_EQ(one->FindObject(8), nullptr);
    m_Factory.CFactory::DestroyObject(inOne);
    m_Factory.CFactory::DestroyObject(inTwo);
    m_Factory.DeletePendingObjects();
}

TEST_F(LevelObjects, GameObjectListKeepsOneEntryAndMovesTheLastIntoAGap)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    CGSObject* a = Object(1);
    CGSObject* b = Object(2);
    CGSObject* c = Object(3);
    CGSObject* gone = Object(4);
    gone->SetFlags(FLevelObject::DESTROYED);
    level->AddGameObject(a, false);
    level->AddGameObject(b, false);
    level->AddGameObject(c, false);
    level->AddGameObject(a, true);
    level->AddGameObject(gone, false);
    level->AddGameObject(nullptr, false);
    ASSERT_EQ(level->GetGameObjects().size(), 3u);
    EXPECT_TRUE(a->TestFlags(FLevelObject::FROM_FILE)) << "adding again with the file flag only sets the flag";
    EXPECT_TRUE(a->TestFlags(FLevelObject::IN_LEVEL_LIST));

    EXPECT_TRUE(level->RemoveGameObject(a));
    EXPECT_EQ(level->GetGameObjects()[0], c);
    EXPECT_EQ(level->GetGameObjects()[1], b);
    EXPECT_FALSE(a->TestFlags(FLevelObject::IN_LEVEL_LIST));
    EXPECT_FALSE(level->RemoveGameObject(a));
    EXPECT_FALSE(level->RemoveGameObject(gone));

    level->AddGameObject(a, true);
    level->AddLoadedObject(a);
    level->AddLoadedObject(b);
    level->AddLoadedObject(a);
    level->AddLoadedObject(level.get());
    level->AddFileObject(a);
    level->ForgetGameObject(a, true);
    EXPECT_FALSE(a->TestFlags(FLevelObject::FROM_FILE));
    EXPECT_EQ(level->GetGameObjects().size(), 2u);
    ASSERT_EQ(level->GetLoadedObjects().size(), 1u);
    EXPECT_EQ(level->GetLoadedObjects()[0], b);
    EXPECT_TRUE(level->GetFileObjects().empty());
}

TEST_F(LevelObjects, RenumberingGivesGridThenListedObjectsOneTwoThree)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    level->SetID(99);
    CGSObject* g1 = Object(40);
    CGSObject* g2 = Object(41);
    CGSObject* listed = Object(17);
    level->AddGameObject(listed, false);
    ksl::vector<CGSObject*> grid;
    grid.push_back(g1);
    grid.push_back(g2);
    auto map = std::make_unique<CLevel::SRenumberMap>();
    level->RenumberObjects(map.get(), grid);
    EXPECT_EQ(level->GetID(), 0);
    EXPECT_EQ(g1->GetID(), 1);
    EXPECT_EQ(g2->GetID(), 2);
    EXPECT_EQ(listed->GetID(), 3);
    EXPECT_EQ(level->GetNextObjectID(), 4);
    EXPECT_EQ(map->FindOld(1), 40);
    EXPECT_EQ(map->FindOld(3), 17);
    EXPECT_EQ(map->FindOld(4), -1);
    EXPECT_EQ(map->m_Buckets[CLevel::SRenumberMap::Bucket(3)].size(), 1u);
}

TEST_F(LevelObjects, NextIdIsTakenAtomicallyAndNeverWraps)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 5000;
    std::vector<std::vector<int32_t>> taken(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i)
                taken[t].push_back(level->TakeNextObjectID());
        });
    for (std::thread& t : threads)
        t.join();
    std::set<int32_t> all;
    for (const auto& ids : taken)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), size_t(THREADS * PER_THREAD)) << "no id handed out twice";
    EXPECT_EQ(*all.begin(), 1);

    level->SetNextIDValue(INT32_MAX - 1);
    EXPECT_EQ(level->TakeNextObjectID(), INT32_MAX - 1);
    EXPECT_EQ(level->TakeNextObjectID(), -1) << "the last id is not handed out";
    EXPECT_EQ(level->TakeNextObjectID(), -1);
    EXPECT_EQ(level->GetNextObjectID(), INT32_MAX);
}

TEST_F(LevelObjects, LocalIdCounterIsWrittenAndReadAsFourBytes)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    level->TakeLocalID();
    level->TakeLocalID();
    fs::file out;
    ASSERT_TRUE(out.open("counter.bin", EFSMode::WRITE, FFSOpenFlags::NONE));
    EXPECT_TRUE(level->WriteLocalIdCounter(&out));
    out.close();
    std::unique_ptr<CLevel> other = MakeLevel();
    fs::file in;
    ASSERT_TRUE(in.open("counter.bin", EFSMode::READ, FFSOpenFlags::NONE));
    EXPECT_EQ(in.length(), 4u);
    EXPECT_TRUE(other->ReadLocalIdCounter(&in));
    EXPECT_EQ(other->GetLocalIdCounter(), 2u);
    EXPECT_FALSE(other->ReadLocalIdCounter(&in)) << "nothing left to read";
}

// ---- object groups ----

class LevelGroups : public LevelObjects {
protected:
    void SetUp() override
    {
        LevelObjects::SetUp();
        m_Class = std::make_unique<CScriptClassRTTI<gstest::CCountingObject>>(
            "LevelGroupThing", nullptr, CGSObject::GetStaticRTTI(), &m_Manager, 0x50301);
    }
    void TearDown() override
    {
        m_Level.reset();
        m_Factory.DeletePendingObjects();
        m_Class.reset();
        LevelObjects::TearDown();
    }
    CGSObject* Thing(const char* name)
    {
        CGSObject* o = m_Factory.CFactory::CreateObject(m_Class.get(), nullptr, false, CFactory::NO_GROUP,
                                                        CFactory::NO_REPLICATION_ID, false);
        o->SetLevel(m_Level.get(), m_Level->TakeNextObjectID());
        o->SetName(name);
        return o;
    }
    void SaveGroup(const char* path, std::initializer_list<const char*> names)
    {
        ksl::vector<CGSObject*> objects;
        for (const char* n : names)
            objects.push_back(Thing(n));
        objects.push_back(nullptr);
        m_Level->GSSerializerSave(EPlatform::PC, objects, path);
        for (CGSObject* o : objects)
            m_Factory.CFactory::DestroyObject(o);
        m_Factory.DeletePendingObjects();
    }

    std::unique_ptr<CRTTI> m_Class;
    std::unique_ptr<CLevel> m_Level;
};

TEST_F(LevelGroups, SavedGroupLoadsBackInTheLevelAndReleasesAsAWhole)
{
    m_Level = MakeLevel();
    SaveGroup("group.img", {"alpha", "beta"});
    EXPECT_EQ(gstest::CCountingObject::Live(), 0);

    ksl::vector<CGSObject*> created;
    CGSSerializer* group = m_Level->GSSerializerLoad("group.img", &created);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_STREQ(created[0]->GetName(), "alpha");
    EXPECT_STREQ(created[1]->GetName(), "beta");
    EXPECT_EQ(created[0]->GetLevel(), m_Level.get());
    EXPECT_EQ(created[0]->GetRTTI(), m_Class.get());
    EXPECT_EQ(static_cast<gstest::CCountingObject*>(created[0]->GetGameObject())->m_Creates, 1);
    EXPECT_EQ(gstest::CCountingObject::Live(), 2);

    m_Level->GSSerializerReleaseObjects(group);
    m_Factory.DeletePendingObjects();
    EXPECT_EQ(gstest::CCountingObject::Live(), 0);
    EXPECT_TRUE(m_Level->GetSerializers().empty());
    m_Level->GSSerializerReleaseObjects(group); // released once; the second call finds nothing
}

TEST_F(LevelGroups, ReleasingTheMiddleGroupKeepsTheOthersInLoadOrder)
{
    m_Level = MakeLevel();
    SaveGroup("one.img", {"a"});
    SaveGroup("empty.img", {});
    CGSSerializer* first = m_Level->GSSerializerLoad("one.img", nullptr);
    CGSSerializer* middle = m_Level->GSSerializerLoad("empty.img", nullptr);
    CGSSerializer* last = m_Level->GSSerializerLoad("one.img", nullptr);
    ASSERT_EQ(m_Level->GetSerializers().size(), 3u);
    EXPECT_TRUE(middle->GetObjects().empty()) << "an empty group still has its two buffers";
    m_Level->GSSerializerReleaseObjects(middle);
    ASSERT_EQ(m_Level->GetSerializers().size(), 2u);
    EXPECT_EQ(m_Level->GetSerializers()[0], first);
    EXPECT_EQ(m_Level->GetSerializers()[1], last);

    EXPECT_EQ(m_Level->GSSerializerLoad("missing.img", nullptr), nullptr);
    EXPECT_EQ(m_Level->GetSerializers().size(), 2u);
    // The level releases what is left when it goes.
    m_Level.reset();
    m_Factory.DeletePendingObjects();
    EXPECT_EQ(gstest::CCountingObject::Live(), 0);
}

TEST_F(LevelGroups, CutOrForgedImagesLoadNothing)
{
    m_Level = MakeLevel();
    SaveGroup("good.img", {"alpha", "beta"});
    fs::file in;
    ASSERT_TRUE(in.open("good.img", EFSMode::READ, FFSOpenFlags::NONE));
    std::vector<uint8_t> bytes(size_t(in.length()));
    ASSERT_EQ(in.read(bytes.data(), bytes.size()), bytes.size());
    in.close();

    auto writeAndLoad = [&](const std::vector<uint8_t>& data) {
        fs::file out;
        EXPECT_TRUE(out.open("bad.img", EFSMode::WRITE, FFSOpenFlags::NONE));
        out.write(data.data(), data.size());
        out.close();
        return m_Level->GSSerializerLoad("bad.img", nullptr);
    };
    for (size_t cut : {size_t(0), size_t(3), size_t(10), size_t(18), bytes.size() - 1}) {
        CGSSerializer* s = writeAndLoad(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        ASSERT_NE(s, nullptr) << "kept although it failed";
        EXPECT_TRUE(s->GetObjects().empty()) << "cut at " << cut;
    }
    std::vector<uint8_t> forged = bytes;
    forged[16] = 0xFF; // body size far beyond the file
    forged[17] = 0xFF;
    forged[18] = 0xFF;
    forged[19] = 0x7F;
    EXPECT_TRUE(writeAndLoad(forged)->GetObjects().empty());
    std::vector<uint8_t> badCount = bytes;
    badCount[12] = 200; // more records than the image holds
    CGSSerializer* partial = writeAndLoad(badCount);
    EXPECT_EQ(partial->GetObjects().size(), 2u) << "the records present are made, the rest refused";
    m_Factory.DeletePendingObjects();
    EXPECT_EQ(gstest::CCountingObject::Live(), 2);
}
