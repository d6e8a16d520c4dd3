// Reflected objects: typed access by name, editor setters and checks,
// object walks, validator query, copying and script methods.
#include "ObjectTestUtil.h"

#include "LogCapture.h"

#include "enginecore/kernel/ClassWriter.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/services/BaseValidator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rttitest;

namespace {

/// Records the checks the editor asks.
class CCheckedNode : public CNode {
public:
    bool CanSetFieldIntEditor(const char* name, int32_t value, ksl::string&) override
    {
        m_Asked.push_back(std::string(name) + "=" + std::to_string(value));
        return value < 100;
    }
    bool CanSetFieldStringEditor(const char* name, const char* value, ksl::string&) override
    {
        m_Asked.push_back(std::string(name) + "=" + value);
        return true;
    }
    bool CanSetFieldPtrEditor(const char* name, IGSObject* value, ksl::string&) override
    {
        m_Asked.push_back(std::string(name) + "=" + std::to_string(value != nullptr ? value->GetID() : -1));
        return true;
    }
    bool CanSetFieldEnumEditor(const char* name, int32_t value, ksl::string&) override
    {
        m_Asked.push_back(std::string(name) + "=" + std::to_string(value));
        return true;
    }
    std::vector<std::string> m_Asked;
};

struct SAccessClass {
    CNodeClass m_Class{"AccessNode", 0x5201};
    CRTTIFieldEnumNative* m_Enum = NodeField<CRTTIFieldEnumNative>("mode", &CNode::m_Int);
    SAccessClass()
    {
        m_Class.AddField(NodeField<CRTTIFieldFloatNative>("speed", &CNode::m_Float));
        m_Class.AddField(NodeField<CRTTIFieldStringNative>("label", &CNode::m_String));
        m_Class.AddField(NodeField<CRTTIFieldStringVectorNative>("lines", &CNode::m_Strings));
        m_Class.AddField(NodeField<CRTTIFieldPtrNative<>>("target", &CNode::m_Ptr));
        m_Class.AddField(NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int));
        m_Enum->Add(0, "Off", "off");
        m_Enum->Add(1, "On", "on");
        m_Class.AddField(m_Enum);
        m_Class.AddField(NodeField<CRTTIFieldQuatNative>("spin", &CNode::m_Float));
    }
};

} // namespace

TEST(ObjectAccess, TypedAccessorsFindFieldsOfTheirTypeOnly)
{
    SAccessClass c;
    CNode node;
    node.m_Class = &c.m_Class;

    float f = 7.0f;
    EXPECT_EQ(node.GetFieldFloat("missing", f), nullptr);
    EXPECT_EQ(f, 7.0f);
    // A field of another type is not touched through the wrong accessor.
    EXPECT_EQ(node.GetFieldFloat("hp", f), nullptr);
    EXPECT_EQ(node.SetFieldFloat("hp", 3.5f), nullptr);
    EXPECT_EQ(node.m_Int, 0);

    EXPECT_NE(node.SetFieldFloat("speed", 2.5f), nullptr);
    EXPECT_NE(node.GetFieldFloat("speed", f), nullptr);
    EXPECT_EQ(f, 2.5f);
    EXPECT_NE(node.SetFieldString("label", ksl::string("door")), nullptr);
    ksl::string s;
    EXPECT_NE(node.GetFieldString("label", s), nullptr);
    EXPECT_EQ(std::string(s.c_str()), "door");
    ksl::vector<ksl::string> lines;
    lines.push_back(ksl::string("x"));
    EXPECT_NE(node.SetFieldStringVector("lines", lines), nullptr);
    EXPECT_EQ(node.m_Strings.size(), 1u);
    EXPECT_NE(node.SetFieldEnum("mode", 1), nullptr);
    int32_t e = 0;
    EXPECT_NE(node.GetFieldInt("hp", e), nullptr);
    EXPECT_EQ(e, 1);
}

TEST(ObjectAccess, EditorSettersReportEachChangeOnce)
{
    SAccessClass c;
    CNode node;
    node.m_Class = &c.m_Class;
    EXPECT_NE(node.SetFieldIntEditor("hp", 5), nullptr);
    EXPECT_EQ(node.m_Int, 5);
    EXPECT_EQ(node.m_Changed, std::vector<std::string>({"hp"}));
    EXPECT_EQ(node.SetFieldIntEditor("nothing", 5), nullptr);
    EXPECT_EQ(node.m_Changed.size(), 1u);
    int32_t v = 0;
    EXPECT_NE(node.GetFieldIntEditor("hp", v), nullptr);
    EXPECT_EQ(v, 5);
}

