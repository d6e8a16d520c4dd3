// The message loop: it never waits for messages; the engine paces frames.
#include "loop/MessageLoop.h"

#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <chrono>

namespace gamehost {

int32_t RunMessageLoop(const std::function<void()>& frame, const SQuitAfter& quitAfter)
{
    typedef std::chrono::steady_clock Clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point firstFrame = start;
    int64_t frames = 0;
    for (;;) {
        CheckQuitRequests(quitAfter, frames, std::chrono::duration<double>(Clock::now() - start).count());
        if (!platformwindow::PumpMessages())
            break;
        frame();
        if (frames++ == 0)
            firstFrame = Clock::now();
    }
    int32_t code = 0;
    platformwindow::GetQuitMessage(&code);
    const double seconds = std::chrono::duration<double>(Clock::now() - firstFrame).count();
    const double rate = frames > 1 && seconds > 0.0 ? double(frames - 1) / seconds : 0.0;
    LOG_LINE(Log::ELevel::INFO, "Game",
             "Message loop ended with quit code %d: %lld frames, %.1f frames per second (%.3f ms per frame)\n",
             int(code), (long long)frames, rate, rate > 0.0 ? 1000.0 / rate : 0.0);
    return code;
}

} // namespace gamehost
