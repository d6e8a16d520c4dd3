// The box that a fatal "EXIT" message shows before the process ends: an SDL
// message box when there is a display, else the text on standard error.
#include "../log/LogInternal.h"

#include <SDL2/SDL_messagebox.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool HasDisplay() noexcept
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

void WriteAll(int fd, const char* text, size_t size) noexcept
{
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0)
            return;
        text += written;
        size -= static_cast<size_t>(written);
    }
}

} // namespace

void Log::Detail::ShowCrashExitMessage(const char* message) noexcept
{
    constexpr const char* kTitle = "CrashExit...";
    if (HasDisplay() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, message, nullptr) == 0)
        return;
    const size_t size = std::strlen(message);
    WriteAll(STDERR_FILENO, kTitle, std::strlen(kTitle));
    WriteAll(STDERR_FILENO, "\n", 1);
    WriteAll(STDERR_FILENO, message, size);
    if (size == 0 || message[size - 1] != '\n')
        WriteAll(STDERR_FILENO, "\n", 1);
}
