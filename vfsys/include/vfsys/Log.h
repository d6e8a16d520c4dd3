#pragma once
// The process-wide log: levels, labels, category levels, the filter and the
// line writer. Every deliverable logs through these entries.
//
// Calling order of a module: test the level first (LOG_ENABLED, or
// Log::IsEnabled), then ask the filter for the action of the level's label and
// call the writer only when that action is not 0. The macros below do all of
// it and evaluate their message arguments only when the line is wanted.
//
// The string form of _CLog, _CLogCategoryFromLabel and CLogMessage take or
// return ksl strings; they live in vfsys/LogMessage.h so that this header stays
// free of container headers.
#include "vfsys/Export.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Log {

namespace ELevel {
/// Log levels; a higher value is more verbose. INFO stands before WARN.
enum TYPE : uint32_t {
    NONE = 0,
    FATL = 1,
    ERRR = 2,
    INFO = 3,
    WARN = 4,
    DEBG = 5,
    VERB = 6,
    VER1 = 7,
    VER2 = 8,
    VER3 = 9,
    VER4 = 10,
    VER5 = 11,
    VER6 = 12,
    VER7 = 13,
    VER8 = 14,
    VERE = 15,
};
} // namespace ELevel

/// Packs a label of up to four characters into 32 bits, the first character
/// in the most significant byte, as a multi-character constant would:
/// Label("ERRR") == 0x45525252, Label("AI") == 0x4149.
constexpr uint32_t Label(const char* text) noexcept
{
    uint32_t value = 0;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        value = (value << 8) | static_cast<unsigned char>(text[i]);
    return value;
}

/// The label the filter is asked with for a level ("ERRR" for ERRR ...);
/// 0 for a value above VERE.
VFSYS_API uint32_t LevelLabel(ELevel::TYPE level) noexcept;

/// The four-letter name written into a line's header; "" above VERE.
VFSYS_API const char* LevelName(ELevel::TYPE level) noexcept;

/// Process-wide logging levels: one global level plus per-category levels
/// (8 categories at most). Reads are lock-free and safe from any thread.
class Settings {
public:
    static constexpr uint64_t MAX_CATEGORIES_COUNT = 8;
    static constexpr uint64_t MAX_CATEGORY_NAME_LEN = 16;

    /// The one settings object (global level INFO, no categories, message
    /// source off).
    VFSYS_API static Settings& Instance() noexcept;

    VFSYS_API ELevel::TYPE GetLevel() const noexcept;
    VFSYS_API void SetLevel(ELevel::TYPE level) noexcept;

    /// When on, the writer puts ">file(line): " in front of each header.
    VFSYS_API bool IsMessageSource() const noexcept;
    VFSYS_API void SetMessageSource(bool on) noexcept;

    /// The level of the category whose name equals the first 16 characters of
    /// `name`, or the global level when there is none.
    VFSYS_API ELevel::TYPE GetCategoryLevel(const char* name) const noexcept;

    /// Gives a category a level of its own; NONE removes it. At most 8
    /// categories: a ninth is refused with a warning in category "Logger".
    VFSYS_API void SetCategoryLevel(const char* name, ELevel::TYPE level) noexcept;

    /// Number of categories with a level of their own (0 to 8).
    VFSYS_API uint32_t GetCategoryCount() const noexcept;

    VFSYS_API Settings& operator=(const Settings& other) noexcept;

private:
    Settings() noexcept;
    Settings(const Settings&) = delete;

    void UpdateMaxLevel() noexcept;

    // A name is held as 16 bytes, zero-padded, in two words, so that readers
    // on other threads never see a half-written value.
    struct SCategory {
        std::atomic<uint64_t> m_Name[2];
        std::atomic<uint32_t> m_Level;
    };

    std::atomic<uint32_t> m_Level;
    SCategory m_Categories[MAX_CATEGORIES_COUNT];
    std::atomic<uint32_t> m_Count;
    std::atomic<bool> m_MessageSource;
};

/// The most verbose level in force anywhere (global or any category): a
/// message above it is dropped after one comparison.
VFSYS_API extern std::atomic<uint32_t> g_MaxLevel;

/// True when a message of `level` in `category` is to be written.
inline bool IsEnabled(ELevel::TYPE level, const char* category) noexcept
{
    return static_cast<uint32_t>(level) <= g_MaxLevel.load(std::memory_order_relaxed) &&
           level <= Settings::Instance().GetCategoryLevel(category);
}

/// Writes one entry (line mode "new entry") with the filter action of the
/// level's label. Callers test IsEnabled first; the macros below do.
VFSYS_API void Write(ELevel::TYPE level, const char* category, const char* file, int line, const char* format,
                     ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

/// As Write, with "[function] " in front of the text, the way kernel and
/// engine messages begin; prefix and text form one entry.
VFSYS_API void WriteFn(ELevel::TYPE level, const char* category, const char* file, int line, const char* function,
                       const char* format, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 6, 7)))
#endif
    ;

} // namespace Log

namespace CLFilterAction {
/// Sinks that receive a line.
enum ENUM : uint32_t {
    NONE = 0,
    CONSOLE = 1, ///< the log print callback and standard output
    LOGFILE = 2, ///< the log file and the crash print callback
    ALL = 3,
};
} // namespace CLFilterAction

namespace CLLineMode {
enum ENUM : uint32_t {
    NEW_ENTRY = 0,     ///< start a new entry
    CONTINUE_OPEN = 1, ///< continue an open line; its first new line takes "> "
    CONTINUE = 2,      ///< continue an open line; every new line takes "| "
};
} // namespace CLLineMode

