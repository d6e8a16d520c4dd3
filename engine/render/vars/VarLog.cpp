#include "VarLog.h"

#include "vfsys/Log.h"

#include <cstdarg>

void VarLog(const char* label, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    _CLogLabelV(label, __FILE__, __LINE__, format, args);
    va_end(args);
}
