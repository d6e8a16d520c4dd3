// The cache service client, against the test service library that sits next
// to this program: served names fill the table in place of the disk, every
// failure falls back to listing the disk without a warning, and the library
// is unloaded after each mount.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "FsTestEnv.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/ListingCache.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Win32Dir.h"

namespace {

namespace stdfs = std::filesystem;
using fstest::read_file;
using fstest::write_file;

std::string service_library()
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return {};
    exe[n] = '\0';
    return (stdfs::path(exe).parent_path() / "libfscache.so").string();
}

bool service_loaded()
{
    void* h = ::dlopen(service_library().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr)
        return false;
    ::dlclose(h);
    return true;
}

fs::path key_of(const std::string& folder)
{
    fs::path key;
    key.Set(folder.c_str(), nullptr, false);
    return key;
}

bool has(CWin32_dir& d, const char* name) { return d.Exists(fs::path(name, true)); }

std::string native_of(CWin32_dir& d, const char* name)
{
    fs::path out;
    d.GetNativePath(out, fs::path(name, true));
    return std::string(out.PathName()) + out.FileName();
}

class FsCacheServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stdfs::exists(service_library())) << "the test service is built next to the test";
        ::setenv("FSCACHE_STANDIN_TRACE", Trace().c_str(), 1);
        ::unsetenv("FSCACHE_STANDIN_MODE");
        write_file(m_Dir / "Data/disk_only.txt", "disk");
    }
    void TearDown() override
    {
        ::unsetenv("FSCACHE_STANDIN_TRACE");
        ::unsetenv("FSCACHE_STANDIN_MODE");
    }
    std::string Trace() const { return m_Dir / "trace.txt"; }
    std::string TakeTrace()
    {
        const std::string t = read_file(Trace());
        stdfs::remove(Trace());
        return t;
    }

    fstest::CTempDir m_Dir;
    // Only warnings and errors of the file system are collected.
    testsupport::CLogCapture m_Loud{testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR |
                                        testsupport::FLogCapture::QUIET_CRASH_CONSOLE,
                                    "FileSystem", Log::ELevel::WARN};
};

TEST_F(FsCacheServiceTest, ServedNamesFillTheTableInPlaceOfTheDisk)
{
    const std::string data = m_Dir / "Data/";
    struct Case {
        const char* what;
        uint32_t flags;
        std::string mountPoint; // as the service is asked for it
        std::string prefix;     // of the stored names
        std::string nativeBase;
    };
    const Case cases[] = {
        {"folder", FFSAddSourceFlags::RECURSIVE, data, "", data},
        {"as subfolder", FFSAddSourceFlags::RECURSIVE | FFSAddSourceFlags::AS_SUBDIR, data, "data/",
         std::string(m_Dir / "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWin32_dir d(EFSSourceType::TYPE_DIR, nullptr);
        SFsListingRecord record;
        ASSERT_TRUE(d.Mount(key_of(data), c.flags, &record));
        EXPECT_EQ(TakeTrace(),
                  "init\nrunning\nmount point " + c.mountPoint + " 1\nenum\nenum released\nmount point released\n");
        EXPECT_FALSE(service_loaded());

        EXPECT_EQ(d.GetNameCount(), 3u);
        EXPECT_TRUE(has(d, (c.prefix + "a.txt").c_str()));
        EXPECT_TRUE(has(d, (c.prefix + "maps/town.msh").c_str()));
        EXPECT_TRUE(has(d, "town.msh"));
        EXPECT_TRUE(has(d, (c.prefix + "sub/deeper/x.bin").c_str()));
        EXPECT_FALSE(has(d, "disk_only.txt")); // the disk was not listed
        for (const char* outside : {"escape.txt", "absolute.txt", "slash.txt", "back\\slash.txt", "dot.txt"})
            EXPECT_FALSE(has(d, outside)) << outside;
        // The service's spelling is what opens the file.
        EXPECT_EQ(native_of(d, "town.msh"), data + "Maps/Town.msh");
        EXPECT_EQ(native_of(d, "a.txt"), data + "a.txt");
        EXPECT_EQ(std::string(d.GetNativeBase()), c.nativeBase);
        // No folder nodes and no listing record come from the service.
        EXPECT_EQ(d.GetDirTree()->first_child(), nullptr);
        EXPECT_TRUE(record.m_Entries.empty());
        EXPECT_FALSE(record.m_Replay);
    }
    EXPECT_EQ(testsupport::CLogCapture::Text(), "");
}

TEST_F(FsCacheServiceTest, EveryFailureListsTheDiskSilently)
{
    const std::string data = m_Dir / "Data/";
    const std::string asked = "init\nrunning\nmount point " + data + " 1\n";
    struct Case {
        const char* mode;
        std::string trace;
    };
    const Case cases[] = {
        {"no-init", "init\n"},
        {"not-running", "init\nrunning\n"},
        {"no-mount", asked},
        {"no-enum", asked + "enum\nmount point released\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ::setenv("FSCACHE_STANDIN_MODE", c.mode, 1);
        CWin32_dir d(EFSSourceType::TYPE_DIR, nullptr);
        SFsListingRecord record;
        ASSERT_TRUE(d.Mount(key_of(data), FFSAddSourceFlags::RECURSIVE, &record));
        EXPECT_EQ(TakeTrace(), c.trace);
        EXPECT_FALSE(service_loaded());
        EXPECT_TRUE(has(d, "disk_only.txt"));
        EXPECT_FALSE(has(d, "a.txt"));
        EXPECT_FALSE(record.m_Entries.empty()); // the disk listing was recorded
    }
    EXPECT_EQ(testsupport::CLogCapture::Text(), "");
}

// Through the registry: the service's names are the file system's, and with
// nothing recorded no listing file is written.
TEST_F(FsCacheServiceTest, RegistryMountsThroughTheService)
{
    fstest::CFsRoot root;
    const std::string cache = root.Root() + "out/cache/filesystem/win64";
    stdfs::create_directories(cache);
    // The root itself is listed from the disk (and recorded).
    ::setenv("FSCACHE_STANDIN_MODE", "not-running", 1);
    ASSERT_TRUE(root.Start());
    ::unsetenv("FSCACHE_STANDIN_MODE");
    TakeTrace();
    auto files = [&] { return std::distance(stdfs::directory_iterator(cache), stdfs::directory_iterator()); };
    const auto before = files();

    const std::string data = m_Dir / "Data";
    ASSERT_TRUE(fs::add_source(data.c_str(), FFSAddSourceFlags::RECURSIVE));
    EXPECT_TRUE(fs::exists("maps/town.msh"));
    EXPECT_FALSE(fs::exists("disk_only.txt"));
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(service_loaded());
    EXPECT_NE(TakeTrace().find("mount point " + data + "/ 1\n"), std::string::npos);
}

} // namespace
