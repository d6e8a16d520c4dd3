// The level as a whole: construction with and without a file, names and
// file paths, packs in their order and flags, release and teardown.
#include "LevelFixture.h"

#include "gamelogic/ScriptClass.h"

#include <gtest/gtest.h>

using leveltest::CTestLevelObject;
using leveltest::LevelFixture;

namespace {
::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new leveltest::CLevelClassesEnvironment);

std::vector<std::string> ExpectedLevelPackLoads(const std::string& name, bool anims, bool meshes)
{
    std::vector<std::string> out;
    if (anims)
        out.push_back("load common_anims_sp 0x102");
    out.push_back("load " + name + "_cod 0x102");
    out.push_back("load " + name + " 0x100");
    if (meshes)
        out.push_back("load meshes 0x100");
    for (int i = 0; i < 36; ++i)
        out.push_back("load weapons_common_DLC" + std::to_string(i) + " 0x100");
    return out;
}

} // namespace

TEST_F(LevelFixture, LevelWithoutPathLoadsNothingAndKeepsDefaults)
{
    CTestLevelObject object;
    std::unique_ptr<CLevel> level = MakeLevel("", &object);
    EXPECT_EQ(object.GetLevel(), level.get());
    EXPECT_STREQ(level->GetLevelName(), "");
    EXPECT_STREQ(level->GetLevelPath(), "");
    EXPECT_TRUE(level->GetLevelScriptPath().empty());
    EXPECT_TRUE(m_Packs.Calls("load").empty());
    EXPECT_TRUE(level->GetPacks().empty());
    EXPECT_EQ(level->GetNextObjectID(), 1);
    EXPECT_FALSE(level->IsMainLevel());
    EXPECT_FLOAT_EQ(level->GetLevelUnImportanceFactor(), 1.0f);
    EXPECT_TRUE(level->GetTimer().IsStopped()) << "timers start frozen outside the editor";
    EXPECT_FLOAT_EQ(level->m_fNetPhysicsFixedStep, 0.02f);
    EXPECT_STREQ(level->m_tempGrassScriptPath.c_str(), "DynamicGrassParams.scr");

    const SLevelWind& wind = level->GetWind();
    const float expected[SLevelWind::FIELD_COUNT] = {1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0.12566371f, 1, 1, 1};
    for (uint32_t i = 0; i < SLevelWind::FIELD_COUNT; ++i)
        EXPECT_FLOAT_EQ(wind.m_Fields[i], expected[i]) << "field " << i;
    const uint8_t switches[SLevelFrameData::SWITCH_COUNT] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    for (uint32_t i = 0; i < SLevelFrameData::SWITCH_COUNT; ++i)
        EXPECT_EQ(level->GetFrameData().m_Switches[i], switches[i]) << "switch " << i;
}

TEST_F(LevelFixture, EditorLevelTimerIsNeverFrozen)
{
    m_Game->m_EditorMode = 1;
    std::unique_ptr<CLevel> level = MakeLevel();
    EXPECT_FALSE(level->GetTimer().IsStopped());
    EXPECT_EQ(level->GetFrameData().m_Switches[2], 1);
    EXPECT_EQ(level->GetFrameData().m_Switches[3], 0);
    m_Game->m_EditorMode = 0;
}

TEST_F(LevelFixture, PacksLoadInOrderWithTheirFlags)
{
    ksl::vector<ksl::string> globals;
    globals.push_back("global_a");
    globals.push_back("global_b");
    CLevel::SetGlobalPackNames(globals);
    m_Packs.m_Missing = {"meshes", "weapons_common_DLC3"};

    std::unique_ptr<CLevel> level = MakeLevel("levels/town.lvl");
    std::vector<std::string> expected = {"load global_a 0x302", "load global_b 0x302"};
    const std::vector<std::string> own = ExpectedLevelPackLoads("town", true, true);
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(m_Packs.Calls("load"), expected);
    // Missing packs are skipped: 40 level loads, two missing.
    EXPECT_EQ(level->GetPacks().size(), 38u);
    EXPECT_EQ(CLevel::GetGlobalPacks().size(), 2u);
}

