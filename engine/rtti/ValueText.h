#pragma once
// Number texts of reflected fields, in the C locale whatever the process
// locale says. Parsing never fails: text without a number gives 0, as the
// field text forms expect.
#include "ksl/string.h"

#include <cstddef>
#include <cstdint>

namespace rtti_text {

/// Decimal integer (leading blanks and sign allowed); out-of-range texts
/// saturate at the 64-bit limits before the caller narrows them.
int64_t ParseInt(const char* text);
/// As ParseInt but the base follows the text's prefix (0x hex, 0 octal).
int64_t ParseIntAutoBase(const char* text);
uint64_t ParseUInt(const char* text);
double ParseDouble(const char* text);
/// Parses up to n floats separated by white space into out; components the
/// text does not supply keep their value.
void ParseFloats(const char* text, float* out, int n);

/// snprintf into a buffer of `size` bytes and return the (cut) text.
ksl::string Format(size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// n floats in "%.*f" separated by single blanks, cut to size - 1 characters.
ksl::string FormatFloats(size_t size, const float* values, int n, int precision);

} // namespace rtti_text
