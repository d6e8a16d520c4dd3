// Whole-file helpers: loads and saves, the caller's buffer capacity, wide
// text, copies that fail part way, renames, backup rotation.
#include "vfsys/fs/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FsTestEnv.h"
#include "vfsys/fs/Open.h"

namespace {

namespace stdfs = std::filesystem;
using fstest::read_file;
using fstest::write_file;

class WholeFileTest : public fstest::CFsFixture {};

TEST_F(WholeFileTest, TextFiles)
{
    write_file(m_Dir / "Root/empty.txt", "");
    write_file(m_Dir / "Root/text.txt", "line one\nline two");
    Start();

    ksl::string_base<char> text("unchanged");
    EXPECT_TRUE(fs::load_text_file(text, "empty.txt"));
    EXPECT_STREQ(text.c_str(), "unchanged");
    EXPECT_FALSE(fs::load_text_file(text, "missing.txt"));
    EXPECT_STREQ(text.c_str(), "unchanged");
    EXPECT_TRUE(fs::load_text_file(text, "TEXT.txt"));
    EXPECT_STREQ(text.c_str(), "line one\nline two");

    EXPECT_TRUE(fs::save_text_file(ksl::string_base<char>("saved"), "out/saved.txt"));
    EXPECT_EQ(read_file(m_Dir / "Root/out/saved.txt"), "saved");

    EXPECT_TRUE(fs::save_text_file(ksl::string_base<char>("stamped"), "report", "log", "logs"));
    FS_NAME* found = fs::search("logs", "report_*.log", true, false);
    const std::vector<std::string> names = fstest::names_of(found);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), std::string("logs/report_YYYYMMDD_hhmmss.log").size());
}

TEST_F(WholeFileTest, BinaryFilesAndTheCallersBuffer)
{
    write_file(m_Dir / "Root/data.bin", std::string("\x01\x02\x03\x04\x05", 5));
    write_file(m_Dir / "Root/empty.bin", "");
    Start();

    void* buffer = reinterpret_cast<void*>(1);
    uint64_t size = 99;
    ASSERT_TRUE(fs::load_binary_file(&buffer, &size, "data.bin"));
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(buffer, "\x01\x02\x03\x04\x05", 5), 0);
    std::free(buffer);
    EXPECT_FALSE(fs::load_binary_file(&buffer, &size, "missing.bin"));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(fs::load_binary_file(&buffer, &size, "empty.bin"));
    EXPECT_EQ(size, 0u);
    std::free(buffer);

    void* whole = fs::read("data.bin", &size);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(size, 5u);
    std::free(whole);
    EXPECT_EQ(fs::read("missing.bin", &size), nullptr);
    EXPECT_EQ(size, 0u);

    // The caller's buffer: a file larger than it is not read at all.
    struct Case {
        uint64_t capacity;
        bool ok;
    } cases[] = {{5, true}, {8, true}, {4, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        char area[16];
        std::memset(area, 'G', sizeof(area));
        EXPECT_EQ(fs::read(area, c.capacity, "data.bin", &size), c.ok);
        EXPECT_EQ(size, 5u);
        for (uint64_t i = c.ok ? 5 : 0; i < sizeof(area); ++i)
            EXPECT_EQ(area[i], 'G') << i;
    }

    EXPECT_TRUE(fs::save_binary_file("\x00\xff", 2, "out.bin"));
    EXPECT_EQ(read_file(m_Dir / "Root/out.bin"), std::string("\x00\xff", 2));
}

TEST_F(WholeFileTest, WideText)
{
    write_file(m_Dir / "Root/utf16.txt", std::string("\xFF\xFE"
                                                     "A\x00\xAC\x20",
                                                     6));
    write_file(m_Dir / "Root/ansi.txt", "a\x80");
    write_file(m_Dir / "Root/one.txt", "x");
    write_file(m_Dir / "Root/empty.txt", "");
    Start();
    struct Case {
        const char* name;
        std::u16string expected;
    } cases[] = {
        {"utf16.txt", u"A\u20AC"},
        {"ansi.txt", u"a\u20AC"}, // Windows-1252 0x80 is the euro sign
        {"one.txt", u""},
        {"empty.txt", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char16_t* text = fs::load_wide_string(c.name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), c.expected);
        std::free(text);
    }
    EXPECT_EQ(fs::load_wide_string("missing.txt"), nullptr);

    EXPECT_TRUE(fs::save_wide_string(u"hi\u20AC", "wide.txt"));
    EXPECT_EQ(read_file(m_Dir / "Root/wide.txt"), std::string("\xFF\xFEh\x00i\x00\xAC\x20", 8));
}

