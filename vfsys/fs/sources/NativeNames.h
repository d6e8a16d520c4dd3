#pragma once
// Native names of the sources that reach the disk directly: matching a
// lower-cased virtual name against the on-disk spelling, and the executable's
// folder.
#include <cstddef>

namespace fs::detail {

/// Writes into out (outSize bytes) the existing file or folder that name
/// denotes when each component is compared without regard to ASCII letter
/// case. An exact match wins and costs one lstat. With allowMissingLast, a
/// final component that exists in no spelling is kept as given (a file about
/// to be created). False, with name copied unchanged, when no match exists
/// or out is too small.
bool resolve_native_case(const char* name, char* out, size_t outSize, bool allowMissingLast);

/// The folder of the running executable with a final "/", or "" when the
/// system does not tell.
const char* executable_folder();

} // namespace fs::detail
