// The folder source on its own: lookups with backward folder matches, the
// native base and AS_SUBDIR, keep lists and hidden names, on-disk spelling,
// creating names, the open-flag refusals, removing folders and files,
// refreshing one folder, searches and duplicate reports.
#include "vfsys/fs/Win32Dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FsTestEnv.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"

namespace {

using namespace FFSOpenFlags;
namespace stdfs = std::filesystem;
using fstest::names_of;
using fstest::read_all;
using fstest::write_file;

fs::path vpath(const std::string& name) { return fs::path(name.c_str(), true); }

fs::path key_of(const std::string& folder)
{
    fs::path key;
    key.Set(folder.c_str(), nullptr, false);
    return key;
}

std::string stored(CWin32_dir& d, const std::string& name)
{
    fs::path out;
    d.GetStoredPath(out, vpath(name));
    return std::string(out.PathName()) + out.FileName();
}

class Win32DirTest : public ::testing::Test {
protected:
    std::unique_ptr<CWin32_dir> Mount(const std::string& folder, uint32_t flags, const char* const* keep = nullptr,
                                      EFSSourceType::TYPE type = EFSSourceType::TYPE_DIR)
    {
        auto d = std::make_unique<CWin32_dir>(type, keep);
        EXPECT_TRUE(d->Mount(key_of(folder), flags, nullptr));
        return d;
    }
    std::string Data() const { return m_Dir / "data/"; }

    fstest::CTempDir m_Dir;
    fstest::CFsLog m_Log;
};

TEST_F(Win32DirTest, LooksUpByFileNameAndBackwardFolderMatch)
{
    write_file(m_Dir / "data/a/house.msh", "a");
    write_file(m_Dir / "data/maps/town/house.msh", "town");
    write_file(m_Dir / "data/readme.txt", "r");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);

    struct Case {
        const char* query;
        const char* expected; // stored name, "" when not held
    } cases[] = {
        {"house.msh", "a/house.msh"}, // no folder: first in listing order
        {"town/house.msh", "maps/town/house.msh"},
        {"data/maps/town/house.msh", "maps/town/house.msh"},
        {"own/house.msh", "maps/town/house.msh"}, // not limited to whole components
        {"maps/house.msh", ""},
        {"x/house.msh", ""},
        {"readme.txt", "readme.txt"},
        {"data/readme.txt", "readme.txt"}, // a name in the base matches by the base
        {"ata/readme.txt", "readme.txt"},
        {"other/readme.txt", ""},
        {"READ"
         "ME.TXT",
         "readme.txt"},
        {"nothing.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(stored(*d, c.query), c.expected);
        EXPECT_EQ(d->Exists(vpath(c.query)), c.expected[0] != '\0');
    }
    EXPECT_EQ(d->GetNameCount(), 3u);
}

// No cache service library next to this program: the mount notes it at
// DEBG and lists the disk.
TEST_F(Win32DirTest, MissingCacheServiceListsTheDisk)
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    ASSERT_FALSE(stdfs::exists(stdfs::path(exe).parent_path() / "libfscache.so"));
    write_file(m_Dir / "data/readme.txt", "r");
    m_Log.Clear();
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);
    EXPECT_EQ(stored(*d, "readme.txt"), "readme.txt");
    EXPECT_TRUE(m_Log.Has("No cache service")) << fstest::CFsLog::Text();
}

