// Listing the mounted file system: searches, listings of every source,
// duplicate reports and re-reading.
#include "vfsys/fs/Search.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "ksl/sort.h"
#include "names/NameSplit.h"
#include "registry/Registry.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Win32Dir.h"

namespace fs {

using detail::registry;
using detail::SRegistry;

namespace {

using ReadLock = detail::CReadLock;
using WriteLock = std::unique_lock<std::shared_mutex>;

bool name_before(FS_NAME* const& a, FS_NAME* const& b) { return std::strcmp(a->name, b->name) < 0; }

void free_record(FS_NAME* n)
{
    delete[] n->name;
    delete n;
}

// Moves every record of a list into the vector.
void gather(ksl::vector<FS_NAME*>& out, FS_NAME* list)
{
    while (list != nullptr) {
        FS_NAME* next = list->next;
        list->next = nullptr;
        out.push_back(list);
        list = next;
    }
}

// Sorts by byte value and frees every repeated name.
void sort_unique(ksl::vector<FS_NAME*>& names)
{
    ksl::sort(names.begin(), names.end(), &name_before);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < names.size(); ++i) {
        if (kept > 0 && std::strcmp(names[kept - 1]->name, names[i]->name) == 0)
            free_record(names[i]);
        else
            names[kept++] = names[i];
    }
    names.resize(kept);
}

FS_NAME* link(ksl::vector<FS_NAME*>& names)
{
    FS_NAME* head = nullptr;
    for (uint32_t i = names.size(); i > 0; --i) {
        names[i - 1]->next = head;
        head = names[i - 1];
    }
    return head;
}

// Lower-case normalised text into out; false for null.
bool lower_text(char* out, size_t size, const char* in)
{
    if (in == nullptr)
        return false;
    return detail::normalize_checked(out, size, in, false);
}

} // namespace

FS_NAME* search(const char* folder, const char* pattern, bool subtree, bool mergedOnly)
{
    char folderText[MAX_PATH_LEN];
    char patternText[MAX_PATH_LEN];
    const bool hasFolder = lower_text(folderText, sizeof(folderText), folder);
    if (hasFolder)
        remove_slash(folderText);
    if (folder != nullptr && !hasFolder)
        return nullptr; // too long to name any stored folder
    const bool hasPattern = pattern != nullptr;
    if (hasPattern && !lower_text(patternText, sizeof(patternText), pattern))
        return nullptr;

    ksl::vector<FS_NAME*> names(EMem::FILESYSTEM);
    {
        SRegistry& r = registry();
        ReadLock lock(r.m_Lock);
        for (CFSSource* s : r.m_Sources) {
            if (mergedOnly && !(s->GetFlags() & FFSAddSourceFlags::MERGE_DIR_TREE))
                continue;
            gather(names, s->Search(hasFolder ? folderText : nullptr, hasPattern ? patternText : nullptr, subtree));
        }
    }
    sort_unique(names);
    return link(names);
}

FS_NAME* search_substring(const char* text)
{
    if (text == nullptr)
        return nullptr;
    ksl::vector<FS_NAME*> names(EMem::FILESYSTEM);
    {
        SRegistry& r = registry();
        ReadLock lock(r.m_Lock);
        for (CFSSource* s : r.m_Sources)
            gather(names, s->SearchSubstring(text));
    }
    sort_unique(names);
    return link(names);
}

void free_names(FS_NAME* list)
{
    while (list != nullptr) {
        FS_NAME* next = list->next;
        free_record(list);
        list = next;
    }
}

void get_file_list(ksl::vector<ksl::string_base<char>>& files)
{
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    ksl::vector<FS_NAME*> names(EMem::FILESYSTEM);
    fs::path native;
    for (CFSSource* s : r.m_Sources) {
        names.clear();
        gather(names, s->Search(nullptr, nullptr, true));
        sort_unique(names);
        for (FS_NAME* n : names) {
            s->GetNativePath(native, fs::path(n->name, true));
            ksl::string_base<char> full;
            native.FullName(full);
            files.push_back(std::move(full));
            free_record(n);
        }
    }
}

void find_duplicates(ksl::list<ksl::string_base<char>>& lines, const ksl::vector<ksl::string_base<char>>& extensions)
{
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    ksl::vector<CWin32_dir*> folders(EMem::FILESYSTEM);
    for (CFSSource* s : r.m_Sources)
        if (CWin32_dir* d = dynamic_cast<CWin32_dir*>(s))
            folders.push_back(d);
    CWin32_dir::FindDuplicates(folders, lines, extensions);
}

void refresh()
{
    SRegistry& r = registry();
    WriteLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources)
        s->Refresh();
    r.RebuildTree();
}

void refresh(const char* folder)
{
    char bare[MAX_PATH_LEN];
    if (!lower_text(bare, sizeof(bare) - 1, folder) || bare[0] == '\0')
        return;
    remove_slash(bare);
    char withSlash[MAX_PATH_LEN + 1];
    std::snprintf(withSlash, sizeof(withSlash), "%s/", bare);
    SRegistry& r = registry();
    WriteLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources) {
        // Source paths keep their spelling; the folder given is lower case.
        if (s->GetPath().EmptyFile() && ::strcasecmp(s->GetPath().PathName(), withSlash) == 0)
            s->Refresh();
        else
            s->RefreshDir(bare);
    }
}

} // namespace fs
