// Processor detection: decoding of the CPUID leaves, the once-only start,
// and "-nohtt".
#include "enginecore/kernel/Cpuid.h"
#include "enginecore/kernel/JobManager.h"

#include "JobsTestUtil.h"

#include "vfsys/Log.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

void SetVendor(SCpuidLeaves& leaves, const char* vendor)
{
    std::memcpy(&leaves.m_VendorEbx, vendor + 0, 4);
    std::memcpy(&leaves.m_VendorEdx, vendor + 4, 4);
    std::memcpy(&leaves.m_VendorEcx, vendor + 8, 4);
}

constexpr uint32_t Bit(int n) { return 1u << n; }

TEST(Cpuid, DecodeHonoursTheOperatingSystemsAvxSupport)
{
    const uint32_t avxFamily = Bit(12) | Bit(28) | Bit(29); // FMA, AVX, F16C
    struct Case {
        const char* name;
        uint32_t ecx1;
        uint64_t xcr0;
        bool avx; ///< AVX, and with it AVX2, FMA and F16C
    } cases[] = {
        {"processor and OS support AVX", avxFamily | Bit(27), 0x7, true},
        {"no OSXSAVE bit", avxFamily, 0x7, false},
        {"OS saves XMM but not YMM", avxFamily | Bit(27), 0x3, false},
        {"no AVX bit", Bit(12) | Bit(29) | Bit(27), 0x7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCpuidLeaves leaves;
        SetVendor(leaves, "GenuineIntel");
        leaves.m_MaxLeaf = 7;
        leaves.m_Leaf1Ecx = c.ecx1;
        leaves.m_Xcr0 = c.xcr0;
        leaves.m_Leaf7Ebx = Bit(3) | Bit(5) | Bit(8); // BMI1, AVX2, BMI2
        SCpuInfo info;
        cpuidDecode(leaves, info);
        EXPECT_EQ(info.m_AVX, c.avx);
        EXPECT_EQ(info.m_AVX2, c.avx);
        EXPECT_EQ(info.m_FMA, c.avx);
        EXPECT_EQ(info.m_F16C, c.avx);
        EXPECT_TRUE(info.m_BMI1);
        EXPECT_TRUE(info.m_BMI2);
    }
}

TEST(Cpuid, DecodeReadsFeaturesAndPerPackageCounts)
{
    struct Case {
        const char* name;
        const char* vendor;
        uint32_t maxLeaf;
        uint32_t leaf1Ebx, leaf1Ecx, leaf1Edx, leaf4Eax, ext1Ecx, ext8Ecx;
        bool sse4a, lzcnt, htt;
        uint8_t logicalPerPackage, coresPerPackage;
    } cases[] = {
        // Intel: logical processors from leaf 1, cores from leaf 4.
        {"Intel", "GenuineIntel", 11, 16u << 16, Bit(9) | Bit(19) | Bit(20) | Bit(13) | Bit(23), Bit(28), 7u << 26,
         Bit(5) | Bit(6), 3, false, true, true, 16, 8},
        // Intel without leaf 4: cores from 0x80000008.
        {"old Intel", "GenuineIntel", 2, 2u << 16, 0, 0, 7u << 26, 0, 1, false, false, false, 2, 2},
        // AMD: SSE4A counts; logical processors equal the cores.
        {"AMD", "AuthenticAMD", 13, 32u << 16, 0, Bit(28), 0, Bit(5) | Bit(6), 7, true, true, true, 8, 8},
        // Another vendor: no SSE4A even with the bit.
        {"other", "SomeVendorXY", 1, 0, 0, 0, 0, Bit(6), 0, false, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCpuidLeaves leaves;
        SetVendor(leaves, c.vendor);
        leaves.m_MaxLeaf = c.maxLeaf;
        leaves.m_Leaf1Ebx = c.leaf1Ebx;
        leaves.m_Leaf1Ecx = c.leaf1Ecx;
        leaves.m_Leaf1Edx = c.leaf1Edx;
        leaves.m_Leaf4Eax = c.leaf4Eax;
        leaves.m_Ext1Ecx = c.ext1Ecx;
        leaves.m_Ext8Ecx = c.ext8Ecx;
        SCpuInfo info;
        cpuidDecode(leaves, info);
        EXPECT_STREQ(info.m_Vendor, c.vendor);
        EXPECT_EQ(info.m_SSE4A, c.sse4a);
        EXPECT_EQ(info.m_LZCNT, c.lzcnt);
        EXPECT_EQ(info.m_HTT, c.htt);
        EXPECT_EQ(info.m_LogicalPerPackage, c.logicalPerPackage);
        EXPECT_EQ(info.m_CoresPerPackage, c.coresPerPackage);
    }
}

TEST(Cpuid, LeavesAboveTheHighestAreNotRead)
{
    SCpuidLeaves leaves;
    cpuidReadLeaves(leaves);
    ASSERT_GE(leaves.m_MaxLeaf, 1u) << "every x86-64 processor has leaf 1";
    if (leaves.m_MaxLeaf < 7) {
        EXPECT_EQ(leaves.m_Leaf7Ebx, 0u);
    }
    if (leaves.m_MaxExtendedLeaf < 0x80000008u) {
        EXPECT_EQ(leaves.m_Ext8Ecx, 0u);
    }
    EXPECT_EQ(leaves.m_Leaf1Edx & Bit(25), Bit(25)) << "SSE is part of x86-64";
}

std::atomic<int> g_VendorLines{0};
std::atomic<int> g_CountLines{0};

void CountCpuLines(Log::ELevel::TYPE, const char*, const char* text)
{
    if (std::strstr(text, "[CPU] vendor: ") != nullptr)
        g_VendorLines.fetch_add(1);
    if (std::strstr(text, "[CPU] CPUs: ") != nullptr)
        g_CountLines.fetch_add(1);
}

TEST(Cpuid, DetectionRunsOnceWhateverTheCallsAndThreads)
{
    // In a child: the detection is once per process.
    const int code = jobstest::RunInChild([] {
        LogSetPrintCallback(&CountCpuLines);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([i] { cpuidInitialize(false, (i % 2) == 0, "gamehost"); });
        for (std::thread& t : threads)
            t.join();
        if (!cpuidIsInitialized())
            return 10;
        const SCpuInfo before = cpuidGetInfo();
        cpuidInitialize(false, true, "gamehost -nohtt"); // changes nothing, logs nothing
        if (g_VendorLines.load() != 1 || g_CountLines.load() != 1)
            return 11;
        const SCpuInfo& after = cpuidGetInfo();
        if (std::memcmp(before.m_Vendor, after.m_Vendor, sizeof(before.m_Vendor)) != 0 ||
            before.m_ClockKHz != after.m_ClockKHz)
            return 12;
        if (jobstest::AllowedProcessors() < 1)
            return 13;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(Cpuid, NoHttRestrictsTheProcessEvenWhenQuiet)
{
    if (jobstest::AllowedProcessors() < 2)
        GTEST_SKIP() << "the process already runs on one processor";
    const int code = jobstest::RunInChild([] {
        cpuidInitialize(true, false, "gamehost -nohtt -windowed");
        if (jobstest::AllowedProcessors() != 1)
            return 20;
        int fromOtherThread = 0;
        std::thread t([&] { fromOtherThread = static_cast<int>(jobstest::AllowedProcessors()); });
        t.join();
        if (fromOtherThread != 1)
            return 21;
        // The job manager then runs with one active worker, and a task kept
        // off worker 0 still runs.
        CJobManager jobs(0);
        if (jobs.GetActiveWorkerCount() != 1)
            return 22;
        static std::atomic<int> ran{0};
        int item = 0;
        void* items[1] = {&item};
        jobs.SubmitTasks([](SJobTask*) { ran.fetch_add(1); }, items, 1, 1u, 98, 0, EJobMode::QUEUED);
        jobs.SyncGroup(98, 5, 0);
        return ran.load() == 1 ? 0 : 23;
    });
    EXPECT_EQ(code, 0);
}

TEST(Cpuid, NoHttIsCaseSensitive)
{
    if (jobstest::AllowedProcessors() < 2)
        GTEST_SKIP() << "the process already runs on one processor";
    const unsigned before = jobstest::AllowedProcessors();
    const int code = jobstest::RunInChild([before] {
        cpuidInitialize(true, false, "gamehost -NOHTT");
        return jobstest::AllowedProcessors() == before ? 0 : 30;
    });
    EXPECT_EQ(code, 0);
}

} // namespace
