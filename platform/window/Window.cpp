#include "platformwindow/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace platformwindow {

struct SWindow {
    SDL_Window* m_Sdl = nullptr;
    uint32_t m_Id = 0;
    WindowProc m_Proc = nullptr;
    void* m_User = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

namespace {

struct SClass {
    WindowProc m_Proc;
    void* m_User;
};

struct SPosted {
    SWindow* m_Window;
    SMessage m_Message;
};

std::map<std::string, SClass>& Classes()
{
    static std::map<std::string, SClass> s_Classes;
    return s_Classes;
}

std::map<uint32_t, SWindow*>& Windows()
{
    static std::map<uint32_t, SWindow*> s_Windows;
    return s_Windows;
}

std::deque<SPosted>& Posted()
{
    static std::deque<SPosted> s_Posted;
    return s_Posted;
}

bool s_QuitPosted = false;
int32_t s_QuitCode = 0;
bool s_VideoStarted = false;

std::string ToUtf8(const char16_t* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (size_t i = 0; text[i] != 0; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool StartVideo()
{
    if (s_VideoStarted)
        return true;
    s_VideoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return s_VideoStarted;
}

void StopVideoWhenUnused()
{
    if (s_VideoStarted && Windows().empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s_VideoStarted = false;
    }
}

int64_t Send(SWindow* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    SMessage m;
    m.m_Message = message;
    m.m_WParam = wParam;
    m.m_LParam = lParam;
    return SendMessage(window, m);
}

int64_t PackSize(int32_t width, int32_t height)
{
    return int64_t(uint32_t(width) & 0xFFFF) | (int64_t(uint32_t(height) & 0xFFFF) << 16);
}

void Translate(SWindow* window, const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: Send(window, EMessage::CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Send(window, EMessage::ACTIVATE, EActivate::ACTIVE, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Send(window, EMessage::ACTIVATE, EActivate::INACTIVE, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED: Send(window, EMessage::SIZE, ESize::MINIMIZED, 0); break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        int32_t rect[4];
        GetClientRect(window, rect);
        Send(window, EMessage::SIZE, event.event == SDL_WINDOWEVENT_MAXIMIZED ? ESize::MAXIMIZED : ESize::RESTORED,
             PackSize(rect[2] - rect[0], rect[3] - rect[1]));
        break;
    }
    case SDL_WINDOWEVENT_RESIZED: {
        // A resize asked for from outside: the procedure may answer another
        // size, which the window then takes.
        int32_t rect[4] = {0, 0, event.data1, event.data2};
        AdjustWindowRect(window, rect);
        SMessage changing;
        changing.m_Message = EMessage::WINDOWPOSCHANGING;
        changing.m_Width = rect[2] - rect[0];
        changing.m_Height = rect[3] - rect[1];
        SendMessage(window, changing);
        int32_t outer[4] = {0, 0, 0, 0};
        AdjustWindowRect(window, outer);
        const int32_t clientW = changing.m_Width - (outer[2] - outer[0]);
        const int32_t clientH = changing.m_Height - (outer[3] - outer[1]);
        if (window->m_Sdl != nullptr && (clientW != event.data1 || clientH != event.data2) && clientW > 0 &&
            clientH > 0)
            SDL_SetWindowSize(window->m_Sdl, clientW, clientH);
        window->m_Width = clientW > 0 ? clientW : event.data1;
        window->m_Height = clientH > 0 ? clientH : event.data2;
        Send(window, EMessage::SIZE, ESize::RESTORED, PackSize(window->m_Width, window->m_Height));
        break;
    }
    default: break;
    }
}

SWindow* FindWindow(uint32_t id)
{
    auto it = Windows().find(id);
    return it != Windows().end() ? it->second : nullptr;
}

} // namespace

bool RegisterClass(const char* name, WindowProc proc, void* user)
{
    if (name == nullptr || name[0] == '\0' || proc == nullptr || Classes().count(name) != 0)
        return false;
    Classes()[name] = SClass{proc, user};
    return true;
}

void UnregisterClass(const char* name)
{
    if (name != nullptr)
        Classes().erase(name);
}

SWindow* CreateWindow(const char* className, const char16_t* caption, int32_t x, int32_t y, int32_t width,
                      int32_t height)
{
    auto it = className != nullptr ? Classes().find(className) : Classes().end();
    if (it == Classes().end() || !StartVideo())
        return nullptr;
    const std::string title = ToUtf8(caption);
    SDL_Window* sdl =
        SDL_CreateWindow(title.c_str(), x, y, width > 0 ? width : 1, height > 0 ? height : 1, SDL_WINDOW_HIDDEN);
    if (sdl == nullptr) {
        StopVideoWhenUnused();
        return nullptr;
    }
    SWindow* window = new SWindow;
    window->m_Sdl = sdl;
    window->m_Id = SDL_GetWindowID(sdl);
    window->m_Proc = it->second.m_Proc;
    window->m_User = it->second.m_User;
    window->m_Width = width;
    window->m_Height = height;
    Windows()[window->m_Id] = window;
    Send(window, EMessage::CREATE, 0, 0);
    return window;
}

void DestroyWindow(SWindow* window)
{
    if (!IsWindow(window))
        return;
    Send(window, EMessage::DESTROY, 0, 0);
    Windows().erase(window->m_Id);
    for (auto it = Posted().begin(); it != Posted().end();)
        it = it->m_Window == window ? Posted().erase(it) : it + 1;
    SDL_DestroyWindow(window->m_Sdl);
    delete window;
    StopVideoWhenUnused();
}

bool IsWindow(const SWindow* window)
{
    if (window == nullptr)
        return false;
    for (const auto& entry : Windows())
        if (entry.second == window)
            return true;
    return false;
}

void SetCaption(SWindow* window, const char16_t* caption)
{
    if (IsWindow(window))
        SDL_SetWindowTitle(window->m_Sdl, ToUtf8(caption).c_str());
}

void ShowWindow(SWindow* window, int32_t showCommand)
{
    if (!IsWindow(window))
        return;
    if (showCommand == 0)
        SDL_HideWindow(window->m_Sdl);
    else
        SDL_ShowWindow(window->m_Sdl);
}

void SetFocus(SWindow* window)
{
    if (IsWindow(window))
        SDL_RaiseWindow(window->m_Sdl);
}

bool HasFocus(const SWindow* window)
{
    return IsWindow(window) && (SDL_GetWindowFlags(window->m_Sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void GetClientRect(const SWindow* window, int32_t rect[4])
{
    rect[0] = rect[1] = 0;
    rect[2] = rect[3] = 0;
    if (window == nullptr)
        return;
    int w = window->m_Width;
    int h = window->m_Height;
    if (window->m_Sdl != nullptr)
        SDL_GetWindowSize(window->m_Sdl, &w, &h);
    rect[2] = w;
    rect[3] = h;
}

void AdjustWindowRect(const SWindow* window, int32_t rect[4])
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // Drivers without decorations (the dummy one) report none.
    if (window != nullptr && window->m_Sdl != nullptr &&
        SDL_GetWindowBordersSize(window->m_Sdl, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    rect[0] -= left;
    rect[1] -= top;
    rect[2] += right;
    rect[3] += bottom;
}

void SetCursorVisible(bool visible)
{
    if (s_VideoStarted)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

int64_t SendMessage(SWindow* window, SMessage& message)
{
    if (window == nullptr || window->m_Proc == nullptr)
        return 0;
    return window->m_Proc(window, message, window->m_User);
}

void PostMessage(SWindow* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    SPosted posted;
    posted.m_Window = window;
    posted.m_Message.m_Message = message;
    posted.m_Message.m_WParam = wParam;
    posted.m_Message.m_LParam = lParam;
    Posted().push_back(posted);
}

bool PumpMessages()
{
    while (!Posted().empty()) {
        SPosted posted = Posted().front();
        Posted().pop_front();
        if (IsWindow(posted.m_Window))
            SendMessage(posted.m_Window, posted.m_Message);
    }
    if (s_VideoStarted) {
        SDL_PumpEvents();
        // Only window events are taken; keys, mouse and pads stay queued for
        // the input devices.
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
            if (SWindow* window = FindWindow(event.window.windowID))
                Translate(window, event.window);
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1)
            for (auto& entry : Windows())
                Send(entry.second, EMessage::CLOSE, 0, 0);
    }
    return !s_QuitPosted;
}

bool ShowMessageBox(SWindow* parent, const char16_t* caption, const char16_t* text, bool errorIcon)
{
    if (!HasDisplay())
        return false;
    const uint32_t flags = errorIcon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    return SDL_ShowSimpleMessageBox(flags, ToUtf8(caption).c_str(), ToUtf8(text).c_str(),
                                    IsWindow(parent) ? parent->m_Sdl : nullptr) == 0;
}

bool HasDisplay()
{
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

void ToUtf8(const char16_t* text, char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return;
    const std::string utf8 = ToUtf8(text);
    const size_t n = utf8.size() < size - 1 ? utf8.size() : size - 1;
    std::memcpy(out, utf8.data(), n);
    out[n] = '\0';
}

void PostQuitMessage(int32_t code)
{
    s_QuitPosted = true;
    s_QuitCode = code;
}

bool GetQuitMessage(int32_t* code)
{
    if (s_QuitPosted && code != nullptr)
        *code = s_QuitCode;
    return s_QuitPosted;
}

void ClearQuitMessage()
{
    s_QuitPosted = false;
    s_QuitCode = 0;
}

} // namespace platformwindow
