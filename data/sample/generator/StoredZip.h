#pragma once
// A zip archive of stored (uncompressed) entries with a fixed date, so the
// same entries always give the same bytes.
#include <string>
#include <utility>
#include <vector>

namespace sampledata {

/// Entries are (name, content), written in the order given.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace sampledata
