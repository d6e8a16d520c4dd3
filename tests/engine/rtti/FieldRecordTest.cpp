// Field records (SaveFields/LoadFields) and object hierarchies.
#include "ObjectTestUtil.h"

#include "LogCapture.h"

#include "enginecore/rtti/RTTIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rttitest;

namespace {

std::vector<uint8_t> Le32(int32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)};
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> TextBytes(const std::string& s)
{
    SRecord r;
    r.Text(s);
    return r.m_Bytes;
}

/// A class with one field of each kind that the record tests look at.
struct SRecordClass {
    CNodeClass m_Class{"RecordNode", 0x5101};
    CRTTIField* m_Hp = NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int);
    CRTTIField* m_Name = NodeField<CRTTIFieldStringNative>("nm", &CNode::m_String);
    CRTTIField* m_Target = NodeField<CRTTIFieldPtrNative<>>("tg", &CNode::m_Ptr);
    CRTTIField* m_Tag = NodeField<CRTTIFieldTagNative>("tt", &CNode::m_Tag);
    CRTTIField* m_Ints = NodeField<CRTTIFieldIntVectorNative>("iv", &CNode::m_Ints);
    CRTTIField* m_Strings = NodeField<CRTTIFieldStringVectorNative>("sv", &CNode::m_Strings);
    CRTTIField* m_Trigger = new CRTTIFieldTriggerNative();
    CRTTIField* m_Refused = NodeField<CRTTIFieldFloatNative>("fl", &CNode::m_Float);

    SRecordClass()
    {
        m_Trigger->Initialize("go", nullptr, 0);
        for (CRTTIField* f : {m_Hp, m_Name, m_Target, m_Tag, m_Ints, m_Strings, m_Trigger, m_Refused})
            m_Class.AddField(f);
    }
};

std::vector<uint8_t> Save(const CRTTIObject& object, int mode = FRTTIFieldFlags::SERIALIZE)
{
    SMemFile file(EFSMode::WRITE);
    EXPECT_TRUE(object.SaveFields(file.m_File, mode));
    return file.Bytes();
}

bool Load(CRTTIObject& object, const std::vector<uint8_t>& bytes, IPtrResolver& resolver, bool notify = false)
{
    SMemFile file(EFSMode::READ, bytes);
    return object.LoadFields(file.m_File, resolver, notify);
}

} // namespace

TEST(FieldRecord, ExactBytesOfEveryKindSkippingTriggerAndRefusedFields)
{
    SRecordClass c;
    CTestGameObject target(12);
    CNode node;
    node.m_Class = &c.m_Class;
    node.m_Refused = c.m_Refused;
    node.m_Int = 5;
    node.m_String = "ab";
    node.m_Ptr = &target;
    node.m_Tag = CTag("Door");
    node.m_Ints.push_back(1);
    node.m_Ints.push_back(-2);
    node.m_Strings.push_back(ksl::string("a"));
    node.m_Strings.push_back(ksl::string("bc"));

    SRecord expected;
    expected.Entry(ERTTIType::INT, "hp", Le32(5))
        .Entry(ERTTIType::STRING, "nm", TextBytes("ab"))
        .Entry(ERTTIType::PTR, "tg", Le32(12))
        .Entry(ERTTIType::TAG, "tt", TextBytes("door"))
        .Entry(ERTTIType::INT_VECTOR, "iv", Cat({Le32(2), Le32(1), Le32(-2)}))
        .Entry(ERTTIType::STRING_VECTOR, "sv", Cat({Le32(2), TextBytes("a"), TextBytes("bc")}))
        .U8(0xFF);
    EXPECT_EQ(Save(node), expected.m_Bytes);

    // Read back into a fresh object; the pointer goes to the resolver by id.
    CNode copy;
    copy.m_Class = &c.m_Class;
    CRecordingResolver resolver;
    ASSERT_TRUE(Load(copy, expected.m_Bytes, resolver));
    EXPECT_EQ(copy.m_Int, 5);
    EXPECT_EQ(std::string(copy.m_String.c_str()), "ab");
    EXPECT_EQ(copy.m_Tag, node.m_Tag);
    ASSERT_EQ(copy.m_Ints.size(), 2u);
    EXPECT_EQ(copy.m_Ints[1], -2);
    ASSERT_EQ(copy.m_Strings.size(), 2u);
    EXPECT_EQ(std::string(copy.m_Strings[1].c_str()), "bc");
    EXPECT_EQ(resolver.m_Keys, std::vector<uint64_t>({12}));
}

