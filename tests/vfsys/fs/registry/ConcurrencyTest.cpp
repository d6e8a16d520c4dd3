// Lookups and opens on several threads while other threads mount and
// remove folders: the registry's lock and the shared node pool.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FsTestEnv.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace {

using fstest::write_file;

class ConcurrencyTest : public fstest::CFsFixture {};

TEST_F(ConcurrencyTest, LookupsWhileSourcesComeAndGo)
{
    for (int i = 0; i < 50; ++i)
        write_file(m_Dir / ("Root/base/f" + std::to_string(i) + ".txt"), "root");
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 200; ++i)
            write_file(m_Dir / ("Mount" + std::to_string(m) + "/d" + std::to_string(i % 10) + "/g" + std::to_string(i) +
                                ".txt"),
                       "m");
    Start();

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            int i = t;
            while (!stop.load()) {
                const std::string name = "base/f" + std::to_string(i % 50) + ".txt";
                if (!fs::exists(name.c_str()))
                    failures.fetch_add(1);
                SFsFile* h = fs::open(name.c_str(), EFSMode::READ, FFSOpenFlags::VIRTUAL);
                if (fstest::read_all(h) != "root")
                    failures.fetch_add(1);
                (void)fs::exists(("d3/g" + std::to_string(i % 200) + ".txt").c_str());
                ++i;
            }
        });
    }
    // Two mounters at once: both fill the shared node pool outside the lock.
    std::vector<std::thread> mounters;
    for (int m = 0; m < 2; ++m) {
        mounters.emplace_back([&, m] {
            const std::string folder = m_Dir / ("Mount" + std::to_string(m));
            for (int round = 0; round < 20; ++round) {
                if (!fs::add_source(folder.c_str(), FFSAddSourceFlags::RECURSIVE | FFSAddSourceFlags::MERGE_DIR_TREE))
                    failures.fetch_add(1);
                if (!fs::rem_source(folder.c_str()))
                    failures.fetch_add(1);
            }
        });
    }
    for (std::thread& m : mounters)
        m.join();
    stop.store(true);
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
