#include "sources/NativeNames.h"

#include <cstring>
#include <dirent.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "names/NameSplit.h"

namespace fs::detail {

namespace {

bool exists_no_follow(const char* name)
{
    struct stat st;
    return ::lstat(name, &st) == 0;
}

bool equal_fold(std::string_view a, const char* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (y == '\0')
            return false;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return b[i] == '\0';
}

// Finds the entry of folder (empty: the current folder) that equals comp
// without regard to case; copies its spelling into out.
bool find_folded(const char* folder, std::string_view comp, char* out, size_t outSize)
{
    DIR* d = ::opendir(folder[0] != '\0' ? folder : ".");
    if (d == nullptr)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        if (equal_fold(comp, e->d_name)) {
            const size_t n = std::strlen(e->d_name);
            if (n < outSize) {
                std::memcpy(out, e->d_name, n + 1);
                found = true;
            }
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

bool resolve_native_case(const char* name, char* out, size_t outSize, bool allowMissingLast)
{
    if (name == nullptr || outSize == 0)
        return false;
    const size_t n = std::strlen(name);
    if (n >= outSize) {
        out[0] = '\0';
        return false;
    }
    if (exists_no_follow(name)) {
        std::memcpy(out, name, n + 1);
        return true;
    }
    // Walk the components, taking each one's spelling from its folder.
    size_t o = 0;
    size_t i = 0;
    if (is_sep(name[0])) {
        out[o++] = '/';
        while (i < n && is_sep(name[i]))
            ++i;
    }
    out[o] = '\0';
    while (i < n) {
        const size_t start = i;
        while (i < n && !is_sep(name[i]))
            ++i;
        const std::string_view comp(name + start, i - start);
        const bool trailingSep = i < n;
        while (i < n && is_sep(name[i]))
            ++i;
        const bool last = i >= n;
        if (o + comp.size() + 2 > outSize || o >= 4096)
            break;
        std::memcpy(out + o, comp.data(), comp.size());
        out[o + comp.size()] = '\0';
        if (!exists_no_follow(out)) {
            char folder[4096];
            std::memcpy(folder, out, o);
            folder[o] = '\0';
            char spelling[256];
            if (find_folded(folder, comp, spelling, sizeof(spelling))) {
                std::memcpy(out + o, spelling, comp.size());
            }
            else if (!(last && allowMissingLast)) {
                std::memcpy(out, name, n + 1);
                return false;
            }
        }
        o += comp.size();
        if (trailingSep)
            out[o++] = '/';
        out[o] = '\0';
        if (last)
            return true;
    }
    std::memcpy(out, name, n + 1);
    return false;
}

const char* executable_folder()
{
    static char folder[4096];
    static std::once_flag once;
    std::call_once(once, [] {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        folder[0] = '\0';
        if (n <= 0)
            return;
        exe[n] = '\0';
        char* slash = std::strrchr(exe, '/');
        if (slash == nullptr)
            return;
        slash[1] = '\0';
        std::strcpy(folder, exe);
    });
    return folder;
}

} // namespace fs::detail
