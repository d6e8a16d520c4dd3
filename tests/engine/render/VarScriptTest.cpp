// Variable scripts and frame scripts.
#include "VarFixture.h"

#include "FsRoot.h"
#include "LogCapture.h"

#include <string>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

class RenderVarScripts : public RenderVars {
protected:
    void SetUp() override
    {
        RenderVars::SetUp();
        Write("varlist.scr", "VarInt(\"count\", 3)\nVarFloat(\"fog\", 0.5)\nVarString(\"sky\", \"blue\")\n"
                             "VarVec3(\"sun\", [1, 2, 3])\nVarVec4(\"tint\", [1, 2, 3, 4])\n");
        Write("level.scr", "VarFloat(\"fog\", 0.75)\nVarInt(\"levelonly\", 9)\n");
        // The file system lists its files when it starts.
        Write("frame_script.scr", "sub main() {\n"
                                  "  set(\"FOG\", 2.0 * 3.0);\n"
                                  "  SET(\"count\", 4 + 1);\n"
                                  "  set(\"intasfloat\", 7);\n"
                                  "  set(\"later\", 1.0);\n"
                                  "  set(\"fog\", true);\n"
                                  "  set(\"fog\");\n"
                                  "  other(\"fog\", 1.0);\n"
                                  "}\n");
        Write("nomain.scr", "sub other() { set(\"fog\", 1.0); }\n");
        ASSERT_TRUE(m_Fs.Start(0));
    }
    void Write(const std::string& name, const std::string& text) { fstest::write_file(m_Fs.Root() + name, text); }

    fstest::CFsRoot m_Fs;
};

TEST_F(RenderVarScripts, LoadsCountAndUnloadsKeepTheVariables)
{
    {
        CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
        ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "varlist.scr")) << log.Text();
    }
    EXPECT_STREQ(g_VarMgr->GetVarAsText("count", m_Set).c_str(), "3");
    EXPECT_STREQ(g_VarMgr->GetVarAsText("fog", m_Set).c_str(), "0.500000");
    EXPECT_STREQ(g_VarMgr->GetVarAsText("sky", m_Set).c_str(), "blue");
    EXPECT_STREQ(g_VarMgr->GetVarAsText("sun", m_Set).c_str(), "1.000000 2.000000 3.000000");
    EXPECT_STREQ(g_VarMgr->GetVarAsText("tint", m_Set).c_str(), "1.000000 2.000000 3.000000 4.000000");
    EXPECT_STREQ(g_VarMgr->GetCurrentScriptPath(), "varlist.scr");

    // A second load only counts: an edited file is not read again.
    Write("varlist.scr", "VarInt(\"count\", 30)\n");
    ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "VARLIST.scr"));
    EXPECT_EQ(g_VarMgr->GetScriptLoadCount("varlist.scr"), 2u);
    EXPECT_STREQ(g_VarMgr->GetVarAsText("count", m_Set).c_str(), "3");

    EXPECT_TRUE(g_VarMgr->UnloadScripted("varlist.scr"));
    EXPECT_EQ(g_VarMgr->GetScriptLoadCount("varlist.scr"), 1u);
    EXPECT_TRUE(g_VarMgr->UnloadScripted(nullptr)) << "null: the script loaded last";
    EXPECT_EQ(g_VarMgr->GetScriptLoadCount("varlist.scr"), 0u);
    EXPECT_STREQ(g_VarMgr->GetVarAsText("fog", m_Set).c_str(), "0.500000") << "variables stay";

    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    EXPECT_FALSE(g_VarMgr->UnloadScripted("varlist.scr"));
    EXPECT_TRUE(log.Contains("CVarMgr::UnloadScripted(..): unable to unload script: 'varlist.scr' not on list!"))
        << log.Text();
}

TEST_F(RenderVarScripts, ProblemsAreLoggedAndNothingIsLost)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "varlist.scr"));
    EXPECT_FALSE(g_VarMgr->LoadScripted(m_Set, "missing.scr"));
    EXPECT_TRUE(log.Contains("CVarMgr::LoadScripted(..): unable to parse file: missing.scr")) << log.Text();
    EXPECT_STREQ(g_VarMgr->GetCurrentScriptPath(), "");
    EXPECT_FALSE(g_VarMgr->ReloadScripted(m_Set, "level.scr"));
    EXPECT_TRUE(log.Contains("CVarMgr::ReloadScripted(..): unable to reload: 'level.scr' not on list!"));
    const std::string longPath(400, 'p');
    EXPECT_FALSE(g_VarMgr->LoadScripted(m_Set, longPath.c_str()));

    // A declared variable that has gone: one line per name, the unload counts.
    g_VarMgr->RemoveVar("count", EVarType::INT);
    EXPECT_TRUE(g_VarMgr->UnloadScripted("varlist.scr"));
    EXPECT_TRUE(log.Contains("CVarMgr::UnloadScripted(..): unable to unregister int variable: count, not found!"));
    EXPECT_TRUE(log.Contains("CVarMgr::UnloadScripted(..): unable to unload script file: varlist.scr"));
    EXPECT_EQ(g_VarMgr->GetScriptLoadCount("varlist.scr"), 0u);

    // An unreadable file at unload drops its record whatever its count.
    ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "level.scr"));
    ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "level.scr"));
    Write("level.scr", "VarInt(\"broken\"");
    EXPECT_FALSE(g_VarMgr->UnloadScripted("level.scr"));
    EXPECT_EQ(g_VarMgr->GetScriptLoadCount("level.scr"), 0u);
}

