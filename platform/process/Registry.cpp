// Installation values from the settings file that stands in for the
// machine-wide registry. The file is read on every query: start-up asks for a
// handful of values once, and a stale copy could not see a test's change.
#include "platformprocess/Process.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace platformprocess {
namespace {
std::string s_RegistryFile;

std::string RegistryFile()
{
    if (!s_RegistryFile.empty())
        return s_RegistryFile;
    const char* env = std::getenv("GLOAMFALL_REGISTRY");
    return env != nullptr && env[0] != '\0' ? env : REGISTRY_FILE_DEFAULT;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        }
        else
            out += text[i];
    }
    return out;
}
} // namespace

void SetRegistryFile(const char* path) { s_RegistryFile = path != nullptr ? path : ""; }

bool ReadRegistryText(const char* key, const char* value, char* out, size_t size)
{
    if (key == nullptr || value == nullptr || out == nullptr || size == 0)
        return false;
    std::ifstream file(RegistryFile());
    if (!file)
        return false;
    bool inKey = false;
    std::string line;
    while (std::getline(file, line)) {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text.front() == '[' && text.back() == ']') {
            inKey = text.compare(1, text.size() - 2, key) == 0;
            continue;
        }
        if (!inKey)
            continue;
        const size_t equal = text.find('=');
        if (equal == std::string::npos || Trim(text.substr(0, equal)) != value)
            continue;
        const std::string found = Unescape(Trim(text.substr(equal + 1)));
        if (found.size() + 1 > size)
            return false;
        std::memcpy(out, found.c_str(), found.size() + 1);
        return true;
    }
    return false;
}

} // namespace platformprocess