TEST(ObjectAccess, CanSetFieldEditorConvertsAndAsksTheTypedCheck)
{
    SAccessClass c;
    SWorld world;
    CTestGameObject target(12);
    world.m_ById[12] = &target;
    CCheckedNode node;
    node.m_Class = &c.m_Class;
    node.m_World = &world;
    ksl::string reason;
    struct Case {
        const char* field;
        const char* text;
        bool answer;
        const char* asked; // "" when no check may be asked
    };
    const Case cases[] = {
        {"hp", "42", true, "hp=42"},         {"hp", "420", false, "hp=420"},  // the check's answer is returned
        {"label", "abc", true, "label=abc"}, {"label", nullptr, false, ""},   // null text: false without asking
        {"target", "12", true, "target=12"},                                  // text names the object through the owner
        {"mode", "On", true, "mode=1"},      {"mode", "Sideways", false, ""}, // not an entry: false without asking
        {"spin", "1 2 3 4", true, ""},                                        // no check for quaternions
        {"missing", "1", false, ""},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(cs.field) + " " + (cs.text != nullptr ? cs.text : "(null)"));
        node.m_Asked.clear();
        EXPECT_EQ(node.CanSetFieldEditor(cs.field, cs.text, reason), cs.answer);
        const std::vector<std::string> asked =
            cs.asked[0] != '\0' ? std::vector<std::string>({cs.asked}) : std::vector<std::string>();
        EXPECT_EQ(node.m_Asked, asked);
    }
}

TEST(ObjectAccess, UnknownEditorCommandIsEchoed)
{
    CRTTIObject object;
    EXPECT_EQ(std::string(object.ExecuteEditorCommand("Foo", "1,2").c_str()), "Foo(1,2): Unknown command!\n");
}

TEST(ObjectAccess, NeutralAnswersOfTheBase)
{
    CRTTIObject object;
    EXPECT_EQ(object.GetNetPointer().m_Id, -1);
    EXPECT_EQ(object.GetNetPointer().m_Index, 255);
    EXPECT_EQ(object.FindObjectByID(3), nullptr);
    EXPECT_TRUE(object.IsFieldChanged(nullptr));
    EXPECT_STREQ(object.GetRTTIObjectName(), "");
    SRTTIMemoryUsage usage;
    object.CalcMemoryUsage(usage);
    EXPECT_EQ(usage.m_Size, sizeof(CRTTIObject));
    EXPECT_EQ(GetHPManManager().m_Buffer, nullptr);
    EXPECT_EQ(GetHPManManager().m_Count, 0u);
}

// ---- walks ---------------------------------------------------------------------------------

namespace {

/// Game objects with a pointer and a pointer vector of their own.
struct SGameClass {
    CRTTI m_Class{"WalkGame", 0x5210, nullptr, nullptr, nullptr, nullptr, false, false, 0, EMem::RTTI};
    // Script-side storage: walks that reach a partner read the game object's members.
    CRTTIField* m_Ptr = NodeField<CRTTIFieldPtrNativeScript<>>("ptr", &CTestGameObject::m_Ptr);
    CRTTIField* m_Ptrs = NodeField<CRTTIFieldVectorPtrNativeScript<>>("ptrs", &CTestGameObject::m_Ptrs);
    SGameClass()
    {
        m_Class.AddField(m_Ptr);
        m_Class.AddField(m_Ptrs);
    }
};

std::vector<int32_t> Ids(const ksl::list<IGSObject*>& objects)
{
    std::vector<int32_t> ids;
    for (IGSObject* o : objects)
        ids.push_back(o->GetID());
    return ids;
}

std::vector<IGSObject*> g_Destroyed;
void RecordDestroy(IGSObject* object) { g_Destroyed.push_back(object); }

} // namespace

