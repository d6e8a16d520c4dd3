// The engine class tables as EngineRegisterAll builds them: rows, shared
// ids, creation answers, base chains, browse methods and audio keywords.
#include "enginecore/EngineRegistration.h"
#include "enginecore/audio/AudioScriptKeywords.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/EngineClassRegistration.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/rtti/RTTIObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

class CEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        EngineRegisterAll();
        GetRTTIManager()->LinkRegisteredClasses();
    }
    void TearDown() override { EngineUnregisterAll(); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new CEngineEnvironment());

const CRTTI* Class(const char* name) { return GetRTTIManager()->FindClass(name); }

std::string BaseName(const CRTTI* cls)
{
    return cls->GetBaseClass() != nullptr ? cls->GetBaseClass()->GetClassNameA() : "";
}

struct SRowCase {
    const char* m_Name;
    int32_t m_Id;
    const char* m_Base;
    EMem::TYPE m_Mem;
    bool m_Interface;
};

// The first and last row of each group.
const SRowCase kRowCases[] = {
    {"CGameObject", 0x5, "CRTTIObject", EMem::RTTI, false},
    {"CSerializableObject", 0x4, "CGameObject", EMem::RTTI, false},
    {"CAnimator", 0x6005, "CBaseRTTI", EMem::ANIM, false},
    {"AnimActionAttributes", 0x6035, "CRTTIObject", EMem::RTTI, false},
    {"CBaseCamera", 0x2000, "CGSObject", EMem::RTTI, false},
    {"CTerrainObject", 0x5003, "CModelObject", EMem::RTTI, false},
    {"CVantorSync", 0xD00B, "CGSObject", EMem::RTTI, false},
    {"CVarlistSet", 0x2, "CRTTIObject", EMem::RTTI, false},
    {"CFilmKey", 0x2, "CRTTIObject", EMem::RTTI, false},
    {"CKeyVarlist", 0x2, "CFilmKey", EMem::RTTI, false},
    {"CMovieTrackObject", 0xD003, "CFilmTrack", EMem::RTTI, false},
    {"CGame", 0x9000, "CGSObject", EMem::RTTI, false},
    {"CRTTIObject", 0x2, "", EMem::RTTI_OBJECT, false},
    {"Dadovo::CDadovoObject", 0xE000, "CSelectionObject", EMem::RTTI, false},
    {"CTerrain2Mesh", 0x5000, "CSerializableObject", EMem::RTTI, false},
    {"IUIAARectangle", 0x1000E, "IUIElementView", EMem::UI_SCRIPT, false},
    {"IUIVisual", 0x10009, "IUIElement", EMem::UI_SCRIPT, false},
    {"CUIAARectangle", 0x8A16, "CUIElementView", EMem::RTTI, false},
    {"CUIVisual", 0x8044, "CUIElement", EMem::RTTI, false},
    {"IShapeObject", 0x10027, "", EMem::RTTI, true},
    {"IGSObject", 0x10001, "", EMem::GAMESCRIPT, false},
};

TEST(EngineClassTables, FirstAndLastRowsOfEachGroup)
{
    for (const SRowCase& row : kRowCases) {
        SCOPED_TRACE(row.m_Name);
        const CRTTI* cls = Class(row.m_Name);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls, EngineClassDescription(row.m_Name));
        EXPECT_STREQ(cls->GetClassNameA(), row.m_Name);
        EXPECT_EQ(cls->GetClassID(), row.m_Id);
        EXPECT_EQ(BaseName(cls), row.m_Base);
        EXPECT_EQ(cls->GetMemCategory(), row.m_Mem);
        EXPECT_EQ(cls->IsInterface(), row.m_Interface);
    }
}

TEST(EngineClassTables, EveryRowIsBuiltOnceWithItsNamedLinks)
{
    int32_t count = 0;
    const SEngineClassRow* rows = EngineClassRows(count);
    ASSERT_EQ(count, 182);
    std::set<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].m_Name);
        EXPECT_TRUE(names.insert(rows[i].m_Name).second);
        const CRTTI* cls = EngineClassDescription(rows[i].m_Name);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(BaseName(cls), rows[i].m_Base != nullptr ? rows[i].m_Base : "");
        const CRTTI* engine = cls->GetNativeClass();
        if (rows[i].m_EngineClass != nullptr) {
            ASSERT_NE(engine, nullptr);
            EXPECT_STREQ(engine->GetClassNameA(), rows[i].m_EngineClass);
        }
        // A waiting class has no fields and creates nothing.
        if (rows[i].m_Maker == nullptr && rows[i].m_Owner == nullptr) {
            EXPECT_TRUE(cls->GetFields().empty());
            EXPECT_EQ(cls->CreateInstance(), nullptr);
            EXPECT_EQ(cls->CreateObject(), nullptr);
        }
    }
    // The registry holds each engine class once (the root was moved, not added).
    size_t engineRows = 0;
    for (int32_t i = 0; i < count; ++i)
        engineRows += rows[i].m_Id < 0x10000 ? 1 : 0;
    EXPECT_EQ(GetRTTIManager()->GetEngineClasses().size(), engineRows);
}

