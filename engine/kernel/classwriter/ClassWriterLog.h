#pragma once
// Log lines of the class writer and reader, in the older calling style: the
// label gives the filter action, the level and the four-character category;
// a line is written only when the label's filter action is not 0.
#include <cstdint>

namespace ClassWriterLog {

/// A line under the label "CLOG" (diagnostics of the writer and reader).
void Clog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/// A line under the label "ERRR".
void Error(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace ClassWriterLog