TEST(FieldRecord, ModeSelectsFieldsByEveryBit)
{
    CNodeClass cls("RecordModes", 0x5102);
    cls.AddField(NodeField<CRTTIFieldIntNative>("plain", &CNode::m_Int));
    cls.AddField(NodeField<CRTTIFieldFloatNative>("saved", &CNode::m_Float, "f:SAVEGAME;"));
    CNode node;
    node.m_Class = &cls;
    SRecord expected;
    expected.Entry(ERTTIType::FLOAT, "saved", {0, 0, 0, 0}).U8(0xFF);
    EXPECT_EQ(Save(node, FRTTIFieldFlags::SERIALIZE | FRTTIFieldFlags::SAVEGAME), expected.m_Bytes);
}

TEST(FieldRecord, ClassWithoutFieldsWritesOnlyTheEndByte)
{
    CNodeClass cls("RecordEmpty", 0x5103);
    CNode node;
    node.m_Class = &cls;
    node.m_Int = 9;
    EXPECT_EQ(Save(node), std::vector<uint8_t>({0xFF}));
    CRecordingResolver resolver;
    EXPECT_TRUE(Load(node, {0xFF}, resolver));
    EXPECT_EQ(node.m_Int, 9);
}

TEST(FieldRecord, ChangedClassesLoadRenamedAndAcceptedTypesAndSkipTheRest)
{
    CNodeClass cls("RecordChanged", 0x5104);
    cls.AddField(NodeField<CRTTIFieldIntNative>("health", &CNode::m_Int, "n:hp;"));
    cls.AddField(NodeField<CRTTIFieldVectorPtrNative<>>("list", &CNode::m_Ptrs));
    cls.AddField(NodeField<CRTTIFieldTagNative>("kind", &CNode::m_Tag));
    cls.AddField(NodeField<CRTTIFieldFloatNative>("speed", &CNode::m_Float));
    cls.AddField(NodeField<CRTTIFieldStringNative>("label", &CNode::m_String));

    SRecord record;
    record
        .Entry(ERTTIType::INT, "hp", Le32(40))                           // renamed field
        .Entry(ERTTIType::LIST_OF_PTRS, "list", Cat({Le32(1), Le32(3)})) // list of ptrs into vector
        .Entry(ERTTIType::STRING, "kind", TextBytes("Crate"))            // string into tag
        .Entry(ERTTIType::INT, "speed", Le32(7))                         // int into float: refused
        .Entry(ERTTIType::INT, "gone", Le32(1))                          // removed field
        .Entry(ERTTIType::STRING, "label", TextBytes("ok"))
        .U8(0xFF);

    CNode node;
    node.m_Class = &cls;
    node.m_Float = 2.5f;
    CRecordingResolver resolver;
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    ASSERT_TRUE(Load(node, record.m_Bytes, resolver, true));
    EXPECT_EQ(node.m_Int, 40);
    EXPECT_EQ(resolver.m_Keys, std::vector<uint64_t>({3}));
    EXPECT_EQ(node.m_Tag.ToString(), "crate");
    EXPECT_EQ(node.m_Float, 2.5f);
    EXPECT_EQ(std::string(node.m_String.c_str()), "ok");
    EXPECT_EQ(node.m_Changed, std::vector<std::string>({"health", "list", "kind", "label"}));
    EXPECT_EQ(node.m_Failed, std::vector<std::string>({"speed:5:4", "gone:5:4"}));
    const std::string& text = testsupport::CLogCapture::Text();
    EXPECT_NE(text.find("attribute 'speed' not found in class 'RecordChanged', data lost!!!"), std::string::npos);
    EXPECT_NE(text.find("attribute 'gone' not found in class 'RecordChanged', data lost!!!"), std::string::npos);
}

