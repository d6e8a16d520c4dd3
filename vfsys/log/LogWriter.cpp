// The log line writer: one call becomes one or more lines, each behind a
// header "{hh:mm:ss.mmm} LEVL: [Category] ", and goes to the sinks the filter
// action selects. Calls from all threads are serialised by one recursive lock
// so that lines never interleave; all work is done in fixed buffers.
#include "LogInternal.h"
#include "vfsys/Log.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace Log::Detail {
std::atomic<LogPrintCallback> g_LogPrintCallback{nullptr};
std::atomic<LogPrintCallback> g_CrashPrintCallback{nullptr};
std::atomic<std::FILE*> g_Console{nullptr};
std::atomic<bool> g_AllowCrashMessageBox{true};
} // namespace Log::Detail

namespace {

constexpr size_t kHeadSize = 512;      // at most 511 characters
constexpr size_t kMessageSize = 65536; // formatted text, terminator included
constexpr size_t kOutputSize = 65536;  // finished lines
constexpr size_t kCategoryLen = Log::Settings::MAX_CATEGORY_NAME_LEN;

// Process-wide state of the writer, guarded by the writer's lock.
struct SWriterState {
    size_t widestHead = 0;
    uint32_t previousLevel = 0;
    char previousCategory[kCategoryLen] = {};
    bool lineOpen = false;
};
SWriterState g_Writer;

bool IsCategoryChar(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

bool SameCategory(const char* a, const char* b) noexcept { return std::strncmp(a, b, kCategoryLen) == 0; }

/// Builds the head (location, time, level, category) and pads it to the
/// widest head so far; returns its length.
size_t BuildHead(char (&head)[kHeadSize], Log::ELevel::TYPE level, const char* category, const char* file,
                 int line) noexcept
{
    size_t n = 0;
    auto clamp = [&](int written) {
        if (written > 0)
            n += static_cast<size_t>(written);
        if (n > kHeadSize - 1)
            n = kHeadSize - 1;
    };

    if (file != nullptr && Log::Settings::Instance().IsMessageSource())
        clamp(std::snprintf(head, kHeadSize, ">%s(%d): ", file, line));

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // "{hh:mm:ss.mmm} LEVL: [", written by hand: this runs on every line.
    const int millis = static_cast<int>(now.tv_nsec / 1000000);
    const char stamp[] = {'{',
                          static_cast<char>('0' + local.tm_hour / 10),
                          static_cast<char>('0' + local.tm_hour % 10),
                          ':',
                          static_cast<char>('0' + local.tm_min / 10),
                          static_cast<char>('0' + local.tm_min % 10),
                          ':',
                          static_cast<char>('0' + local.tm_sec / 10),
                          static_cast<char>('0' + local.tm_sec % 10),
                          '.',
                          static_cast<char>('0' + millis / 100),
                          static_cast<char>('0' + millis / 10 % 10),
                          static_cast<char>('0' + millis % 10),
                          '}',
                          ' '};
    auto put = [&](const char* text, size_t size) {
        for (size_t i = 0; i < size && n < kHeadSize - 1; ++i)
            head[n++] = text[i];
    };
    put(stamp, sizeof(stamp));
    const char* name = Log::LevelName(level);
    put(name, std::strlen(name));
    put(": [", 3);

    for (size_t i = 0; i < kCategoryLen && category[i] != '\0' && n < kHeadSize - 1; ++i)
        head[n++] = IsCategoryChar(category[i]) ? category[i] : '_';
    put("] ", 2);

    if (n > g_Writer.widestHead) {
        g_Writer.widestHead = n;
    }
    else {
        while (n < g_Writer.widestHead)
            head[n++] = ' ';
    }
    head[n] = '\0';
    return n;
}

void WriteToConsole(std::FILE* console, const char* text, size_t size) noexcept
{
    std::fwrite(text, 1, size, console);
    std::fflush(console);
}

[[noreturn]] void EndProcessAfterFatal(const char* message) noexcept
{
    if (Log::Detail::g_AllowCrashMessageBox.load(std::memory_order_relaxed))
        Log::Detail::ShowCrashExitMessage(message);
    std::fflush(nullptr);
    _exit(-1);
}

} // namespace

void _CLogV(Log::ELevel::TYPE level, const char* category, const char* file, int line, CLFilterAction::ENUM action,
            CLLineMode::ENUM mode, const char* format, va_list args) noexcept
{
    using namespace Log::Detail;
    if (category == nullptr)
        category = "";
    if (format == nullptr)
        format = "";

    std::lock_guard<std::recursive_mutex> lock(WriterMutex());

    // 1-2. Head, padded to the widest so far.
    char head[kHeadSize];
    const size_t headLen = BuildHead(head, level, category, file, line);

    // 3. A line continues only at the same level and category.
    uint32_t effectiveMode = mode;
    if (static_cast<uint32_t>(level) != g_Writer.previousLevel || !SameCategory(category, g_Writer.previousCategory)) {
        g_Writer.previousLevel = level;
        std::strncpy(g_Writer.previousCategory, category, kCategoryLen);
        effectiveMode = CLLineMode::NEW_ENTRY;
    }

    // 4. Text.
    char message[kMessageSize];
    const int formatted = std::vsnprintf(message, kMessageSize, format, args);
    size_t messageLen = 0;
    if (formatted > 0)
        messageLen = static_cast<size_t>(formatted) < kMessageSize ? static_cast<size_t>(formatted) : kMessageSize - 1;
    message[messageLen] = '\0';

    // 5. Opening: a new entry closes a line left open.
    char output[kOutputSize];
    size_t out = 0;
    if (g_Writer.lineOpen && effectiveMode == CLLineMode::NEW_ENTRY) {
        output[out++] = '\r';
        output[out++] = '\n';
        g_Writer.lineOpen = false;
    }
    const char* prefix = effectiveMode == CLLineMode::CONTINUE ? "| " : "> ";

    // 6. Copy, with a head in front of every new line and "\r\n" line ends.
    // The limit keeps room for one more head, prefix and line break.
    const size_t limit = kOutputSize - (headLen + 4);
    auto openLine = [&]() {
        std::memcpy(output + out, head, headLen);
        out += headLen;
        output[out++] = prefix[0];
        output[out++] = prefix[1];
        prefix = "| ";
        g_Writer.lineOpen = true;
    };
    if (messageLen == 0 && !g_Writer.lineOpen)
        openLine();
    for (size_t i = 0; i < messageLen && out < limit; ++i) {
        if (!g_Writer.lineOpen)
            openLine();
        const char c = message[i];
        if (c == '\n') {
            if (i == 0 || message[i - 1] != '\r')
                output[out++] = '\r';
            output[out++] = '\n';
            g_Writer.lineOpen = false;
        }
        else {
            output[out++] = c;
        }
    }
    output[out] = '\0';

    // 7. File sinks.
    if ((action & CLFilterAction::LOGFILE) != 0) {
        RunStartupIfNeeded();
        if (Log::FileSinkFn sink = GetFileSink())
            sink(output, out);
        if (LogPrintCallback callback = g_CrashPrintCallback.load(std::memory_order_acquire))
            callback(level, category, output);
    }

    // 8. Console sinks.
    if ((action & CLFilterAction::CONSOLE) != 0) {
        if (LogPrintCallback callback = g_LogPrintCallback.load(std::memory_order_acquire))
            callback(level, category, output);
        if (std::FILE* console = g_Console.load(std::memory_order_acquire))
            WriteToConsole(console, output, out);
    }

    // 9. A fatal message in category "EXIT" ends the process, whatever the
    // action.
    if (IsExitMessage(level, category))
        EndProcessAfterFatal(message);
}

void _CLog(Log::ELevel::TYPE level, const char* category, const char* file, int line, CLFilterAction::ENUM action,
           CLLineMode::ENUM mode, const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    _CLogV(level, category, file, line, action, mode, format, args);
    va_end(args);
}

LogPrintCallback LogSetPrintCallback(LogPrintCallback callback) noexcept
{
    return Log::Detail::g_LogPrintCallback.exchange(callback, std::memory_order_acq_rel);
}

namespace Log {

bool Detail::IsExitMessage(ELevel::TYPE level, const char* category) noexcept
{
    return level == ELevel::FATL && category != nullptr && std::strcmp(category, "EXIT") == 0;
}

void Detail::WriteExitMessage(const char* category, const char* file, int line, CLFilterAction::ENUM action,
                              const char* prefixText, const char* format, va_list args) noexcept
{
    char text[kMessageSize];
    std::vsnprintf(text, sizeof(text), format != nullptr ? format : "", args);
    _CLog(ELevel::FATL, category, file, line, action, CLLineMode::NEW_ENTRY, "%s%s", prefixText, text);
    // _CLog does not come back.
}

namespace {
/// A fatal "EXIT" message must end the process even when the filter sends it
/// nowhere.
bool MustWrite(CLFilterAction::ENUM action, ELevel::TYPE level, const char* category) noexcept
{
    return action != CLFilterAction::NONE || Detail::IsExitMessage(level, category);
}
} // namespace

void Write(ELevel::TYPE level, const char* category, const char* file, int line, const char* format, ...) noexcept
{
    const CLFilterAction::ENUM action = _CLFilter(LevelLabel(level));
    if (!MustWrite(action, level, category))
        return;
    va_list args;
    va_start(args, format);
    _CLogV(level, category, file, line, action, CLLineMode::NEW_ENTRY, format, args);
    va_end(args);
}

void WriteFn(ELevel::TYPE level, const char* category, const char* file, int line, const char* function,
             const char* format, ...) noexcept
{
    const CLFilterAction::ENUM action = _CLFilter(LevelLabel(level));
    if (!MustWrite(action, level, category))
        return;
    if (function == nullptr)
        function = "";
    va_list args;
    va_start(args, format);
    if (Detail::IsExitMessage(level, category)) {
        // The writer ends the process after its first call: prefix and text
        // must go out together.
        char prefix[kHeadSize];
        std::snprintf(prefix, sizeof(prefix), "[%s] ", function);
        Detail::WriteExitMessage(category, file, line, action, prefix, format, args);
    }
    else {
        // Prefix and text stay one entry: no other thread's line comes between.
        std::lock_guard<std::recursive_mutex> lock(Detail::WriterMutex());
        _CLog(level, category, file, line, action, CLLineMode::NEW_ENTRY, "[%s] ", function);
        _CLogV(level, category, file, line, action, CLLineMode::CONTINUE, format, args);
    }
    va_end(args);
}

} // namespace Log
