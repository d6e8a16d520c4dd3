// Class descriptions: info strings, the parent rule, field look-up and its
// index, hiding and editing order, copying, replication order, filter bits.
#include "RttiTestUtil.h"

#include "LogCapture.h"

#include "enginecore/rtti/RTTIFieldStorage.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIMethod.h"

#include <gtest/gtest.h>

#include <string>

using namespace rttitest;

namespace {

/// An int field that reports itself as a pointer field.
class CFakePointerField : public CRTTIFieldIntNative {
public:
    explicit CFakePointerField(uint32_t offset) : CRTTIFieldIntNative(offset) { m_Type = ERTTIType::PTR; }
};

class CNoOpMethod : public CRTTIMethod {
public:
    using CRTTIMethod::CRTTIMethod;
    void CallVoid(CRTTIObject*) const override {}
    void Call1Arg(CRTTIObject*, void*) const override {}
    void Call2Arg(CRTTIObject*, void*, void*) const override {}
};

CRTTIField* IntField(const char* name, const char* descriptor = nullptr)
{
    return MakeField<CRTTIFieldIntNative>(name, &CValues::m_Int, descriptor);
}

std::string Names(const ksl::list<const CRTTIField*>& fields)
{
    std::string out;
    for (const CRTTIField* f : fields)
        out += std::string(f->GetName()) + " ";
    return out;
}

bool g_InEditor = false;
bool InEditor() { return g_InEditor; }

/// Installs the game's editor-mode answer for one test.
struct SGameMode {
    explicit SGameMode(bool editor)
    {
        g_InEditor = editor;
        CRTTI::SetEditorModeQuery(&InEditor);
    }
    ~SGameMode() { CRTTI::SetEditorModeQuery(nullptr); }
};

} // namespace

TEST(RTTIClass, InfoStrings)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t flags;
    } cases[] = {
        {"f:REPLICATE;", true, FRTTIClassFlags::REPLICATED},
        {"f:NO_REPLICATE;", true, FRTTIClassFlags::NOT_REPLICATED},
        {"f:NO_REPLICATE|REPLICATE;", true, FRTTIClassFlags::NOT_REPLICATED | FRTTIClassFlags::REPLICATED},
        {"F:S_REPLICATE;", true, FRTTIClassFlags::REPLICATED},
        {" x:anything; f:REPLICATE;\n", true, FRTTIClassFlags::REPLICATED},
        {nullptr, true, 0},
        {"", true, 0},
        {"f REPLICATE;", false, 0},
        {"f:REPLICATE", false, 0},
        // Items before a malformed one keep their effect.
        {"f:REPLICATE;f:NO_REPLICATE", false, FRTTIClassFlags::REPLICATED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        CClasses classes;
        CRTTI* cls = classes.Add("CInfoTest", 0x9001);
        EXPECT_EQ(cls->ParseInfoString(c.text), c.ok);
        EXPECT_EQ(cls->GetClassFlags(), c.flags);
    }
}

TEST(RTTIClass, ReplicationFollowsTheNearestFlag)
{
    CClasses classes;
    CRTTI* base = classes.Add("CRepBase", 0x9001);
    base->ParseInfoString("f:REPLICATE;");
    CRTTI* off = classes.Add("CRepOff", 0x9002, base);
    off->ParseInfoString("f:NO_REPLICATE;");
    CRTTI* below = classes.Add("CRepBelow", 0x9003, off);
    EXPECT_TRUE(base->IsReplicated());
    EXPECT_FALSE(off->IsReplicated());
    EXPECT_FALSE(below->IsReplicated());
    EXPECT_FALSE(below->NeedsNetInfo());
    below->AddField(IntField("rep", "f:REPLICATE;"));
    EXPECT_TRUE(below->NeedsNetInfo());
    EXPECT_EQ(below->GetReplicatedFields().size(), 1u);
}

