// Assertion services: the switches, the replaceable assertion function with
// its count and lock, and the default assertion box.
#include "vfsys/AssertReport.h"
#include "vfsys/Crash.h"
#include "vfsys/Log.h"

#include <SDL2/SDL_messagebox.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> g_ShowCallstack{true};
std::atomic<CrashAssertFunction> g_AssertFunction{&CrashDefaultAssertBox};
std::atomic<uint32_t> g_AssertCount{0};

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

} // namespace

void CrashShowCallstackInAsserts(bool show) { g_ShowCallstack.store(show, std::memory_order_relaxed); }

bool CrashCanShowCallstackInAsserts() { return g_ShowCallstack.load(std::memory_order_relaxed); }

void SetAssertFunc(CrashAssertFunction function) { g_AssertFunction.store(function, std::memory_order_release); }

CrashAssertFunction GetAssertFunc() { return g_AssertFunction.load(std::memory_order_acquire); }

void IncreaseAssertCount() { g_AssertCount.fetch_add(1, std::memory_order_relaxed); }

uint32_t GetAssertCount() { return g_AssertCount.load(std::memory_order_relaxed); }

std::recursive_mutex& smart_assert_write_access_cs()
{
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

void CrashBuildAssertBoxText(const smart_assert_data& data, char* out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return;
    std::string text;
    if (!data.info.empty())
        text += "Info: " + std::string(data.info.c_str()) + "\n";
    text += "Condition: " + std::string(data.condition.c_str()) + "\n";
    text += "Source: " + std::string(data.file.c_str()) + "(" + std::to_string(data.line) + ") [" +
            data.function.c_str() + "]\n";
    // The call stack: one line inline; several after a heading; 8 or more
    // lines are cut to the first 5.
    std::string stack(data.callstack.c_str());
    while (!stack.empty() && (stack.back() == '\n' || stack.back() == '\r'))
        stack.pop_back();
    if (!stack.empty()) {
        size_t lines = 1;
        for (char c : stack)
            lines += c == '\n' ? 1 : 0;
        if (lines == 1) {
            text += "Call stack: " + stack + "\n";
        }
        else {
            text += "Call stack:\n";
            size_t at = 0;
            const size_t shown = lines >= 8 ? 5 : lines;
            for (size_t i = 0; i < shown; ++i) {
                const size_t end = stack.find('\n', at);
                text += stack.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
                at = end == std::string::npos ? stack.size() : end + 1;
            }
            if (lines >= 8)
                text += "...\n(full call stack sent to debug output)\n";
        }
    }
    std::snprintf(out, outSize, "%s", text.c_str());
}

EAssertionResult::TYPE CrashDefaultAssertBox(const smart_assert_data& data)
{
    static char s_Text[16384];
    std::lock_guard<std::recursive_mutex> lock(smart_assert_write_access_cs());
    CrashBuildAssertBoxText(data, s_Text, sizeof(s_Text) - 200);
    std::strcat(s_Text, "\nPress Abort to close the application\nPress Retry to debug the application\n"
                        "Press Ignore to proceed with execution\n");
    if (HasDisplay() && CrashCanShowMessageBox()) {
        const SDL_MessageBoxButtonData buttons[] = {
            {0, 1, "Abort"},
            {0, 2, "Retry"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 3, "Ignore"},
        };
        const SDL_MessageBoxData box = {
            SDL_MESSAGEBOX_ERROR, nullptr, "Assertion failed!", s_Text, 3, buttons, nullptr};
        int answer = 0;
        if (SDL_ShowMessageBox(&box, &answer) == 0) {
            if (answer == 1)
                return EAssertionResult::ABORT;
            if (answer == 2)
                return EAssertionResult::DEBUG;
            if (answer != 3)
                return EAssertionResult::NONE;
            const SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 4, "Yes"},
                                                      {0, 3, "No"}};
            const SDL_MessageBoxData ask = {SDL_MESSAGEBOX_INFORMATION,
                                            nullptr,
                                            "Assertion message",
                                            "Ignore this assert in the future?",
                                            2,
                                            yesNo,
                                            nullptr};
            int ignore = 3;
            if (SDL_ShowMessageBox(&ask, &ignore) != 0)
                ignore = 3;
            return ignore == 4 ? EAssertionResult::IGNORE_ALWAYS : EAssertionResult::IGNORE;
        }
    }
    // No box can be shown: the report goes to standard error and execution
    // goes on, as the Ignore button would do.
    const size_t size = std::strlen(s_Text);
    if (::write(STDERR_FILENO, "Assertion failed!\n", 18) < 0 || ::write(STDERR_FILENO, s_Text, size) < 0)
        return EAssertionResult::IGNORE;
    return EAssertionResult::IGNORE;
}