TEST_F(Win32DirTest, AsSubdirPutsTheFolderNameInFront)
{
    write_file(m_Dir / "Data/Maps/Town.scr", "t");
    write_file(m_Dir / "Data/readme.txt", "r");
    auto d = Mount(m_Dir / "Data/", FFSAddSourceFlags::RECURSIVE | FFSAddSourceFlags::AS_SUBDIR);

    EXPECT_EQ(stored(*d, "maps/town.scr"), "data/maps/town.scr");
    EXPECT_EQ(stored(*d, "readme.txt"), "data/readme.txt");
    ASSERT_NE(d->GetDirTree()->name(), nullptr);
    EXPECT_STREQ(d->GetDirTree()->name(), "data");
    ASSERT_NE(d->GetDirTree()->first_child(), nullptr);
    EXPECT_STREQ(d->GetDirTree()->first_child()->name(), "data/maps");
    EXPECT_EQ(std::string(d->GetNativeBase()), m_Dir.Path());

    // The native name keeps the disk's spelling, the base included.
    fs::path native;
    d->GetNativePath(native, vpath("data/maps/town.scr"));
    EXPECT_EQ(std::string(native.PathName()) + native.FileName(), m_Dir / "Data/Maps/Town.scr");
    EXPECT_EQ(read_all(d->OpenRead(vpath("maps/town.scr"), NONE)), "t");
}

TEST_F(Win32DirTest, KeepListAndHiddenNamesFilterTheListing)
{
    write_file(m_Dir / "data/check", "c");
    write_file(m_Dir / "data/cfg/Audio.scr", "a");
    write_file(m_Dir / "data/cfg/video.scr", "v");
    write_file(m_Dir / "data/#secret.txt", "s");
    write_file(m_Dir / "data/#hidden/inside.txt", "i");
    write_file(m_Dir / "data/shown/inside.txt", "i");

    const char* keep[] = {"check", "Audio.scr", nullptr};
    auto root = Mount(Data(), FFSAddSourceFlags::RECURSIVE, keep, EFSSourceType::TYPE_SPECIAL);
    EXPECT_EQ(names_of(root->Search(nullptr, nullptr, true)).size(), 2u);
    EXPECT_TRUE(root->Exists(vpath("check")));
    EXPECT_TRUE(root->Exists(vpath("cfg/audio.scr")));
    EXPECT_FALSE(root->Exists(vpath("cfg/video.scr")));

    auto all = Mount(Data(), FFSAddSourceFlags::RECURSIVE);
    EXPECT_FALSE(all->Exists(vpath("#secret.txt")));
    EXPECT_FALSE(all->Exists(vpath("#hidden/inside.txt")));
    EXPECT_TRUE(all->Exists(vpath("shown/inside.txt")));
    EXPECT_EQ(all->GetNameCount(), 4u); // check, audio.scr, video.scr, shown/inside.txt
}

TEST_F(Win32DirTest, MountRefusesEmptyRootAndMissingReadOnlyFolder)
{
    CWin32_dir d(EFSSourceType::TYPE_DIR, nullptr);
    EXPECT_FALSE(d.Mount(fs::path(), 0, nullptr));
    EXPECT_FALSE(d.Mount(key_of(m_Dir / "missing/"), FFSAddSourceFlags::READ_ONLY, nullptr));
    // Without READ_ONLY a missing folder lists as empty.
    EXPECT_TRUE(d.Mount(key_of(m_Dir / "missing/"), 0, nullptr));
    EXPECT_EQ(d.GetNameCount(), 0u);
    EXPECT_TRUE(d.IsWritable());

    stdfs::create_directories(m_Dir / "ro");
    EXPECT_TRUE(d.Mount(key_of(m_Dir / "ro/"), FFSAddSourceFlags::READ_ONLY | FFSAddSourceFlags::PROTECTED, nullptr));
    EXPECT_FALSE(d.IsWritable());
    EXPECT_TRUE(d.IsProtected());
}

TEST_F(Win32DirTest, OpensTheOnDiskSpellingAndNamesHandlesVirtually)
{
    write_file(m_Dir / "data/Maps/Town.SCR", "town");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);
    SFsFile* h = d->OpenRead(vpath("MAPS/town.scr"), NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_Name, "maps/town.scr");
    EXPECT_EQ(h->m_Source, d.get());
    EXPECT_EQ(read_all(h), "town");

    SFsFile* a = d->OpenAppend(vpath("maps/town.scr"), NONE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Write("!", 1), 1u);
    fs::close(a);
    EXPECT_EQ(fstest::read_file(m_Dir / "data/Maps/Town.SCR"), "town!");
    EXPECT_FALSE(stdfs::exists(m_Dir / "data/maps"));
}

