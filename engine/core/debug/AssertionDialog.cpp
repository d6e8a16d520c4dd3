// The assertion dialog: its rows and layout, the SDL window and the report.
#include "enginecore/debug/AssertionDialog.h"

#include "vfsys/Log.h"

#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace {

constexpr const char* LOG_CATEGORY = "Assert";
constexpr const char* BUGREPORT_FILE = "libbugreport.so";
constexpr const char* BUGREPORT_VERSION = "1.0.1.2";
// The default GUI font's metrics stand in for measuring without a window.
constexpr int32_t FONT_CHAR_WIDTH = 6;
constexpr int32_t FONT_LINE_HEIGHT = 13;

std::atomic<CAssertionDialog::Presenter> g_Presenter{nullptr};
std::mutex g_IssuePageLock;
std::string g_IssuePage;

typedef unsigned (*SendAssertionFunction)(const char* title, const char* text, const char* file);

/// Line feeds not after a carriage return become CR LF.
std::string WithCrLf(const ksl::string& text)
{
    std::string out;
    const char* p = text.c_str();
    for (size_t i = 0; p[i] != '\0'; ++i) {
        if (p[i] == '\n' && (i == 0 || p[i - 1] != '\r'))
            out += '\r';
        out += p[i];
    }
    return out;
}

bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    return false;
}

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    std::string folder(path);
    return folder.substr(0, folder.rfind('/') + 1);
}

/// Opens the issue page in the browser without a shell: the page is a
/// setting and the id a number, and neither reaches a command interpreter.
void OpenIssuePage(unsigned id)
{
    std::string format;
    {
        std::lock_guard<std::mutex> lock(g_IssuePageLock);
        format = g_IssuePage;
    }
    if (format.empty())
        return;
    char url[1024];
    std::string safe;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'u') {
            safe += std::to_string(id);
            ++i;
        }
        else if (format[i] != '%') {
            safe += format[i];
        }
    }
    std::snprintf(url, sizeof(url), "%s", safe.c_str());
    char program[] = "xdg-open";
    char* argv[] = {program, url, nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

} // namespace

CAssertionDialog& CAssertionDialog::Get()
{
    static CAssertionDialog s_Dialog;
    return s_Dialog;
}

void CAssertionDialog::SetPresenter(Presenter presenter) { g_Presenter.store(presenter, std::memory_order_release); }

void CAssertionDialog::SetIssuePage(const char* format)
{
    std::lock_guard<std::mutex> lock(g_IssuePageLock);
    g_IssuePage = format != nullptr ? format : "";
}

EAssertionResult::TYPE CAssertionDialog::Handler(const smart_assert_data& data) { return Get().Run(data); }

EAssertionResult::TYPE CAssertionDialog::Run(const smart_assert_data& data)
{
    if (m_Busy.load(std::memory_order_acquire))
        return EAssertionResult::NONE;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Busy.exchange(true, std::memory_order_acq_rel))
        return EAssertionResult::NONE;
    m_Data = data;
    Presenter presenter = g_Presenter.load(std::memory_order_acquire);
    const EAssertionResult::TYPE result = (presenter != nullptr ? presenter : &ShowWindow)(*this, data);
    m_Busy.store(false, std::memory_order_release);
    return result;
}

std::vector<SAssertionRow> CAssertionDialog::BuildRows(const smart_assert_data& data)
{
    std::vector<SAssertionRow> rows;
    auto add = [&rows](const char* label, std::string value, uint32_t colour) -> SAssertionRow* {
        if (value.empty())
            return nullptr;
        SAssertionRow& row = rows.emplace_back();
        row.m_Label = label;
        row.m_Value = std::move(value);
        row.m_Colour = colour;
        return &row;
    };
    add("Condition:", WithCrLf(data.condition), 0x0000FFu);
    add("Info:", WithCrLf(data.info), 0x008000u);
    if (!data.file.empty()) {
        char position[1024];
        std::snprintf(position, sizeof(position), "%s(%d)", data.file.c_str(), data.line);
        add("File:", position, 0x000000u);
    }
    if (SAssertionRow* stack = add("Call stack:", WithCrLf(data.callstack), 0x000000u); stack != nullptr) {
        stack->m_EditBox = true;
        stack->m_PresetWidth = 270;
        stack->m_PresetHeight = 270;
    }
    return rows;
}

