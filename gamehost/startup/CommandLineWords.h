#pragma once
// The executable's own table of command-line words: the module path first,
// then the words of the command line split at blanks and tabs. Quotation
// marks are plain characters.
#include <cstddef>
#include <cstdint>

namespace gamehost {

struct SCommandLineWords {
    static constexpr int32_t MAX_WORDS = 64;
    static constexpr size_t AREA_SIZE = 1024;
    static constexpr size_t MODULE_PATH_MAX = 256;

    const char* m_Words[MAX_WORDS] = {};
    int32_t m_Count = 0;
    /// Words that did not fit the table or the text area (each logged).
    int32_t m_Dropped = 0;
    char m_Area[AREA_SIZE] = {};
};

/// Fills `out`: word 0 is `modulePath` (cut to 255 characters), then every
/// word of `commandLine`. A word beyond the table or the text area is dropped
/// with a warning instead of overrunning them.
void SplitCommandLine(SCommandLineWords& out, const char* modulePath, const char* commandLine);

} // namespace gamehost
