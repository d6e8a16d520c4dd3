#pragma once
// Ways to end the message loop without a window: SIGTERM and SIGINT, and the
// words "-quit_after_frames=N" and "-quit_after_seconds=S". Each posts the
// quit message with code 0, so the full shut-down runs.
#include <cstdint>

namespace gamehost {

struct SQuitAfter {
    static constexpr int64_t FRAMES_MAX = 1000000000;
    static constexpr double SECONDS_MAX = 31536000.0;
    /// -1 when not asked for.
    int64_t m_Frames = -1;
    double m_Seconds = -1.0;
};

/// Reads the two words from the command line (blank-separated); values that
/// are not numbers in range are ignored with a warning.
SQuitAfter ParseQuitAfter(const char* commandLine);

/// Catches SIGTERM and SIGINT; the handler only sets a flag.
void InstallQuitSignals();
/// A caught signal (cleared by InstallQuitSignals).
bool QuitSignalled();

/// Posts quit code 0 once a signal came or a limit is reached; true when it
/// posted.
bool CheckQuitRequests(const SQuitAfter& limits, int64_t frames, double seconds);

} // namespace gamehost