TEST(FieldRecord, FailedFieldHookThatConsumesTheEntrySilencesTheWarning)
{
    CNodeClass cls("RecordHook", 0x5105);
    cls.AddField(NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int));
    SRecord record;
    record.Entry(ERTTIType::VEC3, "old", std::vector<uint8_t>(12, 0xAB)).Entry(ERTTIType::INT, "hp", Le32(3)).U8(0xFF);

    CNode node;
    node.m_Class = &cls;
    node.m_ConsumeFailed = true;
    CRecordingResolver resolver;
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    ASSERT_TRUE(Load(node, record.m_Bytes, resolver));
    EXPECT_EQ(node.m_Failed, std::vector<std::string>({"old:14:12"}));
    EXPECT_EQ(node.m_Int, 3);
    EXPECT_EQ(testsupport::CLogCapture::Text().find("data lost"), std::string::npos);
}

TEST(FieldRecord, HostileStreamsAreRefusedWithoutHarm)
{
    CNodeClass cls("RecordHostile", 0x5106);
    cls.AddField(NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int));
    cls.AddField(NodeField<CRTTIFieldIntVectorNative>("iv", &CNode::m_Ints));
    cls.AddField(NodeField<CRTTIFieldVectorPtrNative<>>("pv", &CNode::m_Ptrs));
    cls.AddField(NodeField<CRTTIFieldRawPtrContainerNative>("rv", &CNode::m_Raws));
    cls.AddField(NodeField<CRTTIFieldTagContainerNative>("tv", &CNode::m_Tags));
    cls.AddField(NodeField<CRTTIFieldStringVectorNative>("sv", &CNode::m_Strings));
    cls.AddField(NodeField<CRTTIFieldVec3VectorNative>("v3", &CNode::m_Vec3s));

    const std::vector<uint8_t> huge = Le32(0x7FFFFFFF);
    const std::string longName(300, 'x');
    struct Case {
        const char* why;
        std::vector<uint8_t> record;
        bool loads; // LoadFields result
        int32_t hp; // value of "hp" afterwards (starts at 1)
    };
    const Case cases[] = {
        // Announced counts far beyond the file: refused, the next entry still loads.
        {"int vector count", SRecord().Entry(43, "iv", huge).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes, true, 9},
        {"pointer vector count", SRecord().Entry(22, "pv", huge).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes, true, 9},
        {"raw vector count", SRecord().Entry(25, "rv", huge).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes, true, 9},
        {"tag vector count", SRecord().Entry(27, "tv", huge).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes, true, 9},
        {"string vector count", SRecord().Entry(30, "sv", huge).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes, true, 9},
        {"vec3 vector count", SRecord().Entry(38, "v3", huge).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes, true, 9},
        // A value whose stored form is longer than the field reads: the rest stays in step.
        {"longer value", SRecord().Entry(5, "hp", Cat({Le32(4), Le32(-1)})).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes,
         true, 9},
        // A name longer than 255 bytes is skipped by its size.
        {"long name", SRecord().Entry(5, longName, Le32(2)).Entry(5, "hp", Le32(9)).U8(0xFF).m_Bytes, true, 9},
        // A size past the end of the file ends the load.
        {"size past end", SRecord().U8(5).Text("hp").U32(1000).U32(2).m_Bytes, false, 1},
        // Cut inside the header of an entry, and a record without end byte.
        {"cut name", SRecord().U8(5).U16(10).U8('h').m_Bytes, false, 1},
        {"no end byte", SRecord().Entry(5, "hp", Le32(9)).m_Bytes, false, 9},
        {"empty file", {}, false, 1},
    };
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CNode node;
        node.m_Class = &cls;
        node.m_Int = 1;
        CRecordingResolver resolver;
        EXPECT_EQ(Load(node, c.record, resolver), c.loads);
        EXPECT_EQ(node.m_Int, c.hp);
        EXPECT_TRUE(node.m_Ints.empty() && node.m_Ptrs.empty() && node.m_Raws.empty() && node.m_Tags.empty() &&
                    node.m_Strings.empty() && node.m_Vec3s.empty());
        EXPECT_TRUE(resolver.m_Keys.empty());
    }
    EXPECT_NE(testsupport::CLogCapture::Text().find("runs past the end of the file"), std::string::npos);
}

