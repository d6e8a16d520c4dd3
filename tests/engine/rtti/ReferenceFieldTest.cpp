// Text, file and buffer forms of the pointer, raw-pointer, tag, list and
// editor-only fields.
#include "ObjectTestUtil.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace rttitest;

namespace {

std::string Str(const ksl::string& s) { return std::string(s.c_str()); }

template <class F, class M>
std::unique_ptr<F> Field(const char* name, M CNode::*member, const char* descriptor = nullptr)
{
    return std::unique_ptr<F>(NodeField<F>(name, member, descriptor));
}

struct SWorldNode {
    SWorld m_World;
    CTestGameObject m_A{3};
    CTestGameObject m_B{7};
    CTestGameObject m_C{12};
    CNode m_Node;
    SWorldNode()
    {
        for (CTestGameObject* o : {&m_A, &m_B, &m_C})
            m_World.m_ById[o->GetID()] = o;
        m_Node.m_World = &m_World;
    }
};

std::string AddressText(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", p);
    return text;
}

} // namespace

TEST(PointerField, TextFileAndBufferForms)
{
    SWorldNode w;
    auto f = Field<CRTTIFieldPtrNative<>>("tg", &CNode::m_Ptr);
    EXPECT_EQ(f->GetType(), ERTTIType::PTR);
    EXPECT_EQ(f->GetEditFlags(), 0x800040u);

    w.m_Node.m_Ptr = &w.m_C;
    EXPECT_EQ(Str(f->ToString(&w.m_Node)), "12");
    EXPECT_EQ(SaveBytes(*f, w.m_Node), std::vector<uint8_t>({0x0C, 0, 0, 0}));
    EXPECT_TRUE(f->CompareStringA(&w.m_Node, "12"));
    EXPECT_FALSE(f->CompareStringA(&w.m_Node, "-1"));
    w.m_Node.m_Ptr = nullptr;
    EXPECT_EQ(Str(f->ToString(&w.m_Node)), "-1");
    EXPECT_EQ(SaveBytes(*f, w.m_Node), std::vector<uint8_t>({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(f->CompareStringA(&w.m_Node, "-1"));

    struct Case {
        const char* text;
        IGSObject* expected;
    };
    const Case cases[] = {{"7", &w.m_B}, {"-1", nullptr}, {"", nullptr}, {"99", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w.m_Node.m_Ptr = &w.m_A;
        f->FromString(&w.m_Node, c.text);
        EXPECT_EQ(w.m_Node.m_Ptr, c.expected);
    }

    // Loading: -1 sets null at once; other ids go to the resolver.
    CRecordingResolver resolver;
    w.m_Node.m_Ptr = &w.m_A;
    SMemFile none(EFSMode::READ, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(f->Load(&w.m_Node, none.m_File, resolver, false));
    EXPECT_EQ(w.m_Node.m_Ptr, nullptr);
    SMemFile seven(EFSMode::READ, {7, 0, 0, 0});
    EXPECT_TRUE(f->Load(&w.m_Node, seven.m_File, resolver, false));
    EXPECT_EQ(resolver.m_Keys, std::vector<uint64_t>({7}));

    // Buffer: the 9-byte network pointer.
    uint8_t buffer[9] = {};
    w.m_Node.m_Ptr = &w.m_B;
    EXPECT_EQ(f->ToBuffer(&w.m_Node, buffer, 8), 0);
    EXPECT_EQ(f->ToBuffer(&w.m_Node, buffer, 9), 9);
    EXPECT_EQ(buffer[0], 700 & 0xFF);
    EXPECT_EQ(buffer[8], 7);
    w.m_Node.m_Ptr = nullptr;
    EXPECT_EQ(f->FromBuffer(&w.m_Node, buffer, 9), 9);
    EXPECT_EQ(w.m_Node.m_Ptr, &w.m_B);
    EXPECT_EQ(f->ToBuffer(&w.m_Node, buffer, 9), 9);
    EXPECT_EQ(f->FromBuffer(&w.m_Node, buffer, 8), 0);
    w.m_Node.m_Ptr = nullptr;
    EXPECT_EQ(f->ToBuffer(&w.m_Node, buffer, 9), 9);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 9), std::vector<uint8_t>(9, 0xFF));
}

TEST(PointerField, PrivateObjectRules)
{
    CClasses classes;
    CRTTI* gsObject = classes.Add("CGSObject", 0x5301);
    CRTTI* gameObject = classes.Add("GameObject", 0x5302, gsObject);
    CRTTI* abstractGame = classes.Add("AbstractThing", 0x5303, gameObject, nullptr, nullptr, false, true);
    CRTTI* concreteGame = classes.Add("ConcreteThing", 0x5304, gameObject);
    CRTTI* iface = classes.Add("IThing", 0x5305, nullptr, nullptr, nullptr, true);
    CRTTI* other = classes.Add("Unrelated", 0x5306);
    struct Case {
        const char* why;
        const CRTTI* cls;
        const char* descriptor;
        bool ptr;       // CRTTIFieldPtr
        bool container; // CRTTIFieldPtrContainer
    };
    const Case cases[] = {
        {"no class", nullptr, "e:MARK_AS_PRIVATE;", false, false},
        {"interface", iface, "e:MARK_AS_PRIVATE;", false, false},
        {"marked, engine object", gsObject, "e:COMBO|MARK_AS_PRIVATE;", true, false},
        {"marked, game object", concreteGame, "e:MARK_AS_PRIVATE;", true, true},
        {"abstract game object", abstractGame, nullptr, true, true},
        {"concrete game object", concreteGame, nullptr, false, false},
        {"unrelated", other, "e:MARK_AS_PRIVATE;", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CRTTIFieldPtrNative<> ptr(0, c.cls);
        ptr.Initialize("p", c.descriptor, 0);
        EXPECT_EQ(ptr.IsPrivateObject(), c.ptr);
        CRTTIFieldVectorPtrNative<> list(0, c.cls);
        list.Initialize("l", c.descriptor, 0);
        EXPECT_EQ(list.IsPrivateObject(), c.container);
    }
}

TEST(PointerVectorField, TextFileAndBufferForms)
{
    SWorldNode w;
    auto f = Field<CRTTIFieldVectorPtrNative<>>("list", &CNode::m_Ptrs);
    EXPECT_EQ(f->GetType(), ERTTIType::VECTOR_OF_PTRS);
    w.m_Node.m_Ptrs.push_back(&w.m_A);
    w.m_Node.m_Ptrs.push_back(&w.m_B);
    w.m_Node.m_Ptrs.push_back(nullptr);
    EXPECT_EQ(Str(f->ToString(&w.m_Node)), "3 7 -1 ");
    EXPECT_TRUE(f->CompareStringA(&w.m_Node, "3 7 -1 "));
    EXPECT_FALSE(f->CompareStringA(&w.m_Node, "3 7 -1"));
    EXPECT_EQ(SaveBytes(*f, w.m_Node),
              std::vector<uint8_t>({3, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    f->FromString(&w.m_Node, "3  7");
    ASSERT_EQ(w.m_Node.m_Ptrs.size(), 2u);
    EXPECT_EQ(w.m_Node.m_Ptrs[1], &w.m_B);
    f->FromString(&w.m_Node, "12 99 -1");
    ASSERT_EQ(w.m_Node.m_Ptrs.size(), 3u);
    EXPECT_EQ(w.m_Node.m_Ptrs[0], &w.m_C);
    EXPECT_EQ(w.m_Node.m_Ptrs[1], nullptr);

    // A count of 0 keeps the value.
    EXPECT_TRUE(LoadBytes(*f, w.m_Node, {0, 0, 0, 0}));
    EXPECT_EQ(w.m_Node.m_Ptrs.size(), 3u);

    // Buffer form of the native kind: count, then 9 bytes per element.
    EXPECT_EQ(f->GetBufferDataSize(&w.m_Node), 4 + 27);
    EXPECT_EQ(f->GetBufferDataSize(nullptr), 4);
    std::vector<uint8_t> buffer(31);
    EXPECT_EQ(f->ToBuffer(&w.m_Node, buffer.data(), 30), 0);
    ASSERT_EQ(f->ToBuffer(&w.m_Node, buffer.data(), 31), 31);
    CNode copy;
    copy.m_World = &w.m_World;
    EXPECT_EQ(f->FromBuffer(&copy, buffer.data(), 31), 31);
    ASSERT_EQ(copy.m_Ptrs.size(), 3u);
    EXPECT_EQ(copy.m_Ptrs[0], &w.m_C);
    EXPECT_EQ(copy.m_Ptrs[2], nullptr);
    // A count the buffer cannot hold sets nothing.
    buffer[0] = 0xFF;
    buffer[3] = 0x7F;
    EXPECT_EQ(f->FromBuffer(&copy, buffer.data(), 31), 0);
    EXPECT_EQ(copy.m_Ptrs.size(), 3u);

    f->AddObject(&copy, &w.m_A);
    f->RemoveObject(&copy, &w.m_C);
    EXPECT_EQ(f->GetSize(&copy), 3u);
    f->Clear(&copy);
    EXPECT_EQ(f->GetSize(&copy), 0u);
}

TEST(RawPointerField, TextIsAcceptedOnlyForReachableObjects)
{
    CNodeClass cls("RawText", 0x5310);
    auto* raw = NodeField<CRTTIFieldRawPtrNative>("raw", &CNode::m_Raw);
    auto* raws = NodeField<CRTTIFieldRawPtrContainerNative>("raws", &CNode::m_Raws);
    cls.AddField(raw);
    cls.AddField(raws);
    CNode node;
    CNode child;
    CNode stranger;
    node.m_Class = &cls;
    node.m_Raws.push_back(&child);

    EXPECT_EQ(Str(raw->ToString(&node)), AddressText(nullptr));
    raw->FromString(&node, AddressText(&child).c_str()); // reachable through "raws"
    EXPECT_EQ(node.m_Raw, &child);
    EXPECT_TRUE(raw->CompareStringA(&node, AddressText(&child).c_str()));

    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    raw->FromString(&node, AddressText(&stranger).c_str());
    EXPECT_EQ(node.m_Raw, &child);
    EXPECT_NE(testsupport::CLogCapture::Text().find("names no object reachable"), std::string::npos);
    raw->FromString(&node, "");
    EXPECT_EQ(node.m_Raw, nullptr);

    node.m_Raws.push_back(&child);
    EXPECT_EQ(Str(raws->ToString(&node)), AddressText(&child) + " " + AddressText(&child));
    raws->FromString(&node, (AddressText(&child) + " " + AddressText(&stranger)).c_str());
    EXPECT_EQ(node.m_Raws.size(), 2u); // refused as a whole
    raws->FromString(&node, "");
    EXPECT_TRUE(node.m_Raws.empty());

    EXPECT_EQ(raw->ToBuffer(&node, &node, 64), 0);
    EXPECT_EQ(raw->GetBufferDataSize(&node), 0);
    EXPECT_EQ(raws->GetBufferDataSize(&node), 0);
}

TEST(RawPointerField, FileFormHoldsAddressesForTheResolver)
{
    auto raw = Field<CRTTIFieldRawPtrNative>("raw", &CNode::m_Raw);
    auto raws = Field<CRTTIFieldRawPtrContainerNative>("raws", &CNode::m_Raws);
    CNode node;
    CNode a;
    node.m_Raw = &a;
    node.m_Raws.push_back(&a);
    node.m_Raws.push_back(nullptr);
    const uint64_t address = reinterpret_cast<uintptr_t>(&a);
    std::vector<uint8_t> expected(8);
    std::memcpy(expected.data(), &address, 8);
    EXPECT_EQ(SaveBytes(*raw, node), expected);
    EXPECT_EQ(SaveBytes(*raws, node).size(), 4u + 16u);

    CRecordingResolver resolver;
    SMemFile in(EFSMode::READ, expected);
    node.m_Raw = nullptr;
    EXPECT_TRUE(raw->Load(&node, in.m_File, resolver, false));
    EXPECT_EQ(resolver.m_Keys, std::vector<uint64_t>({address}));
    EXPECT_EQ(node.m_Raw, nullptr); // set by the resolver later
    node.m_Raw = &a;
    EXPECT_TRUE(LoadBytes(*raw, node, std::vector<uint8_t>(8, 0)));
    EXPECT_EQ(node.m_Raw, nullptr);
}

TEST(SelectorField, MethodTextsFromTheDescriptor)
{
    struct Case {
        const char* descriptor;
        std::string name;
        std::string args;
    };
    const std::string longPart(300, 'a');
    const Case cases[] = {
        {"m:Play$fast;", "Play", "fast"},
        {"m:fast;", "", "fast"},
        {nullptr, "", ""},
        {"m:Go$;", "Go", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor != nullptr ? c.descriptor : "(none)");
        CRTTIFieldRawPtrSelectorNative f(0);
        f.Initialize("sel", c.descriptor, 0);
        EXPECT_EQ(f.GetType(), ERTTIType::RAW_PTR_SELECTOR);
        EXPECT_EQ(f.GetMethodName(), c.name);
        EXPECT_EQ(f.GetMethodArgs(), c.args);
    }
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    CRTTIFieldRawPtrSelectorNative f(0);
    f.Initialize("sel", ("m:" + longPart + "$x;").c_str(), 0);
    EXPECT_EQ(std::string(f.GetMethodName()).size(), 255u);
    EXPECT_EQ(std::string(f.GetMethodArgs()), "x");
}

TEST(TagField, TextFileAndBufferForms)
{
    auto f = Field<CRTTIFieldTagNative>("tag", &CNode::m_Tag);
    CNode node;
    EXPECT_EQ(Str(f->ToString(&node)), "none");
    f->FromString(&node, "Door");
    EXPECT_EQ(Str(f->ToString(&node)), "door");
    EXPECT_TRUE(f->CompareStringA(&node, "door"));
    EXPECT_FALSE(f->CompareStringA(&node, "Door"));
    EXPECT_EQ(SaveBytes(*f, node), std::vector<uint8_t>({4, 0, 'd', 'o', 'o', 'r'}));
    EXPECT_TRUE(LoadBytes(*f, node, {3, 0, 'B', 'O', 'X'}));
    EXPECT_EQ(Str(node.m_Tag.ToString()), "box");

    uint8_t buffer[2] = {};
    EXPECT_EQ(f->ToBuffer(&node, buffer, 1), 0);
    EXPECT_EQ(f->ToBuffer(&node, buffer, 2), 2);
    CNode copy;
    EXPECT_EQ(f->FromBuffer(&copy, buffer, 2), 2);
    EXPECT_EQ(copy.m_Tag, node.m_Tag);
    // An index that names no live tag becomes tag 0.
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "Game", Log::ELevel::VERB);
    const uint8_t bad[2] = {0xFE, 0xFF};
    EXPECT_EQ(f->FromBuffer(&copy, bad, 2), 2);
    EXPECT_EQ(copy.m_Tag.GetIndex(), 0);
    EXPECT_NE(testsupport::CLogCapture::Text().find("names no tag"), std::string::npos);
}

TEST(TagField, VectorForms)
{
    auto f = Field<CRTTIFieldTagContainerNativeScript>("tags", &CNode::m_Tags);
    CNode node;
    f->FromString(&node, "Red;blue");
    ASSERT_EQ(node.m_Tags.size(), 2u);
    EXPECT_EQ(Str(f->ToString(&node)), "red;blue");
    EXPECT_TRUE(f->CompareStringA(&node, "red;blue"));
    EXPECT_EQ(SaveBytes(*f, node), std::vector<uint8_t>({2, 0, 0, 0, 3, 0, 'r', 'e', 'd', 4, 0, 'b', 'l', 'u', 'e'}));
    EXPECT_TRUE(LoadBytes(*f, node, {0, 0, 0, 0})); // count 0 keeps the value
    EXPECT_EQ(node.m_Tags.size(), 2u);
    EXPECT_TRUE(LoadBytes(*f, node, {1, 0, 0, 0, 1, 0, 'x'}));
    ASSERT_EQ(node.m_Tags.size(), 1u);
    EXPECT_EQ(Str(node.m_Tags[0].ToString()), "x");

    f->FromString(&node, "a;b;c");
    EXPECT_EQ(f->GetBufferDataSize(&node), 10);
    std::vector<uint8_t> buffer(10);
    EXPECT_EQ(f->ToBuffer(&node, buffer.data(), 9), 0);
    EXPECT_EQ(f->ToBuffer(&node, buffer.data(), 10), 10);
    CNode copy;
    EXPECT_EQ(f->FromBuffer(&copy, buffer.data(), 10), 10);
    EXPECT_EQ(Str(f->ToString(&copy)), "a;b;c");
}

TEST(ListFields, StringAndVec3Vectors)
{
    auto strings = Field<CRTTIFieldStringVectorNative>("s", &CNode::m_Strings);
    auto points = Field<CRTTIFieldVec3VectorNative>("p", &CNode::m_Vec3s);
    EXPECT_EQ(strings->GetEditFlags(), 0x51u);
    CNode node;
    strings->FromString(&node, "a;b;c");
    ASSERT_EQ(node.m_Strings.size(), 2u);
    EXPECT_EQ(Str(strings->ToString(&node)), "a;b;");
    strings->FromString(&node, ";x\t\n");
    ASSERT_EQ(node.m_Strings.size(), 3u);
    EXPECT_EQ(Str(node.m_Strings[0]), "");
    EXPECT_EQ(Str(node.m_Strings[2]), "");

    points->FromString(&node, "1 2 3;4;");
    ASSERT_EQ(node.m_Vec3s.size(), 2u);
    EXPECT_EQ(node.m_Vec3s[1].x, 4.0f);
    EXPECT_EQ(node.m_Vec3s[1].y, 2.0f);
    EXPECT_EQ(node.m_Vec3s[1].z, 3.0f);
    EXPECT_EQ(Str(points->ToString(&node)), "1.000000 2.000000 3.000000;4.000000 2.000000 3.000000;");
    EXPECT_EQ(SaveBytes(*points, node).size(), 4u + 24u);
    CNode copy;
    EXPECT_TRUE(LoadBytes(*points, copy, SaveBytes(*points, node)));
    EXPECT_EQ(copy.m_Vec3s.size(), 2u);
    EXPECT_EQ(points->ToBuffer(&node, &copy, 100), 0);
    EXPECT_EQ(strings->GetBufferDataSize(&node), 0);
}

TEST(ListFields, IntegerVectors)
{
    auto ints = Field<CRTTIFieldIntVectorNative>("i", &CNode::m_Ints);
    CNode node;
    struct Case {
        const char* text;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"1;-2;3;", {1, -2, 3}},
        {"1;2;3", {1, 2}},            // text after the last separator is dropped
        {"1\r\n2\r\n", {1, 0, 2, 0}}, // CR LF gives an empty piece after each element
        {"", {}},
        {"x;", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ints->FromString(&node, c.text);
        EXPECT_EQ(std::vector<int32_t>(node.m_Ints.begin(), node.m_Ints.end()), c.values);
    }
    ksl::vector<int32_t> parsed;
    parsed.push_back(5);
    ints->ConvertFromString(nullptr, parsed);
    EXPECT_TRUE(parsed.empty());

    ints->FromString(&node, "1;-2;3;");
    EXPECT_EQ(Str(ints->ToString(&node)), "1;-2;3;");
    EXPECT_TRUE(ints->CompareStringA(&node, "1;-2;3;"));
    EXPECT_FALSE(ints->CompareStringA(&node, "1;-2;"));
    node.m_Ints.clear();
    EXPECT_EQ(Str(ints->ToString(&node)), "");
    EXPECT_TRUE(ints->CompareStringA(&node, ""));

    auto ushorts = Field<CRTTIFieldUShortVectorNative>("u", &CNode::m_UShorts);
    ushorts->FromString(&node, "1;2;65535;");
    EXPECT_EQ(SaveBytes(*ushorts, node), std::vector<uint8_t>({3, 0, 0, 0, 1, 0, 2, 0, 0xFF, 0xFF}));
    CNode copy;
    EXPECT_TRUE(LoadBytes(*ushorts, copy, {2, 0, 0, 0, 9, 0, 8, 0}));
    EXPECT_EQ(std::vector<uint16_t>(copy.m_UShorts.begin(), copy.m_UShorts.end()), std::vector<uint16_t>({9, 8}));
    EXPECT_TRUE(LoadBytes(*ushorts, copy, {0xFF, 0xFF, 0xFF, 0xFF})); // negative count: empty
    EXPECT_TRUE(copy.m_UShorts.empty());

    auto chars = Field<CRTTIFieldCharVectorNative>("c", &CNode::m_Chars);
    chars->FromString(&node, "-5;7;");
    EXPECT_EQ(Str(chars->ToString(&node)), "-5;7;");
    EXPECT_EQ(chars->ToBuffer(&node, &copy, 100), 0);
    EXPECT_EQ(chars->FromBuffer(&node, &copy, 100), 0);
    EXPECT_EQ(chars->GetBufferDataSize(&node), 0);
}

TEST(EditorOnlyFields, TriggerAndVectorContainerHaveNoValue)
{
    CRTTIFieldTriggerNative trigger;
    trigger.Initialize("go", "f:EDIT;", 0);
    EXPECT_EQ(trigger.GetType(), ERTTIType::TRIGGER);
    EXPECT_EQ(trigger.GetEditFlags(), 0x80000000u);
    EXPECT_EQ(trigger.GetFlags() & FRTTIFieldFlags::SERIALIZE, 0u);
    CNode node;
    EXPECT_EQ(Str(trigger.ToString(&node)), "");
    EXPECT_FALSE(trigger.CompareStringA(&node, ""));
    EXPECT_TRUE(SaveBytes(trigger, node).empty());
    EXPECT_EQ(trigger.GetBufferDataSize(&node), 0);

    // Its buffer operations are left to the classes built on it.
    struct CContainer : CRTTIFieldVectorContainer {
        int ToBuffer(const CRTTIObject*, void*, int) const override { return 0; }
        int FromBuffer(CRTTIObject*, const void*, int) const override { return 0; }
    } container;
    EXPECT_EQ(container.GetType(), ERTTIType::VOID_VALUE);
    EXPECT_EQ(Str(container.ToString(&node)), "");
    EXPECT_FALSE(container.CompareStringA(&node, ""));
    EXPECT_TRUE(SaveBytes(container, node).empty());
}
