// Variable rows of the services table over a fresh variable manager: reads by
// name and by handle, references taken by finds and given back by releases.
#include "../render/VarFixture.h"

#include "enginecore/render/vars/Var.h"
#include "enginecore/services/Tools.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

class ToolsVarSets : public RenderVars {
protected:
    ITools m_Tools;
};

TEST_F(ToolsVarSets, ValuesByNameAndByHandle)
{
    CVarInt* count = new CVarInt();
    ASSERT_TRUE(count->InitInSet("Count", 4, m_Set));
    CVarVec3* dir = new CVarVec3();
    ASSERT_TRUE(dir->InitInSet("dir", vec3(1, 2, 3), m_Set));
    CVarString* label = new CVarString();
    ASSERT_TRUE(label->InitInSet("label", "first", m_Set));

    EXPECT_TRUE(m_Tools.IsVariableDeclared("COUNT"));
    EXPECT_EQ(m_Tools.GetIntVariable("count", m_Set), 4);
    EXPECT_TRUE(m_Tools.SetIntVariable("count", 9, m_Set));
    EXPECT_EQ(m_Tools.GetIntVariable("count", m_Set), 9);
    EXPECT_EQ(m_Tools.GetVec3Variable("dir", m_Set).z, 3.0f);
    EXPECT_STREQ(m_Tools.GetStringVariable("label", m_Set).c_str(), "first");

    CVar* handle = m_Tools.FindIntVariable("count");
    ASSERT_EQ(handle, count);
    m_Tools.SetIntVariableByHandle(handle, 11, m_Set);
    EXPECT_EQ(m_Tools.GetIntVariableByHandle(handle, m_Set), 11);
    m_Tools.SetIntVariableByHandle(handle, 12, nullptr); // every set
    EXPECT_EQ(m_Tools.GetIntVariableByHandle(handle, m_Set), 12);
    // A handle of another type is not read or written as this one.
    EXPECT_EQ(m_Tools.GetFloatVariableByHandle(handle, m_Set), 0.0f);
    m_Tools.SetVec3VariableByHandle(handle, vec3(5, 5, 5), m_Set);
    EXPECT_EQ(m_Tools.GetIntVariableByHandle(handle, m_Set), 12);
    m_Tools.ReleaseVariableInt(handle);
    EXPECT_EQ(m_Tools.GetIntVariableByHandle(nullptr, m_Set), 0);
    m_Tools.SetStringVariableByHandle(label, "second", m_Set);
    EXPECT_STREQ(m_Tools.GetStringVariableByHandle(label, m_Set).c_str(), "second");
}

TEST_F(ToolsVarSets, UndeclaredNamesLogAndReadZero)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    EXPECT_EQ(m_Tools.GetFloatVariable("nothing", m_Set), 0.0f);
    EXPECT_TRUE(log.Contains("Undeclared variable <nothing>"));
    EXPECT_TRUE(m_Tools.GetStringVariable("nothing", m_Set).empty());
    EXPECT_EQ(m_Tools.FindVec4Variable("nothing"), nullptr);
    EXPECT_FALSE(m_Tools.SetFloatVariable("nothing", 1.0f, m_Set));
}

TEST_F(ToolsVarSets, FindsTakeReferencesThatReleasesGiveBack)
{
    CVarFloat* speed = new CVarFloat();
    ASSERT_TRUE(speed->InitInSet("speed", 1.0f, m_Set));
    const int32_t initial = speed->m_RefCount;
    CVar* a = m_Tools.FindFloatVariable("speed");
    CVar* b = m_Tools.FindFloatVariable("speed");
    EXPECT_EQ(speed->m_RefCount, initial + 2);
    EXPECT_EQ(m_Tools.AddVariableRefFloat(a), a);
    EXPECT_EQ(speed->m_RefCount, initial + 3);
    m_Tools.ReleaseVariableFloat(a);
    m_Tools.ReleaseVariableFloat(b);
    m_Tools.ReleaseVariableFloat(a);
    EXPECT_EQ(speed->m_RefCount, initial);
    EXPECT_TRUE(m_Tools.IsVariableDeclared("speed"));
}

} // namespace
