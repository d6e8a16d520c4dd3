// Splitting of the command line into the fixed word table.
#include "startup/CommandLineWords.h"

#include "vfsys/Log.h"

#include <cstring>

namespace gamehost {

void SplitCommandLine(SCommandLineWords& out, const char* modulePath, const char* commandLine)
{
    out.m_Count = 0;
    out.m_Dropped = 0;
    const char* module = modulePath != nullptr ? modulePath : "";
    size_t used = std::strlen(module);
    if (used > SCommandLineWords::MODULE_PATH_MAX - 1)
        used = SCommandLineWords::MODULE_PATH_MAX - 1;
    std::memcpy(out.m_Area, module, used);
    out.m_Area[used] = '\0';
    out.m_Words[out.m_Count++] = out.m_Area;
    ++used;

    const char* p = commandLine != nullptr ? commandLine : "";
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        const char* begin = p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        const size_t length = size_t(p - begin);
        if (out.m_Count >= SCommandLineWords::MAX_WORDS || used + length + 1 > SCommandLineWords::AREA_SIZE) {
            ++out.m_Dropped;
            LOG_LINE(Log::ELevel::WARN, "Game", "Command-line word '%.*s' dropped: the word table is full\n",
                     int(length), begin);
            continue;
        }
        char* word = out.m_Area + used;
        std::memcpy(word, begin, length);
        word[length] = '\0';
        out.m_Words[out.m_Count++] = word;
        used += length + 1;
    }
}

} // namespace gamehost
