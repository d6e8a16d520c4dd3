#pragma once
// Conversion between narrow and wide text through the system's one "ANSI"
// code page: Windows-1252, from a fixed table, never the process locale.
// Every byte has a UTF-16 unit (the five bytes 1252 leaves undefined map to
// the C1 controls of the same value, as the platform's converter does); a
// UTF-16 unit with no 1252 byte becomes '?', and a surrogate pair is one
// character, hence one '?'. String-level conversions (ksl::to_wide,
// ksl::to_narrow) are the kernel's text helpers, built on these.
#include "ksl/config.h"

#include <cstdint>

namespace ksl {

/// The UTF-16 unit of one Windows-1252 byte.
KSL_RUNTIME_API char16_t cp1252_to_utf16(unsigned char c);

/// The Windows-1252 byte of one UTF-16 unit; '?' when it has none.
KSL_RUNTIME_API char utf16_to_cp1252(char16_t c);

/// Converts n bytes; dst receives exactly n units (no terminator).
KSL_RUNTIME_API void cp1252_to_utf16(const char* src, uint32_t n, char16_t* dst);

/// Converts n units; dst needs room for n bytes (no terminator). Returns the
/// number of bytes written (fewer than n when surrogate pairs were joined).
KSL_RUNTIME_API uint32_t utf16_to_cp1252(const char16_t* src, uint32_t n, char* dst);

} // namespace ksl
