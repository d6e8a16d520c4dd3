#pragma once
// The process's command line as one text: its arguments joined with blanks
// (read from the operating system on first use). Tests and hosts may set it.
#include "vfsys/Export.h"

namespace CommandLine {

/// The command line; never null.
VFSYS_API const char* Get();
/// Replaces the command line (null restores the process's own).
VFSYS_API void Set(const char* text);

/// Whether the switch word (such as "verbose") stands on the command line:
/// its first occurrence, compared without regard to case, counts only after
/// "/", "-" or "--" that start the line or follow a blank or tab, and when the
/// line ends or a blank or tab follows.
VFSYS_API bool HasSwitch(const char* commandLine, const char* word);
/// The value after a value word (such as "logfile="), up to the next blank or
/// the end, under the same prefix rule; false when absent or when the value
/// has 260 characters or more. `out` holds 260 characters.
VFSYS_API bool GetValue(const char* commandLine, const char* word, char* out, unsigned outSize);

} // namespace CommandLine