TEST(RTTIClass, ScriptClassWithoutBaseContinuesAtItsEngineClass)
{
    CClasses classes;
    CRTTI* root = classes.Add("CEngineRoot", 0x9001);
    root->AddField(IntField("rootField"));
    CNoOpMethod method(root, "Reset");
    root->AddMethod(&method);
    CRTTI* engine = classes.Add("CEngineLeaf", 0x9002, root);
    engine->AddField(IntField("engineField"));
    CRTTI* script = classes.Add("ScriptClass", 0x10001, nullptr, engine);
    CRTTI* derived = classes.Add("ScriptDerived", 0x10002, script);

    EXPECT_NE(script->FindField("engineField"), nullptr);
    EXPECT_NE(script->FindField("rootField"), nullptr);
    EXPECT_EQ(script->FindMethod("Reset"), &method);
    EXPECT_TRUE(script->FromClass(root));
    EXPECT_TRUE(script->FromClass("CEngineRoot"));
    EXPECT_TRUE(script->FromClass(0x9001));
    // The engine-class step uses the engine class of the class the walk
    // started at: the derived class has none, so its walk stops at script.
    EXPECT_FALSE(derived->FromClass(root));
    EXPECT_EQ(derived->FindField("engineField"), nullptr);
    // An engine class without a base ends every walk at itself.
    EXPECT_EQ(root->GetBaseClass(root), nullptr);
    EXPECT_FALSE(root->FromClass(engine));
    // Exact-class tests accept the engine class's id.
    EXPECT_TRUE(script->IsExactClass(0x9002));
    EXPECT_TRUE(script->FromEngineClass(0x9001));
    EXPECT_FALSE(script->IsExactClass("scriptclass"));
}

TEST(RTTIClass, InterfacesAreFoundAlongBothChains)
{
    CClasses classes;
    CRTTI* ibase = classes.Add("IBase", 0x9001, nullptr, nullptr, nullptr, true);
    CRTTI* iderived = classes.Add("IDerived", 0x9002, ibase, nullptr, nullptr, true);
    CRTTI* engine = classes.Add("CEngine", 0x9003);
    engine->AddInterface(iderived);
    engine->AddInterface(nullptr);
    CRTTI* script = classes.Add("Script", 0x10001, nullptr, engine);
    EXPECT_TRUE(script->IsImplementingInterface(ibase));
    EXPECT_TRUE(script->IsImplementingInterface("IDerived"));
    EXPECT_TRUE(script->IsImplementingInterface(0x9001));
    EXPECT_TRUE(script->FromClassOrInterface(ibase));
    EXPECT_FALSE(script->FromClass(ibase));
    EXPECT_FALSE(ibase->IsImplementingInterface(iderived));
    EXPECT_EQ(engine->GetInterfaces().size(), 1u);
}

TEST(RTTIClass, FieldIndexAgreesWithTheChain)
{
    CClasses classes;
    CRTTI* base = classes.Add("CIndexBase", 0x9001);
    CRTTI* cls = classes.Add("CIndexLeaf", 0x9002, base);
    // Enough fields for hash neighbours; "speed" exists in both classes.
    for (int i = 0; i < 60; ++i)
        base->AddField(IntField(("b" + std::to_string(i)).c_str()));
    base->AddField(IntField("speed"));
    CRTTIField* own = IntField("speed");
    cls->AddField(own);
    cls->AddField(IntField("leafOnly"));
    cls->ResolveMyAndBaseFields();
    cls->ResolveMyAndBaseFields(); // resolving again rebuilds, never duplicates
    ASSERT_EQ(cls->GetFieldIndex().size(), 63u);
    for (uint32_t i = 1; i < cls->GetFieldIndex().size(); ++i)
        EXPECT_LE(cls->GetFieldIndex()[i - 1].m_Hash, cls->GetFieldIndex()[i].m_Hash);

    SGameMode game(false);
    const char* names[] = {"speed", "leafOnly", "b0", "b59", "b60", "", "Speed", "missing"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(cls->FindField(n), cls->FindFieldLinear(n));
    }
    // The class's own field wins over its ancestor's of the same name.
    EXPECT_EQ(cls->FindField("speed"), own);
    g_InEditor = true;
    EXPECT_EQ(cls->FindField("speed"), own);

    EXPECT_EQ(CRTTI::HashFieldName(""), 0);
    EXPECT_EQ(CRTTI::HashFieldName("a"), 97);
    EXPECT_EQ(CRTTI::HashFieldName("ab"), 97 * 41 + 98);
    // Bytes above 127 count as negative.
    EXPECT_EQ(CRTTI::HashFieldName("\xFF"), -1);
}

