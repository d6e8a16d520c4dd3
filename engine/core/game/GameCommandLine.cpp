#include "enginecore/game/GameCommandLine.h"

#include <cstring>

void SplitGameCommandLine(const char* executablePath, const char* text, ksl::vector<ksl::string>& words,
                          ksl::string& configFileName)
{
    words.push_back(ksl::string(executablePath != nullptr ? executablePath : ""));
    if (text == nullptr)
        return;
    const char* p = text;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        ksl::string word(start, uint32_t(p - start));
        if (word.length() >= 4 && std::strncmp(word.c_str(), "ini=", 4) == 0)
            configFileName = ksl::string(word.c_str() + 4);
        words.push_back(word);
    }
}
