// Processor counts from Linux's /sys view of the machine: each online
// processor's folder holds its package id and core id; a core is one
// (package, die, core) triple, and every listed processor is one logical
// processor.
#include "enginecore/kernel/ProcessorTopology.h"

#include "enginecore/kernel/Cpuid.h"

#include "ksl/vector.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a small non-negative decimal number from a file; -1 when missing.
long ReadNumber(const char* path)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return -1;
    char text[32] = {};
    const size_t read = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    if (read == 0)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || value < 0)
        return -1;
    return value;
}

bool IsProcessorFolder(const char* name)
{
    if (std::strncmp(name, "cpu", 3) != 0 || name[3] == '\0')
        return false;
    for (const char* c = name + 3; *c != '\0'; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

bool Contains(const ksl::vector<uint64_t>& list, uint64_t value)
{
    for (uint64_t entry : list)
        if (entry == value)
            return true;
    return false;
}

} // namespace

uint32_t CountMaskBits(uint64_t mask) noexcept
{
    uint32_t count = 0;
    for (int bit = 63; bit >= 0; --bit)
        count += static_cast<uint32_t>((mask >> bit) & 1u);
    return count;
}

bool ReadProcessorTopology(const char* cpuRoot, SProcessorTopology& topology) noexcept
{
    if (cpuRoot == nullptr)
        return false;
    DIR* folder = opendir(cpuRoot);
    if (folder == nullptr)
        return false;

    ksl::vector<uint64_t> packages(EMem::ENGINE);
    ksl::vector<uint64_t> cores(EMem::ENGINE);
    uint32_t logical = 0;
    char path[512];
    while (const dirent* entry = readdir(folder)) {
        if (!IsProcessorFolder(entry->d_name))
            continue;
        // An offline processor has "0" in its online file (cpu0 often has none).
        std::snprintf(path, sizeof(path), "%s/%s/online", cpuRoot, entry->d_name);
        if (ReadNumber(path) == 0)
            continue;
        std::snprintf(path, sizeof(path), "%s/%s/topology/physical_package_id", cpuRoot, entry->d_name);
        const long package = ReadNumber(path);
        std::snprintf(path, sizeof(path), "%s/%s/topology/core_id", cpuRoot, entry->d_name);
        const long core = ReadNumber(path);
        if (package < 0 || core < 0)
            continue;
        std::snprintf(path, sizeof(path), "%s/%s/topology/die_id", cpuRoot, entry->d_name);
        long die = ReadNumber(path);
        if (die < 0)
            die = 0;

        ++logical;
        const uint64_t packageKey = static_cast<uint64_t>(package) & 0xFFFFu;
        const uint64_t coreKey = (packageKey << 48) | ((static_cast<uint64_t>(die) & 0xFFFFu) << 32) |
                                 (static_cast<uint64_t>(core) & 0xFFFFFFFFu);
        if (!Contains(packages, packageKey))
            packages.push_back(packageKey);
        if (!Contains(cores, coreKey))
            cores.push_back(coreKey);
    }
    closedir(folder);

    if (logical == 0)
        return false;
    topology.m_Packages = static_cast<uint8_t>(packages.size() > 255 ? 255 : packages.size());
    topology.m_Cores = cores.size();
    topology.m_LogicalProcessors = logical;
    return true;
}
