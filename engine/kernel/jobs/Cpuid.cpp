// Processor detection through the compiler's CPUID intrinsics, with the
// layout from /sys. Leaves above the highest one the processor reports are
// never read (their contents are undefined), and AVX counts only when the
// operating system saves the AVX registers (XGETBV), since an AVX
// instruction faults otherwise.
#include "enginecore/kernel/Cpuid.h"

#include "vfsys/Log.h"

#include <cpuid.h>
#include <dirent.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>
#include <x86intrin.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

const char* const CPUID_SOURCE = "engine\\kernel\\Cpuid";
const char* const CPUID_FUNCTION = "cpuidInitialize";

SCpuInfo s_Info;
std::atomic<bool> s_Initialized{false};
std::mutex s_InitLock;

__attribute__((target("xsave"))) uint64_t ReadXcr0() { return _xgetbv(0); }

uint64_t MonotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Times the time-stamp counter against the monotonic clock over 1/128 s on
// the first processor the thread may use; the thread's affinity is restored.
float MeasureClockKHz()
{
    cpu_set_t previous;
    CPU_ZERO(&previous);
    const bool pinned = sched_getaffinity(0, sizeof(previous), &previous) == 0;
    if (pinned) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &previous)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                if (sched_setaffinity(0, sizeof(one), &one) != 0)
                    LOG_LINE(Log::ELevel::DEBG, "System", "Clock measurement runs unpinned\n");
                break;
            }
        }
    }

    const uint64_t frequency = 1000000000ull;
    const uint64_t start = MonotonicNs();
    uint64_t q1 = start;
    while ((q1 = MonotonicNs()) == start) {
    }
    const uint64_t t1 = __rdtsc();
    const uint64_t target = q1 + (frequency >> 7);
    uint64_t q2 = q1;
    while ((q2 = MonotonicNs()) < target) {
    }
    const uint64_t t2 = __rdtsc();

    if (pinned)
        sched_setaffinity(0, sizeof(previous), &previous);
    if (q2 <= q1 || t2 <= t1)
        return 1000000.0f;
    const double ticksPerSecond =
        static_cast<double>(t2 - t1) * static_cast<double>(frequency) / static_cast<double>(q2 - q1);
    return static_cast<float>(ticksPerSecond * 0.001);
}

// The process's command line, argv joined with blanks.
bool ReadOwnCommandLine(char* text, size_t capacity)
{
    FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (file == nullptr)
        return false;
    const size_t read = std::fread(text, 1, capacity - 1, file);
    std::fclose(file);
    for (size_t i = 0; i < read; ++i)
        if (text[i] == '\0')
            text[i] = ' ';
    text[read] = '\0';
    return true;
}

uint64_t MaskOf(const cpu_set_t& set)
{
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= 1ull << cpu;
    return mask;
}

void LogInfo(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogInfo(int line, const char* format, ...)
{
    if (!LOG_ENABLED(Log::ELevel::INFO, "System"))
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Log::WriteFn(Log::ELevel::INFO, "System", CPUID_SOURCE, line, CPUID_FUNCTION, "%s", text);
}

} // namespace

void cpuidReadLeaves(SCpuidLeaves& leaves) noexcept
{
    leaves = SCpuidLeaves();
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0)
        return;
    leaves.m_MaxLeaf = eax;
    leaves.m_VendorEbx = ebx;
    leaves.m_VendorEdx = edx;
    leaves.m_VendorEcx = ecx;
    if (leaves.m_MaxLeaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        leaves.m_Leaf1Ebx = ebx;
        leaves.m_Leaf1Ecx = ecx;
        leaves.m_Leaf1Edx = edx;
        if ((ecx & (1u << 27)) != 0) // OSXSAVE: XGETBV may be executed
            leaves.m_Xcr0 = ReadXcr0();
    }
    if (leaves.m_MaxLeaf >= 4) {
        __cpuid_count(4, 0, eax, ebx, ecx, edx);
        leaves.m_Leaf4Eax = eax;
    }
    if (leaves.m_MaxLeaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        leaves.m_Leaf7Ebx = ebx;
    }
    leaves.m_MaxExtendedLeaf = __get_cpuid_max(0x80000000u, nullptr);
    if (leaves.m_MaxExtendedLeaf >= 0x80000001u) {
        __cpuid(0x80000001u, eax, ebx, ecx, edx);
        leaves.m_Ext1Ecx = ecx;
    }
    if (leaves.m_MaxExtendedLeaf >= 0x80000008u) {
        __cpuid(0x80000008u, eax, ebx, ecx, edx);
        leaves.m_Ext8Ecx = ecx;
    }
}

