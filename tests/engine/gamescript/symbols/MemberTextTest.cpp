// Members read and assigned as text, call type codes and the registry of
// objects by class name.
#include "enginecore/gamescript/symbols/MemberText.h"
#include "enginecore/gamescript/symbols/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct SSample {
    int32_t m_Int = 7;
    uint32_t m_Unsigned = 4294967295u;
    int64_t m_Big = -5000000000LL;
    float m_Float = 1.5f;
    double m_Double = 2.25;
    bool m_Bool = true;
    int8_t m_Signed = -3;
    uint8_t m_Byte = 200;
    float m_Vec2[2] = {1, 2};
    float m_Vec3[3] = {1, 2, 3};
    float m_Vec4[4] = {1, 2, 3, 4};
    ksl::string m_String{"abc"};
    float* m_Pointer = nullptr;
};

std::string Read(const char* type, const void* address) { return GetMemberValueText(type, address).c_str(); }

} // namespace

TEST(MemberTextTest, ReadsEveryKind)
{
    SSample s;
    EXPECT_EQ(Read("int", &s.m_Int), "7");
    EXPECT_EQ(Read("enum EMode", &s.m_Int), "7");
    EXPECT_EQ(Read("unsigned int", &s.m_Unsigned), "-1");
    EXPECT_EQ(Read("__int64", &s.m_Big), "-5000000000");
    EXPECT_EQ(Read("float", &s.m_Float), "1.5000");
    EXPECT_EQ(Read("double", &s.m_Double), "2.2500");
    EXPECT_EQ(Read("bool", &s.m_Bool), "true");
    s.m_Bool = false;
    EXPECT_EQ(Read("bool", &s.m_Bool), "false");
    EXPECT_EQ(Read("signed char", &s.m_Signed), "-3");
    EXPECT_EQ(Read("unsigned char", &s.m_Byte), "200");
    EXPECT_EQ(Read("class vec2", s.m_Vec2), "[1.0000 2.0000]");
    EXPECT_EQ(Read("class vec3", s.m_Vec3), "[1.0000 2.0000 3.0000]");
    EXPECT_EQ(Read("class vec4", s.m_Vec4), "[1.0000 2.0000 3.0000 4.0000]");
    EXPECT_EQ(Read("class ksl::string_base<char>", &s.m_String), "\"abc\"");
    EXPECT_EQ(Read("class vec3 *", &s.m_Pointer), "NULL");
    s.m_Pointer = s.m_Vec3;
    EXPECT_EQ(Read("class vec3 *", &s.m_Pointer), "[1.0000 2.0000 3.0000]");
}

TEST(MemberTextTest, UnsupportedTypesShowTheirAddress)
{
    SSample s;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "class CThing * [%p]", static_cast<void*>(&s.m_Pointer));
    EXPECT_EQ(Read("class CThing *", &s.m_Pointer), expected);
    std::snprintf(expected, sizeof(expected), " float[0x3] [%p]", static_cast<void*>(s.m_Vec3));
    EXPECT_EQ(Read(" float[0x3]", s.m_Vec3), expected);
}

TEST(MemberTextTest, HugeNumbersAreNotCut)
{
    const double big = 1e300;
    EXPECT_EQ(Read("double", &big), "inf"); // shown as a float
    const float large = 3.0e38f;
    EXPECT_GT(Read("float", &large).size(), 38u);
}

TEST(MemberTextTest, AssignmentRules)
{
    struct SCase {
        const char* type;
        const char* text;
        const char* expected; // the member's text afterwards
    };
    const SCase cases[] = {
        {"float", "0.00", "1.5000"},
        {"float", "0", "0.0000"},
        {"float", "0.0", "0.0000"},
        {"float", "abc", "1.5000"},
        {"float", "-2.5", "-2.5000"},
        {"double", "3", "3.0000"},
        {"double", "-0", "2.2500"},
        {"int", "42", "42"},
        {"int", "0", "0"},
        {"int", "0.0", "7"},
        {"int", "x", "7"},
        {"enum EMode", "3", "3"},
        {"unsigned int", "5", "5"},
        {"__int64", "-9000000000", "-9000000000"},
        {"bool", "TRUE", "true"},
        {"bool", "False", "false"},
        {"bool", "2.5", "true"},
        {"bool", "", "false"},
        {"bool", "maybe", "false"},
        {"unsigned char", "257", "1"},
        {"signed char", "-1", "-1"},
        {"unsigned char", "abc", "200"},
        {"class ksl::string_base<char>", "new text", "\"new text\""},
        {"class ksl::string_base<char>", "", "\"\""},
    };
    for (const SCase& c : cases) {
        SSample s;
        void* address = nullptr;
        if (std::strcmp(c.type, "float") == 0)
            address = &s.m_Float;
        else if (std::strcmp(c.type, "double") == 0)
            address = &s.m_Double;
        else if (std::strcmp(c.type, "unsigned int") == 0)
            address = &s.m_Unsigned;
        else if (std::strcmp(c.type, "__int64") == 0)
            address = &s.m_Big;
        else if (std::strcmp(c.type, "bool") == 0)
            address = &s.m_Bool;
        else if (std::strcmp(c.type, "unsigned char") == 0)
            address = &s.m_Byte;
        else if (std::strcmp(c.type, "signed char") == 0)
            address = &s.m_Signed;
        else if (std::strncmp(c.type, "class ksl", 9) == 0)
            address = &s.m_String;
        else
            address = &s.m_Int;
        SetMemberValueText(c.type, address, c.text);
        EXPECT_EQ(Read(c.type, address), c.expected) << c.type << " <- '" << c.text << "'";
    }
}

