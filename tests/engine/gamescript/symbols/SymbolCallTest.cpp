// Members and calls by name on real objects: the catalogue is scripted, the
// functions are real code of this test, called through their addresses.
#include "ScriptedSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

struct SVec3 {
    float x, y, z;
};

struct STestObject {
    int32_t m_Health = 7;
    float m_Speed = 1.5f;
    float m_Position[3] = {1, 2, 3};
    bool m_Alive = true;
    ksl::string m_Name{"abc"};
};

struct SPad {
    char m_Bytes[16];
};
struct SPart {
    int32_t m_Value = 5;
};
struct SChild : SPad, SPart {};

int g_Calls = 0;

// Member functions are written with their object pointer first, which is
// how the convention passes `this`.
int AddInt(STestObject* self, int a) { return ++g_Calls, self->m_Health + a; }
float Half(STestObject*, float x) { return ++g_Calls, x / 2.0f; }
double Mix(STestObject*, double a, float b, int c) { return ++g_Calls, a + b + c; }
SVec3 Shift(STestObject*, const SVec3& v) { return ++g_Calls, SVec3{v.x + 1, v.y + 1, v.z + 1}; }
SVec3 Twice(SVec3 v) { return ++g_Calls, SVec3{v.x * 2, v.y * 2, v.z * 2}; }
ksl::string Greet(STestObject* self, const ksl::string& who)
{
    ++g_Calls;
    ksl::string text(self->m_Name);
    text += " greets ";
    text += who;
    return text;
}
bool IsAlive(STestObject* self) { return ++g_Calls, self->m_Alive; }
int64_t Big(int64_t v) { return ++g_Calls, v * 2; }
int MinusOne() { return ++g_Calls, -1; }
float Sum10(float a, float b, float c, float d, float e, float f, float g, float h, float i, float j)
{
    return ++g_Calls, a + b + c + d + e + f + g + h + i + j * 100;
}
int64_t Sum8(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return ++g_Calls, a + b + c + d + e + f + g + int64_t(h) * 1000;
}
int Scale(SPart* self, int k) { return ++g_Calls, self->m_Value * k; }
unsigned char Byte() { return ++g_Calls, 1; }
void* Pointer() { return ++g_Calls, nullptr; }
int TakesPointer(void*) { return ++g_Calls, 0; }

struct SEntry {
    const char* m_Name;
    const void* m_Code;
    const char* m_Result;
    std::vector<const char*> m_Parameters;
    bool m_Static;
};

class SymbolCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Calls = 0;
        const std::vector<SEntry> object = {
            {"AddInt", (const void*)&AddInt, "int", {"int"}, false},
            {"Half", (const void*)&Half, "float", {"float"}, false},
            {"Mix", (const void*)&Mix, "double", {"double", "float", "int"}, false},
            {"Shift", (const void*)&Shift, "class vec3", {"const class vec3 &"}, false},
            {"Twice", (const void*)&Twice, "class vec3", {"class vec3"}, true},
            {"Greet",
             (const void*)&Greet,
             "class ksl::string_base<char>",
             {"const class ksl::string_base<char> &"},
             false},
            {"IsAlive", (const void*)&IsAlive, "bool", {}, false},
            {"Big", (const void*)&Big, "__int64", {"__int64"}, true},
            {"MinusOne", (const void*)&MinusOne, "int", {}, true},
            {"Sum10",
             (const void*)&Sum10,
             "float",
             {"float", "float", "float", "float", "float", "float", "float", "float", "float", "float"},
             true},
            {"Sum8", (const void*)&Sum8, "__int64", {"int", "int", "int", "int", "int", "int", "int", "int"}, true},
            {"Byte", (const void*)&Byte, "unsigned char", {}, true},
            {"Pointer", (const void*)&Pointer, "class CThing *", {}, true},
            {"TakesPointer", (const void*)&TakesPointer, "int", {"class CThing *"}, true},
            {"Engine", nullptr, "int", {}, true},
            {"Pick", (const void*)&AddInt, "int", {"int", "int"}, false},
        };
        const std::vector<SEntry> part = {{"Scale", (const void*)&Scale, "int", {"int"}, false}};
        uintptr_t lowest = UINTPTR_MAX;
        for (const SEntry& e : object)
            if (e.m_Code != nullptr)
                lowest = std::min(lowest, uintptr_t(e.m_Code));
        lowest = std::min(lowest, uintptr_t(part[0].m_Code));
        m_Module = lowest - 0x100;

        auto source = std::make_unique<CScriptedSource>();
        source->m_Classes = {Class("CTestObject"), Class("CChild", {Base("CPad", 0), Base("CPart", 16)}), Class("CPad"),
                             Class("CPart")};
        auto add = [this](CScriptedSource::SMembers& members, const SEntry& e) {
            SSourceFunction f = Function(e.m_Name, e.m_Result, {}, false,
                                         e.m_Code != nullptr ? uint32_t(uintptr_t(e.m_Code) - m_Module) : 0);
            for (const char* p : e.m_Parameters)
                f.m_ParameterTypes.push_back(ksl::string(p));
            f.m_Static = e.m_Static;
            members.m_Functions.push_back(f);
        };
        for (const SEntry& e : object)
            add(source->m_Members["CTestObject"], e);
        add(source->m_Members["CPart"], part[0]);
        source->m_Members["CTestObject"].m_Data = {
            Data("m_Health", "int", offsetof(STestObject, m_Health)),
            Data("m_Speed", "float", offsetof(STestObject, m_Speed)),
            Data("m_Position", "class vec3", offsetof(STestObject, m_Position)),
            Data("m_Alive", "bool", offsetof(STestObject, m_Alive)),
            Data("m_Name", "class ksl::string_base<char>", offsetof(STestObject, m_Name)),
        };
        source->m_Members["CPart"].m_Data = {Data("m_Value", "int", 0)};
        m_Database = std::make_unique<CSymbolDatabase>(std::move(source));
        m_Database->SetModules(m_Module, 0x800000);
    }

    std::string Call(void* object, const char* cls, const char* name, std::vector<const char*> arguments,
                     const char* pointerBase = "")
    {
        ksl::vector<ksl::string> list;
        for (const char* a : arguments)
            list.push_back(ksl::string(a));
        const ksl::string prepared = m_Database->PrepareCall(cls, name, list);
        if (!prepared.empty())
            return std::string("prepare: ") + prepared.c_str();
        return m_Database->CallFunction(object, cls, pointerBase).c_str();
    }

    uintptr_t m_Module = 0;
    std::unique_ptr<CSymbolDatabase> m_Database;
    STestObject m_Object;
};

} // namespace

