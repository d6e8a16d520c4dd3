// The fallback source: native names matched without regard to case, its
// refusals, folder removal that never follows links, and big files.
#include "vfsys/fs/Win32Fallback.h"

#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/IOQueue.h"
#include "vfsys/fs/Path.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"

namespace {

using namespace FFSOpenFlags;
namespace stdfs = std::filesystem;

// Paths reach a source lower-cased, as the registry builds them.
fs::path vpath(const std::string& name) { return fs::path(name.c_str(), true); }

class FallbackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Source.Mount(fs::path(), 0, nullptr)); }
    fstest::CTempDir m_Dir;
    CWin32_fallback m_Source;
};

TEST_F(FallbackTest, AnswersAsTheLastSource)
{
    EXPECT_EQ(m_Source.GetType(), EFSSourceType::TYPE_SPECIAL);
    EXPECT_TRUE(m_Source.IsWritable());
    EXPECT_FALSE(m_Source.IsProtected());
    EXPECT_TRUE(m_Source.GetPath().Empty());
    EXPECT_EQ(m_Source.GetFlags(), 0u);
    EXPECT_EQ(m_Source.IsInstalled(vpath("x")), 0);
    EXPECT_EQ(m_Source.Search(nullptr, nullptr, true), nullptr);
    EXPECT_EQ(m_Source.GetDirTree(), nullptr);
    fs::path p = vpath("x");
    EXPECT_EQ(m_Source.CreateWrite(p, CREATE), nullptr);
    EXPECT_FALSE(m_Source.MakeDir(p));
}

TEST_F(FallbackTest, MatchesNamesWithoutRegardToCase)
{
    fstest::write_file(m_Dir / "Data/Maps/Town.SCR", "town");
    const fs::path lower = vpath(m_Dir / "Data/Maps/Town.SCR");
    // The temporary folder's own name is not lower case either way.
    EXPECT_TRUE(m_Source.Exists(lower));
    EXPECT_TRUE(m_Source.Exists(vpath(m_Dir / "data/maps")));          // a folder counts
    EXPECT_FALSE(m_Source.Exists(vpath(m_Dir / "data/maps/village"))); // nothing there

    SFsFile* h = m_Source.OpenRead(lower, NONE);
    ASSERT_NE(h, nullptr);
    char buf[8] = {};
    EXPECT_EQ(h->Read(buf, 8), 4u);
    EXPECT_STREQ(buf, "town");
    EXPECT_EQ(h->m_Source, &m_Source);
    EXPECT_STREQ(h->m_Name.c_str(), (std::string(lower.PathName()) + lower.FileName()).c_str());
    fs::close(h);

    fs::path native;
    m_Source.GetNativePath(native, lower);
    EXPECT_STREQ(native.FileName(), "Town.SCR");
    EXPECT_EQ(std::string(native.PathName()), m_Dir / "Data/Maps/");

    // A new file keeps its lower-case name inside the existing folders.
    SFsFile* w = m_Source.OpenWrite(vpath(m_Dir / "DATA/maps/New.TXT"), CREATE);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Write("n", 1), 1u);
    fs::close(w);
    EXPECT_TRUE(stdfs::exists(m_Dir / "Data/Maps/new.txt"));
}

TEST_F(FallbackTest, OpenModes)
{
    const std::string name = m_Dir / "modes.bin";
    fstest::write_file(name, "12345");
    EXPECT_EQ(m_Source.OpenAppend(vpath(name), GZIP_BEST), nullptr);
    EXPECT_EQ(m_Source.OpenReadWrite(vpath(name), CREATE | GZIP), nullptr);
    EXPECT_EQ(m_Source.OpenAppend(vpath(m_Dir / "missing"), NONE), nullptr);

    SFsFile* a = m_Source.OpenAppend(vpath(name), NONE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Tell(), 5u);
    a->Write("6", 1);
    fs::close(a);
    EXPECT_EQ(fstest::read_file(name), "123456");

    SFsFile* rw = m_Source.OpenReadWrite(vpath(name), NONE);
    ASSERT_NE(rw, nullptr);
    rw->Write("x", 1);
    fs::close(rw);
    EXPECT_EQ(fstest::read_file(name), "x23456");

    SFsFile* t = m_Source.OpenReadWrite(vpath(name), CREATE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Length(), 0u);
    fs::close(t);

    ASSERT_TRUE(IOQueue::CreateFirst());
    fstest::write_file(name, "async");
    SFsFile* async = m_Source.OpenRead(vpath(name), ASYNC);
    ASSERT_NE(async, nullptr);
    char buf[8] = {};
    EXPECT_EQ(async->Read(buf, 8), 5u);
    EXPECT_STREQ(buf, "async");
    fs::close(async);
    IOQueue::StopAll();
}

