#pragma once
// IEEE 754 binary16 conversions. float_to_half rounds half a unit of the last
// kept bit away from zero; values too small for a half give +0 (the sign is not
// kept), too large give infinity. half_to_float is exact.
#include "enginecore/Export.h"

#include <cstdint>

ENGINE_API uint16_t float_to_half(float value);
ENGINE_API float half_to_float(uint16_t half);
