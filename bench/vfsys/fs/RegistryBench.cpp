// Lookups and opens by virtual name over a mounted folder of 50,000 files in
// 500 folders, beside stat(2) and open(2) on the native names in the same
// run; and mounting that folder by listing it and by replaying its saved
// listing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vfsys/Log.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace {

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 100;

// The tree, made once per run and removed at exit.
class CBenchTree {
public:
    CBenchTree()
    {
        char pattern[] = "/tmp/vfsys_registry_bench_XXXXXX";
        m_Base = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        m_Data = m_Base + "/Data";
        m_Root = m_Base + "/Root";
        std::filesystem::create_directories(m_Root + "/out/cache/filesystem/win64");
        char name[128];
        for (int d = 0; d < kFolders; ++d) {
            std::snprintf(name, sizeof(name), "%s/dir%03d", m_Data.c_str(), d);
            ::mkdir(m_Data.c_str(), 0777);
            ::mkdir(name, 0777);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                const int id = d * kFilesPerFolder + f;
                std::snprintf(name, sizeof(name), "dir%03d/file%05d.dat", d, id);
                m_Virtual.push_back(name);
                m_Native.push_back(m_Data + "/" + name);
                const int fd = ::open(m_Native.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                if (fd >= 0) {
                    (void)!::write(fd, "x", 1);
                    ::close(fd);
                }
            }
        }
        // Quiet log: the benchmark measures lookups, not log lines.
        _CLFilterSetMode(CLFilterMode::SILENT);
        fs::init(m_Root.c_str(), FFSAddSourceFlags::RECURSIVE, "out/cache", false, true, nullptr);
        fs::add_source(m_Data.c_str(), FFSAddSourceFlags::RECURSIVE | FFSAddSourceFlags::NO_LISTING_CACHE);
    }
    ~CBenchTree()
    {
        fs::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(m_Base, ec);
    }

    std::string m_Base, m_Data, m_Root;
    std::vector<std::string> m_Virtual, m_Native;
};

CBenchTree& tree()
{
    static CBenchTree s_Tree;
    return s_Tree;
}

// A walk over the names that does not follow the disk's order.
size_t next_index(size_t i) { return (i + 7919) % tree().m_Virtual.size(); }

void BM_Exists_Virtual(benchmark::State& state)
{
    CBenchTree& t = tree();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fs::exists(t.m_Virtual[i].c_str()));
        i = next_index(i);
    }
}

void BM_Exists_VirtualMiss(benchmark::State& state)
{
    tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(fs::exists("dir123/missing.dat"));
}

void BM_Stat_Native(benchmark::State& state)
{
    CBenchTree& t = tree();
    size_t i = 0;
    struct stat st;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::stat(t.m_Native[i].c_str(), &st));
        i = next_index(i);
    }
}

void BM_Open_Virtual(benchmark::State& state)
{
    CBenchTree& t = tree();
    size_t i = 0;
    for (auto _ : state) {
        SFsFile* h = fs::open(t.m_Virtual[i].c_str(), EFSMode::READ, FFSOpenFlags::NONE);
        benchmark::DoNotOptimize(h);
        fs::close(h);
        i = next_index(i);
    }
}

void BM_Open_Native(benchmark::State& state)
{
    CBenchTree& t = tree();
    size_t i = 0;
    for (auto _ : state) {
        const int fd = ::open(t.m_Native[i].c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        ::close(fd);
        i = next_index(i);
    }
}

// Mounts a second path onto the same folder (a link, so the key differs)
// and removes it again.
void mount_once(benchmark::State& state, uint32_t flags)
{
    CBenchTree& t = tree();
    const std::string link = t.m_Base + "/Mounted";
    std::filesystem::create_directory_symlink(t.m_Data, link);
    // The first mount with the cache writes the listing file.
    fs::add_source(link.c_str(), flags);
    fs::rem_source(link.c_str());
    for (auto _ : state) {
        if (!fs::add_source(link.c_str(), flags))
            state.SkipWithError("mount failed");
        fs::rem_source(link.c_str());
    }
    std::filesystem::remove(link);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFolders * kFilesPerFolder);
}

void BM_Mount_Listing(benchmark::State& state)
{
    mount_once(state, FFSAddSourceFlags::RECURSIVE | FFSAddSourceFlags::NO_LISTING_CACHE);
}

void BM_Mount_ListingCache(benchmark::State& state) { mount_once(state, FFSAddSourceFlags::RECURSIVE); }

} // namespace

BENCHMARK(BM_Exists_Virtual);
BENCHMARK(BM_Exists_VirtualMiss);
BENCHMARK(BM_Stat_Native);
BENCHMARK(BM_Open_Virtual);
BENCHMARK(BM_Open_Native);
BENCHMARK(BM_Mount_Listing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mount_ListingCache)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