TEST_F(WholeFileTest, CopyChecksEverything)
{
    write_file(m_Dir / "Root/src.txt", std::string(100000, 'x'));
    Start(FFSAddSourceFlags::RECURSIVE, true);

    EXPECT_TRUE(fs::copy("SRC.txt", "copies/dst.txt", 4096));
    EXPECT_EQ(read_file(m_Dir / "Root/copies/dst.txt"), std::string(100000, 'x'));

    m_Log.Clear();
    EXPECT_FALSE(fs::copy("missing.txt", "never.txt", 0));
    EXPECT_TRUE(m_Log.Has("ERROR [fs::copy] failed to open source file missing.txt -> never.txt\n"));
    EXPECT_FALSE(stdfs::exists(m_Dir / "Root/never.txt"));

    // The same file on both sides would be emptied before it is read.
    EXPECT_FALSE(fs::copy("src.txt", "SRC.TXT", 0));
    EXPECT_EQ(read_file(m_Dir / "Root/src.txt").size(), 100000u);

    // A destination that takes no bytes (a full disk): reported, and a rename
    // keeps its source.
    m_Log.Clear();
    EXPECT_FALSE(fs::copy("src.txt", "/dev/full", 0));
    EXPECT_TRUE(m_Log.Has("failed to copy the whole file"));
    EXPECT_FALSE(fs::rename("src.txt", "/dev/full", 0));
    EXPECT_EQ(read_file(m_Dir / "Root/src.txt").size(), 100000u);
    EXPECT_TRUE(fs::exists("src.txt"));

    EXPECT_FALSE(fs::rename("", "x", 0));
    EXPECT_TRUE(fs::rename("src.txt", "moved.txt", 0));
    EXPECT_FALSE(stdfs::exists(m_Dir / "Root/src.txt"));
    EXPECT_EQ(read_file(m_Dir / "Root/moved.txt").size(), 100000u);
}

TEST_F(WholeFileTest, CopyFolder)
{
    write_file(m_Dir / "Root/levels/a.lvl", "a");
    write_file(m_Dir / "Root/levels/sub/b.lvl", "b");
    write_file(m_Dir / "Root/levels/c.txt", "c");
    Start();
    EXPECT_TRUE(fs::copy_dir("levels", "backup", "*.lvl", 0));
    EXPECT_EQ(read_file(m_Dir / "Root/backup/a.lvl"), "a");
    EXPECT_EQ(read_file(m_Dir / "Root/backup/sub/b.lvl"), "b");
    EXPECT_FALSE(stdfs::exists(m_Dir / "Root/backup/c.txt"));
    EXPECT_TRUE(fs::copy_dir("nothing", "backup", nullptr, 0));
    EXPECT_FALSE(fs::copy_dir("", "backup", nullptr, 0));
}

TEST_F(WholeFileTest, BackupRotation)
{
    write_file(m_Dir / "Root/logs/game.log", "current");
    write_file(m_Dir / "Root/logs/game.log.bak", "newest");
    write_file(m_Dir / "Root/logs/game.log.ba1", "older");
    write_file(m_Dir / "Root/logs/game.log.ba2", "oldest");
    write_file(m_Dir / "Root/logs/game.log.ba3", "dropped");
    Start();
    EXPECT_TRUE(fs::create_backup_copy("logs/GAME.log"));
    EXPECT_FALSE(stdfs::exists(m_Dir / "Root/logs/game.log"));
    EXPECT_EQ(read_file(m_Dir / "Root/logs/game.log.bak"), "current");
    EXPECT_EQ(read_file(m_Dir / "Root/logs/game.log.ba1"), "newest");
    EXPECT_EQ(read_file(m_Dir / "Root/logs/game.log.ba2"), "older");
    EXPECT_EQ(read_file(m_Dir / "Root/logs/game.log.ba3"), "oldest");

    // Only .bak present: it becomes .ba1.
    write_file(m_Dir / "Root/solo.txt", "v2");
    write_file(m_Dir / "Root/solo.txt.bak", "v1");
    fs::refresh();
    EXPECT_TRUE(fs::create_backup_copy("solo.txt"));
    EXPECT_EQ(read_file(m_Dir / "Root/solo.txt.bak"), "v2");
    EXPECT_EQ(read_file(m_Dir / "Root/solo.txt.ba1"), "v1");
    EXPECT_FALSE(stdfs::exists(m_Dir / "Root/solo.txt.ba2"));

    EXPECT_FALSE(fs::create_backup_copy("missing.txt"));
    EXPECT_FALSE(fs::create_backup_copy(""));
}

TEST_F(WholeFileTest, BackupThatCannotBeWrittenKeepsTheFile)
{
    write_file(m_Dir / "Root/save.dat", "precious");
    stdfs::create_directories(m_Dir / "Root/save.dat.bak"); // a folder in the way
    Start();
    EXPECT_FALSE(fs::create_backup_copy("save.dat"));
    EXPECT_EQ(read_file(m_Dir / "Root/save.dat"), "precious");
    EXPECT_TRUE(fs::exists("save.dat"));
}

} // namespace
