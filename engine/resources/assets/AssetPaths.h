#pragma once
// How source names and compiled-object paths map onto each other.
#include <cstddef>
#include <cstdint>
#include <string>

namespace assets {

/// "Assets_<platform>[_temp]/" + the source without a leading "Data/" (any
/// case) + "_obj".
std::string ObjectPath(int32_t platform, bool temporaryFolder, const char* source);
/// The source name of an object path: the part after the "Assets_..."
/// folder, with "Data/" in front, cut at the first underscore after the last
/// dot.
std::string SourcePath(const char* objectPath);
/// The name checksum of a text: CRC-64 (Jones) from 0, no final complement.
uint64_t NameChecksum(const void* data, size_t size, uint64_t checksum = 0);

} // namespace assets
