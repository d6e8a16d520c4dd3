#pragma once
// Log entry points for ksl strings, and CLogMessage: a stack object that
// builds one entry from several pieces before it is printed:
//
//     if (LOG_ENABLED(Log::ELevel::WARN, "JobManager")) {
//         CLogMessage msg(Log::ELevel::WARN, "JobManager", __FILE__, __LINE__, "CJobManager::Sync");
//         msg.Append("[%s] ", msg.m_Function);
//         msg.Print("group %d timed out\n", group);
//     }
#include "vfsys/Log.h"

#include "ksl/string.h"

/// String form of _CLog: the text is written as it stands (no formatting).
VFSYS_API void _CLog(Log::ELevel::TYPE level, const char* category, const char* file, int line,
                     CLFilterAction::ENUM action, CLLineMode::ENUM mode, const ksl::string& text) noexcept;

/// The category text of a label: its four bytes from the most significant
/// down, each one that is not a letter, digit, '_' or '.' replaced by '_'
/// ('AI' gives "__AI").
VFSYS_API ksl::string _CLogCategoryFromLabel(uint32_t label);

class CLogMessage {
public:
    CLogMessage() = default;
    CLogMessage(Log::ELevel::TYPE level, const char* category, const char* file, int line, const char* function)
        : m_Live(true), m_Level(level), m_Category(category), m_File(file), m_Line(line), m_Function(function)
    {
    }

    /// The label the filter is asked with for a level ("ERRR" for ERRR);
    /// 0 above VERE.
    VFSYS_API static uint32_t LevelId(Log::ELevel::TYPE level) noexcept;

    /// Appends the formatted text to the pending text.
    VFSYS_API CLogMessage& Append(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    /// Writes the pending text (a new entry) and then the formatted text as
    /// its continuation; without pending text, the formatted text alone. The
    /// pending text stays.
    VFSYS_API CLogMessage& Print(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    /// Print when `condition` holds.
    VFSYS_API CLogMessage& PrintIf(bool condition, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    /// Writes the formatted text as a continuation of the open entry.
    VFSYS_API CLogMessage& PrintContinued(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    bool m_Live = false;
    Log::ELevel::TYPE m_Level = Log::ELevel::NONE;
    const char* m_Category = "";
    const char* m_File = nullptr;
    int m_Line = 0;
    const char* m_Function = "";
    ksl::string m_Pending;

private:
    void PrintV(const char* format, va_list args);
};
