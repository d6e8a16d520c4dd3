#pragma once
// Counting processors: set bits of an affinity mask, and the machine's
// packages, physical cores and logical processors as Linux reports them under
// /sys/devices/system/cpu.
#include "enginecore/Export.h"

#include <cstdint>

/// The machine's layout as the processor detection keeps it.
struct SProcessorTopology {
    uint8_t m_Packages = 1;
    uint32_t m_Cores = 1;
    uint32_t m_LogicalProcessors = 1;
};

/// Number of set bits of a 64-bit mask (0 for 0, 64 for all ones).
ENGINE_API uint32_t CountMaskBits(uint64_t mask) noexcept;

/// Counts packages, cores and logical processors of the online processors
/// listed under `cpuRoot` (a folder laid out like /sys/devices/system/cpu).
/// Returns false and leaves `topology` as it was when nothing could be read.
ENGINE_API bool ReadProcessorTopology(const char* cpuRoot, SProcessorTopology& topology) noexcept;

/// Fills the process-wide counts of the processor detection from
/// /sys/devices/system/cpu; leaves them unchanged when the layout cannot be
/// read.
ENGINE_API void CountProcessorTopology() noexcept;