TEST(ObjectWalks, PrivateObjectsDirectRecursiveAndSavedOnly)
{
    SGameClass c;
    CTestGameObject root(1);
    CTestGameObject a(2, true);
    CTestGameObject b(3, true);
    CTestGameObject open(4, false);
    CTestGameObject deep(5, true);
    for (CTestGameObject* o : {&root, &a, &b, &open, &deep})
        o->m_Class = &c.m_Class;
    root.m_Ptr = &a;
    root.m_Ptrs.push_back(&open);
    root.m_Ptrs.push_back(nullptr);
    root.m_Ptrs.push_back(&b);
    a.m_Ptr = &deep;

    ksl::list<IGSObject*> found;
    root.GetPrivateObjects(found, false, false);
    EXPECT_EQ(Ids(found), std::vector<int32_t>({2, 3}));

    found.clear();
    root.GetPrivateObjects(found, true, false);
    EXPECT_EQ(Ids(found), std::vector<int32_t>({2, 5, 3}));

    // The refused field contributes nothing.
    struct CRefusing : CTestGameObject {
        using CTestGameObject::CTestGameObject;
        bool ShouldSaveField(const CRTTIField* f) const override { return f != m_Refused; }
        const CRTTIField* m_Refused = nullptr;
    } refusing(6);
    refusing.m_Class = &c.m_Class;
    refusing.m_Refused = c.m_Ptr;
    refusing.m_Ptr = &a;
    refusing.m_Ptrs.push_back(&b);
    found.clear();
    refusing.GetPrivateObjects(found, false, true);
    EXPECT_EQ(Ids(found), std::vector<int32_t>({3}));
}

TEST(ObjectWalks, CycleOfPrivateObjectsEnds)
{
    SGameClass c;
    CTestGameObject a(1, true);
    CTestGameObject b(2, true);
    a.m_Class = b.m_Class = &c.m_Class;
    a.m_Ptr = &b;
    b.m_Ptr = &a;

    ksl::list<IGSObject*> found;
    a.GetPrivateObjects(found, true, false);
    EXPECT_EQ(Ids(found), std::vector<int32_t>({2, 1}));

    ksl::set<CRTTIObject*> all;
    a.GetAllObjects(all, true);
    EXPECT_EQ(all.size(), 2u);
    // Each call starts afresh.
    found.clear();
    b.GetPrivateObjects(found, true, false);
    EXPECT_EQ(Ids(found), std::vector<int32_t>({1, 2}));
}

TEST(ObjectWalks, DestroyPrivateObjectsThroughTheFactory)
{
    SGameClass c;
    CTestGameObject root(1);
    CTestGameObject priv(2, true);
    CTestGameObject open(3, false);
    root.m_Class = &c.m_Class;
    root.m_Ptr = reinterpret_cast<IGSObject*>(uintptr_t(1)); // marker: cleared, nothing destroyed
    root.m_Ptrs.push_back(&open);
    root.m_Ptrs.push_back(&priv);

    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    // Without a factory nothing is destroyed and the pointer stays.
    root.DestroyPrivateObjects();
    EXPECT_EQ(root.m_Ptr, nullptr);
    ASSERT_EQ(root.m_Ptrs.size(), 2u);
    EXPECT_EQ(root.m_Ptrs[1], &priv);
    EXPECT_NE(testsupport::CLogCapture::Text().find("no object factory"), std::string::npos);

    SRTTIFactoryHooks hooks;
    hooks.m_DestroyObject = &RecordDestroy;
    CRTTIObject::SetFactoryHooks(hooks);
    g_Destroyed.clear();
    root.DestroyPrivateObjects();
    CRTTIObject::SetFactoryHooks(SRTTIFactoryHooks());
    EXPECT_EQ(g_Destroyed, std::vector<IGSObject*>({&priv}));
    ASSERT_EQ(root.m_Ptrs.size(), 2u);
    EXPECT_EQ(root.m_Ptrs[0], &open);
    EXPECT_EQ(root.m_Ptrs[1], nullptr);
}

