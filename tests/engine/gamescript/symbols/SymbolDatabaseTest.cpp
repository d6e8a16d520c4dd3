// The class catalogue over a scripted symbol source: exclusions, repeats,
// bases and their offsets, member reading, function choice, completion.
#include "ScriptedSource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class SymbolDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto source = std::make_unique<CScriptedSource>();
        m_Source = source.get();
        m_Database = std::make_unique<CSymbolDatabase>(std::move(source));
        m_Database->SetModules(0x400000, 0x800000);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < m_Database->GetClassCount(); ++i)
            out.push_back(m_Database->GetClass(i)->GetName().c_str());
        return out;
    }
    std::vector<std::string> Complete(const char* cls, const char* prefix, bool data = true)
    {
        ksl::vector<ksl::string> list;
        m_Database->CompleteMember(cls, list, prefix, data);
        std::vector<std::string> out;
        for (const ksl::string& s : list)
            out.push_back(s.c_str());
        return out;
    }

    CScriptedSource* m_Source = nullptr;
    std::unique_ptr<CSymbolDatabase> m_Database;
};

} // namespace

TEST_F(SymbolDatabaseTest, NeedsBothModulesAndRetriesLoading)
{
    m_Database->SetModules(0x400000, 0);
    EXPECT_FALSE(m_Database->Initialize());
    EXPECT_EQ(m_Source->m_Loads, 0);
    m_Database->SetModules(0x400000, 0x800000);
    m_Source->m_LoadWorks = false;
    EXPECT_FALSE(m_Database->Initialize());
    m_Source->m_LoadWorks = true;
    m_Source->m_ClassesWork = false;
    EXPECT_FALSE(m_Database->Initialize());
    m_Source->m_ClassesWork = true;
    EXPECT_TRUE(m_Database->Initialize());
    EXPECT_TRUE(m_Database->Initialize());
    EXPECT_EQ(m_Source->m_Loads, 2); // loaded once it worked
    CSymbolDatabase none(nullptr);
    none.SetModules(1, 2);
    EXPECT_FALSE(none.Initialize());
}

TEST_F(SymbolDatabaseTest, ExclusionsRepeatsAndDuplicates)
{
    SSourceClass unnamed = Class("CHidden");
    unnamed.m_NameKnown = false;
    m_Source->m_Classes = {Class("CPlayer"),
                           Class("CPlayer"),
                           Class("_Internal"),
                           Class("std::vector<int>"),
                           Class("ksl::string_base<char>"),
                           Class("sstringX"),
                           Class("stdext::hash"),
                           Class("<vc_thing>"),
                           Class("CRTTIClass"),
                           unnamed,
                           Class("gui::IObject"),
                           Class("CPlayer")};
    ASSERT_TRUE(m_Database->Initialize());
    EXPECT_EQ(Names(), (std::vector<std::string>{"CPlayer", "gui::IObject"}));
    EXPECT_EQ(m_Database->FindClass("gui::IObject")->GetName(), "gui::IObject");
    EXPECT_EQ(m_Database->FindClass("cplayer"), nullptr); // exact case
}

TEST_F(SymbolDatabaseTest, BasesOffsetsAndVirtualBases)
{
    SSourceBase virtualBase = Base("CShared", 99);
    virtualBase.m_Virtual = true;
    SSourceBase indirect = Base("CFar", 0);
    indirect.m_Virtual = true;
    indirect.m_Indirect = true;
    SSourceBase noOffset = Base("CLost", 0);
    noOffset.m_OffsetKnown = false;
    m_Source->m_Classes = {
        Class("CDerived", {Base("CMiddle", 16), virtualBase, indirect, noOffset, Base("std::list", 40)}),
        Class("CMiddle", {Base("CRoot", 8)}),
        Class("CRoot"),
        Class("CShared"),
        Class("CFar"),
        Class("CLost"),
    };
    ASSERT_TRUE(m_Database->Initialize());
    CSymbolClass* derived = m_Database->FindClass("CDerived");
    ASSERT_NE(derived, nullptr);
    ASSERT_EQ(derived->GetBases().size(), 3u); // middle, shared, the excluded one as null
    EXPECT_EQ(derived->GetBases()[0]->GetName(), "CMiddle");
    EXPECT_EQ(derived->GetBases()[1]->GetName(), "CShared");
    EXPECT_EQ(derived->GetBases()[2], nullptr);
    EXPECT_EQ(derived->GetBaseOffsets()[1], 0);
    EXPECT_EQ(m_Database->GetBaseOffset(derived, "CMiddle"), 16);
    EXPECT_EQ(m_Database->GetBaseOffset(derived, "CRoot"), 24);
    EXPECT_EQ(m_Database->GetBaseOffset(derived, "CFar"), 0);
    EXPECT_EQ(m_Database->GetBaseOffset(derived, ""), 0);
}

