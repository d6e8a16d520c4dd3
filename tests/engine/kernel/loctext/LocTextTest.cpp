// Game texts: the choice between the compiled table and the text scripts,
// text scripts, platform blocks and character codes.
#include "enginecore/kernel/LocText.h"
#include "enginecore/kernel/StringHash.h"

#include "FsRoot.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::u16string Str(const ksl::wstring& text) { return std::u16string(text.c_str(), text.length()); }

} // namespace

TEST(LocText, CharacterCodes)
{
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"A&ascii(66)C", u"ABC"},      {u"&ascii(65)&ascii(66)", u"AB"}, {u"&ascii(65", u"A"},
        {u"&ascii(38)ascii(65)", u"A"}, {u"x&ascii(0)y", u"xy"},          {u"x&ascii(99999999999)y", u"xy"},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(ExpandCharacterCodes(c.text)), std::u16string(c.expected));
}

// The compiled table, when it loads, takes "texts_temp.scr" over it;
// without it "texts.scr" alone gives the texts, first text of a key first.
TEST(LocText, GameTextsChooseTheirSources)
{
    fstest::CFsRoot root;
    ASSERT_TRUE(root.Start());
    Subst_Clear();
    Subst_Add("Both", u"compiled", true);
    Subst_Add("Bin", u"bin only", true);
    ASSERT_TRUE(Subst_Save("table.bin"));
    void* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(fs::load_binary_file(&data, &size, "table.bin"));
    const std::string compiled(static_cast<const char*>(data), size_t(size));
    std::free(data);
    const std::string texts = "String(\"Both\", \"texts\")\nString(\"Both\", \"texts again\")\n"
                              "String(\"Script\", \"texts\")\n";
    const std::string temp = "String(\"Both\", \"temp\")\nString(\"Temp\", \"temp\")\n";

    struct Case {
        const char* what;
        std::string bin; // empty: no compiled table
        bool withTexts;
        bool withTemp;
        // Expected texts of Both, Bin, Script, Temp ("" for no entry).
        std::u16string both, bin_, script, temp_;
    };
    const Case cases[] = {
        {"table and both scripts", compiled, true, true, u"temp", u"bin only", u"", u"temp"},
        {"table without the temporary script", compiled, true, false, u"compiled", u"bin only", u"", u""},
        {"no table", "", true, true, u"texts", u"", u"texts", u""},
        // A table cut short counts as missing: nothing of it stays behind.
        {"damaged table", compiled.substr(0, compiled.size() - 1), true, true, u"texts", u"", u"texts", u""},
        {"nothing", "", false, true, u"", u"", u"", u""},
    };
    auto text = [](const char* key) {
        return Subst_Find(key) != nullptr ? std::u16string(Subst_Lookup(key)) : std::u16string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::rem_file("common_texts_all.bin");
        fs::rem_file("texts.scr");
        fs::rem_file("texts_temp.scr");
        if (!c.bin.empty()) {
            ASSERT_TRUE(fs::save_binary_file(c.bin.data(), c.bin.size(), "common_texts_all.bin"));
        }
        if (c.withTexts) {
            ASSERT_TRUE(fs::save_binary_file(texts.data(), texts.size(), "texts.scr"));
        }
        if (c.withTemp) {
            ASSERT_TRUE(fs::save_binary_file(temp.data(), temp.size(), "texts_temp.scr"));
        }
        Subst_Add("Stale", u"from before", true);
        LoadGameTexts();
        EXPECT_EQ(text("Both"), c.both);
        EXPECT_EQ(text("Bin"), c.bin_);
        EXPECT_EQ(text("Script"), c.script);
        EXPECT_EQ(text("Temp"), c.temp_);
        EXPECT_EQ(Subst_Find("Stale"), nullptr);
    }
    Subst_Clear();
}

TEST(LocText, TextScriptWithPlatformBlocks)
{
    Subst_Clear();
    // The script is opened by name through the file system.
    fstest::CFsRoot root;
    ASSERT_TRUE(root.Start());
    const std::string path = "loctext.scr";
    const std::string key99(99, 'k');
    const std::string key100(100, 'q');
    const std::string script = "String(\"Hello\", \"Hi &ascii(33)\")\n"
                               "String(\"Hello\", \"second\")\n"
                               "PlatformSpecific(\"PC\") { String(\"Plat\", \"pc text\") }\n"
                               "PlatformSpecific(\"ps3\") { String(\"Other\", \"no\") }\n"
                               "String(\"" +
                               key99 +
                               "\", \"long\")\n"
                               "String(\"" +
                               key100 +
                               "\", \"too long\")\n"
                               "String(5, \"not a key\")\n"
                               "Unrelated(1)\n";
    ASSERT_TRUE(fs::save_binary_file(script.data(), script.size(), path.c_str()));
    EXPECT_EQ(LoadTextScript(path.c_str(), false), 1);
    EXPECT_EQ(std::u16string(Subst_Lookup("hello")), u"Hi !");
    EXPECT_EQ(std::u16string(Subst_Lookup("plat")), u"pc text");
    EXPECT_EQ(Subst_Find("Other"), nullptr);
    EXPECT_NE(Subst_Find(key99.c_str()), nullptr);
    EXPECT_EQ(Subst_Find(key100.c_str()), nullptr);
    EXPECT_EQ(Subst_GetCount(), 3u);
    EXPECT_EQ(Str(TranslateKey("&Hello& there")), u"Hi ! there");
    EXPECT_EQ(Str(TranslateText(u"")), u"");
    fs::rem_file(path.c_str());
    EXPECT_EQ(LoadTextScript(path.c_str(), false), 0);
    Subst_Clear();
}

#include "enginecore/kernel/Validator.h"
#include "vfsys/StartupValidator.h"
#include "vfsys/script/ParserWrapper.h"

TEST(StartupValidator, ScriptErrorsAreRecorded)
{
    ValidatorCreateStartup();
    ASSERT_NE(g_StartupValidator, nullptr);
    EXPECT_EQ(Parser_GetTreeFromStringDef("T(7;)", "!T(i)"), nullptr);
    const CValidator* validator = g_StartupValidator;
    ASSERT_EQ(validator->GetIssueCount(), 1u);
    EXPECT_STREQ(validator->GetIssue(0).m_Location.c_str(), ", ln 2");
    EXPECT_STREQ(validator->GetIssue(0).m_Text.c_str(), "T(7;): invalid termination of integer");
    EXPECT_STREQ(validator->GetIssue(0).m_Template->m_Name.c_str(), "CTCParse error");
    EXPECT_EQ(validator->GetIssue(0).m_Template->m_Severity, 1);
    ValidatorDestroyStartup();
    EXPECT_EQ(g_StartupValidator, nullptr);
}
