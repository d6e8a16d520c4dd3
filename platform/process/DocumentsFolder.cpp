// The user's Documents folder as the XDG user-folder file names it.
#include "platformprocess/Process.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace platformprocess {
namespace {
bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs ("$HOME/..." or an
/// absolute path, in double quotes).
bool FromUserDirs(const std::string& home, std::string& out)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config";
    std::ifstream file(folder + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string prefix = "XDG_DOCUMENTS_DIR=\"";
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t end = line.find('"', prefix.size());
        if (end == std::string::npos)
            return false;
        std::string value = line.substr(prefix.size(), end - prefix.size());
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (value.empty() || value[0] != '/')
            return false;
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        out = value;
        return true;
    }
    return false;
}
} // namespace

bool GetDocumentsFolder(std::string& out)
{
    const char* env = std::getenv("HOME");
    if (env == nullptr || env[0] != '/')
        return false;
    std::string home = env;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (FromUserDirs(home, out))
        return true;
    const std::string fallback = home + "/Documents";
    if (!IsFolder(fallback))
        return false;
    out = fallback;
    return true;
}

} // namespace platformprocess
