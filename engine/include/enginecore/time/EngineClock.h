#pragma once
// The engine's system clock: the monotonic clock in signed 64-bit units, so
// that differences never wrap (a 32-bit millisecond tick count wraps after
// 49.7 days). Tests may replace the source to drive time by hand.
#include "enginecore/Export.h"

#include <cstdint>

namespace engineclock {

/// A clock source giving microseconds.
typedef int64_t (*ClockSource)();

/// Microseconds of the clock source (the monotonic clock by default).
ENGINE_API int64_t NowUs();
/// Milliseconds of the clock source.
ENGINE_API int64_t NowMs();
/// Replaces the source; null restores the monotonic clock. Set it while no
/// other thread reads the clock.
ENGINE_API void SetSource(ClockSource source);

} // namespace engineclock