TEST_F(SymbolDatabaseTest, MembersAreReadOnceWithTheirRules)
{
    SSourceFunction noSignature = Function("CThing::Broken", "int", {});
    noSignature.m_SignatureKnown = false;
    SSourceFunction badParameter = Function("CThing::Odd", "int", {"int"});
    badParameter.m_ParametersKnown = false;
    SSourceFunction noAccess = Function("Closed", "int", {});
    noAccess.m_AccessKnown = false;
    m_Source->m_Classes = {Class("CThing")};
    m_Source->m_Members["CThing"] = {{Function("CThing::Add", "int", {"int", "float"}),
                                      Function("ns::CThing::Inline", "void", {}, false, 0),
                                      Function("CThing::GetRTTI", "void", {}), Function("__vecDelDtor", "void", {}),
                                      noSignature, badParameter, noAccess, Function("::Global", "void", {})},
                                     {Data("m_Health", "int", 8), Data("s_Count", "int", 0, true)}};
    ASSERT_TRUE(m_Database->Initialize());
    CSymbolClass* thing = m_Database->FindClass("CThing");
    ksl::vector<const SSymbolFunction*> functions;
    thing->ListFunctions(*m_Database->GetSource(), functions);
    ASSERT_EQ(functions.size(), 3u);
    EXPECT_EQ(functions[0]->GetSignature(), "int Add(int, float)");
    EXPECT_EQ(functions[0]->m_Address, 0x1000u);
    EXPECT_EQ(functions[1]->m_Name, "Inline");
    EXPECT_EQ(functions[1]->m_Address, 0u); // no code of its own
    EXPECT_EQ(functions[2]->m_Name, "::Global");
    ksl::vector<const ksl::string*> fields;
    thing->ListFields(*m_Database->GetSource(), fields);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(*fields[0], "s_Count");
    EXPECT_EQ(*fields[1], "m_Health");
    EXPECT_EQ(m_Source->m_MemberReads, 1);
}

TEST_F(SymbolDatabaseTest, FieldsAreFoundInBases)
{
    m_Source->m_Classes = {Class("CChild", {Base("CParent", 32)}), Class("CParent")};
    m_Source->m_Members["CChild"] = {{}, {Data("m_Own", "float", 4)}};
    m_Source->m_Members["CParent"] = {{}, {Data("m_Inherited", "class vec3", 12), Data("s_All", "int", 0, true)}};
    ASSERT_TRUE(m_Database->Initialize());
    CSymbolClass* child = m_Database->FindClass("CChild");
    ksl::string owner;
    const SSymbolField* field = child->FindField(*m_Database->GetSource(), "m_Inherited", owner);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(owner, "CParent");
    EXPECT_EQ(field->m_Offset, 12);
    EXPECT_NE(child->FindStaticField(*m_Database->GetSource(), "s_All", owner), nullptr);
    EXPECT_EQ(child->FindField(*m_Database->GetSource(), "m_Missing", owner), nullptr);
}

TEST_F(SymbolDatabaseTest, FunctionChoiceNearestOrMostDerived)
{
    m_Source->m_Classes = {Class("CLeaf", {Base("CMid", 8)}), Class("CMid", {Base("CTop", 4)}), Class("CTop")};
    m_Source->m_Members["CLeaf"] = {{Function("Update", "void", {"float"}, true), Function("Plain", "int", {})}, {}};
    m_Source->m_Members["CMid"] = {
        {Function("Update", "void", {"float"}, true), Function("Plain", "int", {}), Function("Only", "int", {"int"})},
        {}};
    m_Source->m_Members["CTop"] = {{Function("Update", "void", {"float"}, true)}, {}};
    ASSERT_TRUE(m_Database->Initialize());
    ISymbolSource& source = *m_Database->GetSource();
    CSymbolClass* leaf = m_Database->FindClass("CLeaf");
    ksl::string owner;
    const SSymbolFunction* update = leaf->FindFunction(source, "Update", 1, owner);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(owner, "CTop"); // the leaf's override, declared deepest in the top class
    const SSymbolFunction* plain = leaf->FindFunction(source, "Plain", 0, owner);
    EXPECT_EQ(owner, "CLeaf");
    EXPECT_FALSE(plain->m_Virtual);
    EXPECT_NE(leaf->FindFunction(source, "Only", 1, owner), nullptr);
    EXPECT_EQ(owner, "CMid");
    EXPECT_EQ(leaf->FindFunction(source, "Only", 2, owner), nullptr); // wrong arity
}

TEST_F(SymbolDatabaseTest, CompletionTable)
{
    m_Source->m_Classes = {Class("CCar", {Base("CVehicle", 0)}), Class("CVehicle")};
    m_Source->m_Members["CCar"] = {{Function("SetSpeed", "void", {"float"}), Function("SetGear", "void", {"int"})},
                                   {Data("m_Speed", "float", 4), Data("s_Cars", "int", 0, true)}};
    m_Source->m_Members["CVehicle"] = {{Function("Stop", "void", {})}, {Data("m_Seats", "int", 8)}};
    using V = std::vector<std::string>;
    EXPECT_EQ(Complete("CCar", ""), V{});
    EXPECT_EQ(Complete("CCar", "set"), (V{"SetSpeed", "SetGear"}));
    EXPECT_EQ(Complete("CCar", "SETSPEED"), (V{"SetSpeed(float)", "SetSpeed("}));
    EXPECT_EQ(Complete("CCar", "m_s"), (V{"m_Speed", "m_Seats"}));
    EXPECT_EQ(Complete("CCar", "m_s", false), V{});
    EXPECT_EQ(Complete("CCar", "s"), (V{"SetSpeed", "SetGear", "s_Cars", "Stop"}));
    EXPECT_EQ(Complete("CTruck", "s"), V{});
}

TEST_F(SymbolDatabaseTest, ClearForgetsTheCatalogueOnly)
{
    m_Source->m_Classes = {Class("CA")};
    ASSERT_TRUE(m_Database->Initialize());
    ASSERT_NE(m_Database->FindClass("CA"), nullptr);
    m_Database->Clear();
    EXPECT_EQ(m_Database->GetClassCount(), 0u);
    EXPECT_EQ(m_Database->FindClass("CA"), nullptr);
    ASSERT_TRUE(m_Database->Initialize());
    EXPECT_NE(m_Database->FindClass("CA"), nullptr);
    EXPECT_EQ(m_Source->m_Loads, 1);
}