TEST_F(LevelFixture, GameSideHooksAndSettingDecideTheLevelPacks)
{
    CTestLevelObject object;
    object.m_CommonAnims = false;
    object.m_Meshes = false;
    std::unique_ptr<CLevel> level = MakeLevel("levels/town.lvl", &object);
    EXPECT_EQ(m_Packs.Calls("load"), ExpectedLevelPackLoads("town", false, false));

    m_Packs.m_Calls.clear();
    m_Game->m_SkipLevelPacks = true;
    std::unique_ptr<CLevel> skipped = MakeLevel("levels/village.lvl");
    EXPECT_TRUE(m_Packs.Calls("load").empty());
    EXPECT_STREQ(skipped->GetLevelName(), "village");
    m_Game->m_SkipLevelPacks = false;
}

TEST_F(LevelFixture, CrossLevelPacksAreKeptStaleOnesReleasedAndNeverAddedTwice)
{
    ksl::vector<ksl::string> globals;
    globals.push_back("global_a");
    globals.push_back("global_b");
    CLevel::SetGlobalPackNames(globals);
    std::unique_ptr<CLevel> first = MakeLevel("levels/one.lvl");
    ASSERT_EQ(CLevel::GetGlobalPacks().size(), 2u);
    CResourceDataPack* kept = CLevel::GetGlobalPacks()[1];

    globals.clear();
    globals.push_back("global_b");
    CLevel::SetGlobalPackNames(globals);
    m_Packs.m_Calls.clear();
    std::unique_ptr<CLevel> second = MakeLevel("levels/two.lvl");
    EXPECT_EQ(m_Packs.Calls("unload"), std::vector<std::string>{"unload global_a"});
    ASSERT_EQ(CLevel::GetGlobalPacks().size(), 1u) << "the loaded global_b is not added again";
    EXPECT_EQ(CLevel::GetGlobalPacks()[0], kept);

    // The game asks to drop every cross-level pack once.
    m_Game->m_DropCrossLevelPacks = true;
    m_Packs.m_Calls.clear();
    std::unique_ptr<CLevel> third = MakeLevel("levels/three.lvl");
    EXPECT_FALSE(m_Game->m_DropCrossLevelPacks);
    const std::vector<std::string> calls = m_Packs.m_Calls;
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "unload global_b");
    EXPECT_EQ(calls[1], "load global_b 0x302");
    EXPECT_EQ(CLevel::GetGlobalPacks().size(), 1u);
}

TEST_F(LevelFixture, ReleasePacksEvictsAndUnloadsInReverseKeepingStayingPacks)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    CResourceDataPack* a = m_Packs.Load("a", FLevelPack::LEVEL_DIRECT);
    CResourceDataPack* b = m_Packs.Load("b", FLevelPack::LEVEL_INDIRECT);
    CResourceDataPack* c = m_Packs.Load("c", FLevelPack::CROSS_LEVEL);
    level->AddPack(a);
    level->AddPack(b);
    level->AddPack(a);
    level->AddPack(c);
    ASSERT_EQ(level->GetPacks().size(), 3u) << "a pack added twice is kept once";

    m_Packs.m_Calls.clear();
    level->ReleasePacks();
    const std::vector<std::string> expected = {"cancel",   "evict c",  "evict b", "evict a",
                                               "unload b", "unload a", "exit"};
    EXPECT_EQ(m_Packs.m_Calls, expected);
    EXPECT_TRUE(level->GetPacks().empty());

    m_Packs.m_Calls.clear();
    level->ReleasePacks();
    EXPECT_EQ(m_Packs.m_Calls, (std::vector<std::string>{"cancel", "exit"})) << "an empty list still cleans up";
}

TEST_F(LevelFixture, OverLongPackNameIsRefusedNotCut)
{
    // "%s_cod" of a 252-character name does not fit 255 bytes.
    const std::string name(252, 'n');
    std::unique_ptr<CLevel> level = MakeLevel(("l/" + name + ".lvl").c_str());
    ASSERT_STREQ(level->GetLevelName(), name.c_str());
    for (const std::string& call : m_Packs.Calls("load"))
        EXPECT_EQ(call.find("_cod"), std::string::npos) << call;
    EXPECT_EQ(m_Packs.Calls("load " + name + " ").size(), 1u) << "the level's own pack still loads";
}