TEST(ObjectWalks, AllObjectsCollectsPartnersRawPointersAndGameObjects)
{
    CRTTI gsClass("CGSObject", 1, nullptr, nullptr, nullptr, nullptr, false, false, 0, EMem::RTTI);
    CNodeClass cls("WalkAll", 0x5211);
    cls.AddField(NodeField<CRTTIFieldPtrNative<>>("ptr", &CNode::m_Ptr));
    cls.AddField(NodeField<CRTTIFieldRawPtrNative>("raw", &CNode::m_Raw));
    cls.AddField(NodeField<CRTTIFieldRawPtrContainerNative>("raws", &CNode::m_Raws));

    struct CPartnerWithClass : CTestEngineObject {
        const CRTTI* GetEngineRTTI() const override { return m_EngineClass; }
        const CRTTI* m_EngineClass = nullptr;
    };
    CTestGameObject game(7);
    CNode root;
    CNode child;
    CNode grandchild;
    root.m_Class = child.m_Class = grandchild.m_Class = &cls;
    root.m_Ptr = &game;
    root.m_Raw = &child;
    child.m_Raws.push_back(&grandchild);
    child.m_Raws.push_back(&root);

    ksl::set<CRTTIObject*> direct;
    root.GetAllObjects(direct, false);
    EXPECT_EQ(direct.size(), 2u); // the partner and child
    EXPECT_NE(direct.find(game.GetEngineObject()), direct.end());

    ksl::set<CRTTIObject*> all;
    root.GetAllObjects(all, true);
    EXPECT_EQ(all.size(), 4u); // partner, child, grandchild and root (reached through child)

    // The vector form keeps the game objects of partners derived from "CGSObject".
    ksl::vector<IGSObject*> games;
    root.GetAllObjects(games, false);
    EXPECT_TRUE(games.empty()); // the partner has no engine class
    CTestGameObject game2(8);
    CPartnerWithClass partner;
    partner.m_Id = 8;
    partner.m_Game = &game2;
    partner.m_EngineClass = &gsClass;
    struct CGameWithPartner : CTestGameObject {
        CGSObject* GetEngineObject() const override { return m_Partner; }
        CGSObject* m_Partner = nullptr;
    } withPartner;
    withPartner.m_Partner = &partner;
    root.m_Ptr = &withPartner;
    root.GetAllObjects(games, false);
    EXPECT_EQ(std::vector<IGSObject*>(games.begin(), games.end()), std::vector<IGSObject*>({&game2}));
}

namespace {

class CRecordingValidator : public IBaseValidator {
public:
    CValidationIssueTemplate* GetIssue(const ksl::string& name) override
    {
        m_Log.push_back(std::string("get ") + name.c_str());
        return reinterpret_cast<CValidationIssueTemplate*>(this);
    }
    CValidationIssueTemplate* RegisterIssue(const ksl::string& name, EValidationSeverity::TYPE severity,
                                            CValidateFuncData* data) override
    {
        m_Log.push_back(std::string("register ") + name.c_str() + " " + std::to_string(severity) +
                        (data == nullptr ? " null" : " data"));
        return nullptr;
    }
    void Add(CValidationIssueTemplate*, const CRTTIObject* object, const ksl::string& text,
             const ksl::string& detail) override
    {
        m_Log.push_back(std::string("add ") + (object == nullptr ? "0 " : "obj ") + text.c_str() + " " +
                        detail.c_str());
    }
    std::vector<std::string> m_Log;
};

} // namespace

TEST(ObjectWalks, QueryListsPartnersAndReportsNullContainerElements)
{
    CNodeClass cls("QueryNode", 0x5212);
    cls.AddField(NodeField<CRTTIFieldPtrNative<>>("ptr", &CNode::m_Ptr));
    cls.AddField(NodeField<CRTTIFieldVectorPtrNative<>>("list", &CNode::m_Ptrs));
    CTestGameObject a(1);
    CTestGameObject b(2);
    CNode node;
    node.m_Class = &cls;
    node.m_Ptr = &a;
    node.m_Ptrs.push_back(nullptr);
    node.m_Ptrs.push_back(&b);

    CRecordingValidator validator;
    ksl::vector<CRTTIObject*> objects;
    node.Query(validator, objects);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], a.GetEngineObject());
    EXPECT_EQ(objects[1], b.GetEngineObject());
    EXPECT_EQ(validator.m_Log,
              std::vector<std::string>({"get Null object in container field", "add 0 !obj QueryNode.list"}));

    validator.m_Log.clear();
    CRTTIObject::RegisterValidator(validator);
    EXPECT_EQ(validator.m_Log, std::vector<std::string>({"register Null object in container field 2 null"}));
}