// ---- hierarchies ----------------------------------------------------------------------------

namespace {

struct SHierarchyClass {
    CNodeClass m_Class{"HierNode", 0x5110};
    SHierarchyClass()
    {
        m_Class.AddField(NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int));
        m_Class.AddField(NodeField<CRTTIFieldRawPtrNative>("other", &CNode::m_Raw));
        m_Class.AddField(NodeField<CRTTIFieldRawPtrContainerNative>("all", &CNode::m_Raws));
        m_Class.AddField(NodeField<CRTTIFieldPtrNative<>>("game", &CNode::m_Ptr));
    }
};

} // namespace

TEST(ObjectHierarchy, MutualRawPointersPointAtTheNewCopies)
{
    SHierarchyClass c;
    CNode a;
    CNode b;
    a.m_Class = b.m_Class = &c.m_Class;
    a.m_Int = 1;
    b.m_Int = 2;
    a.m_Raw = &b;
    b.m_Raw = &a;
    a.m_Raws.push_back(&b);
    a.m_Raws.push_back(&a);

    SMemFile out(EFSMode::WRITE);
    ASSERT_TRUE(a.SaveObjectHierarchy(out.m_File));
    const std::vector<uint8_t> bytes = out.Bytes();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 2); // a and b

    SMemFile in(EFSMode::READ, bytes);
    CRTTIObject* root = CRTTIObject::LoadObjectHierarchy(in.m_File, false);
    ASSERT_NE(root, nullptr);
    auto* a2 = static_cast<CNode*>(root);
    ASSERT_NE(a2->m_Raw, nullptr);
    auto* b2 = static_cast<CNode*>(a2->m_Raw);
    EXPECT_NE(a2, &a);
    EXPECT_NE(b2, &b);
    EXPECT_EQ(a2->m_Int, 1);
    EXPECT_EQ(b2->m_Int, 2);
    EXPECT_EQ(b2->m_Raw, a2);
    ASSERT_EQ(a2->m_Raws.size(), 2u);
    EXPECT_EQ(a2->m_Raws[0], b2);
    EXPECT_EQ(a2->m_Raws[1], a2);
    delete b2;
    delete a2;
}

TEST(ObjectHierarchy, RootReferringToNothingWritesOneEntry)
{
    SHierarchyClass c;
    CNode a;
    a.m_Class = &c.m_Class;
    a.m_Int = 3;
    SMemFile out(EFSMode::WRITE);
    ASSERT_TRUE(a.SaveObjectHierarchy(out.m_File));

    SRecord expected;
    expected.U32(1).Text("HierNode").U64(reinterpret_cast<uintptr_t>(&a));
    const std::vector<uint8_t> record = Save(a);
    expected.m_Bytes.insert(expected.m_Bytes.end(), record.begin(), record.end());
    EXPECT_EQ(out.Bytes(), expected.m_Bytes);
}

