#pragma once
// Lines of the render-variable code under a four-letter label ("CLOG",
// "WARN", "ERRR"): the label names both the category and the level.
#include <cstdint>

void VarLog(const char* label, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