TEST_F(Win32DirTest, ListedFileReplacedByAFolder)
{
    write_file(m_Dir / "data/a.txt", "a");
    auto d = Mount(Data(), 0);
    stdfs::remove(m_Dir / "data/a.txt");
    stdfs::create_directories(m_Dir / "data/a.txt");
    // Opening for writing fails; a read handle fails its reads.
    EXPECT_EQ(d->OpenWrite(vpath("a.txt"), NONE), nullptr);
    EXPECT_EQ(d->OpenAppend(vpath("a.txt"), NONE), nullptr);
    EXPECT_EQ(d->OpenReadWrite(vpath("a.txt"), NONE), nullptr);
    if (SFsFile* h = d->OpenRead(vpath("a.txt"), NONE)) {
        char buf[4];
        EXPECT_EQ(h->Read(buf, sizeof(buf)), fs::INVALID_SIZE);
        fs::close(h);
    }
}

TEST_F(Win32DirTest, OpenFlagRefusals)
{
    write_file(m_Dir / "data/a.txt", "a");
    auto d = Mount(Data(), 0);
    struct Case {
        const char* what;
        int op; // 0 append, 1 read-write, 2 create read-write
        FFSOpenFlags::FLAGS flags;
        bool opens;
    } cases[] = {
        {"append", 0, NONE, true},
        {"append gzip normal", 0, GZIP_NORMAL, false},
        {"append gzip fast", 0, GZIP_FAST, false},
        {"read-write", 1, NONE, true},
        {"read-write create+gzip", 1, CREATE | GZIP, false},
        {"read-write gzip best", 1, GZIP_BEST, false},
        {"create read-write gzip", 2, GZIP, false},
        {"create read-write", 2, NONE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path p = vpath(c.op == 2 ? "b.txt" : "a.txt");
        SFsFile* h = c.op == 0   ? d->OpenAppend(p, c.flags)
                     : c.op == 1 ? d->OpenReadWrite(p, c.flags)
                                 : d->CreateReadWrite(p, c.flags);
        EXPECT_EQ(h != nullptr, c.opens);
        fs::close(h);
    }
    EXPECT_EQ(d->OpenRead(vpath("missing.txt"), NONE), nullptr);
    EXPECT_EQ(d->OpenWrite(vpath("missing.txt"), NONE), nullptr);
}

TEST_F(Win32DirTest, CreateWriteMakesFoldersAndPicksTheGzipLevel)
{
    stdfs::create_directories(m_Dir / "data/Maps");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);

    fs::path p = vpath("maps/town/new.txt");
    SFsFile* h = d->CreateWrite(p, NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_Name, "maps/town/new.txt");
    fs::close(h);
    // The existing folder keeps its spelling; the new ones are lower case.
    EXPECT_TRUE(stdfs::is_regular_file(m_Dir / "data/Maps/town/new.txt"));
    EXPECT_TRUE(d->Exists(vpath("maps/town/new.txt")));
    EXPECT_NE(fs::dir::find(static_cast<fs::dir*>(d->GetDirTree()), "maps/town"), nullptr);
    // Creating it again truncates the same file and keeps one name.
    fs::close(d->CreateWrite(p, NONE));
    EXPECT_EQ(d->GetNameCount(), 1u);

    // Fast wins over best: zlib marks level 1 with XFL 4, level 9 with 2.
    struct Case {
        const char* name;
        FFSOpenFlags::FLAGS flags;
        char xfl;
    } cases[] = {
        {"fast.gz", GZIP_FAST | GZIP_BEST, 4},
        {"best.gz", GZIP_BEST, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path gz = vpath(c.name);
        SFsFile* g = d->CreateWrite(gz, c.flags);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Write("hello hello hello", 17), 17u);
        fs::close(g);
        const std::string bytes = fstest::read_file(m_Dir / ("data/" + std::string(c.name)));
        ASSERT_GE(bytes.size(), 10u);
        EXPECT_EQ(uint8_t(bytes[0]), 0x1F);
        EXPECT_EQ(bytes[8], c.xfl);
    }
}