TEST(EngineClassTables, SharedIdsFindTheClassBuiltLast)
{
    CRTTIManager* manager = GetRTTIManager();
    EXPECT_EQ(manager->FindEngineClass(0x2), CRTTIObject::GetRootRTTI());
    ASSERT_NE(manager->FindEngineClass(0x5000), nullptr);
    EXPECT_STREQ(manager->FindEngineClass(0x5000)->GetClassNameA(), "CTerrain2Mesh");
    EXPECT_NE(Class("CTerrainNew"), nullptr);
    EXPECT_NE(Class("CTerrainNew"), Class("CTerrain2Mesh"));
    ASSERT_NE(manager->FindEngineClass(0x0), nullptr);
    EXPECT_STREQ(manager->FindEngineClass(0x0)->GetClassNameA(), "CWeatherAndDayTimeEditorWrapper");

    // The five shape and area interfaces: one id, told apart by name.
    const char* const interfaces[] = {"IAreaObject", "IShapeLogic", "IShapeObject", "UniversalShape::ILogic",
                                      "UniversalShape::IObject"};
    std::set<const CRTTI*> distinct;
    for (const char* name : interfaces) {
        const CRTTI* cls = Class(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->GetClassID(), 0x10027);
        EXPECT_EQ(cls->GetBaseClass(), nullptr);
        distinct.insert(cls);
    }
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(EngineClassTables, CreationAnswersOfTheThreeKinds)
{
    // Plain: nothing.
    EXPECT_EQ(Class("CControlObject")->CreateInstance(), nullptr);
    EXPECT_EQ(Class("CControlObject")->CreateObject(), nullptr);
    // Native: a reflected object only.
    const CRTTI* root = Class("CRTTIObject");
    EXPECT_EQ(root->CreateObject(), nullptr);
    CRTTIObject* object = root->CreateInstance();
    ASSERT_NE(object, nullptr);
    delete object;
    // Game script: the same new object for both calls.
    const CRTTI* script = Class("IGSObject");
    CRTTIObject* instance = script->CreateInstance();
    IObject* plain = script->CreateObject();
    EXPECT_NE(dynamic_cast<IGSObject*>(instance), nullptr);
    EXPECT_NE(dynamic_cast<IGSObject*>(plain), nullptr);
    delete instance;
    delete plain;
    EXPECT_EQ(script->GetNativeClass(), Class("CGSObject"));
}

TEST(EngineClassTables, GameObjectChainAfterLinking)
{
    const char* const chain[] = {"CGSObject", "CSerializableObject", "CGameObject", "CRTTIObject"};
    const CRTTI* cls = Class(chain[0]);
    for (const char* name : chain) {
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_STREQ(cls->GetClassNameA(), name);
        cls = cls->GetBaseClass();
    }
    EXPECT_EQ(cls, nullptr);
    EXPECT_TRUE(Class("CUIVisual")->FromClass("CGSObject"));
    // A class naming a base built after it (CEventTrigger -> CCondition).
    EXPECT_EQ(Class("CEventTrigger")->GetBaseClass(), Class("CCondition"));
}

TEST(EngineClassTables, BrowseMethodsAreFoundThroughTheBaseChain)
{
    const CRTTIMethod* own = Class("CGraphInstanceNode")->FindMethod("GraphVariablesSearch");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetOwner(), Class("CGraphInstanceNode"));
    const CRTTIMethod* inherited = Class("CClipNode")->FindMethod("DefaultSelectorSearch");
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->GetOwner(), Class("CBaseRTTI"));
    EXPECT_EQ(Class("CVariableMapping")->GetMethods().size(), 4u);
    EXPECT_EQ(Class("CControlObject")->FindMethod("DefaultSelectorSearch"), nullptr);
}