void cpuidDecode(const SCpuidLeaves& leaves, SCpuInfo& info) noexcept
{
    std::memcpy(info.m_Vendor + 0, &leaves.m_VendorEbx, 4);
    std::memcpy(info.m_Vendor + 4, &leaves.m_VendorEdx, 4);
    std::memcpy(info.m_Vendor + 8, &leaves.m_VendorEcx, 4);
    info.m_Vendor[12] = '\0';
    const bool intel = std::memcmp(info.m_Vendor, "GenuineIntel", 12) == 0;
    const bool amd = std::memcmp(info.m_Vendor, "AuthenticAMD", 12) == 0;

    const uint32_t ecx1 = leaves.m_Leaf1Ecx;
    auto bit = [](uint32_t value, int index) { return ((value >> index) & 1u) != 0; };

    info.m_HTT = bit(leaves.m_Leaf1Edx, 28);
    info.m_SSSE3 = bit(ecx1, 9);
    info.m_SSE41 = bit(ecx1, 19);
    info.m_SSE42 = bit(ecx1, 20);
    info.m_CX16 = bit(ecx1, 13);
    info.m_POPCNT = bit(ecx1, 23);
    // AVX needs the processor bit, OSXSAVE and the OS saving XMM and YMM state.
    const bool osSavesAvx = bit(ecx1, 27) && (leaves.m_Xcr0 & 0x6u) == 0x6u;
    info.m_AVX = bit(ecx1, 28) && osSavesAvx;
    info.m_F16C = info.m_AVX && bit(ecx1, 29);
    info.m_FMA = info.m_AVX && bit(ecx1, 12);

    info.m_LZCNT = bit(leaves.m_Ext1Ecx, 5);
    info.m_SSE4A = amd && bit(leaves.m_Ext1Ecx, 6);

    info.m_BMI1 = bit(leaves.m_Leaf7Ebx, 3);
    info.m_AVX2 = info.m_AVX && bit(leaves.m_Leaf7Ebx, 5);
    info.m_BMI2 = bit(leaves.m_Leaf7Ebx, 8);

    info.m_LogicalPerPackage = 1;
    if (intel)
        info.m_LogicalPerPackage = static_cast<uint8_t>((leaves.m_Leaf1Ebx >> 16) & 0xFFu);
    info.m_CoresPerPackage = static_cast<uint8_t>((leaves.m_Ext8Ecx & 0xFFu) + 1u);
    if (intel && leaves.m_MaxLeaf >= 4)
        info.m_CoresPerPackage = static_cast<uint8_t>(((leaves.m_Leaf4Eax >> 26) & 0x3Fu) + 1u);
    if (!intel)
        info.m_LogicalPerPackage = info.m_CoresPerPackage;
}