TEST(ObjectHierarchy, FailuresGiveNullAndLeaveNothingBehind)
{
    SHierarchyClass c;
    CNode a;
    a.m_Class = &c.m_Class;
    const std::vector<uint8_t> record = Save(a);
    auto withRecords = [&](SRecord r, int n) {
        for (int i = 0; i < n; ++i)
            r.m_Bytes.insert(r.m_Bytes.end(), record.begin(), record.end());
        return r.m_Bytes;
    };
    struct Case {
        const char* why;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"empty table", SRecord().U32(0).m_Bytes, nullptr},
        // The first object is created before the second name fails: it must be destroyed.
        {"unknown class", withRecords(SRecord().U32(2).Text("HierNode").U64(1).Text("NoSuchClass").U64(2), 2),
         "Unknown class 'NoSuchClass'"},
        {"class without instances", withRecords(SRecord().U32(1).Text("RecordPlain").U64(1), 1),
         "Instance of class 'RecordPlain' couldn't be created (wrong RTTI macro?)"},
        {"huge count", SRecord().U32(0x40000000).Text("HierNode").U64(1).m_Bytes, "objects announced"},
        {"cut records", SRecord().U32(2).Text("HierNode").U64(1).Text("HierNode").U64(2).U8(5).m_Bytes, "field record"},
    };
    CRTTI plain("RecordPlain", 0x5111, nullptr, nullptr, nullptr, nullptr, false, false, 0, EMem::RTTI);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.why);
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
        SMemFile in(EFSMode::READ, cs.bytes);
        EXPECT_EQ(CRTTIObject::LoadObjectHierarchy(in.m_File, false), nullptr);
        if (cs.logged != nullptr) {
            EXPECT_NE(testsupport::CLogCapture::Text().find(cs.logged), std::string::npos)
                << testsupport::CLogCapture::Text();
        }
    }
}

TEST(EmbeddedObject, WritesAndReadsItsOwnRecordInPlace)
{
    struct CHolder : CNode {
        CNode m_Inner;
    };
    CNodeClass inner("EmbeddedInner", 0x5120);
    inner.AddField(NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int));
    CNodeClass outer("EmbeddedOuter", 0x5121);
    auto* field = new CRTTIFieldObjectNative<CNode>(OffsetIn(&CHolder::m_Inner), &inner);
    field->Initialize("inner", nullptr, 0);
    outer.AddField(field);
    outer.AddField(NodeField<CRTTIFieldIntNative>("hp", &CNode::m_Int));

    CHolder holder;
    holder.m_Class = &outer;
    holder.m_Inner.m_Class = &inner;
    holder.m_Int = 4;
    holder.m_Inner.m_Int = 8;
    SRecord expected;
    expected.Entry(ERTTIType::OBJECT, "inner", SRecord().Entry(ERTTIType::INT, "hp", Le32(8)).U8(0xFF).m_Bytes)
        .Entry(ERTTIType::INT, "hp", Le32(4))
        .U8(0xFF);
    EXPECT_EQ(Save(holder), expected.m_Bytes);

    CHolder copy;
    copy.m_Class = &outer;
    copy.m_Inner.m_Class = &inner;
    CRecordingResolver resolver;
    ASSERT_TRUE(Load(copy, expected.m_Bytes, resolver));
    EXPECT_EQ(copy.m_Inner.m_Int, 8);
    EXPECT_EQ(copy.m_Int, 4);
}

TEST(FieldRecord, FieldWithoutTypeCodeIsNotWrittenAsAnEndByte)
{
    struct CUntyped : CRTTIFieldIntNative {
        explicit CUntyped(uint32_t offset) : CRTTIFieldIntNative(offset) { m_Type = ERTTIType::UNKNOWN; }
    };
    CNodeClass cls("RecordUntyped", 0x5107);
    cls.AddField(NodeField<CUntyped>("odd", &CNode::m_Int));
    cls.AddField(NodeField<CRTTIFieldFloatNative>("speed", &CNode::m_Float));
    CNode node;
    node.m_Class = &cls;
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    SRecord expected;
    expected.Entry(ERTTIType::FLOAT, "speed", {0, 0, 0, 0}).U8(0xFF);
    EXPECT_EQ(Save(node), expected.m_Bytes);
    EXPECT_NE(testsupport::CLogCapture::Text().find("field 'odd' has no type code"), std::string::npos);
}
