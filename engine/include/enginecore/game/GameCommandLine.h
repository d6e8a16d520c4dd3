#pragma once
// The game's command line split into words, as the game object keeps it.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

/// Appends the executable's path, then every word of `text` (cut at blanks
/// and tabs, runs of them counting once, no quoting). A word beginning "ini="
/// also sets `configFileName` to the rest of the word.
ENGINE_API void SplitGameCommandLine(const char* executablePath, const char* text, ksl::vector<ksl::string>& words,
                                     ksl::string& configFileName);