TEST_F(Win32DirTest, CreateFailsWhenAFolderCannotBeMade)
{
    write_file(m_Dir / "data/blocker", "a file where a folder should go");
    auto d = Mount(Data(), 0);
    const uint32_t before = d->GetNameCount();
    fs::path p = vpath("blocker/inside.txt");
    EXPECT_EQ(d->CreateWrite(p, NONE), nullptr);
    EXPECT_EQ(d->GetNameCount(), before);
}

TEST_F(Win32DirTest, RemoveDirLeavesWhatTheTableDoesNotHold)
{
    write_file(m_Dir / "data/maps/a.txt", "a");
    write_file(m_Dir / "data/maps/sub/b.txt", "b");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);
    write_file(m_Dir / "data/maps/later.txt", "copied in after the mount");

    d->RemoveDir(vpath("maps/"));
    EXPECT_FALSE(d->Exists(vpath("maps/a.txt")));
    EXPECT_FALSE(d->Exists(vpath("maps/sub/b.txt")));
    EXPECT_FALSE(stdfs::exists(m_Dir / "data/maps/a.txt"));
    EXPECT_FALSE(stdfs::exists(m_Dir / "data/maps/sub")); // emptied, so removed
    EXPECT_TRUE(stdfs::exists(m_Dir / "data/maps/later.txt"));
    EXPECT_EQ(fs::dir::find(static_cast<fs::dir*>(d->GetDirTree()), "maps"), nullptr);

    // The mounted folder itself is never removed this way.
    d->RemoveDir(fs::path());
    EXPECT_TRUE(stdfs::exists(m_Dir / "data/maps/later.txt"));
}

TEST_F(Win32DirTest, RemoveDirDoesNotFollowLinks)
{
    write_file(m_Dir / "outside/keep.txt", "keep");
    write_file(m_Dir / "data/maps/a.txt", "a");
    stdfs::create_directory_symlink(m_Dir / "outside", m_Dir / "data/maps/link");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);
    EXPECT_TRUE(d->Exists(vpath("maps/link/keep.txt")));
    d->RemoveDir(vpath("maps/"));
    EXPECT_TRUE(stdfs::exists(m_Dir / "outside/keep.txt"));
}

TEST_F(Win32DirTest, RemoveFileWithoutFolderRemovesEveryCopy)
{
    write_file(m_Dir / "data/readme.txt", "1");
    write_file(m_Dir / "data/a/readme.txt", "2");
    write_file(m_Dir / "data/b/readme.txt", "3");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);

    EXPECT_TRUE(d->RemoveFile(vpath("b/readme.txt")));
    EXPECT_TRUE(stdfs::exists(m_Dir / "data/a/readme.txt"));
    EXPECT_FALSE(stdfs::exists(m_Dir / "data/b/readme.txt"));

    EXPECT_TRUE(d->RemoveFile(vpath("readme.txt")));
    EXPECT_FALSE(stdfs::exists(m_Dir / "data/readme.txt"));
    EXPECT_FALSE(stdfs::exists(m_Dir / "data/a/readme.txt"));
    EXPECT_EQ(d->GetNameCount(), 0u);
    EXPECT_FALSE(d->RemoveFile(vpath("readme.txt")));
}

