// Game texts: text scripts, platform blocks and character codes.
#include "enginecore/kernel/LocText.h"
#include "enginecore/kernel/StringHash.h"

#include "FsRoot.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/WholeFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Str(const ksl::wstring& text)
{
    return std::u16string(text.c_str(), text.length());
}

} // namespace

TEST(LocText, CharacterCodes)
{
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"A&ascii(66)C", u"ABC"},
        {u"&ascii(65)&ascii(66)", u"AB"},
        {u"&ascii(65", u"A"},
        {u"&ascii(38)ascii(65)", u"A"},
        {u"x&ascii(0)y", u"xy"},
        {u"x&ascii(99999999999)y", u"xy"},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(ExpandCharacterCodes(c.text)), std::u16string(c.expected));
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
                               "String(\"" + key99 + "\", \"long\")\n"
                               "String(\"" + key100 + "\", \"too long\")\n"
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
