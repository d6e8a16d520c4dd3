#include "folder/FolderNative.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace fs::detail {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;

bool exists_no_follow(const char* name)
{
    struct stat st;
    return ::lstat(name, &st) == 0;
}

// Seconds east of UTC of the local zone at a POSIX time.
int64_t zone_offset(time_t t)
{
    struct tm local;
    if (::localtime_r(&t, &local) == nullptr)
        return 0;
    return int64_t(local.tm_gmtoff);
}

} // namespace

void lower_ascii(char* text)
{
    for (; *text != '\0'; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = char(*text - 'A' + 'a');
}

void resolve_case_in_place(char* name, size_t start)
{
    const size_t n = std::strlen(name);
    size_t i = start;
    while (i < n) {
        while (i < n && name[i] == '/')
            ++i;
        if (i >= n)
            return;
        size_t end = i;
        while (end < n && name[end] != '/')
            ++end;
        const char saved = name[end];
        name[end] = '\0';
        const bool exact = exists_no_follow(name);
        bool found = exact;
        if (!exact) {
            // Look for the component in its folder without regard to case.
            char folder[FOLDER_NATIVE_MAX];
            if (i < sizeof(folder)) {
                std::memcpy(folder, name, i);
                folder[i] = '\0';
                if (DIR* d = ::opendir(i > 0 ? folder : ".")) {
                    const size_t len = end - i;
                    while (const dirent* e = ::readdir(d)) {
                        if (std::strlen(e->d_name) == len && ::strncasecmp(e->d_name, name + i, len) == 0) {
                            std::memcpy(name + i, e->d_name, len);
                            found = true;
                            break;
                        }
                    }
                    ::closedir(d);
                }
            }
        }
        name[end] = saved;
        if (!found)
            return;
        i = end;
    }
}

bool make_native_folders(const char* name)
{
    char work[FOLDER_NATIVE_MAX];
    const size_t n = std::strlen(name);
    if (n >= sizeof(work))
        return false;
    std::memcpy(work, name, n + 1);
    size_t i = 0;
    if (work[0] == '/' && work[1] == '/') {
        // "//server/share/": the server and share are not folders to make.
        i = 2;
        for (int parts = 0; parts < 2 && i < n; ++parts) {
            while (i < n && work[i] != '/')
                ++i;
            if (i < n)
                ++i;
        }
    }
    else if (work[0] != '\0' && work[1] == ':') {
        i = 2;
    }
    while (i < n && work[i] == '/')
        ++i;
    for (; i < n; ++i) {
        if (work[i] != '/')
            continue;
        work[i] = '\0';
        struct stat st;
        if (::stat(work, &st) != 0) {
            if (::mkdir(work, 0777) != 0 && errno != EEXIST)
                return false;
        }
        else if (!S_ISDIR(st.st_mode)) {
            return false;
        }
        work[i] = '/';
    }
    return true;
}

int64_t file_time_utc_to_local(int64_t utc)
{
    // Windows file time 0 is 1601-01-01; POSIX time 0 is 11644473600 s later.
    const int64_t seconds = utc / kTicksPerSecond - 11644473600LL;
    return utc + zone_offset(time_t(seconds)) * kTicksPerSecond;
}

int64_t file_time_local_to_utc(int64_t local)
{
    // The offset at the local time taken as UTC is right except within the
    // hour around a change of daylight saving; a second pass settles it.
    const int64_t asUtc = local / kTicksPerSecond - 11644473600LL;
    int64_t offset = zone_offset(time_t(asUtc));
    offset = zone_offset(time_t(asUtc - offset));
    return local - offset * kTicksPerSecond;
}

} // namespace fs::detail