TEST_F(SymbolCallTest, RealCallsWithEveryKind)
{
    struct SCase {
        const char* name;
        std::vector<const char*> arguments;
        const char* result;
    };
    const SCase cases[] = {
        {"AddInt", {"5"}, "12 (0xc)"},
        {"Half", {"3"}, "1.5000"},
        {"Mix", {"1.25", "0.5", "-2"}, "-0.2500"},
        {"Shift", {"[1 2 3]"}, "[2.0000 3.0000 4.0000]"},
        {"Shift", {"[]"}, "[1.0000 1.0000 1.0000]"},
        {"Twice", {"[1 2 3]"}, "[2.0000 4.0000 6.0000]"},
        {"Greet", {"\"you\""}, "\"abc greets you\""},
        {"Greet", {"\""}, "\"abc greets \"\""}, // a lone quote stays
        {"IsAlive", {}, "true"},
        {"Big", {"-5000000000"}, "-10000000000"},
        {"MinusOne", {}, "-1 (0xffffffff)"},
        {"Sum10", {"1", "1", "1", "1", "1", "1", "1", "1", "1", "2"}, "209.0000"},
        {"Sum8", {"1", "1", "1", "1", "1", "1", "1", "3"}, "3007"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Call(&m_Object, "CTestObject", c.name, c.arguments), c.result) << c.name;
    EXPECT_EQ(g_Calls, int(std::size(cases)));
}

TEST_F(SymbolCallTest, MemberOfABaseGetsTheAdjustedObject)
{
    SChild child;
    child.m_Value = 6;
    EXPECT_EQ(Call(&child, "CChild", "Scale", {"7"}), "42 (0x2a)");
    // The same preparation serves another object of the class.
    SChild other;
    other.m_Value = 2;
    EXPECT_EQ(m_Database->CallFunction(&other, "CChild", "").c_str(), std::string("14 (0xe)"));
    EXPECT_EQ(std::string(m_Database->GetMember(&child, "CChild", "m_Value", "").c_str()), "6");
}

TEST_F(SymbolCallTest, PreparationErrors)
{
    std::vector<const char*> seventeen(17, "1");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "AddInt", seventeen), "prepare: Too many parameters");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "AddInt", {}), "prepare: No such function");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "Nothing", {"1"}), "prepare: No such function");
    EXPECT_EQ(Call(&m_Object, "CNothing", "AddInt", {"1"}), "prepare: No such class");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "Shift", {"[1"}), "prepare: Invalid vector");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "Shift", {"[1 2]"}), "prepare: Invalid vector");
    EXPECT_EQ(g_Calls, 0);
}

TEST_F(SymbolCallTest, RefusedCallsCallNothing)
{
    EXPECT_EQ(Call(&m_Object, "CTestObject", "Engine", {}),
              "Can't call engine function when vantorengine.pdb is not initialized");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "Byte", {}), "Unsupported return type unsigned char");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "Pointer", {}),
              "Unsupported return type class CThing * of function Pointer");
    EXPECT_EQ(Call(&m_Object, "CTestObject", "TakesPointer", {"0"}),
              "Unsupported parameter type class CThing * of function TakesPointer");
    EXPECT_EQ(Call(nullptr, "CTestObject", "AddInt", {"1"}), "No object to call on");
    EXPECT_EQ(g_Calls, 0);
}

TEST_F(SymbolCallTest, NotInitialisedAnswersSo)
{
    m_Database->SetModules(0, 0);
    EXPECT_EQ(Call(&m_Object, "CTestObject", "AddInt", {"1"}), "prepare: PDB file not initialized or incorrect!");
    EXPECT_STREQ(m_Database->GetMember(&m_Object, "CTestObject", "m_Health", "").c_str(),
                 "PDB file not initialized or incorrect!");
}

TEST_F(SymbolCallTest, MembersReadAndSetThroughTheCatalogue)
{
    struct SCase {
        const char* member;
        const char* value;
        const char* after;
    };
    const SCase cases[] = {
        {"m_Health", "0.00", "7"},
        {"m_Health", "12", "12"},
        {"m_Speed", "0", "0.0000"},
        {"m_Alive", "FALSE", "false"},
        {"m_Position", "[4 5 6]", "[4.0000 5.0000 6.0000]"},
        {"m_Position", "[1 2]", "[1.0000 2.0000 3.0000]"},
        {"m_Name", "xyz", "\"xyz\""},
    };
    for (const SCase& c : cases) {
        STestObject object;
        m_Database->SetMember(&object, "CTestObject", c.member, c.value, "");
        EXPECT_STREQ(m_Database->GetMember(&object, "CTestObject", c.member, "").c_str(), c.after) << c.member;
    }
    EXPECT_STREQ(m_Database->GetMember(&m_Object, "CTestObject", "m_None", "").c_str(), "No such member");
    EXPECT_STREQ(m_Database->GetMember(&m_Object, "CNone", "m_Health", "").c_str(), "No such class");
}
