#include "VarLog.h"

#include "vfsys/Log.h"

#include <cstdarg>

void VarLog(const char* label, const char* format, ...)
{
    const uint32_t id = Log::Label(label);
    const Log::ELevel::TYPE level = _CLogLevelFromId(id);
    if (!Log::IsEnabled(level, label))
        return;
    const CLFilterAction::ENUM action = _CLFilter(id);
    if (action == CLFilterAction::NONE)
        return;
    va_list args;
    va_start(args, format);
    _CLogV(level, label, __FILE__, __LINE__, action, CLLineMode::NEW_ENTRY, format, args);
    va_end(args);
}