namespace CLFilterMode {
enum ENUM : uint32_t {
    NORMAL = 0,       ///< fixed labels and rules decide
    CONSOLE_ONLY = 1, ///< every label gives CONSOLE
    FILE_ONLY = 2,    ///< every label gives LOGFILE
    SILENT = 3,       ///< every label gives NONE
    NO_FILE = 4,      ///< as NORMAL, then the LOGFILE bit is cleared
};
} // namespace CLFilterMode

/// A print callback: level, category and the finished output (one or more
/// lines ending in "\r\n", the last possibly open). Callbacks run under the
/// writer's lock, one at a time: they may log, but must not wait for another
/// thread that logs.
typedef void (*LogPrintCallback)(Log::ELevel::TYPE level, const char* category, const char* text);

// ---- line writer ------------------------------------------------------------

/// Formats one log call and hands it to the sinks that `action` selects. A
/// FATL message in category "EXIT" ends the process with exit code -1,
/// whatever the action.
VFSYS_API void _CLog(Log::ELevel::TYPE level, const char* category, const char* file, int line,
                     CLFilterAction::ENUM action, CLLineMode::ENUM mode, const char* format, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 7, 8)))
#endif
    ;

VFSYS_API void _CLogV(Log::ELevel::TYPE level, const char* category, const char* file, int line,
                      CLFilterAction::ENUM action, CLLineMode::ENUM mode, const char* format, va_list args) noexcept;

/// One message under a label of the older calling style ("CLOG", "WARN", ...):
/// its level comes from the label, and the filter and the category's level
/// decide whether it is written.
VFSYS_API void _CLogLabel(const char* label, const char* file, int line, const char* format, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
VFSYS_API void _CLogLabelV(const char* label, const char* file, int line, const char* format, va_list args) noexcept;

/// The level a label of the older calling style stands for: 'ERRR' ERRR,
/// 'EXIT' FATL, 'INFO' INFO, 'LLOG' VERB, 'WARN' WARN, any other DEBG.
VFSYS_API Log::ELevel::TYPE _CLogLevelFromId(uint32_t label) noexcept;

/// Installs the console-side print callback; returns the previous one.
VFSYS_API LogPrintCallback LogSetPrintCallback(LogPrintCallback callback) noexcept;
/// Installs the file-side print callback; returns the previous one.
VFSYS_API LogPrintCallback CrashSetPrintCallback(LogPrintCallback callback) noexcept;

/// Console sink: the process's standard output, or nothing.
VFSYS_API void CrashInitOutToConsole() noexcept;
VFSYS_API void CrashDisableOutToConsole() noexcept;
/// The console sink's handle (a FILE*), null when console output is off.
VFSYS_API void* CrashGetConsoleHandle() noexcept;

/// Whether the writer may show the "CrashExit..." message box (allowed at
/// start; tests and servers turn it off).
VFSYS_API void CrashShowMessageBox(bool allow) noexcept;
VFSYS_API bool CrashCanShowMessageBox() noexcept;

// ---- filter -----------------------------------------------------------------

/// The sinks for a label (CLFilterAction bits). Counts errors ('ERRR',
/// 'EXIT', 'FATL') and warnings ('WARN') in every mode.
VFSYS_API CLFilterAction::ENUM _CLFilter(uint32_t label) noexcept;
VFSYS_API CLFilterMode::ENUM _CLFilterGetMode() noexcept;
VFSYS_API void _CLFilterSetMode(CLFilterMode::ENUM mode) noexcept;
/// Removes every rule.
VFSYS_API void _CLFilterClear() noexcept;
/// Adds a rule from a pattern of up to four characters; '?' matches any
/// character. A null or empty pattern adds nothing.
VFSYS_API void _CLFilterAdd(const char* pattern, CLFilterAction::ENUM action) noexcept;
/// Adds the rule {mask, label, action}: it matches when (x AND mask) == label.
VFSYS_API void _CLFilterAdd(uint32_t label, uint32_t mask, CLFilterAction::ENUM action) noexcept;
/// Gives the first rule whose value equals `label` a new action; returns the
/// old action, or 0 (and adds nothing) when no rule has that value.
VFSYS_API CLFilterAction::ENUM _CLFilterUpdate(uint32_t label, CLFilterAction::ENUM action) noexcept;
/// Errors and warnings counted by the filter since the process started.
VFSYS_API void CrashGetStats(uint32_t& errors, uint32_t& warnings) noexcept;

// ---- macros -----------------------------------------------------------------

/// True when a message of `level` in `category` is to be written.
#define LOG_ENABLED(level, category) (::Log::IsEnabled((level), (category)))

/// Writes one entry when the category's level allows it; the format's
/// arguments are evaluated only then. LOG_LINE(Log::ELevel::WARN, "Game", "x=%d\n", x);
#define LOG_LINE(level, category, ...)                                                                                 \
    do {                                                                                                               \
        if (::Log::IsEnabled((level), (category)))                                                                     \
            ::Log::Write((level), (category), __FILE__, __LINE__, __VA_ARGS__);                                        \
    } while (0)

/// As LOG_LINE, with "[function] " in front of the text.
#define LOG_FUNC(level, category, function, ...)                                                                       \
    do {                                                                                                               \
        if (::Log::IsEnabled((level), (category)))                                                                     \
            ::Log::WriteFn((level), (category), __FILE__, __LINE__, (function), __VA_ARGS__);                          \
    } while (0)