TEST(RTTIClass, RenamedFieldsAndForcedSaves)
{
    CClasses classes;
    CRTTI* cls = classes.Add("CRenamed", 0x9001);
    CRTTIField* f = IntField("newName", "n:OldName;");
    cls->AddField(f);
    cls->AddField(IntField("plain"));
    EXPECT_EQ(cls->FindRenamedField("OldName"), f);
    EXPECT_EQ(cls->FindRenamedField(""), nullptr);
    EXPECT_EQ(cls->FindRenamedField("newName"), nullptr);

    cls->SetForcedToSaveField(f, true);
    cls->SetForcedToSaveField(f, true);
    EXPECT_EQ(cls->GetForcedToSaveFields().size(), 1u);
    EXPECT_TRUE(cls->IsSetFieldForcedToSave(f));
    cls->SetForcedToSaveField(f, false);
    EXPECT_FALSE(cls->IsSetFieldForcedToSave(f));
}

TEST(RTTIClass, EditingOrderWithHideUnhideAndOverride)
{
    CClasses classes;
    CRTTI* a = classes.Add("CEditA", 0x9001);
    a->AddField(IntField("a1"));
    a->AddField(IntField("a2"));
    a->AddField(IntField("x"));
    a->AddField(IntField("speed"));
    a->HideField("x");
    CRTTI* b = classes.Add("CEditB", 0x9002, a);
    b->AddField(IntField("b1"));
    b->AddField(IntField("b2"));
    CRTTIField* ownSpeed = IntField("speed");
    b->AddField(ownSpeed);
    b->UnhideField("x");
    b->OverrideField("speed");
    b->HideField("");
    b->HideField(nullptr);
    a->ResolveHiddenFields();
    b->ResolveHiddenFields();

    ksl::list<const CRTTIField*> fields;
    b->GetFieldsToEdit(fields);
    EXPECT_EQ(Names(fields), "a1 a2 x b1 b2 speed ");
    EXPECT_FALSE(b->IsFieldHidden(a->FindFieldLinear("x")));
    EXPECT_TRUE(a->IsFieldHidden(a->FindFieldLinear("x")));
    EXPECT_TRUE(b->IsFieldHidden(nullptr));

    fields.clear();
    a->GetFieldsToEdit(fields);
    EXPECT_EQ(Names(fields), "a1 a2 speed ");

    ksl::list<const CRTTIField*> unsorted;
    b->GetFieldsToEditUnsorted(unsorted);
    EXPECT_EQ(unsorted.size(), 6u);

    // A derived class's hide wins over its base's unhide; within one class
    // unhiding wins over hiding.
    CRTTI* c = classes.Add("CEditC", 0x9003, b);
    c->HideField("b1");
    c->UnhideField("b1");
    c->HideField("x");
    c->ResolveHiddenFields();
    fields.clear();
    c->GetFieldsToEdit(fields);
    EXPECT_EQ(Names(fields), "a1 a2 b1 b2 speed ");
}

TEST(RTTIClass, UnresolvableNamesLogOneWarningEach)
{
    CClasses classes;
    CRTTI* engine = classes.Add("CLonely", 0x9001);
    engine->HideField("ghost");
    engine->HideField("ghost");
    engine->UnhideField("phantom");
    engine->OverrideField("speed");
    CRTTI* script = classes.Add("ScriptOnEngine", 0x10001, nullptr, engine);
    script->OverrideField("nothing");
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    engine->ResolveHiddenFields();
    script->ResolveHiddenFields();
    const std::string text = log.Text();
    EXPECT_NE(text.find("[CRTTI::CFieldHider::Resolve] Can't hide: no ghost in CLonely"), std::string::npos) << text;
    EXPECT_EQ(text.find("no ghost"), text.rfind("no ghost")) << "duplicates are resolved once";
    EXPECT_NE(text.find("Can't unhide: no phantom in CLonely"), std::string::npos) << text;
    // Without a parent nothing can be overridden.
    EXPECT_NE(text.find("Can't override: no speed in CLonely"), std::string::npos) << text;
    // A script class without base overrides against its engine class.
    EXPECT_NE(text.find("Can't override: no nothing in CLonely"), std::string::npos) << text;
    EXPECT_TRUE(engine->GetFieldHider().m_ToHide.empty());
}

