// The pack source's searches over its table.
#include "vfsys/fs/ZipDir.h"

#include <cstdio>
#include <cstring>

#include "names/NameList.h"

using fs::detail::bare_length;

namespace {

// Copies at most 259 characters, lower case; a final "/" goes when asked.
void copy_lower(char* out, const char* in, bool dropSlash)
{
    size_t n = 0;
    for (; in[n] != '\0' && n + 1 < fs::MAX_PATH_LEN; ++n) {
        const char c = in[n];
        out[n] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    out[n] = '\0';
    if (dropSlash && n > 0 && out[n - 1] == '/')
        out[n - 1] = '\0';
}

// '?' matches one character, '*' any run (none included), everything else itself.
bool wild_match(const char* pattern, const char* text)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        }
        else if (*pattern == '?' || *pattern == *text) {
            ++pattern;
            ++text;
        }
        else if (star != nullptr) {
            pattern = star + 1;
            text = ++resume;
        }
        else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Whether an entry's folder (without its final "/") is below or at `folder`.
bool folder_matches(const char* mine, size_t nm, const char* folder, size_t nf, bool subtree)
{
    if (subtree)
        return nm >= nf && std::strncmp(mine, folder, nf) == 0 && (nm == nf || mine[nf] == '/');
    if (nm == 0 || nf == 0)
        return nm == nf;
    const size_t n = nm < nf ? nm : nf;
    return std::strncmp(mine + nm - n, folder + nf - n, n) == 0;
}

void push_name(FS_NAME*& list, const char* folder, const char* file)
{
    char* name = new char[fs::MAX_PATH_LEN];
    const int n = std::snprintf(name, fs::MAX_PATH_LEN, "%s%s", folder, file);
    if (n < 0 || size_t(n) >= fs::MAX_PATH_LEN) {
        delete[] name;
        return;
    }
    fs::detail::push_record(list, name);
}

} // namespace

FS_NAME* CZip_dir::Search(const char* folder, const char* pattern, bool subtree)
{
    char wanted[fs::MAX_PATH_LEN] = "";
    char mask[fs::MAX_PATH_LEN] = "";
    const bool byFolder = folder != nullptr;
    if (byFolder)
        copy_lower(wanted, folder, true);
    if (pattern != nullptr)
        copy_lower(mask, pattern, false);
    const size_t nf = std::strlen(wanted);
    FS_NAME* list = nullptr;
    for (const SEntry& e : m_Entries) {
        const char* mine = FolderOf(e);
        if (byFolder && !folder_matches(mine, bare_length(mine), wanted, nf, subtree))
            continue;
        if (mask[0] != '\0' && !wild_match(mask, NameOf(e)))
            continue;
        push_name(list, mine, NameOf(e));
    }
    return list;
}

FS_NAME* CZip_dir::SearchSubstring(const char* text)
{
    if (text == nullptr)
        return nullptr;
    char wanted[fs::MAX_PATH_LEN];
    copy_lower(wanted, text, false);
    FS_NAME* list = nullptr;
    for (const SEntry& e : m_Entries) {
        const char* mine = FolderOf(e);
        const size_t n = bare_length(mine);
        const char* hit = std::strstr(mine, wanted);
        if (hit != nullptr && size_t(hit - mine) + std::strlen(wanted) <= n)
            push_name(list, mine, NameOf(e));
    }
    return list;
}
