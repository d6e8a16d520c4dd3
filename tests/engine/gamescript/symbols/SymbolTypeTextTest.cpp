// Type texts of debug symbols: the spellings member access compares
// against, array dimensions, bounds, constants and failing queries.
#include "FakeSymbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const IDebugSymbol& s) { return GetSymbolTypeText(s).c_str(); }

} // namespace

TEST(SymbolTypeTextTest, BaseTypesBySizeAndByTable)
{
    struct SCase {
        uint32_t number;
        uint64_t length;
        const char* text;
    };
    const SCase cases[] = {
        {6, 1, "signed char"},
        {6, 2, "short"},
        {6, 4, "int"},
        {6, 8, "__int64"},
        {6, 16, ""},
        {7, 1, "unsigned char"},
        {7, 4, "unsigned int"},
        {7, 8, "unsigned __int64"},
        {7, 3, "unsigned "},
        {8, 4, "float"},
        {8, 8, "double"},
        {8, 10, ""},
        {2, 1, "char"},
        {13, 4, "long"},
        {23, 8, "unsigned __int64"},
        {10, 1, "bool"},
        {1, 0, "void"},
        {31, 4, "HRESULT"},
        {0, 0, "<NoType>"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Text(CFakeSymbol::Base(c.number, c.length)), c.text) << c.number << "/" << c.length;
}

TEST(SymbolTypeTextTest, NumbersPastTheTableStayDistinct) { EXPECT_EQ(Text(CFakeSymbol::Base(40, 4)), "<base 0x28>"); }

TEST(SymbolTypeTextTest, UserTypesPointersAndReferences)
{
    CFakeSymbol vec3 = CFakeSymbol::User("vec3");
    CFakeSymbol vec2 = CFakeSymbol::User("vec2");
    vec2.m_Const = true;
    CFakeSymbol string = CFakeSymbol::User("ksl::string_base<char>");
    CFakeSymbol point = CFakeSymbol::User("SPoint", EUserTypeKind::STRUCT);
    CFakeSymbol mixed = CFakeSymbol::User("U", EUserTypeKind::UNION);
    mixed.m_Volatile = mixed.m_Unaligned = true;
    CFakeSymbol vec3Pointer = CFakeSymbol::Pointer(&vec3);
    CFakeSymbol vec2Reference = CFakeSymbol::Pointer(&vec2, true);
    CFakeSymbol character = CFakeSymbol::Base(2, 1);
    CFakeSymbol constPointer = CFakeSymbol::Pointer(&character);
    constPointer.m_Const = true;
    CFakeSymbol pointerPointer = CFakeSymbol::Pointer(&vec3Pointer);

    EXPECT_EQ(Text(vec3), "class vec3");
    EXPECT_EQ(Text(vec2), "const class vec2");
    EXPECT_EQ(Text(string), "class ksl::string_base<char>");
    EXPECT_EQ(Text(point), "struct SPoint");
    EXPECT_EQ(Text(mixed), "volatile __unaligned union U");
    EXPECT_EQ(Text(vec3Pointer), "class vec3 *");
    EXPECT_EQ(Text(vec2Reference), "const class vec2 &");
    EXPECT_EQ(Text(constPointer), "char * const ");
    EXPECT_EQ(Text(pointerPointer), "class vec3 * *");
}

TEST(SymbolTypeTextTest, EnumerationsFunctionsAndTypedefs)
{
    CFakeSymbol enumeration;
    enumeration.m_Tag = ESymbolTag::ENUMERATION;
    enumeration.m_Name = "EMode";
    CFakeSymbol function;
    function.m_Tag = ESymbolTag::FUNCTION_TYPE;
    CFakeSymbol alias;
    alias.m_Tag = ESymbolTag::TYPEDEF;
    alias.m_Name = "uint32";
    alias.m_Const = true;
    CFakeSymbol other;
    other.m_Tag = ESymbolTag::OTHER;
    other.m_Const = true;
    EXPECT_EQ(Text(enumeration), "enum EMode");
    EXPECT_EQ(Text(function), "function ");
    EXPECT_EQ(Text(alias), "const uint32");
    EXPECT_EQ(Text(other), "const "); // only the qualifiers
}

TEST(SymbolTypeTextTest, ArrayDimensions)
{
    CFakeSymbol element = CFakeSymbol::Base(8, 4);
    CFakeSymbol byCount;
    byCount.m_Tag = ESymbolTag::ARRAY;
    byCount.m_Type = &element;
    byCount.m_Count = 3;
    byCount.m_HasCount = true;
    EXPECT_EQ(Text(byCount), " float[0x3]");

    CFakeSymbol byLength = byCount;
    byLength.m_HasCount = false;
    byLength.m_Length = 40;
    EXPECT_EQ(Text(byLength), " float[0xa]");

    CFakeSymbol empty = CFakeSymbol::Base(1, 0);
    CFakeSymbol ofVoid = byLength;
    ofVoid.m_Type = &empty;
    EXPECT_EQ(Text(ofVoid), " void[0x28]"); // element length 0: the array's own length

    CFakeSymbol low, high;
    low.m_Tag = high.m_Tag = ESymbolTag::DATA;
    low.m_Location = high.m_Location = ELocation::CONSTANT;
    low.m_Constant.m_Kind = high.m_Constant.m_Kind = SSymbolConstant::I4;
    low.m_Constant.m_Integer = 0;
    high.m_Constant.m_Integer = 15;
    CFakeSymbol ranked = byLength;
    ranked.m_HasRank = true;
    ranked.m_Dimensions = {{&low, &high}, {nullptr, &high}};
    EXPECT_EQ(Text(ranked), " float[ 0x0.. 0xf][ 0xf]");

    CFakeSymbol custom = byLength;
    custom.m_Custom = {&element};
    EXPECT_EQ(Text(custom), " float[float]");

    CFakeSymbol broken = byCount;
    broken.m_Type = nullptr;
    EXPECT_EQ(Text(broken), "");
}

TEST(SymbolTypeTextTest, FailingQueriesCutTheText)
{
    CFakeSymbol noTag = CFakeSymbol::User("vec3");
    noTag.m_HasTag = false;
    EXPECT_EQ(Text(noTag), "");
    CFakeSymbol noKind = CFakeSymbol::User("vec3");
    noKind.m_HasKind = false;
    EXPECT_EQ(Text(noKind), " vec3");
    CFakeSymbol noName = CFakeSymbol::User("vec3");
    noName.m_HasName = false;
    EXPECT_EQ(Text(noName), "class ");
    CFakeSymbol noBase = CFakeSymbol::Base(6, 4);
    noBase.m_HasBaseType = false;
    noBase.m_Const = true;
    EXPECT_EQ(Text(noBase), "const ");
    CFakeSymbol dangling = CFakeSymbol::Pointer(nullptr);
    EXPECT_EQ(Text(dangling), "");
}

TEST(SymbolTypeTextTest, LongNamesAreCutAtACharacter)
{
    CFakeSymbol plain = CFakeSymbol::User("");
    plain.m_Name = ksl::string(std::string(3000, 'a').c_str());
    EXPECT_EQ(GetSymbolNameText(plain).size(), kSymbolNameLimit);
    // A two-byte character straddling the limit is left out whole.
    std::string straddling(kSymbolNameLimit - 1, 'b');
    straddling += "\xC3\xA9tail";
    CFakeSymbol wide = CFakeSymbol::User("");
    wide.m_Name = ksl::string(straddling.c_str());
    EXPECT_EQ(GetSymbolNameText(wide).size(), kSymbolNameLimit - 1);
}

TEST(SymbolTypeTextTest, BoundsAndConstants)
{
    struct SCase {
        SSymbolConstant::EKind kind;
        int64_t integer;
        double real;
        const char* text;
    };
    const SCase cases[] = {
        {SSymbolConstant::I1, -1, 0, " 0xff"},      {SSymbolConstant::I2, -1, 0, " 0xffffffff"},
        {SSymbolConstant::BOOL, 1, 0, " 0x1"},      {SSymbolConstant::UI4, 0x1234, 0, " 0x1234"},
        {SSymbolConstant::R4, 0, 1.5, " 1.500000"}, {SSymbolConstant::R8, 0, -2.25, " -2.250000"},
        {SSymbolConstant::OTHER, 5, 0, " ??"},
    };
    for (const SCase& c : cases) {
        SSymbolConstant value;
        value.m_Kind = c.kind;
        value.m_Integer = c.integer;
        value.m_Real = c.real;
        EXPECT_EQ(std::string(GetConstantText(value).c_str()), c.text);
    }
    SSymbolConstant text;
    text.m_Kind = SSymbolConstant::STRING;
    text.m_Text = "%s%n";
    EXPECT_EQ(std::string(GetConstantText(text).c_str()), " \"%s%n\""); // never a format

    CFakeSymbol named;
    named.m_Tag = ESymbolTag::DATA;
    named.m_Location = ELocation::STATIC;
    named.m_Name = "kCount";
    EXPECT_EQ(std::string(GetBoundText(named).c_str()), "kCount");
    named.m_HasLocation = false;
    EXPECT_EQ(std::string(GetBoundText(named).c_str()), "");
}
