#pragma once
// The executable's message loop.
#include "loop/QuitRequests.h"

#include <cstdint>
#include <functional>

namespace gamehost {

/// Handles every waiting window message, runs `frame` whenever none waits,
/// and ends when the quit message is posted; returns its code. Without a
/// window the frames run back to back; the quit requests of `quitAfter` and
/// the signals post the quit message. Logs the frame count and rate.
int32_t RunMessageLoop(const std::function<void()>& frame, const SQuitAfter& quitAfter);

} // namespace gamehost