TEST_F(RenderVarScripts, OnlyOverwritableVariablesTakeScriptValues)
{
    CVarFloat* fog = new CVarFloat();
    ASSERT_TRUE(fog->InitInSet("fog", 9.0f, m_Set));
    fog->m_Flags = 0;
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "varlist.scr"));
    EXPECT_FLOAT_EQ(fog->Read(m_Set), 9.0f);
    EXPECT_TRUE(log.Contains("CVarMgr::LoadScripted(..): Unable to overwrite _T variable: fog")) << log.Text();

    fog->m_Flags = FVar::OVERWRITABLE;
    const int32_t refs = fog->m_RefCount;
    ASSERT_TRUE(g_VarMgr->LoadScripted(nullptr, "level.scr"));
    EXPECT_FLOAT_EQ(fog->Read(m_Set), 0.75f) << "null set: every set";
    EXPECT_EQ(fog->m_RefCount, refs + 1) << "an overwrite takes a reference";
}

TEST_F(RenderVarScripts, ReloadWritesKnownNamesOnly)
{
    ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "level.scr"));
    CVarFloat* fog = static_cast<CVarFloat*>(g_VarMgr->FindVar("fog", EVarType::FLOAT, false));
    ASSERT_NE(fog, nullptr);
    const int32_t refs = fog->m_RefCount;
    fog->m_Flags = 0; // reloading ignores the flag
    Write("level.scr", "VarFloat(\"fog\", 0.25)\nVarInt(\"newname\", 1)\n");
    EXPECT_TRUE(g_VarMgr->ReloadScripted(m_Set, "level.scr"));
    EXPECT_FLOAT_EQ(fog->Read(m_Set), 0.25f);
    EXPECT_EQ(fog->m_RefCount, refs);
    EXPECT_EQ(g_VarMgr->FindAnyVar("newname", false), nullptr) << "a reload creates nothing";

    ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "varlist.scr"));
    Write("level.scr", "VarFloat(\"fog\", 0.125)\n");
    Write("varlist.scr", "VarFloat(\"fog\", 0.5)\n");
    EXPECT_TRUE(g_VarMgr->ReloadAllScripted());
    EXPECT_FLOAT_EQ(fog->Read(m_Set), 0.5f) << "records run in load order: varlist.scr last";
}

TEST_F(RenderVarScripts, FrameScriptsBindSetCallsToVariables)
{
    CVarFloat* fog = new CVarFloat();
    ASSERT_TRUE(fog->InitInSet("fog", 0.0f, m_Set));
    CVarInt* count = new CVarInt();
    ASSERT_TRUE(count->InitInSet("count", 0, m_Set));
    CVarFloat* asFloat = new CVarFloat();
    ASSERT_TRUE(asFloat->InitInSet("intasfloat", 0.0f, m_Set));
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    g_VarMgr->LoadFrameScript(0, "frame_script.scr");
    CRenderScript* script = g_VarMgr->GetFrameScript(0);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetItemCount(), 2u) << log.Text();
    EXPECT_TRUE(log.Contains("[FrameScript] Unknown var 'intasfloat' in 'frame_script.scr'")) << log.Text();
    EXPECT_TRUE(log.Contains("[FrameScript] Unknown var 'later' in 'frame_script.scr'"));
    EXPECT_TRUE(log.Contains("[FrameScript] Unsupported type in 'frame_script.scr' for 'fog' var"));
    EXPECT_EQ(g_VarMgr->GetFrameScript(4), nullptr);

    script->Execute(nullptr, m_Set);
    EXPECT_FLOAT_EQ(fog->Read(m_Set), 6.0f);
    EXPECT_EQ(count->Read(m_Set), 5);
    EXPECT_FLOAT_EQ(asFloat->Read(m_Set), 0.0f);

    // A variable registered after the load is written only after a reload.
    CVarFloat* later = new CVarFloat();
    ASSERT_TRUE(later->InitInSet("later", 0.0f, m_Set));
    script->Execute(nullptr, m_Set);
    EXPECT_FLOAT_EQ(later->Read(m_Set), 0.0f);
    script->Reload();
    EXPECT_EQ(script->GetItemCount(), 3u);
    script->Execute(nullptr, m_Set);
    EXPECT_FLOAT_EQ(later->Read(m_Set), 1.0f);

    // The script keeps its variables alive while their owner lets go.
    const int32_t refs = count->m_RefCount;
    EXPECT_TRUE(g_VarMgr->RemoveVar("count", EVarType::INT));
    EXPECT_EQ(count->m_RefCount, refs - 1);
    script->Execute(nullptr, m_Set);
    EXPECT_EQ(count->Read(m_Set), 5);

    // An unreadable file or one without "main" leaves the script empty.
    g_VarMgr->LoadFrameScript(1, "nomain.scr");
    EXPECT_EQ(g_VarMgr->GetFrameScript(1)->GetItemCount(), 0u);
    EXPECT_STREQ(g_VarMgr->GetFrameScript(1)->GetPath(), "");
    g_VarMgr->LoadFrameScript(2, "absent.scr");
    EXPECT_EQ(g_VarMgr->GetFrameScript(2)->GetItemCount(), 0u);
}