TEST(AudioScriptKeywords, RegistryHoldsTheStatementsInOrder)
{
    using namespace audio::script;
    const CKeywordRegistry& registry = GetKeywordRegistry();
    EXPECT_EQ(registry.GetCount(), 27u);
    EXPECT_EQ(registry.GetCapacity(), 32u);
    EXPECT_STREQ(registry.Get(0)->GetKeyword(), "CallProc");
    EXPECT_STREQ(registry.Get(26)->GetKeyword(), "SetParaEQ");
    EXPECT_EQ(registry.Find("Unknown"), nullptr);

    struct SCase {
        const char* m_Keyword;
        const char* m_Kinds;
    };
    const SCase cases[] = {{"SetReverbIR", "is"},    {"SetCompressor", "iffff"},  {"SetHDR", "fffiii"},
                           {"LoadDefaultBanks", ""}, {"SetListenerCone", "ffff"}, {"SetParaEQ", "iifff"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_Keyword);
        const KeywordRegister* keyword = registry.Find(c.m_Keyword);
        ASSERT_NE(keyword, nullptr);
        ASSERT_EQ(keyword->GetArgCount(), static_cast<int32_t>(std::strlen(c.m_Kinds)));
        for (int32_t i = 0; c.m_Kinds[i] != '\0'; ++i) {
            EArgType::TYPE expected = c.m_Kinds[i] == 'i'   ? EArgType::INT
                                      : c.m_Kinds[i] == 'f' ? EArgType::FLOAT
                                                            : EArgType::STRING;
            EXPECT_EQ(keyword->GetArgType(i), expected) << i;
        }
    }
}

TEST(AudioScriptKeywords, GrowthIsSixteenThenThirtyTwo)
{
    using namespace audio::script;
    CKeywordRegistry registry;
    KeywordRegister keyword("CallProc", "s");
    const uint32_t expected[] = {16, 16, 32};
    const uint32_t after[] = {1, 16, 17};
    uint32_t added = 0;
    for (int i = 0; i < 3; ++i) {
        while (added < after[i]) {
            registry.Add(&keyword);
            ++added;
        }
        EXPECT_EQ(registry.GetCapacity(), expected[i]) << "after " << after[i];
    }
}

TEST(AudioScriptKeywords, BankLoadingStatementsDifferOnlyByTheFlag)
{
    using namespace audio::script;
    const CKeywordRegistry& registry = GetKeywordRegistry();
    auto* plain = static_cast<KeywordLoadAudioBanks*>(registry.Find("LoadAudioBanks"));
    auto* localised = static_cast<KeywordLoadAudioBanks*>(registry.Find("LoadLocalisedAudioBank"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(localised, nullptr);
    EXPECT_FALSE(plain->IsLocalised());
    EXPECT_TRUE(localised->IsLocalised());

    // Both reach the same hook, which reads the flag.
    static int s_Localised[2];
    static int s_Calls;
    s_Calls = 0;
    auto hook = [](const AudioScript::IKeyword& keyword, const SArgValue*, int32_t) {
        s_Localised[s_Calls++] = static_cast<const KeywordLoadAudioBanks&>(keyword).IsLocalised() ? 1 : 0;
    };
    plain->SetExecute(hook);
    localised->SetExecute(hook);
    const char* texts[] = {"weapons"};
    SArgValue value{};
    ASSERT_TRUE(plain->BindArgs(texts, 1, &value));
    EXPECT_STREQ(value.m_String, "weapons");
    plain->Execute(&value, 1);
    localised->Execute(&value, 1);
    plain->SetExecute(nullptr);
    localised->SetExecute(nullptr);
    ASSERT_EQ(s_Calls, 2);
    EXPECT_EQ(s_Localised[0], 0);
    EXPECT_EQ(s_Localised[1], 1);
}

TEST(AudioScriptKeywords, BindingConvertsAndRefusesAWrongCount)
{
    using namespace audio::script;
    const KeywordRegister* keyword = GetKeywordRegistry().Find("SetCompressor");
    ASSERT_NE(keyword, nullptr);
    const char* texts[] = {"3", "0.5", "-2", "1e1", "x"};
    SArgValue values[5];
    ASSERT_TRUE(keyword->BindArgs(texts, 5, values));
    EXPECT_EQ(values[0].m_Int, 3);
    EXPECT_FLOAT_EQ(values[1].m_Float, 0.5f);
    EXPECT_FLOAT_EQ(values[3].m_Float, 10.0f);
    EXPECT_FLOAT_EQ(values[4].m_Float, 0.0f);
    EXPECT_FALSE(keyword->BindArgs(texts, 2, values));
}

} // namespace
