// Render variables: registration, lookup, text forms, set bounds and the two
// copies of a set across a synchronisation.
#include "VarFixture.h"

#include "LogCapture.h"

#include <string>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

TEST_F(RenderVars, NamesAreFoundInAnyCaseAndStoredLowerCase)
{
    CVarFloat* var = new CVarFloat();
    ASSERT_TRUE(var->InitInSet("Terrain_X", 2.5f, m_Set));
    EXPECT_STREQ(var->m_Name, "terrain_x");
    EXPECT_EQ(var->m_Flags, FVar::OVERWRITABLE);
    for (const char* name : {"terrain_x", "TERRAIN_X", "tErRaIn_x"})
        EXPECT_EQ(g_VarMgr->FindVar(name, EVarType::FLOAT, false), var) << name;
    EXPECT_EQ(g_VarMgr->FindVar("terrain_x", EVarType::INT, false), nullptr);
    EXPECT_EQ(CVarMgr::HashName("ab"), uint32_t('a') * 41u + uint32_t('b'));
    // Bytes of 128 and above count negative.
    EXPECT_EQ(CVarMgr::HashName("\xE9"), uint32_t(int32_t(-23)));
}

TEST_F(RenderVars, RegistrationRefusesPrivateUnknownAndOverlongNames)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    CVarInt priv;
    priv.m_Flags = FVar::PRIVATE;
    priv.m_Type = EVarType::INT;
    EXPECT_FALSE(g_VarMgr->RegisterVar(&priv));
    EXPECT_TRUE(log.Contains("CVarMgr::RegisterVar(): invalid param: cannot register PRIVATE variables!"));

    CVar unknown;
    EXPECT_FALSE(unknown.InitAndRegister("odd", 9));
    EXPECT_TRUE(log.Contains("CVarMgr::RegisterVar(..): unknown variable type!"));

    // 63 characters fit; 64 would be cut and then never found by its text.
    const std::string fits(63, 'a');
    const std::string tooLong(64, 'b');
    CVarInt* ok = new CVarInt();
    EXPECT_TRUE(ok->InitInSet(fits.c_str(), 1, m_Set));
    EXPECT_EQ(g_VarMgr->FindVar(fits.c_str(), EVarType::INT, false), ok);
    CVarInt refused;
    EXPECT_FALSE(refused.InitInSet(tooLong.c_str(), 1, m_Set));
    EXPECT_TRUE(log.Contains("name longer than 63 characters")) << log.Text();
    EXPECT_EQ(g_VarMgr->FindVar(tooLong.c_str(), EVarType::INT, false), nullptr);
    EXPECT_EQ(g_VarMgr->FindVar(tooLong.substr(0, 63).c_str(), EVarType::INT, false), nullptr);
}

TEST_F(RenderVars, ASameHashKeepsTheFirstAndEachTypeHasItsOwnList)
{
    CVarInt* first = new CVarInt();
    ASSERT_TRUE(first->InitInSet("shared", 1, m_Set));
    CVarInt second;
    EXPECT_TRUE(second.InitInSet("SHARED", 2, m_Set)) << "the name counts as registered";
    EXPECT_EQ(g_VarMgr->FindVar("shared", EVarType::INT, false), first);
    EXPECT_EQ(g_VarMgr->GetList(EVarType::INT)->size(), 1u);

    CVarFloat* asFloat = new CVarFloat();
    ASSERT_TRUE(asFloat->InitInSet("shared", 3.0f, m_Set));
    CVarVec4* asVec4 = new CVarVec4();
    ASSERT_TRUE(asVec4->InitInSet("only4", vec4(), m_Set));
    EXPECT_EQ(g_VarMgr->FindAnyVar("shared", false), asFloat) << "float before int";
    EXPECT_EQ(g_VarMgr->FindAnyVar("only4", false), asVec4);
    EXPECT_EQ(g_VarMgr->FindAnyVar("none", false), nullptr);

    // The lists stay sorted by unsigned hash.
    for (const char* name : {"zz", "a", "m", "\xC0x", "b"})
        (new CVarInt())->InitInSet(name, 0, m_Set);
    const CVarMgr::VarList& list = *g_VarMgr->GetList(EVarType::INT);
    for (uint32_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1]->m_Hash, list[i]->m_Hash);
}

