#include "vfsys/Log.h"

#include <cstdarg>

void _CLogLabelV(const char* label, const char* file, int line, const char* format, va_list args) noexcept
{
    const uint32_t id = Log::Label(label);
    const Log::ELevel::TYPE level = _CLogLevelFromId(id);
    if (!Log::IsEnabled(level, label))
        return;
    const CLFilterAction::ENUM action = _CLFilter(id);
    if (action == CLFilterAction::NONE)
        return;
    _CLogV(level, label, file, line, action, CLLineMode::NEW_ENTRY, format, args);
}

void _CLogLabel(const char* label, const char* file, int line, const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    _CLogLabelV(label, file, line, format, args);
    va_end(args);
}
