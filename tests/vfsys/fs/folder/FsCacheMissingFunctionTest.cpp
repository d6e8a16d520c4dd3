// A cache service library that lacks one of its functions is not used: it is
// unloaded before anything of it is called, and the folder is listed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "FsTestEnv.h"
#include "vfsys/fs/Win32Dir.h"

namespace {

namespace stdfs = std::filesystem;

TEST(FsCacheMissingFunction, LibraryIsUnloadedAndTheDiskListed)
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    const std::string library = (stdfs::path(exe).parent_path() / "libfscache.so").string();
    ASSERT_TRUE(stdfs::exists(library));

    fstest::CTempDir dir;
    fstest::write_file(dir / "Data/disk_only.txt", "disk");
    const std::string trace = dir / "trace.txt";
    ::setenv("FSCACHE_STANDIN_TRACE", trace.c_str(), 1);
    testsupport::CLogCapture loud(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR |
                                      testsupport::FLogCapture::QUIET_CRASH_CONSOLE,
                                  "FileSystem", Log::ELevel::WARN);

    CWin32_dir d(EFSSourceType::TYPE_DIR, nullptr);
    fs::path key;
    key.Set((dir / "Data/").c_str(), nullptr, false);
    ASSERT_TRUE(d.Mount(key, FFSAddSourceFlags::RECURSIVE, nullptr));
    ::unsetenv("FSCACHE_STANDIN_TRACE");
    EXPECT_TRUE(d.Exists(fs::path("disk_only.txt", true)));
    EXPECT_FALSE(d.Exists(fs::path("a.txt", true)));
    EXPECT_FALSE(stdfs::exists(trace)); // not even fscInit was called
    void* h = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(h, nullptr);
    if (h != nullptr)
        ::dlclose(h);
    EXPECT_EQ(testsupport::CLogCapture::Text(), "");
}

} // namespace
