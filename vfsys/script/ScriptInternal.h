#pragma once
// Helpers shared by the keyword script reader's files: its log lines and the
// Windows-1252 conversions of its texts. Private to vfsys.
#include "vfsys/Log.h"

#include <cstdint>

namespace TCParseDetail {

/// Source file that the reader's log lines name.
constexpr const char* LOG_SOURCE = "engine\\kernel\\ctcparse";
/// Source file that the entry functions' log lines name.
constexpr const char* LOG_SOURCE_WRAPPER = "engine\\kernel\\ParserWrapper";
constexpr const char* LOG_CATEGORY = "CTCParse";

/// True when a line of `level` in category "CTCParse" is written.
bool LogEnabled(Log::ELevel::TYPE level);
/// Writes one entry in category "CTCParse" (the caller tested LogEnabled).
void LogLine(Log::ELevel::TYPE level, const char* source, int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/// Windows-1252 to UTF-16, one character per byte; `out` holds `count`.
void AnsiToWide(const char* in, uint32_t count, char16_t* out);
/// malloc'ed conversions of terminated texts; null for a null input or when
/// memory cannot be had.
char16_t* AnsiToWideDup(const char* text);
char* WideToAnsiDup(const char16_t* text);
char* StrDup(const char* text);
char16_t* WideDup(const char16_t* text);
uint32_t WideLength(const char16_t* text);

/// Lower-cases A to Z in place.
void LowerAscii(char* text);

} // namespace TCParseDetail
