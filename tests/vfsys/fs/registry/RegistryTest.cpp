// Start-up, the order of the registry, adding and removing sources, the
// merged folder tree, and the lifetime of sources with open files.
#include "vfsys/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FsTestEnv.h"
#include "vfsys/fs/Dir.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace {

using namespace FFSAddSourceFlags;
namespace stdfs = std::filesystem;
using fstest::read_all;
using fstest::write_file;

class RegistryTest : public fstest::CFsFixture {};

TEST_F(RegistryTest, StartUpChecksTheRootAndLogs)
{
    struct Case {
        const char* root;
        bool ok;
    } cases[] = {
        {"relative", false},
        {"data/game", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        m_Log.Clear();
        EXPECT_EQ(fs::init(c.root, 0, "out/cache", false, true, nullptr), c.ok);
        EXPECT_TRUE(m_Log.Has("[fs::init] Full path must be specified when calling fs::init()!"));
        EXPECT_FALSE(fs::is_initialized());
        EXPECT_STREQ(fs::write_path(), "");
        EXPECT_EQ(fs::open("x.txt", EFSMode::READ, FFSOpenFlags::NONE), nullptr);
    }

    // A root in mixed case with a final backslash: separators become "/",
    // the letters stay (folders are case-sensitive here), one final "/".
    stdfs::create_directories(m_Dir / "Game/Data");
    m_Log.Clear();
    const std::string given = m_Dir / "Game\\Data\\";
    ASSERT_TRUE(fs::init(given.c_str(), 0, "Out/Cache/", false, true, nullptr));
    EXPECT_TRUE(fs::is_initialized());
    EXPECT_EQ(std::string(fs::write_path()), m_Dir / "Game/Data/");
    EXPECT_STREQ(fs::get_cache_dir(), "out/cache/");
    EXPECT_TRUE(m_Log.Has("[fs::init] FileSystem cache is force disabled (unused).\n"));
    EXPECT_TRUE(m_Log.Has("[fs::init] Initializing fs from '" + given + "' ...\n"));
    EXPECT_TRUE(
        m_Log.Has("[fs::init] fs:init paths: '" + given + "' incoming, '" + (m_Dir / "Game/Data/") + "' built\n"));

    // A second start-up while running is refused.
    EXPECT_FALSE(fs::init(given.c_str(), 0, "out/cache", false, true, nullptr));
    fs::shutdown();
    EXPECT_FALSE(fs::is_initialized());
    fs::shutdown(); // nothing the second time
}

TEST_F(RegistryTest, RootThatCannotBeMountedEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = m_Dir / "missing";
    EXPECT_EXIT(
        {
            CrashShowMessageBox(false);
            fs::init(missing.c_str(), READ_ONLY, "out/cache", false, true, nullptr);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(RegistryTest, SourcesAreOrderedByType)
{
    write_file(m_Dir / "A/shared.txt", "A");
    write_file(m_Dir / "A/both.txt", "A");
    write_file(m_Dir / "B/shared.txt", "B");
    Start();
    const std::string a = m_Dir / "A/";
    const std::string b = m_Dir / "B/";

    struct Case {
        const char* what;
        uint32_t flagsOfSecond;
        std::string firstForShared;
    } cases[] = {
        {"before the same type", 0, b},
        {"after the same type", AFTER_SAME_TYPE, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        ASSERT_TRUE(fs::add_source(a.c_str(), 0));
        ASSERT_TRUE(fs::add_source(new fstest::CStubSource(EFSSourceType::TYPE_PACK, "/packs/", {"both.txt"}), 0));
        ASSERT_TRUE(fs::add_source(b.c_str(), c.flagsOfSecond));
        EXPECT_TRUE(m_Log.Has("Adding source '" + a + "' of type TYPE_DIR(3) with flags 0x00.\n"));
        EXPECT_TRUE(m_Log.Has("Adding source '/packs/' of type TYPE_PACK(1) with flags 0x00.\n"));

        // The pack comes before both folders whatever the order of adding.
        EXPECT_EQ(std::string(fs::get_source_name("both.txt").c_str()), "/packs/");
        EXPECT_EQ(std::string(fs::get_source_name("shared.txt").c_str()), c.firstForShared);
        EXPECT_EQ(read_all(fs::open("shared.txt", EFSMode::READ, FFSOpenFlags::NONE)),
                  c.firstForShared == a ? "A" : "B");
        fs::shutdown();
        Start();
    }
}

TEST_F(RegistryTest, AddingTheSamePathTwice)
{
    stdfs::create_directories(m_Dir / "A");
    Start();
    const std::string a = m_Dir / "A";
    EXPECT_TRUE(fs::add_source(a.c_str(), 0));
    m_Log.Clear();
    EXPECT_FALSE(fs::add_source((a + "/").c_str(), 0));
    EXPECT_TRUE(m_Log.Has("[fs::add_source] Source from path '" + a + "' already added.\n"));
    EXPECT_TRUE(fs::add_source(a.c_str(), SKIP_SAME_PATH_CHECK));
    EXPECT_TRUE(fs::source_exists(a.c_str()));
    EXPECT_TRUE(fs::source_exists((a + "/").c_str()));
    EXPECT_FALSE(fs::source_exists((m_Dir / "B").c_str()));
}

TEST_F(RegistryTest, AddSourceRefusals)
{
    Start();
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"relative/folder", "[fs::add_source] Cannot add source 'relative/folder'. It is not full path.\n"},
        // A pack name goes to the pack source, which cannot open a missing file.
        {"/data/packs/Main.PAK", "[CZip_dir::Mount] Pack '/data/packs/Main.PAK' cannot be opened.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_Log.Clear();
        EXPECT_FALSE(fs::add_source(c.path, 0));
        EXPECT_TRUE(m_Log.Has(c.message)) << m_Log.Text();
    }
    // A folder mounted read-only must exist.
    EXPECT_FALSE(fs::add_source((m_Dir / "missing").c_str(), READ_ONLY));
    EXPECT_FALSE(fs::add_source(static_cast<CFSSource*>(nullptr), 0));
}

TEST_F(RegistryTest, RemovingSources)
{
    write_file(m_Dir / "A/a.txt", "a");
    Start();
    const std::string a = m_Dir / "A";
    ASSERT_TRUE(fs::add_source(a.c_str(), 0));
    EXPECT_TRUE(fs::exists("a.txt"));
    EXPECT_FALSE(fs::rem_source((m_Dir / "B").c_str()));
    EXPECT_FALSE(fs::rem_source("relative"));
    EXPECT_TRUE(fs::rem_source((a + "/").c_str())); // the key is normalised the same way
    EXPECT_FALSE(fs::exists("a.txt"));
    // The root stays until shut-down.
    EXPECT_FALSE(fs::rem_source(Root().c_str()));
    EXPECT_TRUE(fs::is_initialized());
}

TEST_F(RegistryTest, SourceWithOpenFilesOutlivesItsRemoval)
{
    Start();
    bool destroyed = false;
    auto* stub = new fstest::CStubSource(EFSSourceType::TYPE_DIR, "/stub/", {"s.txt"}, &destroyed);
    ASSERT_TRUE(fs::add_source(stub, 0));
    SFsFile* h = fs::open("s.txt", EFSMode::READ, FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_SourceRef, stub);

    // Given back to the caller: refused while the file is open.
    m_Log.Clear();
    EXPECT_FALSE(fs::rem_source(static_cast<CFSSource*>(stub)));
    EXPECT_TRUE(m_Log.Has("has 1 open files; it stays registered"));

    // Removed by path: unregistered at once, deleted with its last file.
    EXPECT_TRUE(fs::rem_source("/stub"));
    EXPECT_FALSE(fs::exists("s.txt"));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(read_all(h), "stub:s.txt"); // closes it
    EXPECT_TRUE(destroyed);

    // The pointer form gives a source without open files back.
    bool second = false;
    auto* other = new fstest::CStubSource(EFSSourceType::TYPE_DIR, "/other/", {"o.txt"}, &second);
    ASSERT_TRUE(fs::add_source(other, 0));
    fs::close(fs::open("o.txt", EFSMode::READ, FFSOpenFlags::NONE));
    EXPECT_TRUE(fs::rem_source(static_cast<CFSSource*>(other)));
    EXPECT_FALSE(second);
    delete other;
    EXPECT_TRUE(second);
}

TEST_F(RegistryTest, ShutDownWithAnOpenFile)
{
    write_file(m_Dir / "Root/keep.txt", "still here");
    Start();
    SFsFile* h = fs::open("keep.txt", EFSMode::READ, FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    fs::shutdown();
    EXPECT_EQ(read_all(h), "still here");
}

TEST_F(RegistryTest, MergedFolderTree)
{
    write_file(m_Dir / "game/Data/maps/town/a.msh", "");
    write_file(m_Dir / "extra/Data/fx/b.fx", "");
    write_file(m_Dir / "other/Data/ui/c.ui", "");
    Start();
    ASSERT_TRUE(fs::add_source((m_Dir / "game/Data").c_str(), RECURSIVE | AS_SUBDIR | MERGE_DIR_TREE));
    ASSERT_TRUE(fs::add_source((m_Dir / "extra/Data").c_str(), RECURSIVE | AS_SUBDIR | MERGE_DIR_TREE));
    ASSERT_TRUE(fs::add_source((m_Dir / "other/Data").c_str(), RECURSIVE | AS_SUBDIR));

    EXPECT_NE(fs::search_dir("data/maps/town"), nullptr);
    EXPECT_NE(fs::search_dir("Data/FX/"), nullptr);
    EXPECT_EQ(fs::search_dir("data/ui"), nullptr); // not merged
    EXPECT_NE(fs::search_dir("data"), nullptr);
    // Every source's own tree still answers for the cache-folder test.
    EXPECT_TRUE(fs::does_cache_dir_exist("data/ui"));
    EXPECT_FALSE(fs::does_cache_dir_exist("data/sound"));

    // Removing a merged source rebuilds the tree without it.
    ASSERT_TRUE(fs::rem_source((m_Dir / "extra/Data").c_str()));
    EXPECT_EQ(fs::search_dir("data/fx"), nullptr);
    EXPECT_NE(fs::search_dir("data/maps/town"), nullptr);
}

TEST_F(RegistryTest, SwitchesAndServerArchive)
{
    Start();
    EXPECT_FALSE(fs::is_read_membuffer_enabled());
    fs::enable_read_membuffer(true);
    EXPECT_TRUE(fs::is_read_membuffer_enabled());
    fs::enable_read_membuffer(false);
    // The server archive is created once and then handed out again.
    fs::ZippedDataArchive* archive = fs::create_server_archive(nullptr, 0);
    EXPECT_NE(archive, nullptr);
    EXPECT_EQ(fs::get_server_archive(), archive);
    EXPECT_STREQ(fs::source_type_name(7), "");
}

} // namespace
