// Counting mask bits and the processor layout under a /sys-like folder.
#include "enginecore/kernel/ProcessorTopology.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(ProcessorTopology, CountMaskBits)
{
    struct Case {
        uint64_t mask;
        uint32_t bits;
    } cases[] = {
        {0, 0},    {~0ull, 64},
        {1, 1},    {0x8000000000000001ull, 2}, // both ends
        {0xFF, 8}, {0x5555555555555555ull, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(CountMaskBits(c.mask), c.bits);
    }
}

class FakeSys {
public:
    FakeSys()
    {
        char pattern[] = "/tmp/cputopoXXXXXX";
        const char* root = mkdtemp(pattern);
        m_Root = root != nullptr ? root : "";
    }
    ~FakeSys()
    {
        if (!m_Root.empty())
            std::system(("rm -rf '" + m_Root + "'").c_str());
    }
    void AddCpu(int cpu, int package, int core, int online = -1)
    {
        const std::string folder = m_Root + "/cpu" + std::to_string(cpu);
        mkdir(folder.c_str(), 0755);
        if (online >= 0)
            Write(folder + "/online", online);
        if (package < 0)
            return; // an offline processor has no topology folder
        mkdir((folder + "/topology").c_str(), 0755);
        Write(folder + "/topology/physical_package_id", package);
        Write(folder + "/topology/core_id", core);
    }
    const std::string& Root() const { return m_Root; }

private:
    static void Write(const std::string& path, int value)
    {
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fprintf(f, "%d\n", value);
            std::fclose(f);
        }
    }
    std::string m_Root;
};

TEST(ProcessorTopology, OnePackageOfFourCoresWithTwoThreadsEach)
{
    FakeSys sys;
    ASSERT_FALSE(sys.Root().empty());
    for (int cpu = 0; cpu < 8; ++cpu)
        sys.AddCpu(cpu, 0, cpu % 4, cpu == 0 ? -1 : 1);
    sys.AddCpu(8, -1, 0, 0); // offline: not counted
    SProcessorTopology topology;
    ASSERT_TRUE(ReadProcessorTopology(sys.Root().c_str(), topology));
    EXPECT_EQ(topology.m_Packages, 1u);
    EXPECT_EQ(topology.m_Cores, 4u);
    EXPECT_EQ(topology.m_LogicalProcessors, 8u);
}

TEST(ProcessorTopology, TwoPackagesKeepTheirCoresApart)
{
    FakeSys sys;
    for (int cpu = 0; cpu < 4; ++cpu)
        sys.AddCpu(cpu, cpu / 2, 0); // core id 0 in each package
    SProcessorTopology topology;
    ASSERT_TRUE(ReadProcessorTopology(sys.Root().c_str(), topology));
    EXPECT_EQ(topology.m_Packages, 2u);
    EXPECT_EQ(topology.m_Cores, 2u);
    EXPECT_EQ(topology.m_LogicalProcessors, 4u);
}

TEST(ProcessorTopology, AnUnreadableLayoutLeavesTheValues)
{
    SProcessorTopology topology;
    topology.m_Packages = 1;
    topology.m_Cores = 1;
    topology.m_LogicalProcessors = 1;
    EXPECT_FALSE(ReadProcessorTopology("/nonexistent/cpu", topology));
    FakeSys empty;
    EXPECT_FALSE(ReadProcessorTopology(empty.Root().c_str(), topology));
    EXPECT_EQ(topology.m_Packages, 1u);
    EXPECT_EQ(topology.m_Cores, 1u);
    EXPECT_EQ(topology.m_LogicalProcessors, 1u);
}

TEST(ProcessorTopology, ThisMachineHasAtLeastOneOfEach)
{
    SProcessorTopology topology;
    if (!ReadProcessorTopology("/sys/devices/system/cpu", topology))
        GTEST_SKIP() << "no /sys here";
    EXPECT_GE(topology.m_Packages, 1u);
    EXPECT_GE(topology.m_Cores, 1u);
    EXPECT_GE(topology.m_LogicalProcessors, topology.m_Cores);
}

} // namespace
