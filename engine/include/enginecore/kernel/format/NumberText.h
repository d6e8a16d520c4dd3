#pragma once
// Numbers turned into text for debug displays. The text lands in a number
// text buffer of 128 characters that belongs to the calling thread, so
// threads never overwrite each other's text; on one thread it stays valid
// until that thread's next formatting call (copy it before formatting again).
// Output longer than 127 characters is cut and always zero-terminated.
#include "enginecore/Export.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t NUMBER_TEXT_SIZE = 128;

/// The calling thread's number text buffer (NUMBER_TEXT_SIZE characters), for
/// debug code that formats into it directly.
ENGINE_API char* GetNumberTextBuffer();

/// The value with "%i".
ENGINE_API const char* int_to_text(int32_t value);
/// The value, widened to double, with "%.*f" and the given decimals.
ENGINE_API const char* float_to_text(float value, int32_t precision);
