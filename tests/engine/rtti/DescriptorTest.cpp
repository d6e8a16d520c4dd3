// Field descriptor strings: flags, editor flags, texts, additional data,
// malformed items, and the four writers that rebuild items for the dump.
#include "RttiTestUtil.h"

#include "enginecore/rtti/RTTIFieldStorage.h"

#include <gtest/gtest.h>

using namespace rttitest;

namespace {

struct SDescribed {
    bool m_Ok;
    std::unique_ptr<CRTTIFieldIntNative> m_Field;
};

SDescribed Describe(const char* descriptor)
{
    SDescribed d{false, std::make_unique<CRTTIFieldIntNative>(OffsetOf(&CValues::m_Int))};
    d.m_Ok = d.m_Field->Initialize("Speed", descriptor, 0);
    return d;
}

} // namespace

TEST(RTTIField, DescriptorStringsSetFlagsAndTexts)
{
    struct Case {
        const char* descriptor;
        bool ok;
        uint32_t flags;
        uint32_t editFlags; // an int field starts at EDIT (0x1)
        const char* category;
        const char* description;
        const char* additional;
        const char* previous;
    } cases[] = {
        {"f:EDIT;e:COMBO;c:Outpost;d:Inistial state of this outpost;", true, 0x5, 0x2, "Outpost",
         "Inistial state of this outpost", "", ""},
        {nullptr, true, 0x4, 0x1, "", "", "", ""},
        {"", true, 0x4, 0x1, "", "", "", ""},
        // Words count wherever they occur.
        {"f:EDIT|S_REPLICATE;", true, 0x15, 0x1, "", "", "", ""},
        {"f:DONT_SERIALIZE;", true, 0x0, 0x1, "", "", "", ""},
        {"f:EXPOSE|SAVEGAME|GATHER;", true, 0x2e, 0x1, "", "", "", ""},
        {"e:RTTI_EDIT_CALLBACK|CALLBACK;", true, 0x4, 0x8000001, "", "", "", ""},
        // Modifiers alone keep the control chosen before (or the default).
        {"e:COMBO;e:ADVANCED;", true, 0x4, 0x2002, "", "", "", ""},
        {"e:ADVANCED;", true, 0x4, 0x2001, "", "", "", ""},
        {"e:COMBO|ADVANCED;e:CHECKBOX;", true, 0x4, 0x8, "", "", "", ""},
        // A new control drops the limit bits given before.
        {"m:0;x:5;e:COMBO;", true, 0x4, 0x2, "", "", "", ""},
        // SPINNER is a modifier: the limits and the default stay.
        {"m:0;x:5;e:SPINNER;", true, 0x4, 0x605, "", "", "", ""},
        {"e:UI_TEXTURE|UI_MULTILINE;", true, 0x4, 0x8100, "", "", "", ""},
        {"a:ClassA;a:ClassB;", true, 0x4, 0x1, "", "", "ClassB|ClassA|", ""},
        {"p:SOUND;", true, 0x4, 0x1, "", "", ".ogg .wav|", ""},
        {"p:all;", true, 0x4, 0x1, "", "", "|", ""},
        {"p:other;", true, 0x4, 0x1, "", "", "", ""},
        {" \t\r\n n:OldName; C:Upper;", true, 0x4, 0x1, "Upper", "", "", "OldName"},
        // White space after the colon belongs to the value.
        {"d: spaced ;", true, 0x4, 0x1, "", " spaced ", "", ""},
        {"q:unknown;d:kept;", true, 0x4, 0x1, "", "kept", "", ""},
        // Malformed items end parsing; earlier items stay.
        {"f:EDIT", false, 0x4, 0x1, "", "", "", ""},
        {"c:Cat;f REPLICATE;", false, 0x4, 0x1, "Cat", "", "", ""},
        {"c:Cat;;", false, 0x4, 0x1, "Cat", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor != nullptr ? c.descriptor : "(null)");
        SDescribed d = Describe(c.descriptor);
        EXPECT_EQ(d.m_Ok, c.ok);
        EXPECT_STREQ(d.m_Field->GetName(), "Speed");
        EXPECT_EQ(d.m_Field->GetFlags(), c.flags);
        EXPECT_EQ(d.m_Field->GetEditFlags(), c.editFlags);
        EXPECT_STREQ(d.m_Field->GetCategory(), c.category);
        EXPECT_STREQ(d.m_Field->GetDescription(), c.description);
        EXPECT_STREQ(d.m_Field->GetAdditionalData(), c.additional);
        EXPECT_STREQ(d.m_Field->GetPreviousName(), c.previous);
    }
}

