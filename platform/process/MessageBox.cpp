// Start-up message boxes: SDL's modal box when a display exists, one log
// line otherwise.
#include "platformprocess/Process.h"
#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <SDL.h>

namespace platformprocess {
namespace {
MessageBoxHandler s_Handler = nullptr;

int32_t ShowWithSdl(const char* caption, const char* text, uint32_t flags)
{
    const bool okCancel = (flags & EMessageBox::OK_CANCEL) != 0;
    SDL_MessageBoxButtonData buttons[2] = {};
    buttons[0].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    buttons[0].buttonid = EMessageBox::ID_OK;
    buttons[0].text = "OK";
    buttons[1].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons[1].buttonid = EMessageBox::ID_CANCEL;
    buttons[1].text = "Cancel";
    SDL_MessageBoxData data = {};
    data.flags = (flags & 0xF0) == EMessageBox::ICON_ERROR     ? SDL_MESSAGEBOX_ERROR
                 : (flags & 0xF0) == EMessageBox::ICON_WARNING ? SDL_MESSAGEBOX_WARNING
                                                               : SDL_MESSAGEBOX_INFORMATION;
    data.title = caption;
    data.message = text;
    data.numbuttons = okCancel ? 2 : 1;
    data.buttons = buttons;
    int pressed = EMessageBox::ID_OK;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return -1;
    // Closing the box counts as its escape button.
    if (pressed < 0)
        pressed = okCancel ? EMessageBox::ID_CANCEL : EMessageBox::ID_OK;
    return pressed;
}
} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { s_Handler = handler; }

int32_t ShowMessageBox(const char* caption, const char* text, uint32_t flags)
{
    if (caption == nullptr)
        caption = "";
    if (text == nullptr)
        text = "";
    if (s_Handler != nullptr)
        return s_Handler(caption, text, flags);
    if (platformwindow::HasDisplay()) {
        const int32_t pressed = ShowWithSdl(caption, text, flags);
        if (pressed > 0)
            return pressed;
    }
    LOG_LINE(Log::ELevel::WARN, "Game", "[%s] %s\n", caption, text);
    return EMessageBox::ID_OK;
}

} // namespace platformprocess