void CAssertionDialog::MeasureText(const std::string& text, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t visible = (!line.empty() && line.back() == '\r') ? line.size() - 1 : line.size();
        width = std::max(width, int32_t(visible) * FONT_CHAR_WIDTH);
        height += FONT_LINE_HEIGHT;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

SAssertionLayout CAssertionDialog::ComputeLayout(const std::vector<SAssertionRowSize>& rows)
{
    constexpr int32_t ROW_LIMIT = 546;
    SAssertionLayout layout;
    int32_t labelWidth = 0, valueWidth = 0;
    for (const SAssertionRowSize& row : rows) {
        labelWidth = std::max(labelWidth, row.m_LabelWidth);
        valueWidth = std::max(valueWidth, row.m_ValueWidth);
    }
    valueWidth = std::max(valueWidth, 527 - labelWidth);
    valueWidth = std::min(valueWidth, 775 - labelWidth);
    layout.m_LabelWidth = labelWidth;
    layout.m_ValueWidth = valueWidth;
    int32_t y = 10;
    for (const SAssertionRowSize& row : rows) {
        if (y >= ROW_LIMIT)
            break;
        SAssertionLayout::SRect label{10, y, labelWidth, std::min(row.m_LabelHeight, ROW_LIMIT - y)};
        SAssertionLayout::SRect value{labelWidth + 15, y, valueWidth, std::min(row.m_ValueHeight, ROW_LIMIT - y)};
        layout.m_Labels.push_back(label);
        layout.m_Values.push_back(value);
        y = std::min(y + std::max(label.m_Height, value.m_Height) + 5, ROW_LIMIT);
    }
    layout.m_ClientWidth = std::clamp(labelWidth + valueWidth + 25, 552, 800);
    layout.m_ClientHeight = std::clamp(y + 44, 300, 600);
    for (int32_t i = 0; i < 5; ++i)
        layout.m_Buttons[i] = {(layout.m_ClientWidth - 532) / 2 + i * 108, layout.m_ClientHeight - 36, 100, 26};
    return layout;
}

std::string CAssertionDialog::BuildReportText(const smart_assert_data& data)
{
    char head[4096];
    std::snprintf(head, sizeof(head), "Condition: %s\nInfo: %s\n\nFile: %s\nLine: %d\nFunction: %s\n\nCallStack:\n",
                  data.condition.c_str(), data.info.c_str(), data.file.c_str(), data.line, data.function.c_str());
    return std::string(head) + data.callstack.c_str();
}

bool CAssertionDialog::SendReport()
{
    if (DebuggerAttached())
        return false;
    const std::string path = ExecutableFolder() + BUGREPORT_FILE;
    if (path.size() == std::strlen(BUGREPORT_FILE) || !FileVersionMatches(path.c_str(), BUGREPORT_VERSION))
        return false;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    auto send = reinterpret_cast<SendAssertionFunction>(::dlsym(library, "SendAssertion"));
    if (send == nullptr) {
        ::dlclose(library);
        return false;
    }
    const std::string text = BuildReportText(m_Data);
    char title[260];
    std::snprintf(title, sizeof(title), "Assert in %s", m_Data.file.c_str());
    const unsigned id = send(title, text.c_str(), m_Data.file.c_str());
    OpenIssuePage(id);
    ::dlclose(library);
    return true;
}

EAssertionResult::TYPE CAssertionDialog::ShowWindow(CAssertionDialog& dialog, const smart_assert_data& data)
{
    if (!HasDisplay())
        return CrashDefaultAssertBox(data);
    std::string text;
    for (const SAssertionRow& row : BuildRows(data))
        text += row.m_Label + " " + row.m_Value + "\r\n";
    // Button ids are the results; "Send Report" keeps the dialog open.
    const bool debugger = DebuggerAttached();
    std::vector<SDL_MessageBoxButtonData> buttons;
    if (!debugger)
        buttons.push_back({0, 0, BUTTONS[0]});
    buttons.push_back({0, EAssertionResult::ABORT, BUTTONS[1]});
    buttons.push_back({0, EAssertionResult::DEBUG, BUTTONS[2]});
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, EAssertionResult::IGNORE, BUTTONS[3]});
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, EAssertionResult::IGNORE_ALWAYS, BUTTONS[4]});
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                    nullptr,
                                    TITLE,
                                    text.c_str(),
                                    int(buttons.size()),
                                    buttons.data(),
                                    nullptr};
    for (;;) {
        int answer = -1;
        if (SDL_ShowMessageBox(&box, &answer) != 0) {
            LOG_LINE(Log::ELevel::WARN, LOG_CATEGORY, "The assertion window could not be shown: %s\n", SDL_GetError());
            return EAssertionResult::IGNORE;
        }
        if (answer == 0) {
            dialog.SendReport();
            continue;
        }
        // Closing the window without a button ignores this once.
        return answer < 0 ? EAssertionResult::IGNORE : EAssertionResult::TYPE(answer);
    }
}