TEST(ObjectCopy, CopiesThroughTheCommonClassAndMovesRawPointersDirectly)
{
    CNodeClass base("CopyBase", 0x5220);
    base.AddField(NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int));
    base.AddField(NodeField<CRTTIFieldRawPtrNative>("raw", &CNode::m_Raw));
    base.AddField(NodeField<CRTTIFieldVectorPtrNative<>>("list", &CNode::m_Ptrs));
    CNodeClass left("CopyLeft", 0x5221, &base);
    left.AddField(NodeField<CRTTIFieldFloatNative>("speed", &CNode::m_Float));
    CNodeClass right("CopyRight", 0x5222, &base);
    CNodeClass alone("CopyAlone", 0x5223);

    SWorld world;
    CTestGameObject g(5);
    world.m_ById[5] = &g;
    CNode target;
    CNode a;
    CNode b;
    a.m_Class = &left;
    b.m_Class = &right;
    a.m_World = b.m_World = &world;
    a.m_Int = 3;
    a.m_Float = 9.0f;
    a.m_Raw = &target; // not reachable from b: text would be refused, the copy moves it directly
    a.m_Ptrs.push_back(&g);

    EXPECT_TRUE(b.CopyFields(&a, false));
    EXPECT_EQ(b.m_Int, 3);
    EXPECT_EQ(b.m_Raw, &target);
    EXPECT_TRUE(b.m_Ptrs.empty());
    EXPECT_EQ(b.m_Float, 0.0f); // not a field of the common class
    EXPECT_TRUE(b.CopyPointerFields(&a));
    ASSERT_EQ(b.m_Ptrs.size(), 1u);
    EXPECT_EQ(b.m_Ptrs[0], &g);

    b.m_Ptrs.clear();
    EXPECT_TRUE(b.ExchangePointerFields(&a));
    EXPECT_TRUE(a.m_Ptrs.empty());
    EXPECT_EQ(b.m_Ptrs.size(), 1u);

    CNode other;
    other.m_Class = &alone;
    EXPECT_FALSE(b.CopyFields(nullptr, true));
    EXPECT_FALSE(b.CopyFields(&other, true));
    EXPECT_FALSE(b.ExchangePointerFields(&other));
}

// ---- methods ---------------------------------------------------------------------------------

namespace {

std::vector<std::string> g_Calls;
void VoidCall(CRTTIObject*) { g_Calls.push_back("void"); }
void OneArgCall(CRTTIObject*, void* a) { g_Calls.push_back("one " + std::to_string(*static_cast<int*>(a))); }
void TwoArgCall(CRTTIObject*, void*, void*) { g_Calls.push_back("two"); }

} // namespace

TEST(ScriptMethods, KindsCallOnlyTheirOwnFormAndRegisterWithTheirClass)
{
    CRTTI cls("MethodClass", 0x5230, nullptr, nullptr, nullptr, nullptr, false, false, 0, EMem::RTTI);
    CRTTIVoidMethod open(&cls, "Open", &VoidCall);
    CRTTI1ArgMethod push(&cls, "Push", &OneArgCall);
    CRTTI2ArgMethod swap(&cls, "Swap", &TwoArgCall);
    EXPECT_EQ(cls.FindMethod("Open"), &open);
    EXPECT_EQ(cls.GetMethods().size(), 3u);
    const CRTTIVoidMethod copy(open);
    EXPECT_EQ(cls.GetMethods().size(), 3u); // copies are not registered

    CTestGameObject game(1);
    game.m_Class = &cls;
    CNode plain;
    plain.m_Class = &cls;
    int value = 4;
    g_Calls.clear();
    open.CallVoid(&game);
    open.CallVoid(&plain); // not a game object
    open.Call1Arg(&game, &value);
    push.CallVoid(&game);
    push.Call1Arg(&game, &value);
    push.Call1Arg(nullptr, &value);
    swap.Call2Arg(&plain, &value, &value);
    EXPECT_EQ(g_Calls, std::vector<std::string>({"void", "one 4", "two"}));

    g_Calls.clear();
    game.CallVoidMethod("Open");
    game.CallVoidMethod("Push", &value); // takes an argument: never called through CallVoidMethod
    game.CallVoidMethod("Nope");
    EXPECT_EQ(g_Calls, std::vector<std::string>({"void"}));

    open.IncTimeHandlerRefcount();
    open.IncTimeHandlerRefcount();
    open.DecTimeHandlerRefcount();
    EXPECT_EQ(open.GetTimeHandlerRefcount(), 1);
}

TEST(ObjectClassWriter, BothRootClassesDescribeBalancedBlocks)
{
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        IClassWriter* writer = CreateClassWriter(EClassWriterPlatform::LINUX64);
        ASSERT_NE(writer, nullptr);
        const CRTTIObject object;
        const CRTTIObject plain;
        {
            ClassWriterObjectGuard guard = writer->BeginObject(&object, false, 8, 0);
            object.ClassWriterSave(writer, flag);
        }
        {
            ClassWriterObjectGuard guard = writer->BeginObject(&plain, false, 8, 0);
            plain.IObject::ClassWriterSave(writer, flag);
        }
        ksl::vector<unsigned char> data;
        ksl::vector<unsigned char> header;
        EXPECT_TRUE(writer->Finish(false));
        EXPECT_TRUE(writer->WriteToBuffers(data, header));
        EXPECT_GE(data.size(), 16u); // two objects of 8 bytes
        DestroyClassWriter(writer);
    }
}