TEST_F(LevelFixture, LevelPathNameAndScriptPathForms)
{
    struct SCase {
        const char* m_Path;
        const char* m_Name;
        const char* m_Script;
    };
    const SCase cases[] = {
        {"levels/town.lvl", "town", "levels/town.scr"},
        {"levels/sub.dir/town", "town", "levels/sub.dir/town.scr"},
        {"levels\\old\\map.v2.lvl", "map.v2", "levels\\old\\map.v2.scr"},
        {"plain.lvl", "plain", "plain.scr"},
    };
    for (const SCase& c : cases) {
        std::unique_ptr<CLevel> level = MakeLevel();
        level->SetLevelPath(c.m_Path);
        EXPECT_STREQ(level->GetLevelName(), c.m_Name) << c.m_Path;
        EXPECT_STREQ(level->GetLevelScriptPath().c_str(), c.m_Script) << c.m_Path;
    }
    std::unique_ptr<CLevel> level = MakeLevel();
    level->SetLevelPath(nullptr);
    EXPECT_STREQ(level->GetLevelPath(), "");
    level->SetLevelPath(std::string(300, 'x').c_str());
    EXPECT_STREQ(level->GetLevelPath(), "") << "an over-long path is refused, not cut";
    EXPECT_STREQ(level->GetLevelName(), "");
}

TEST_F(LevelFixture, BuildLevelFilePathJoinsFolderNameAndSuffix)
{
    std::unique_ptr<CLevel> level = MakeLevel("levels/town.lvl");
    EXPECT_STREQ(level->GetLevelFolder(), "levels");
    EXPECT_STREQ(level->BuildLevelFilePath("%i.light", 3).c_str(), "levels\\town3.light");
    EXPECT_TRUE(level->BuildLevelFilePath("%s", std::string(300, 's').c_str()).empty());
    EXPECT_TRUE(level->BuildLevelFilePath("%s", std::string(250, 's').c_str()).empty())
        << "folder, name and suffix together do not fit";
}

TEST_F(LevelFixture, DebugNameForms)
{
    std::unique_ptr<CLevel> level = MakeLevel();
    level->SetID(42);
    EXPECT_STREQ(level->GetDebugName(true).c_str(), "LEVEL: [CLevel](42)");
    EXPECT_STREQ(level->GetDebugName(false).c_str(), "LEVEL: (42)[CLevel]");
}

TEST_F(LevelFixture, ReflectedFieldsAreRegistered)
{
    const CRTTI* cls = CLevel::GetStaticRTTI();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetClassID(), CLevel::CLASS_ID);
    EXPECT_NE(cls->FindField("m_fNetPhysicsFixedStep"), nullptr);
    EXPECT_NE(cls->FindField("m_tempGrassScriptPath"), nullptr);
    EXPECT_NE(cls->FindField("m_tempTinyObjectsScriptPath"), nullptr);
}

TEST_F(LevelFixture, FactoryBuildsAndDestroysALevelWithItsObjects)
{
    CScriptClassRTTI<CTestLevelObject> levelClass("TestLevel", nullptr, CLevel::GetStaticRTTI(), &m_Manager, 0x50101);
    CScriptClassRTTI<gstest::CCountingObject> thingClass("LevelThing", nullptr, CGSObject::GetStaticRTTI(), &m_Manager,
                                                         0x50102);
    std::snprintf(m_Game->m_LevelPath, sizeof(m_Game->m_LevelPath), "%s", "levels/town.lvl");
    SetDefaultLevelPackRuntime(&m_Packs);
    CGSObject* engineLevel = m_Factory.CFactory::CreateObject(&levelClass, nullptr, true, CFactory::NO_GROUP,
                                                              CFactory::NO_REPLICATION_ID, false);
    SetDefaultLevelPackRuntime(nullptr);
    m_Game->m_LevelPath[0] = '\0';
    CLevel* level = dynamic_cast<CLevel*>(engineLevel);
    ASSERT_NE(level, nullptr);
    auto* object = static_cast<CTestLevelObject*>(level->GetLevelObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetLevel(), level);
    EXPECT_STREQ(level->GetLevelName(), "town");

    CGSObject* thing = m_Factory.CFactory::CreateObject(&thingClass, nullptr, true, CFactory::NO_GROUP,
                                                        CFactory::NO_REPLICATION_ID, false);
    thing->SetLevel(level, level->TakeNextObjectID());
    level->AddGameObject(thing, false);
    EXPECT_EQ(gstest::CCountingObject::Live(), 1);

    m_Packs.m_Calls.clear();
    m_Factory.CFactory::DestroyObject(level);
    EXPECT_EQ(gstest::CCountingObject::Live(), 0) << "the level's objects go with it";
    EXPECT_EQ(m_Packs.Calls("unload").size(), 40u);
    m_Factory.DeletePendingObjects();
}
