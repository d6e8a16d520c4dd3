#pragma once
// The full-screen gamma ramp.
#include <cstdint>

namespace rdx {

/// Fills `points` values of the ramp for a gamma: (i / (n - 1)) ^ (1 / gamma)
/// in single precision; every value 0 when gamma is 0; the identity ramp for
/// a negative gamma (the caller's "default ramp" request).
void ComputeGammaRamp(float gamma, uint32_t points, float* values);

} // namespace rdx