TEST_F(Win32DirTest, TimesAndAttributes)
{
    write_file(m_Dir / "data/a.txt", "a");
    write_file(m_Dir / "data/gone.txt", "g");
    auto d = Mount(Data(), 0);
    const fs::path a = vpath("a.txt");

    const int64_t t = 133000000000000000LL; // a local file time in 2022
    EXPECT_TRUE(d->SetWriteTime(a, t));
    EXPECT_EQ(d->GetWriteTime(a), t);
    EXPECT_EQ(d->GetWriteTime(vpath("missing.txt")), -1);
    EXPECT_FALSE(d->SetWriteTime(vpath("missing.txt"), t));
    // A held name whose file cannot be opened any more.
    stdfs::remove(m_Dir / "data/gone.txt");
    EXPECT_FALSE(d->SetWriteTime(vpath("gone.txt"), t));

    EXPECT_FALSE(d->IsReadOnly(a));
    EXPECT_TRUE(d->SetReadOnly(a, true));
    EXPECT_TRUE(d->IsReadOnly(a));
    EXPECT_TRUE(d->SetReadOnly(a, false));
    EXPECT_FALSE(d->IsReadOnly(a));
    EXPECT_FALSE(d->SetReadOnly(vpath("missing.txt"), true));

    EXPECT_EQ(d->IsInstalled(a), 2);
    d->MarkInstalled(a, false);
    EXPECT_EQ(d->IsInstalled(a), 1);
    d->MarkInstalled(true);
    EXPECT_EQ(d->IsInstalled(a), 2);
    EXPECT_EQ(d->IsInstalled(vpath("missing.txt")), 0);
}

TEST_F(Win32DirTest, RefreshDirRereadsOneFolder)
{
    write_file(m_Dir / "data/top/a.txt", "a");
    write_file(m_Dir / "data/top/sub/b.txt", "b");
    auto d = Mount(m_Dir / "data/top/", FFSAddSourceFlags::RECURSIVE | FFSAddSourceFlags::AS_SUBDIR);
    ASSERT_TRUE(d->Exists(vpath("top/a.txt")));

    stdfs::remove(m_Dir / "data/top/a.txt");
    write_file(m_Dir / "data/top/new.txt", "n");
    stdfs::remove(m_Dir / "data/top/sub/b.txt");
    d->RefreshDir("top");
    EXPECT_FALSE(d->Exists(vpath("top/a.txt")));
    EXPECT_TRUE(d->Exists(vpath("top/new.txt")));
    EXPECT_TRUE(d->Exists(vpath("top/sub/b.txt"))); // subfolders keep their names

    // A folder without a node in the tree: nothing happens.
    write_file(m_Dir / "data/top/other.txt", "o");
    d->RefreshDir("elsewhere");
    EXPECT_FALSE(d->Exists(vpath("top/other.txt")));

    d->Refresh();
    EXPECT_TRUE(d->Exists(vpath("top/other.txt")));
    EXPECT_FALSE(d->Exists(vpath("top/sub/b.txt")));
}

TEST_F(Win32DirTest, ListingSurvivesLinkCycles)
{
    write_file(m_Dir / "data/a/x.txt", "x");
    stdfs::create_directory_symlink(m_Dir / "data", m_Dir / "data/a/loop");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);
    EXPECT_TRUE(d->Exists(vpath("a/x.txt")));
    EXPECT_EQ(d->GetNameCount(), 1u);
}

