// Quit requests of a run without a window.
#include "loop/QuitRequests.h"

#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gamehost {
namespace {
volatile std::sig_atomic_t s_Signalled = 0;

void OnQuitSignal(int) { s_Signalled = 1; }

/// The value after `option` up to the next blank, or empty.
bool FindValue(const char* text, const char* option, std::string& value)
{
    const char* found = std::strstr(text, option);
    if (found == nullptr)
        return false;
    const char* begin = found + std::strlen(option);
    const char* end = begin;
    while (*end != '\0' && *end != ' ' && *end != '\t')
        ++end;
    value.assign(begin, end);
    return true;
}
} // namespace

SQuitAfter ParseQuitAfter(const char* commandLine)
{
    SQuitAfter limits;
    const char* text = commandLine != nullptr ? commandLine : "";
    std::string value;
    if (FindValue(text, "-quit_after_frames=", value)) {
        char* end = nullptr;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        if (!value.empty() && *end == '\0' && n >= 0 && n <= SQuitAfter::FRAMES_MAX)
            limits.m_Frames = n;
        else
            LOG_LINE(Log::ELevel::WARN, "Game", "-quit_after_frames=%s ignored: not a frame count\n", value.c_str());
    }
    if (FindValue(text, "-quit_after_seconds=", value)) {
        char* end = nullptr;
        const double s = std::strtod(value.c_str(), &end);
        if (!value.empty() && *end == '\0' && s >= 0.0 && s <= SQuitAfter::SECONDS_MAX)
            limits.m_Seconds = s;
        else
            LOG_LINE(Log::ELevel::WARN, "Game", "-quit_after_seconds=%s ignored: not a number of seconds\n",
                     value.c_str());
    }
    return limits;
}

void InstallQuitSignals()
{
    s_Signalled = 0;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    // Calls the signal interrupts (worker waits, log writes) resume instead
    // of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool QuitSignalled() { return s_Signalled != 0; }

bool CheckQuitRequests(const SQuitAfter& limits, int64_t frames, double seconds)
{
    int32_t code = 0;
    if (platformwindow::GetQuitMessage(&code))
        return false;
    const char* reason = nullptr;
    if (s_Signalled != 0)
        reason = "signal";
    else if (limits.m_Frames >= 0 && frames >= limits.m_Frames)
        reason = "-quit_after_frames";
    else if (limits.m_Seconds >= 0.0 && seconds >= limits.m_Seconds)
        reason = "-quit_after_seconds";
    if (reason == nullptr)
        return false;
    LOG_LINE(Log::ELevel::INFO, "Game", "Quit requested (%s) after %lld frames\n", reason, (long long)frames);
    platformwindow::PostQuitMessage(0);
    return true;
}

} // namespace gamehost
