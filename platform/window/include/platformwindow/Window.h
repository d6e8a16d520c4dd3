#pragma once
// Top-level windows and their messages on SDL2: a window class names a
// window procedure, a window created from it gets its events as messages
// (creation, size, activation, close, destruction, the engine's own
// message), and the quit message that the executable's loop reads.
//
// Message numbers and answers follow the desktop convention the engine's
// window procedure was written for; "default processing" answers 0.
//
// Main thread only. Without a video driver (no display) no window can be
// created; everything else still works.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#if defined(PLATFORMWINDOW_BUILD)
#define PLATFORMWINDOW_API __declspec(dllexport)
#else
#define PLATFORMWINDOW_API __declspec(dllimport)
#endif
#else
#define PLATFORMWINDOW_API __attribute__((visibility("default")))
#endif

namespace platformwindow {

namespace EMessage {
enum TYPE : uint32_t {
    CREATE = 0x0001,
    DESTROY = 0x0002,
    SIZE = 0x0005,
    ACTIVATE = 0x0006,
    CLOSE = 0x0010,
    ERASEBKGND = 0x0014,
    MOUSEACTIVATE = 0x0021,
    WINDOWPOSCHANGING = 0x0046,
    SYSKEYDOWN = 0x0104,
    SYSCOMMAND = 0x0112,
    LBUTTONDOWN = 0x0201,
    ENTERMENULOOP = 0x0211,
    /// The engine's private message.
    ENGINE = 3000,
};
} // namespace EMessage

/// wParam of SIZE.
namespace ESize {
enum TYPE : uint32_t {
    RESTORED = 0,
    MINIMIZED = 1,
    MAXIMIZED = 2
};
}
/// Low word of ACTIVATE's wParam.
namespace EActivate {
enum TYPE : uint32_t {
    INACTIVE = 0,
    ACTIVE = 1,
    CLICK_ACTIVE = 2
};
}
/// wParam of SYSCOMMAND; SYSKEYDOWN keys.
namespace ESysCommand {
enum TYPE : uint32_t {
    KEYMENU = 0xF100,
    SCREENSAVE = 0xF140,
    MONITORPOWER = 0xF170,
    CLOSE = 0xF060
};
}
namespace EKey {
enum TYPE : uint32_t {
    MENU = 0x12,
    F10 = 0x79
};
}
constexpr int64_t HIT_CLIENT = 1;
constexpr int64_t MOUSE_ACTIVATE = 1;

struct SWindow;

/// One message. SIZE carries the client size in lParam (width low word,
/// height high word); WINDOWPOSCHANGING carries the requested outer size in
/// m_Width/m_Height, which the procedure may change.
struct SMessage {
    uint32_t m_Message = 0;
    uint64_t m_WParam = 0;
    int64_t m_LParam = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

typedef int64_t (*WindowProc)(SWindow* window, SMessage& message, void* user);

/// Registers a class; false when the name is empty or taken.
PLATFORMWINDOW_API bool RegisterClass(const char* name, WindowProc proc, void* user);
PLATFORMWINDOW_API void UnregisterClass(const char* name);

/// A window of the class at that outer position and size with a UTF-16
/// caption; null when the class is unknown or no video driver can run.
PLATFORMWINDOW_API SWindow* CreateWindow(const char* className, const char16_t* caption, int32_t x, int32_t y,
                                         int32_t width, int32_t height);
/// Sends DESTROY to the procedure, then closes the window.
PLATFORMWINDOW_API void DestroyWindow(SWindow* window);
PLATFORMWINDOW_API bool IsWindow(const SWindow* window);

PLATFORMWINDOW_API void SetCaption(SWindow* window, const char16_t* caption);
/// 0 hidden, anything else shown.
PLATFORMWINDOW_API void ShowWindow(SWindow* window, int32_t showCommand);
PLATFORMWINDOW_API void SetFocus(SWindow* window);
/// The window has the keyboard focus.
PLATFORMWINDOW_API bool HasFocus(const SWindow* window);
/// The client rectangle: left, top, right, bottom.
PLATFORMWINDOW_API void GetClientRect(const SWindow* window, int32_t rect[4]);
/// The outer rectangle a client rectangle needs (grown by the borders).
PLATFORMWINDOW_API void AdjustWindowRect(const SWindow* window, int32_t rect[4]);
PLATFORMWINDOW_API void SetCursorVisible(bool visible);

/// Sends a message to the window's procedure and returns its answer.
PLATFORMWINDOW_API int64_t SendMessage(SWindow* window, SMessage& message);
/// Queues the engine's private message (or any) for the next pump.
PLATFORMWINDOW_API void PostMessage(SWindow* window, uint32_t message, uint64_t wParam, int64_t lParam);
/// Delivers pending window events to their procedures; false once the quit
/// message was posted.
PLATFORMWINDOW_API bool PumpMessages();

/// A modal message box over the window (may be null); false when it could
/// not be shown (no display).
PLATFORMWINDOW_API bool ShowMessageBox(SWindow* parent, const char16_t* caption, const char16_t* text, bool errorIcon);
/// Whether a display can be reached: a video driver is named or an X11 or
/// Wayland display is set.
PLATFORMWINDOW_API bool HasDisplay();
/// UTF-8 of a UTF-16 text (unpaired surrogates become U+FFFD).
PLATFORMWINDOW_API void ToUtf8(const char16_t* text, char* out, size_t size);

/// Asks the executable's loop to end with `code`.
PLATFORMWINDOW_API void PostQuitMessage(int32_t code);
/// True once a quit message was posted; `code` receives its code.
PLATFORMWINDOW_API bool GetQuitMessage(int32_t* code);
/// Forgets a posted quit message (tests and restarts).
PLATFORMWINDOW_API void ClearQuitMessage();

} // namespace platformwindow
