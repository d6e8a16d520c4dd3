// The localised text table: translation, the pool, the texts file.
#include "enginecore/kernel/StringHash.h"

#include "FsRoot.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/WholeFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Translate(const char16_t* text)
{
    const ksl::wstring out = Subst_Translate(text, 0);
    return std::u16string(out.c_str(), out.length());
}

// Texts files are opened by name through the file system, started on a
// fresh root folder for each test.
class StringHash : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Fs.Start());
        Subst_Clear();
    }
    void TearDown() override { Subst_Clear(); }

    fstest::CFsRoot m_Fs;
};

// A name in the file system's root folder.
std::string TempPath(const char* name) { return std::string("stringhash_") + name; }

void WriteBytes(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(fs::save_binary_file(bytes.data(), bytes.size(), path.c_str()));
}

} // namespace

TEST_F(StringHash, TranslateCases)
{
    Subst_Add("GREETING", u"Hello", false);
    Subst_Add("nested", u"<&GREETING&>", false);
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"&GREETING&, world", u"Hello, world"},
        {u"&greeting&, world", u"Hello, world"},
        {u"A && B", u"A && B"},
        {u"50&", u"50&"},
        {u"&&GREETING&", u"&Hello"},
        {u"&missing&!", u" !"},
        {u"&nested&", u"<Hello>"},
        {u"no keys", u"no keys"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).c_str());
        EXPECT_EQ(Translate(c.text), std::u16string(c.expected));
    }
}

TEST_F(StringHash, SelfReferenceStopsAfterSixteenLevels)
{
    Subst_Add("LOOP", u"x&LOOP&", false);
    EXPECT_EQ(Translate(u"&LOOP&"), std::u16string(16, u'x'));
}

TEST_F(StringHash, ExplodingReferencesAreCapped)
{
    // Each level doubles the text: without a cap 2^16 copies and more.
    Subst_Add("B", u"&B&&B&&B&&B&0123456789", false);
    const ksl::wstring out = Subst_Translate(u"&B&", 0);
    EXPECT_LE(out.length(), SUBST_MAX_TRANSLATION);
    EXPECT_GT(out.length(), 0u);
}

TEST_F(StringHash, AddReplaceRemoveAndPool)
{
    Subst_Add("Key", u"one", false);
    Subst_Add("KEY", u"two", false);
    EXPECT_EQ(std::u16string(Subst_Lookup("key")), u"one");
    Subst_Add("KEY", u"two", true);
    EXPECT_EQ(std::u16string(Subst_Lookup("key")), u"two");
    Subst_Add("", u"x", true);
    Subst_Add("nothing", nullptr, true);
    EXPECT_EQ(Subst_GetCount(), 1u);
    EXPECT_EQ(std::u16string(Subst_Lookup("absent")), u" ");

    for (int i = 0; i < 1000; ++i)
        Subst_Add(("k" + std::to_string(i)).c_str(), u"v", false);
    EXPECT_GE(Subst_GetBlockCount(), 4u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(Subst_Remove(("k" + std::to_string(i)).c_str()));
    EXPECT_TRUE(Subst_Remove("key"));
    EXPECT_FALSE(Subst_Remove("key"));
    EXPECT_EQ(Subst_GetCount(), 0u);
    EXPECT_EQ(Subst_GetBlockCount(), 1u);
}

TEST_F(StringHash, CollectByWords)
{
    Subst_Add("Menu_Main_Title", u"a", false);
    Subst_Add("TITLE_menu_x", u"b", false);
    Subst_Add("Menu_Other", u"c", false);
    ksl::vector<ksl::pair<ksl::string, ksl::wstring>> out;
    Subst_Collect(out, "menu title");
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    Subst_Collect(out, nullptr);
    EXPECT_EQ(out.size(), 3u);
}

TEST_F(StringHash, SaveLoadRoundTrip)
{
    Subst_Add("First", u"Erste", false);
    Subst_Add("Second", u"Zw\u00f6lf \u0416", false);
    Subst_Add("Empty", u"", false);
    const std::string path = TempPath("round.bin");
    ASSERT_TRUE(Subst_Save(path.c_str()));
    Subst_Clear();
    ASSERT_TRUE(Subst_Load(path.c_str(), true));
    EXPECT_EQ(Subst_GetCount(), 3u);
    EXPECT_EQ(std::u16string(Subst_Lookup("second")), u"Zw\u00f6lf \u0416");
    EXPECT_EQ(std::u16string(Subst_Lookup("EMPTY")), u"");

    // Loaded over a filled table, the file's texts replace the table's.
    Subst_Add("First", u"changed", true);
    ASSERT_TRUE(Subst_Load(path.c_str(), false));
    EXPECT_EQ(std::u16string(Subst_Lookup("first")), u"Erste");

    EXPECT_TRUE(Subst_RemoveListed(path.c_str()));
    EXPECT_EQ(Subst_GetCount(), 0u);
    fs::rem_file(path.c_str());
}

TEST_F(StringHash, SaveRefusesTextsTheFormatCannotHold)
{
    const std::u16string huge(SUBST_MAX_TEXT + 1, u'x');
    Subst_Add("Huge", huge.c_str(), false);
    Subst_Add("Fine", u"ok", false);
    const std::string path = TempPath("huge.bin");
    EXPECT_FALSE(Subst_Save(path.c_str()));
    Subst_Clear();
    ASSERT_TRUE(Subst_Load(path.c_str(), true));
    EXPECT_EQ(Subst_GetCount(), 1u);
    EXPECT_EQ(Subst_Find("Huge"), nullptr);
    fs::rem_file(path.c_str());
}

TEST_F(StringHash, DamagedFilesStopWithAnError)
{
    auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const std::string good = u16(1) + "A" + u16(1) + std::string("x\0", 2);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        uint32_t entries;
    } cases[] = {
        {"one entry", u32(1) + u32(1) + good, true, 1},
        {"wrong version", u32(2) + u32(1) + good, false, 0},
        {"count beyond data", u32(1) + u32(5) + good, false, 1},
        {"name cut short", u32(1) + u32(1) + u16(10) + "AB", false, 0},
        {"text cut short", u32(1) + u32(1) + u16(1) + "A" + u16(4) + "xx", false, 0},
        {"negative count", u32(1) + u32(0xFFFFFFFFu) + good, true, 0},
        {"empty file", "", false, 0},
        {"oversized name skipped", u32(1) + u32(2) + u16(2000) + std::string(2000, 'n') + u16(1) + "yy" + good, true,
         1},
    };
    const std::string path = TempPath("damaged.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        EXPECT_EQ(Subst_Load(path.c_str(), true), c.ok);
        EXPECT_EQ(Subst_GetCount(), c.entries);
    }
    fs::rem_file(path.c_str());
    EXPECT_FALSE(Subst_Load("/nonexistent/texts.bin", true));
}