TEST(RTTIField, WritersRebuildItems)
{
    struct Case {
        const char* descriptor;
        const char* flags;
        const char* edit;
        const char* additional;
    } cases[] = {
        {"f:EDIT;f:DONT_SERIALIZE;", "f:EDIT|DONT_SERIALIZE;", "e:EDIT;", ""},
        // The serialised bit writes no word; GATHER is not written.
        {"f:GATHER;e:BROWSE_FX;", "", "", ""},
        {"f:EXPOSE|SAVEGAME|REPLICATE;e:COMBO|SHOW_DESCRIPTION|BROWSE_SOUND|BROWSE_ELEM;",
         "f:EXPOSE|SAVEGAME|REPLICATE;", "e:COMBO|BROWSE_ELEM|SHOW_DESCRIPTION|BROWSE_SOUND;", ""},
        {"p:mesh;", "", "e:EDIT;", "p:mesh;"},
        {"a:ClassA;", "", "e:EDIT;", "a:ClassA|;"},
        // "all" has an empty text, so it never matches: written as data.
        {"p:all;", "", "e:EDIT;", "a:|;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        SDescribed d = Describe(c.descriptor);
        EXPECT_STREQ(d.m_Field->GetFlagsDescriptor().c_str(), c.flags);
        EXPECT_STREQ(d.m_Field->GetEditFlagsDescriptor().c_str(), c.edit);
        EXPECT_STREQ(d.m_Field->GetAdditionalDataDescriptor().c_str(), c.additional);
    }
}

TEST(RTTIField, NumericSettingsWriter)
{
    struct Case {
        std::unique_ptr<CRTTIField> field;
        const char* descriptor;
        const char* expected;
    };
    Case cases[] = {
        {std::make_unique<CRTTIFieldIntNative>(0), "m:-5;x:10;s:1;", "m:-5;x:10;s:1;"},
        {std::make_unique<CRTTIFieldIntNative>(0), "x:7;", "x:7;"},
        {std::make_unique<CRTTIFieldUCharNative>(0), "m:3;", "m:3;"},
        {std::make_unique<CRTTIFieldShortNative>(0), "m:-3;", "m:-3;"},
        {std::make_unique<CRTTIFieldInt64Native>(0), "m:-9000000000;", "m:-9000000000;"},
        {std::make_unique<CRTTIFieldUInt64Native>(0), "x:18446744073709551615;", "x:18446744073709551615;"},
        {std::make_unique<CRTTIFieldFloatNative>(0), "m:0.5;r:2;", "m:0.50000;r:2;"},
        // The precision item is written without limits too.
        {std::make_unique<CRTTIFieldFloatNative>(0), "r:3;", "r:3;"},
        {std::make_unique<CRTTIFieldFloatNative>(0), "r:6;", ""},
        {std::make_unique<CRTTIFieldDoubleNative>(0), "r:6;", "r:6;"},
        {std::make_unique<CRTTIFieldDoubleNative>(0), "x:2;", "x:2.00000;"},
        {std::make_unique<CRTTIFieldVec3Native>(0), "m:1 2 3;", "m:1.00000 2.00000 3.00000;"},
        {std::make_unique<CRTTIFieldVec2Native>(0), "s:0.25 0.5;r:1;", "s:0.25000 0.50000;r:1;"},
        // Quaternions, matrices and bools write nothing.
        {std::make_unique<CRTTIFieldQuatNative>(0), "m:0 0 0 0;r:2;", ""},
        {std::make_unique<CRTTIFieldBoolNative>(0), "m:0;", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        ASSERT_TRUE(c.field->Initialize("f", c.descriptor, 0));
        EXPECT_STREQ(c.field->GetNumericSettingsDescriptor().c_str(), c.expected);
    }
}

TEST(RTTIField, NamesAndEditorState)
{
    CRTTIFieldIntNative named(0);
    named.Initialize("Speed", "e:EDIT|SHOW_DESCRIPTION;", 7);
    EXPECT_EQ(named.GetInitializeFlag(), 7);
    // SHOW_DESCRIPTION shows the (empty) description, never the name.
    EXPECT_STREQ(named.GetEditorName(), "");
    EXPECT_TRUE(named.CmpName("Speed"));
    EXPECT_FALSE(named.CmpName("speed"));
    EXPECT_FALSE(named.CmpName(nullptr));

    CRTTIFieldIntNative unnamed(0);
    EXPECT_TRUE(unnamed.CmpName(nullptr));
    EXPECT_TRUE(unnamed.CmpName(""));
    EXPECT_STREQ(unnamed.GetEditorName(), "");

    const CRTTIField& shared = named;
    shared.SetExpanded(true);
    shared.SetPresetFlag(true);
    EXPECT_TRUE(named.IsExpanded());
    EXPECT_TRUE(named.IsPresetFlagSet());
    EXPECT_EQ(named.GetFlags(), 0x3004u);
    shared.SetExpanded(false);
    EXPECT_FALSE(named.IsExpanded());
    EXPECT_TRUE(named.IsPresetFlagSet());

    // Copies are deep: the copy keeps its texts when the source changes.
    CRTTIFieldIntNative copy(named);
    named.SetDescription("changed");
    EXPECT_STREQ(copy.GetName(), "Speed");
    EXPECT_STREQ(copy.GetDescription(), "");
    EXPECT_EQ(copy.GetEditFlags(), named.GetEditFlags());
}

TEST(RTTIField, AdditionalDataHelpers)
{
    CRTTIFieldIntNative f(0);
    f.AddAdditionalData(nullptr);
    EXPECT_STREQ(f.GetAdditionalData(), "");
    f.AddAdditionalData("x");
    f.AddAdditionalData("y");
    EXPECT_STREQ(f.GetAdditionalData(), "x|y");
    f.SetAdditionalData(nullptr);
    EXPECT_STREQ(f.GetAdditionalData(), "");

    const char* text = " \t\r\nrest";
    EXPECT_TRUE(CRTTIField::EatWhiteChars(text));
    EXPECT_STREQ(text, "rest");
    const char* blank = " \n";
    EXPECT_FALSE(CRTTIField::EatWhiteChars(blank));
}

TEST(RTTIField, TypeNames)
{
    EXPECT_STREQ(GetRTTITypeName(ERTTIType::FLOAT), "float");
    EXPECT_STREQ(GetRTTITypeName(ERTTIType::UNKNOWN), "unknown");
    EXPECT_STREQ(GetRTTITypeName(ERTTIType::VOID_VALUE), "void");
    EXPECT_STREQ(GetRTTITypeName(ERTTIType::TAG_CONTAINER), "tag containter");
    EXPECT_STREQ(GetRTTITypeName(ERTTIType::RAW_PTR_SELECTOR), "raw ptr selector");
    EXPECT_STREQ(GetRTTITypeName(ERTTIType::TRIGGER), "unknown");
    EXPECT_STREQ(GetRTTITypeName(static_cast<ERTTIType::TYPE>(1000)), "unknown");
}