TEST_F(FallbackTest, RefusesEmptyOverlongAndEscapingNames)
{
    EXPECT_FALSE(m_Source.Exists(fs::path()));
    EXPECT_EQ(m_Source.OpenRead(fs::path(), NONE), nullptr);
    EXPECT_EQ(m_Source.OpenWrite(fs::path(), CREATE), nullptr);
    EXPECT_FALSE(m_Source.RemoveFile(fs::path()));
    EXPECT_EQ(m_Source.GetWriteTime(fs::path()), -1);

    fs::path overlong;
    overlong.Set((m_Dir.Path() + std::string(200, 'd')).c_str(), std::string(100, 'f').c_str(), true);
    EXPECT_EQ(m_Source.OpenWrite(overlong, CREATE), nullptr);
    EXPECT_FALSE(stdfs::exists(m_Dir / std::string(200, 'd')));

    // Gzip names are read relative to the executable's folder: never rooted,
    // never climbing out.
    EXPECT_EQ(m_Source.OpenRead(vpath("../../etc/passwd"), GZIP), nullptr);
    EXPECT_EQ(m_Source.OpenRead(vpath("/etc/passwd"), GZIP), nullptr);
}

TEST_F(FallbackTest, RemoveDirDeletesUnlistedFilesButNeverFollowsLinks)
{
    fstest::write_file(m_Dir / "victim/a.txt", "a");
    fstest::write_file(m_Dir / "victim/Sub/Deep/b.txt", "b");
    fstest::write_file(m_Dir / "victim/#keep", "k");
    fstest::write_file(m_Dir / "outside/precious.txt", "p");
    stdfs::create_directory_symlink(m_Dir / "outside", m_Dir / "victim/link");
    stdfs::create_symlink(m_Dir / "outside/precious.txt", m_Dir / "victim/filelink");

    m_Source.RemoveDir(vpath(m_Dir / "VICTIM/"));
    EXPECT_FALSE(stdfs::exists(m_Dir / "victim/a.txt"));
    EXPECT_FALSE(stdfs::exists(m_Dir / "victim/Sub"));
    EXPECT_FALSE(stdfs::is_symlink(m_Dir / "victim/link"));
    EXPECT_TRUE(stdfs::exists(m_Dir / "victim/#keep")); // '#' names stay, so does their folder
    EXPECT_TRUE(stdfs::exists(m_Dir / "outside/precious.txt"));

    // A folder that is itself a link: the link goes, the target stays.
    stdfs::create_directory_symlink(m_Dir / "outside", m_Dir / "dirlink");
    m_Source.RemoveDir(vpath(m_Dir / "dirlink/"));
    EXPECT_FALSE(stdfs::is_symlink(m_Dir / "dirlink"));
    EXPECT_TRUE(stdfs::exists(m_Dir / "outside/precious.txt"));
}

TEST_F(FallbackTest, RemoveDirRefusesTheCurrentFolderAndRoots)
{
    const stdfs::path old = stdfs::current_path();
    stdfs::current_path(m_Dir.Path());
    fstest::write_file(m_Dir / "here.txt", "h");
    m_Source.RemoveDir(vpath("file-without-folder"));
    fs::path root;
    root.Set("/", "x", true);
    m_Source.RemoveDir(root);
    stdfs::current_path(old);
    EXPECT_TRUE(stdfs::exists(m_Dir / "here.txt"));
}

TEST_F(FallbackTest, TimesAndReadOnly)
{
    const std::string name = m_Dir / "t.bin";
    fstest::write_file(name, "t");
    const int64_t stamp = 132000000000000000LL; // 2019-04-15, in 100 ns since 1601
    EXPECT_TRUE(m_Source.SetWriteTime(vpath(name), stamp));
    EXPECT_EQ(m_Source.GetWriteTime(vpath(name)), stamp);
    EXPECT_FALSE(m_Source.SetWriteTime(vpath(m_Dir / "none"), stamp));
    EXPECT_EQ(m_Source.GetWriteTime(vpath(m_Dir / "none")), -1);

    EXPECT_FALSE(m_Source.IsReadOnly(vpath(name)));
    EXPECT_TRUE(m_Source.SetReadOnly(vpath(name), true));
    EXPECT_TRUE(m_Source.IsReadOnly(vpath(name)));
    EXPECT_TRUE(m_Source.SetReadOnly(vpath(name), false));
    EXPECT_FALSE(m_Source.IsReadOnly(vpath(name)));
    EXPECT_FALSE(m_Source.SetReadOnly(vpath(m_Dir / "none"), true));

    EXPECT_TRUE(m_Source.RemoveFile(vpath(name)));
    EXPECT_FALSE(m_Source.RemoveFile(vpath(name)));
}

TEST_F(FallbackTest, FilesOfFourGigabytesAndMore)
{
    const std::string name = m_Dir / "big.bin";
    {
        fstest::write_file(name, "");
        stdfs::resize_file(name, (5ull << 30) + 3); // sparse: costs no disk
        FILE* f = std::fopen(name.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fseeko(f, off_t(5ull << 30), SEEK_SET), 0);
        std::fwrite("end", 1, 3, f);
        std::fclose(f);
    }
    SFsFile* h = m_Source.OpenRead(vpath(name), NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Length(), (5ull << 30) + 3);
    ASSERT_TRUE(h->Seek(int64_t(5ull << 30), EFSSeek::BEGIN));
    EXPECT_EQ(h->Tell(), 5ull << 30);
    char buf[8] = {};
    EXPECT_EQ(h->Read(buf, 8), 3u);
    EXPECT_STREQ(buf, "end");
    fs::close(h);
}

} // namespace