TEST_F(Win32DirTest, SearchByFolderAndPattern)
{
    write_file(m_Dir / "data/scripts/a.scr", "");
    write_file(m_Dir / "data/scripts/b.ini", "");
    write_file(m_Dir / "data/scripts/ai/c.scr", "");
    write_file(m_Dir / "data/myscripts/d.scr", "");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);

    struct Case {
        const char* folder;
        const char* pattern;
        bool subtree;
        std::set<std::string> expected;
    } cases[] = {
        {"scripts", "*.scr", true, {"scripts/a.scr", "scripts/ai/c.scr"}},
        {"scripts", "*.scr", false, {"scripts/a.scr", "myscripts/d.scr"}}, // backward match
        {"ts", nullptr, false, {"scripts/a.scr", "scripts/b.ini", "myscripts/d.scr"}},
        {nullptr, "*.ini;*.scr", true, {"scripts/a.scr", "scripts/b.ini", "scripts/ai/c.scr", "myscripts/d.scr"}},
        {"scripts/ai", nullptr, true, {"scripts/ai/c.scr"}},
        {"nowhere", nullptr, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder ? c.folder : "(null)") + " " + (c.pattern ? c.pattern : "(null)"));
        const std::vector<std::string> got = names_of(d->Search(c.folder, c.pattern, c.subtree));
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.expected);
    }
    const std::vector<std::string> sub = names_of(d->SearchSubstring("ai"));
    EXPECT_EQ(sub, std::vector<std::string>{"scripts/ai/c.scr"});
    EXPECT_EQ(d->SearchSubstring(""), nullptr);
}

std::vector<std::string> g_Reported;
void on_match(const char* file, const char* folder) { g_Reported.push_back(std::string(folder) + "|" + file); }

TEST_F(Win32DirTest, SearchCallbackTakesTheMatches)
{
    write_file(m_Dir / "data/x/a.scr", "");
    write_file(m_Dir / "data/b.scr", "");
    auto d = Mount(Data(), FFSAddSourceFlags::RECURSIVE);
    g_Reported.clear();
    fs::set_search_callback(&on_match);
    FS_NAME* list = d->Search(nullptr, "*.scr", true);
    fs::set_search_callback(nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(std::set<std::string>(g_Reported.begin(), g_Reported.end()),
              (std::set<std::string>{"x/|a.scr", "|b.scr"}));
}

TEST_F(Win32DirTest, DuplicateReports)
{
    write_file(m_Dir / "one/maps/town/house.msh", "");
    write_file(m_Dir / "one/maps/tree.msh", "");
    write_file(m_Dir / "one/props/tree.msh", "");
    write_file(m_Dir / "two/maps/town/house.msh", "");
    write_file(m_Dir / "two/other/tree.msh", "");
    auto one = Mount(m_Dir / "one/", FFSAddSourceFlags::RECURSIVE);
    auto two = Mount(m_Dir / "two/", FFSAddSourceFlags::RECURSIVE);

    ksl::list<ksl::string_base<char>> lines;
    one->ListDuplicates(lines, ".msh");
    std::vector<std::string> got;
    for (const auto& l : lines)
        got.push_back(l.c_str());
    const std::string b1 = m_Dir / "one/";
    EXPECT_EQ(got, (std::vector<std::string>{"0. " + b1 + "maps/tree.msh", "1. " + b1 + "props/tree.msh"}));

    lines.clear();
    ksl::vector<CWin32_dir*> sources;
    sources.push_back(one.get());
    sources.push_back(two.get());
    ksl::vector<ksl::string_base<char>> exts;
    CWin32_dir::FindDuplicates(sources, lines, exts);
    got.clear();
    for (const auto& l : lines)
        got.push_back(l.c_str());
    // The same house in the same folder of both: nothing. The tree elsewhere
    // in the second source: reported against each copy of the first.
    const std::string b2 = m_Dir / "two/";
    const std::string why = " (different path when overriding in other filesystem source)";
    EXPECT_EQ(got, (std::vector<std::string>{"0. " + b1 + "maps/tree.msh", "1. " + b2 + "other/tree.msh" + why,
                                             "0. " + b1 + "props/tree.msh", "1. " + b2 + "other/tree.msh" + why}));

    lines.clear();
    exts.push_back(".msh");
    CWin32_dir::FindDuplicates(sources, lines, exts);
    bool same = false;
    for (const auto& l : lines)
        same = same ||
               std::string(l.c_str()).find("(duplicated resource in the same filesystem source)") != std::string::npos;
    EXPECT_TRUE(same);
}

} // namespace