TEST_F(RenderVars, TextFormsOfEveryKind)
{
    CVarInt* i = new CVarInt();
    CVarFloat* f = new CVarFloat();
    CVarString* s = new CVarString();
    CVarVec3* v3 = new CVarVec3();
    CVarVec4* v4 = new CVarVec4();
    ASSERT_TRUE(i->InitInSet("i", 0, m_Set));
    ASSERT_TRUE(f->InitInSet("f", 0.0f, m_Set));
    ASSERT_TRUE(s->InitInSet("s", "start", m_Set));
    ASSERT_TRUE(v3->InitInSet("v3", vec3(), m_Set));
    ASSERT_TRUE(v4->InitInSet("v4", vec4(), m_Set));
    struct Case {
        const char* name;
        const char* text; ///< null: a null text
        const char* shown;
    } cases[] = {
        {"i", "42", "42"},
        {"i", "-7xyz", "-7"},
        {"i", nullptr, "0"},
        {"f", "1.5", "1.500000"},
        {"f", nullptr, "0.000000"},
        {"s", "hello world", "hello world"},
        {"s", nullptr, ""},
        {"v3", "1.5 2", "1.500000 2.000000 0.000000"},
        {"v3", nullptr, "0.000000 0.000000 0.000000"},
        {"v4", "1 2 3 4", "1.000000 2.000000 3.000000 4.000000"},
        {"v4", "9", "9.000000 0.000000 0.000000 0.000000"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(g_VarMgr->SetVarFromText(c.name, c.text, m_Set));
        EXPECT_STREQ(g_VarMgr->GetVarAsText(c.name, m_Set).c_str(), c.shown) << c.name;
    }
    EXPECT_FALSE(g_VarMgr->SetVarFromText("", "1", m_Set));
    EXPECT_FALSE(g_VarMgr->SetVarFromText(nullptr, "1", m_Set));
    EXPECT_FALSE(g_VarMgr->SetVarFromText("unknown", "1", m_Set));
    EXPECT_STREQ(g_VarMgr->GetVarAsText("unknown", m_Set).c_str(), "");
    EXPECT_STREQ(g_VarMgr->GetVarAsText("i", nullptr).c_str(), "") << "no set, no value";

    EXPECT_TRUE(g_VarMgr->SetInt("I", 5, nullptr));
    EXPECT_EQ(i->Read(m_Set), 5);
    EXPECT_FALSE(g_VarMgr->SetInt("f", 5, nullptr)) << "f is no int";
    EXPECT_TRUE(g_VarMgr->SetVec3("v3", vec3(1, 2, 3), m_Set));
    EXPECT_FLOAT_EQ(v3->Read(m_Set).z, 3.0f);
    EXPECT_TRUE(g_VarMgr->SetString("s", "again", m_Set));
    EXPECT_STREQ(s->Read(m_Set).c_str(), "again");

    // The evaluator reads the set it is handed.
    int32_t out = 0;
    i->evaluate(nullptr, &out, 0, m_Set);
    EXPECT_EQ(out, 5);
}

TEST_F(RenderVars, ValuesOutsideTheBufferReadZeroAndAreNeverWritten)
{
    CVarInt* var = new CVarInt();
    ASSERT_TRUE(var->InitInSet("bounded", 7, m_Set));
    EXPECT_EQ(m_Set->Current().m_Capacity, CVarSet::GROWTH);
    struct Case {
        uint32_t offset;
        uint32_t size;
        bool covered;
    } cases[] = {{0, 4, true},           {1, 4, false}, {4, 0, true}, {0xFFFFFFFCu, 4, false}, {0xFFFFFFFFu, 4, false},
                 {2, 0xFFFFFFFFu, false}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Set->GetValuePtr(c.offset, c.size) != nullptr, c.covered) << c.offset << "+" << c.size;

    // A descriptor whose index lies past the buffer (near 2^32: no wrap).
    CVarInt stray;
    stray.m_Type = EVarType::INT;
    stray.m_ValueIndex = 0xFFFFFFFEu;
    EXPECT_EQ(stray.Read(m_Set), 0);
    stray.Write(m_Set, 99);
    EXPECT_EQ(var->Read(m_Set), 7);
    CVarString strayText;
    strayText.m_ValueIndex = 12;
    EXPECT_STREQ(strayText.Read(m_Set).c_str(), "");
    strayText.Write(m_Set, "x");
}

TEST_F(RenderVars, BuffersGrowBy128BytesKeepingOffsets)
{
    uint32_t expected = 0;
    for (int n = 0; n < 40; ++n) {
        const uint32_t size = (n % 3 == 0) ? 16 : 4;
        EXPECT_EQ(m_Set->AllocValue(size), expected);
        expected += size;
        EXPECT_EQ(m_Set->Current().m_Capacity % CVarSet::GROWTH, 0u);
        EXPECT_GE(m_Set->Current().m_Capacity, expected);
        EXPECT_LT(m_Set->Current().m_Capacity, expected + CVarSet::GROWTH);
    }
}

TEST_F(RenderVars, TheRenderCopyFollowsTheSimulationCopyAtEachSync)
{
    CVarInt* var = new CVarInt();
    ASSERT_TRUE(var->InitInSet("count", 1, m_Set));
    CVarString* text = new CVarString();
    ASSERT_TRUE(text->InitInSet("label", "one", m_Set));
    AsContext(CThreadContextManager::CONTEXT_RENDER, [&] {
        EXPECT_EQ(var->Read(m_Set), 0) << "nothing synchronised yet";
        EXPECT_STREQ(text->Read(m_Set).c_str(), "");
    });
    Sync();
    struct Case {
        uint32_t context;
        int32_t value;
    } readers[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    for (const Case& c : readers)
        AsContext(c.context, [&] { EXPECT_EQ(var->Read(m_Set), c.value) << "context " << c.context; });

    // A render-side write lives until the next simulation-side write is synchronised.
    AsContext(CThreadContextManager::CONTEXT_RENDER, [&] { var->Write(m_Set, 50); });
    AsContext(CThreadContextManager::CONTEXT_RENDER, [&] { EXPECT_EQ(var->Read(m_Set), 50); });
    EXPECT_EQ(var->Read(m_Set), 1);
    var->Write(m_Set, 2);
    text->Write(m_Set, "two");
    AsContext(CThreadContextManager::CONTEXT_RENDER, [&] { EXPECT_EQ(var->Read(m_Set), 50); });
    Sync();
    AsContext(CThreadContextManager::CONTEXT_RENDER, [&] {
        EXPECT_EQ(var->Read(m_Set), 2);
        EXPECT_STREQ(text->Read(m_Set).c_str(), "two");
    });
    EXPECT_EQ(m_Set->GetSlotWord(), CThreadContextDataNodeBase::STATE_CLEAN);
}

TEST_F(RenderVars, ReferencesDecideWhenAVariableGoes)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    CVarFloat* held = g_VarMgr->AcquireFloatVar("terrain_y");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(g_VarMgr->AcquireFloatVar("TERRAIN_Y"), held);
    EXPECT_EQ(held->m_RefCount, 2);
    EXPECT_TRUE(g_VarMgr->RemoveVar("terrain_y", EVarType::FLOAT));
    EXPECT_EQ(g_VarMgr->FindVar("terrain_y", EVarType::FLOAT, false), held);
    EXPECT_TRUE(g_VarMgr->RemoveVar("terrain_y", EVarType::FLOAT));
    EXPECT_EQ(g_VarMgr->FindVar("terrain_y", EVarType::FLOAT, false), nullptr);
    EXPECT_FALSE(g_VarMgr->RemoveVar("terrain_y", EVarType::FLOAT));
    EXPECT_TRUE(log.Contains("CVarMgr::RemoveIntVar(..): invalid param: 'terrain_y' not found!")) << log.Text();

    CVarVec3* sun = g_VarMgr->AcquireSunDirVar(vec3(0, 1, 0));
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->Read(m_Set).y, 1.0f);
    EXPECT_EQ(g_VarMgr->AcquireSunDirVar(vec3(1, 0, 0)), sun);
    EXPECT_FLOAT_EQ(sun->Read(m_Set).x, 1.0f) << "acquiring again writes the new value";
    sun->on_release();
    sun->on_release();
    EXPECT_EQ(g_VarMgr->FindVar("vSunDir", EVarType::VEC3, false), nullptr);

    EXPECT_EQ(g_VarMgr->CreateVarSet("level", "default"), m_Set);
    EXPECT_EQ(g_VarMgr->GetSets().size(), 1u);
}
