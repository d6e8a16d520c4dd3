#pragma once
// The record of a failed assertion, its plain-text report (what the
// assertion dialog copies to the clipboard and sends with an error report),
// and the version check the dialog runs on the error-report client library.
#include "vfsys/Export.h"

#include "ksl/string.h"

#include <cstdint>

/// What an assertion handler receives. An empty text may have no buffer.
struct smart_assert_data {
    ksl::string condition;
    ksl::string info; ///< empty when there is none
    ksl::string file;
    ksl::string function;
    ksl::string callstack; ///< one frame per line, or empty
    int32_t line = 0;
};

/// "Assertion failed!\n", "Info: ...\n" (when there is an info text),
/// "Condition: ...\n", "Source: file(line) [function]\n" and the call stack:
/// "Call stack: ...\n" for one line, "Call stack:\n..." for several.
VFSYS_API ksl::string BuildAssertionReport(const smart_assert_data& data);

/// True when the file carries fixed version information (the 52-byte record
/// that starts with the signature 0xFEEF04BD, as version resources hold it)
/// whose file version, written "%d.%d.%d.%d", equals `expected` byte for
/// byte. False when the file cannot be read or holds no such record.
VFSYS_API bool FileVersionMatches(const char* path, const char* expected);
