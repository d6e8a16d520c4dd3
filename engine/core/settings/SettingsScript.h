#pragma once
// Reading statement arguments of the settings files, and writing the files.
#include "ksl/string.h"

#include <cstdint>

struct CTCPARSE_KEYWORD;

namespace settings {

/// Argument `index` (from 0) as an integer; anything else reads as 0.
int32_t IntArg(const CTCPARSE_KEYWORD* statement, int index);
/// Argument `index` as a float; anything else reads as 0.0.
float FloatArg(const CTCPARSE_KEYWORD* statement, int index);
/// Argument `index` as a text, or null.
const char* TextArg(const CTCPARSE_KEYWORD* statement, int index);
/// Appends printf-formatted text.
void AppendF(ksl::string& out, const char* format, ...) __attribute__((format(__printf__, 2, 3)));
/// Writes the text as the whole file (its folder is made first); false,
/// logged, when the file cannot be written.
bool WriteTextFile(const char* path, const ksl::string& text, const char* who);
/// The text to the debug output of level INFO named `category`.
void WriteDebugOutput(const char* category, const ksl::string& text);

} // namespace settings
