#pragma once
// Processor detection: instruction-set extensions, processor counts and the
// time-stamp counter's clock rate, found once per process by cpuidInitialize.
// The first call does the work and logs what it found; later calls (from any
// thread, with any flags) return at once. "-nohtt" on the command line
// restricts the whole process to its first processor.
#include "enginecore/Export.h"
#include "enginecore/kernel/ProcessorTopology.h"

#include <cstdint>

/// What the detection found. Valid once cpuidInitialize has returned.
struct SCpuInfo {
    char m_Vendor[13] = {};
    bool m_SSSE3 = false;
    bool m_SSE41 = false;
    bool m_SSE42 = false;
    bool m_SSE4A = false;
    bool m_AVX = false; ///< only when the operating system saves the AVX state
    bool m_AVX2 = false;
    bool m_F16C = false;
    bool m_FMA = false;
    bool m_CX16 = false;
    bool m_POPCNT = false;
    bool m_LZCNT = false;
    bool m_BMI1 = false;
    bool m_BMI2 = false;
    bool m_HTT = false;
    float m_ClockKHz = 1000000.0f; ///< time-stamp counter rate; 1,000,000 when not measured
    uint8_t m_LogicalPerPackage = 1;
    uint8_t m_CoresPerPackage = 1;
    SProcessorTopology m_Topology;
};

/// Raw CPUID output the decoder works on; leaves the processor does not
/// report stay zero.
struct SCpuidLeaves {
    uint32_t m_MaxLeaf = 0;         ///< leaf 0 EAX
    uint32_t m_MaxExtendedLeaf = 0; ///< leaf 0x80000000 EAX
    uint32_t m_VendorEbx = 0, m_VendorEdx = 0, m_VendorEcx = 0;
    uint32_t m_Leaf1Ebx = 0, m_Leaf1Ecx = 0, m_Leaf1Edx = 0;
    uint32_t m_Leaf4Eax = 0; ///< sub-leaf 0
    uint32_t m_Leaf7Ebx = 0; ///< sub-leaf 0
    uint32_t m_Ext1Ecx = 0;  ///< leaf 0x80000001
    uint32_t m_Ext8Ecx = 0;  ///< leaf 0x80000008
    uint64_t m_Xcr0 = 0;     ///< XGETBV(0), only read when OSXSAVE is set
};

/// Detects the processor once per process. `quiet` drops the description
/// lines (not those of "-nohtt"); `measure` times the time-stamp counter for
/// about 1/128 s. `commandLine` is searched for "-nohtt"; null means the
/// process's own command line. Thread-safe: concurrent first calls detect once.
ENGINE_API void cpuidInitialize(bool quiet, bool measure, const char* commandLine = nullptr) noexcept;

/// True once cpuidInitialize has finished.
ENGINE_API bool cpuidIsInitialized() noexcept;

/// The detected values (defaults before cpuidInitialize).
ENGINE_API const SCpuInfo& cpuidGetInfo() noexcept;

/// Reads the CPUID leaves of this processor, never one above the highest
/// leaf it reports.
ENGINE_API void cpuidReadLeaves(SCpuidLeaves& leaves) noexcept;

/// Turns raw leaves into features and per-package counts (topology and clock
/// rate untouched). AVX needs the OS save bits in XCR0; AVX2, FMA and F16C
/// are cleared without AVX.
ENGINE_API void cpuidDecode(const SCpuidLeaves& leaves, SCpuInfo& info) noexcept;

/// Restricts the process (every thread it has) to the first processor of its
/// affinity mask, logging the masks as "-nohtt" asks. False when the system
/// refused.
ENGINE_API bool cpuidRestrictToFirstProcessor() noexcept;