TEST(MemberTextTest, VectorAssignment)
{
    struct SCase {
        const char* type;
        const char* text;
        const char* expected;
    };
    const SCase cases[] = {
        {"class vec3", "[4 5 6]", "[4.0000 5.0000 6.0000]"},
        {"class vec3", "4 5 6", "[4.0000 5.0000 6.0000]"},
        {"class vec3", "[1 2]", "[1.0000 2.0000 3.0000]"},
        {"class vec3", "[0 0.0 7]", "[0.0000 0.0000 7.0000]"},
        {"class vec3", "[0 0.00 7]", "[1.0000 2.0000 3.0000]"}, // one bad part keeps all
        {"class vec3", " 4 5 6", "[1.0000 2.0000 3.0000]"},
        {"class vec3", "", "[1.0000 2.0000 3.0000]"},
        {"class vec2", "[8 9]", "[8.0000 9.0000]"},
        {"class vec4", "[1 2 3 9]", "[1.0000 2.0000 3.0000 9.0000]"},
    };
    for (const SCase& c : cases) {
        float values[4] = {1, 2, 3, 4};
        SetMemberValueText(c.type, values, c.text);
        EXPECT_EQ(Read(c.type, values), c.expected) << c.type << " <- '" << c.text << "'";
    }
}

TEST(MemberTextTest, UnsupportedTypesAreNotAssigned)
{
    SSample s;
    SetMemberValueText("class CThing *", &s.m_Pointer, "12");
    EXPECT_EQ(s.m_Pointer, nullptr);
}

TEST(MemberTextTest, CallTypeCodes)
{
    struct SCase {
        const char* type;
        ECallType::TYPE code;
    };
    const SCase cases[] = {
        {"char", ECallType::CHAR},
        {"signed char", ECallType::CHAR},
        {"unsigned char", ECallType::UNSIGNED_CHAR},
        {"int", ECallType::INT},
        {"unsigned int", ECallType::UNSIGNED_INT},
        {"__int64", ECallType::INT64},
        {"bool", ECallType::BOOL},
        {"float", ECallType::FLOAT},
        {"double", ECallType::DOUBLE},
        {"void", ECallType::VOID},
        {"const class ksl::string_base<char> &", ECallType::STRING},
        {"class ksl::string_base<char> &", ECallType::UNSUPPORTED},
        {"const class vec2 &", ECallType::VEC2},
        {"class vec3 &", ECallType::VEC3},
        {"class vec4", ECallType::VEC4},
        {"class vec3 *", ECallType::UNSUPPORTED},
        {"enum EMode", ECallType::ENUMERATION},
        {"unsigned __int64", ECallType::UNSUPPORTED},
        {"", ECallType::UNSUPPORTED},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GetCallTypeOfText(c.type), c.code) << c.type;
}

TEST(ObjectRegistryTest, FindUnregisterAndList)
{
    CObjectRegistry registry;
    int a, b, c;
    EXPECT_TRUE(FindRegisteredObjects(registry, "CZone").empty());
    FindRegisteredObjects(registry, "CZone").push_back(&a);
    FindRegisteredObjects(registry, "CZone").push_back(&b);
    FindRegisteredObjects(registry, "CZone").push_back(&a);
    FindRegisteredObjects(registry, "CArea").push_back(&c);
    FindRegisteredObjects(registry, "CArea").push_back(&a);
    UnregisterObject(registry, &a);
    ASSERT_EQ(FindRegisteredObjects(registry, "CZone").size(), 1u);
    EXPECT_EQ(FindRegisteredObjects(registry, "CZone")[0], &b);
    ASSERT_EQ(FindRegisteredObjects(registry, "CArea").size(), 1u);
    EXPECT_EQ(FindRegisteredObjects(registry, "CArea")[0], &c);
    ksl::vector<ksl::string> names;
    ListRegisteredClasses(registry, names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].c_str(), "CArea");
    EXPECT_STREQ(names[1].c_str(), "CZone");
}
