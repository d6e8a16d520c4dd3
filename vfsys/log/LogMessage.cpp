// CLogMessage, the string form of _CLog and the category text of a label.
#include "vfsys/LogMessage.h"

#include "LogInternal.h"
#include "vfsys/StringUtil.h"

namespace {

bool IsCategoryChar(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

} // namespace

void _CLog(Log::ELevel::TYPE level, const char* category, const char* file, int line, CLFilterAction::ENUM action,
           CLLineMode::ENUM mode, const ksl::string& text) noexcept
{
    _CLog(level, category, file, line, action, mode, "%s", text.c_str());
}

ksl::string _CLogCategoryFromLabel(uint32_t label)
{
    char text[5];
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((label >> (24 - 8 * i)) & 0xFFu);
        text[i] = IsCategoryChar(c) ? c : '_';
    }
    text[4] = '\0';
    return ksl::string(text, 4);
}

uint32_t CLogMessage::LevelId(Log::ELevel::TYPE level) noexcept { return Log::LevelLabel(level); }

CLogMessage& CLogMessage::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ksl::string text = ksl::vformat(format, args);
    va_end(args);
    if (!text.empty())
        m_Pending.append(text);
    return *this;
}

void CLogMessage::PrintV(const char* format, va_list args)
{
    using Log::Detail::IsExitMessage;
    const uint32_t label = LevelId(m_Level);
    const bool exits = IsExitMessage(m_Level, m_Category);

    if (m_Pending.empty()) {
        const CLFilterAction::ENUM action = _CLFilter(label);
        if (action != CLFilterAction::NONE || exits)
            _CLogV(m_Level, m_Category, m_File, m_Line, action, CLLineMode::NEW_ENTRY, format, args);
        return;
    }

    const CLFilterAction::ENUM first = _CLFilter(label);
    if (exits) {
        // The writer ends the process after the first piece: both pieces go
        // out as one call so that the message text is not lost.
        Log::Detail::WriteExitMessage(m_Category, m_File, m_Line, first, m_Pending.c_str(), format, args);
        return;
    }
    // Pending text and message stay one entry: no other thread's line comes
    // between them.
    std::lock_guard<std::recursive_mutex> lock(Log::Detail::WriterMutex());
    const bool wrotePending = first != CLFilterAction::NONE;
    if (wrotePending)
        _CLog(m_Level, m_Category, m_File, m_Line, first, CLLineMode::NEW_ENTRY, m_Pending);
    const CLFilterAction::ENUM second = _CLFilter(label);
    if (second != CLFilterAction::NONE)
        _CLogV(m_Level, m_Category, m_File, m_Line, second, wrotePending ? CLLineMode::CONTINUE : CLLineMode::NEW_ENTRY,
               format, args);
}

CLogMessage& CLogMessage::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
    return *this;
}

CLogMessage& CLogMessage::PrintIf(bool condition, const char* format, ...)
{
    if (!condition)
        return *this;
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
    return *this;
}

CLogMessage& CLogMessage::PrintContinued(const char* format, ...)
{
    const CLFilterAction::ENUM action = _CLFilter(LevelId(m_Level));
    va_list args;
    va_start(args, format);
    if (action != CLFilterAction::NONE || Log::Detail::IsExitMessage(m_Level, m_Category))
        _CLogV(m_Level, m_Category, m_File, m_Line, action, CLLineMode::CONTINUE, format, args);
    va_end(args);
    return *this;
}