TEST(RTTIClass, ClearingFieldsEmptiesEveryFieldList)
{
    CClasses classes;
    CRTTI* cls = classes.Add("CClearing", 0x9001);
    CRTTIField* f = IntField("f", "f:REPLICATE;");
    cls->AddField(f);
    cls->HideField("f");
    cls->ResolveHiddenFields();
    cls->SetForcedToSaveField(f, true);
    cls->ResolveMyAndBaseFields();
    cls->ClearFieldsList();
    EXPECT_TRUE(cls->GetFields().empty());
    EXPECT_TRUE(cls->GetReplicatedFields().empty());
    EXPECT_TRUE(cls->GetForcedToSaveFields().empty());
    EXPECT_TRUE(cls->GetFieldHider().m_Hidden.empty());
    EXPECT_TRUE(cls->GetFieldIndex().empty());
    EXPECT_FALSE(cls->IsFieldIndexBuilt());
}

TEST(RTTIClass, CopyFieldsRespectsPointersAndSaveTest)
{
    CClasses classes;
    CRTTI* cls = classes.Add("CCopying", 0x9001);
    CRTTIField* value = IntField("value");
    CRTTIField* pointer = new CFakePointerField(OffsetOf(&CValues::m_UInt));
    CRTTIField* refused = MakeField<CRTTIFieldFloatNative>("refused", &CValues::m_Float);
    cls->AddField(value);
    cls->AddField(pointer);
    cls->AddField(refused);
    CRTTI* other = classes.Add("COther", 0x9002);

    CValues source;
    source.m_Class = cls;
    source.m_Refused = refused;
    source.m_Int = 5;
    source.m_UInt = 6;
    source.m_Float = 7.0f;
    CValues destination;
    destination.m_Class = cls;

    EXPECT_TRUE(cls->CopyFields(&destination, &source, false));
    EXPECT_EQ(destination.m_Int, 5);
    EXPECT_EQ(destination.m_UInt, 0u);
    EXPECT_EQ(destination.m_Float, 0.0f);
    EXPECT_TRUE(cls->CopyFields(&destination, &source, true));
    EXPECT_EQ(destination.m_UInt, 6u);

    destination.m_UInt = 1;
    destination.m_Int = 0;
    EXPECT_TRUE(cls->CopyPointerFields(&destination, &source));
    EXPECT_EQ(destination.m_UInt, 6u);
    EXPECT_EQ(destination.m_Int, 0);

    destination.m_UInt = 9;
    EXPECT_TRUE(cls->ExchangePointerFields(&destination, &source));
    EXPECT_EQ(destination.m_UInt, 6u);
    EXPECT_EQ(source.m_UInt, 9u);

    // Objects of another class, or none, copy nothing.
    CValues stranger;
    stranger.m_Class = other;
    stranger.m_Int = 42;
    EXPECT_FALSE(cls->CopyFields(&destination, &stranger, true));
    EXPECT_FALSE(cls->CopyFields(nullptr, &source, true));
    EXPECT_FALSE(cls->ExchangePointerFields(&destination, nullptr));
    EXPECT_EQ(destination.m_Int, 0);
}

TEST(RTTIClass, ReplicatedFieldsOrderByOffset)
{
    CClasses classes;
    CRTTI* cls = classes.Add("CReplicatedOrder", 0x9001);
    CDynamicRTTIFieldInt* dynamic = new CDynamicRTTIFieldInt();
    dynamic->Initialize("dyn", "f:REPLICATE;", 0);
    cls->AddField(dynamic);
    cls->AddField(MakeField<CRTTIFieldVec3Native>("late", &CValues::m_Vec3, "f:REPLICATE;"));
    cls->AddField(MakeField<CRTTIFieldCharNative>("early", &CValues::m_Char, "f:REPLICATE;"));
    cls->AddField(IntField("notReplicated"));
    cls->PrepareReplicatedFields();
    ASSERT_EQ(cls->GetReplicatedFields().size(), 3u);
    EXPECT_STREQ(cls->GetReplicatedFields()[0]->GetName(), "early");
    EXPECT_STREQ(cls->GetReplicatedFields()[1]->GetName(), "late");
    EXPECT_STREQ(cls->GetReplicatedFields()[2]->GetName(), "dyn");
}