bool cpuidRestrictToFirstProcessor() noexcept
{
    cpu_set_t process;
    CPU_ZERO(&process);
    if (sched_getaffinity(0, sizeof(process), &process) != 0) {
        LOG_LINE(Log::ELevel::ERRR, "System", "[CPU] cannot read the process affinity mask\n");
        return false;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const uint64_t systemMask = online >= 64 ? ~0ull : online > 0 ? (1ull << online) - 1u : 1ull;
    LogInfo(__LINE__, "[CPU] process affinity mask: %#" PRIx64 "\n", MaskOf(process));
    LogInfo(__LINE__, "[CPU] system affinity mask: %#" PRIx64 "\n", systemMask);

    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && first < 0; ++cpu)
        if (CPU_ISSET(cpu, &process))
            first = cpu;
    if (first < 0)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);

    // Linux keeps an affinity per thread: restrict this thread (which every
    // thread started later inherits) and every thread the process has now.
    bool ok = sched_setaffinity(0, sizeof(one), &one) == 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            const long id = std::strtol(entry->d_name, nullptr, 10);
            if (id > 0)
                sched_setaffinity(static_cast<pid_t>(id), sizeof(one), &one);
        }
        closedir(tasks);
    }
    if (!ok) {
        LOG_LINE(Log::ELevel::ERRR, "System", "[CPU] the system refused the affinity mask %#" PRIx64 "\n",
                 static_cast<uint64_t>(1ull << (first < 64 ? first : 0)));
        return false;
    }
    LogInfo(__LINE__, "[CPU] disabling HyperThreading/DualCore support!\n");
    return true;
}

void CountProcessorTopology() noexcept { ReadProcessorTopology("/sys/devices/system/cpu", s_Info.m_Topology); }

void cpuidInitialize(bool quiet, bool measure, const char* commandLine) noexcept
{
    if (s_Initialized.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(s_InitLock);
    if (s_Initialized.load(std::memory_order_relaxed))
        return;

    SCpuInfo info;
    SCpuidLeaves leaves;
    cpuidReadLeaves(leaves);
    cpuidDecode(leaves, info);
    info.m_ClockKHz = 1000000.0f;
    if (measure)
        info.m_ClockKHz = MeasureClockKHz();
    s_Info = info;
    CountProcessorTopology();

    if (!quiet) {
        const SCpuInfo& i = s_Info;
        LogInfo(__LINE__, "[CPU] vendor: %s, features:%s%s%s%s%s%s%s%s%s%s%s%s%s%s, clock frequency: %.2fMHz\n",
                i.m_Vendor, i.m_SSSE3 ? " SSSE3" : "", i.m_SSE41 ? " SSE4.1" : "", i.m_SSE42 ? " SSE4.2" : "",
                i.m_SSE4A ? " SSE4A" : "", i.m_AVX ? " AVX" : "", i.m_AVX2 ? " AVX2" : "", i.m_F16C ? " F16C" : "",
                i.m_FMA ? " FMA" : "", i.m_CX16 ? " CX16" : "", i.m_POPCNT ? " POPCNT" : "", i.m_LZCNT ? " LZCNT" : "",
                i.m_BMI1 ? " BMI1" : "", i.m_BMI2 ? " BMI2" : "", i.m_HTT ? " HTT" : "",
                static_cast<double>(i.m_ClockKHz) * 0.001);
        const char* ht = "No";
        if (i.m_LogicalPerPackage != 1 && i.m_HTT)
            ht = i.m_Topology.m_LogicalProcessors > i.m_Topology.m_Cores ? "Yes" : "Disabled";
        LogInfo(__LINE__, "[CPU] CPUs: %d, Cores: %d, HT: %s, Logical processors: %d\n",
                static_cast<int>(i.m_Topology.m_Packages), static_cast<int>(i.m_Topology.m_Cores), ht,
                static_cast<int>(i.m_Topology.m_LogicalProcessors));
    }

    char ownCommandLine[4096];
    if (commandLine == nullptr && ReadOwnCommandLine(ownCommandLine, sizeof(ownCommandLine)))
        commandLine = ownCommandLine;
    if (commandLine != nullptr && std::strstr(commandLine, "-nohtt") != nullptr)
        cpuidRestrictToFirstProcessor();

    s_Initialized.store(true, std::memory_order_release);
}

bool cpuidIsInitialized() noexcept { return s_Initialized.load(std::memory_order_acquire); }

const SCpuInfo& cpuidGetInfo() noexcept { return s_Info; }
