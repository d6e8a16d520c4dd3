// The process's command line and the word rules of the log start-up.
#include "vfsys/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

std::mutex& Mutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::string& Text()
{
    static std::string s_Text;
    return s_Text;
}

bool g_Loaded = false;

std::string ReadOwnCommandLine()
{
    std::string text;
    FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (file == nullptr)
        return text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    return text;
}

// The position just after the word's first occurrence when it counts, else
// null.
const char* FindWord(const char* line, const char* word)
{
    if (line == nullptr || word == nullptr || word[0] == '\0')
        return nullptr;
    const size_t n = std::strlen(word);
    const char* at = nullptr;
    for (const char* p = line; *p != '\0'; ++p) {
        if (strncasecmp(p, word, n) == 0) {
            at = p;
            break;
        }
    }
    if (at == nullptr || at == line)
        return nullptr;
    const char prefix = at[-1];
    if (prefix != '/' && prefix != '-')
        return nullptr;
    const char* start = at - 1;
    if (prefix == '-' && start > line && start[-1] == '-')
        --start;
    if (start != line && start[-1] != ' ' && start[-1] != '\t')
        return nullptr;
    return at + n;
}

} // namespace

namespace CommandLine {

const char* Get()
{
    std::lock_guard<std::mutex> lock(Mutex());
    if (!g_Loaded) {
        Text() = ReadOwnCommandLine();
        g_Loaded = true;
    }
    return Text().c_str();
}

void Set(const char* text)
{
    std::lock_guard<std::mutex> lock(Mutex());
    if (text != nullptr) {
        Text() = text;
        g_Loaded = true;
    }
    else {
        g_Loaded = false;
    }
}

bool HasSwitch(const char* commandLine, const char* word)
{
    const char* after = FindWord(commandLine, word);
    return after != nullptr && (*after == '\0' || *after == ' ' || *after == '\t');
}

bool GetValue(const char* commandLine, const char* word, char* out, unsigned outSize)
{
    const char* after = FindWord(commandLine, word);
    if (after == nullptr || outSize == 0)
        return false;
    size_t n = 0;
    while (after[n] != '\0' && after[n] != ' ')
        ++n;
    if (n >= 260 || n >= outSize)
        return false;
    std::memcpy(out, after, n);
    out[n] = '\0';
    return true;
}

} // namespace CommandLine