TEST(RTTIClass, FilterFlagsAndClassFlags)
{
    const uint64_t first = CRTTI::RegisterRttiFilterFlag();
    const uint64_t second = CRTTI::RegisterRttiFilterFlag();
    EXPECT_EQ(second, first << 1);
    CRTTI::UnregisterRttiFilterFlag(first);
    EXPECT_EQ(CRTTI::RegisterRttiFilterFlag(), first);
    uint64_t taken[64];
    int n = 0;
    for (uint64_t bit; (bit = CRTTI::RegisterRttiFilterFlag()) != 0;)
        taken[n++] = bit;
    EXPECT_EQ(CRTTI::RegisterRttiFilterFlag(), 0u);
    for (int i = 0; i < n; ++i)
        CRTTI::UnregisterRttiFilterFlag(taken[i]);
    CRTTI::UnregisterRttiFilterFlag(first | second);

    CClasses classes;
    const CRTTI* cls = classes.Add("CFlags", 0x9001, nullptr, nullptr, nullptr, true, true);
    EXPECT_EQ(cls->GetClassFlags(), 0x3u);
    EXPECT_TRUE(cls->FromAbstractClass());
    cls->SetFilterFlag(0x6);
    EXPECT_TRUE(cls->CheckFilterFlag(0x4));
    EXPECT_FALSE(cls->CheckFilterFlag(0x5));
    EXPECT_TRUE(cls->CheckFilterFlag(0));
    cls->ClearFilterFlag(0x2);
    EXPECT_FALSE(cls->CheckFilterFlag(0x2));
    cls->ResetFilterFlags();
    EXPECT_FALSE(cls->CheckFilterFlag(0x4));
    cls->SetPresetsLoaded(true);
    EXPECT_TRUE(cls->ArePresetsLoaded());
    cls->SetPresetsLoaded(false);
    EXPECT_EQ(cls->GetClassFlags(), 0x3u);

    CRTTI* described = classes.Add("CDescribed", 0x9002);
    described->SetClassDescription("text");
    described->SetClassDescription(described->GetClassDescription());
    EXPECT_STREQ(described->GetClassDescription(), "text");
    described->SetClassDescription("");
    EXPECT_STREQ(described->GetClassDescription(), "");
    EXPECT_TRUE(CRTTI::NameGreater(described, cls));
    EXPECT_FALSE(CRTTI::NameGreater(cls, cls));
}

namespace {

int g_Created = 0;
int g_Initialized = 0;
Net::Repl::CRttiInfo* FakeCreate(CRTTI*)
{
    ++g_Created;
    return reinterpret_cast<Net::Repl::CRttiInfo*>(&g_Created);
}
void FakeInitialize(Net::Repl::CRttiInfo*, IObject* instance)
{
    ++g_Initialized;
    EXPECT_EQ(instance, nullptr); // a plain description creates nothing
}

} // namespace

TEST(RTTIClass, ReplicationDescriptionsComeFromTheHooks)
{
    CClasses classes;
    CRTTI* plain = classes.Add("CPlainNet", 0x9001);
    CRTTI* replicated = classes.Add("CReplicatedNet", 0x9002);
    replicated->ParseInfoString("f:REPLICATE;");
    // Without hooks nobody gets a description.
    replicated->NetInfoCreate();
    EXPECT_EQ(replicated->GetNetInfo(), nullptr);

    SRTTINetInfoHooks hooks;
    hooks.m_Create = &FakeCreate;
    hooks.m_Initialize = &FakeInitialize;
    CRTTI::SetNetInfoHooks(hooks);
    plain->NetInfoCreate();
    replicated->NetInfoCreate();
    replicated->NetInfoCreate();
    replicated->NetInfoInitialize();
    plain->NetInfoInitialize();
    EXPECT_EQ(g_Created, 1);
    EXPECT_EQ(g_Initialized, 1);
    EXPECT_EQ(plain->GetNetInfo(), nullptr);
    EXPECT_NE(replicated->GetNetInfo(), nullptr);
    CRTTI::SetNetInfoHooks(SRTTINetInfoHooks());
}
