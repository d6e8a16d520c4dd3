#include "ClassWriterLog.h"

#include "vfsys/Log.h"

#include <cstdarg>

namespace {

constexpr const char* SOURCE = "engine\\kernel\\ClassWriter";

void WriteLabel(uint32_t label, const char* category, const char* format, va_list args)
{
    const CLFilterAction::ENUM action = _CLFilter(label);
    if (action == CLFilterAction::NONE)
        return;
    _CLogV(_CLogLevelFromId(label), category, SOURCE, 0, action, CLLineMode::CONTINUE_OPEN, format, args);
}

} // namespace

namespace ClassWriterLog {

void Clog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLabel(Log::Label("CLOG"), "CLOG", format, args);
    va_end(args);
}

void Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLabel(Log::Label("ERRR"), "ERRR", format, args);
    va_end(args);
}

} // namespace ClassWriterLog
