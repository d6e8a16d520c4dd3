#pragma once
// Time codes "h:m:s:fF" (hours, minutes, seconds, frames; no zero padding).
#include "enginecore/Export.h"

#include <cstdint>

inline constexpr int SMPTE_TEXT_SIZE = 256;

/// Writes the time code of `seconds` at `fps` frames per second into `dest`
/// (SMPTE_TEXT_SIZE bytes). A null destination is logged and nothing is
/// written; a rate of 0 or below is logged and gives "0:0:0:0F". Negative
/// times give negative parts.
ENGINE_API void TimeToSMTPE(char* dest, float seconds, int32_t fps);
