// Querying files by path: existence, native and stored names, times,
// attributes, installed bits, making and removing folders and files.
#include "vfsys/fs/Open.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

#include "folder/FolderNative.h"
#include "names/NameSplit.h"
#include "registry/Registry.h"
#include "sources/NativeNames.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Source.h"

namespace fs {

using detail::registry;
using detail::SRegistry;

namespace {

using ReadLock = detail::CReadLock;
using WriteLock = std::unique_lock<std::shared_mutex>;

// The first source that has the name (lock held), or null.
CFSSource* first_holder(SRegistry& r, const fs::path& p)
{
    for (CFSSource* s : r.m_Sources)
        if (s->Exists(p))
            return s;
    return nullptr;
}

// stat of the name as given, or else as spelled on disk.
bool native_stat(const char* name, struct stat& st)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    if (::stat(name, &st) == 0)
        return true;
    char onDisk[detail::FOLDER_NATIVE_MAX];
    return detail::resolve_native_case(name, onDisk, sizeof(onDisk), false) && ::stat(onDisk, &st) == 0;
}

// A folder text for the sources: lower case with a final "/"; CACHE puts the
// cache folder in front.
bool folder_path(fs::path& out, const char* folder, FFSOpenFlags::FLAGS flags)
{
    out.Release();
    if (folder == nullptr || folder[0] == '\0')
        return false;
    char text[2 * MAX_PATH_LEN];
    const int n =
        std::snprintf(text, sizeof(text), "%s%s", (flags & FFSOpenFlags::CACHE) ? registry().m_CacheDir : "", folder);
    if (n <= 0 || size_t(n) >= sizeof(text) || !detail::normalize_checked(text, sizeof(text), text, false) ||
        text[0] == '\0')
        return false;
    return out.Set(text, nullptr, true) && !out.EmptyPath();
}

// The folder part without its final "/", for the trees.
void bare_folder(char* out, size_t size, const fs::path& p)
{
    std::snprintf(out, size, "%s", p.PathName());
    remove_slash(out);
}

ksl::string_base<char> first_full_name(const char* name, bool native)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return {};
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    fs::path out;
    for (CFSSource* s : r.m_Sources) {
        if (native)
            s->GetNativePath(out, p);
        else
            s->GetStoredPath(out, p);
        if (!out.Empty()) {
            ksl::string_base<char> full;
            out.FullName(full);
            return full;
        }
    }
    return {};
}

bool make_folder(const char* folder, bool addToTree)
{
    fs::path p;
    if (!folder_path(p, folder, FFSOpenFlags::NONE))
        return false;
    char bare[MAX_PATH_LEN + 2];
    bare_folder(bare, sizeof(bare), p);
    SRegistry& r = registry();
    {
        ReadLock lock(r.m_Lock);
        if (bare[0] != '\0' && fs::dir::find(&r.m_Tree, bare) != nullptr)
            return true;
    }
    WriteLock lock(r.m_Lock);
    if (r.m_Sources.empty() || !r.m_Sources[0]->MakeDir(p))
        return false;
    if (addToTree && bare[0] != '\0' && bare[0] != '/')
        fs::dir::make(&r.m_Tree, bare);
    return true;
}

} // namespace

bool exists(const char* name)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return false;
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    return first_holder(r, p) != nullptr;
}

bool does_file_exist(const char* name) { return exists(name) || native_does_file_exist(name); }

bool native_does_file_exist(const char* name)
{
    struct stat st;
    return native_stat(name, st) && !S_ISDIR(st.st_mode);
}

bool native_does_dir_exist(const char* name)
{
    struct stat st;
    return native_stat(name, st) && S_ISDIR(st.st_mode);
}

bool does_dir_exist(const char* name) { return native_does_dir_exist(name); }

ksl::string_base<char> full_path(const char* name) { return first_full_name(name, true); }

ksl::string_base<char> root_path(const char* name) { return first_full_name(name, false); }

bool same_path(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr || a[0] == '\0' || b[0] == '\0')
        return false;
    const ksl::string_base<char> x = full_path(a);
    const ksl::string_base<char> y = full_path(b);
    return !x.empty() && x == y;
}

int64_t write_time(const char* name)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return -1;
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources) {
        const int64_t t = s->GetWriteTime(p);
        if (t != -1)
            return t;
    }
    return -1;
}

bool set_write_time(const char* name, int64_t time)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return false;
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources)
        if (s->SetWriteTime(p, time))
            return true;
    return false;
}

int compare_time(int64_t a, int64_t b, int64_t toleranceMs)
{
    // The difference and the tolerance are taken without overflow.
    uint64_t limit = 0;
    if (toleranceMs > 0)
        limit = uint64_t(toleranceMs) > UINT64_MAX / 10000u ? UINT64_MAX : uint64_t(toleranceMs) * 10000u;
    if (a >= b)
        return uint64_t(a) - uint64_t(b) <= limit ? 0 : 1;
    return uint64_t(b) - uint64_t(a) <= limit ? 0 : -1;
}

bool get_time_as_str(int64_t time, char* date, size_t dateSize, char* timeOfDay, size_t timeSize)
{
    if (time < 0)
        return false;
    const int64_t seconds = time / 10000000 - 11644473600LL;
    const int millis = int((time % 10000000) / 10000);
    const time_t t = time_t(seconds);
    struct tm parts;
    if (::gmtime_r(&t, &parts) == nullptr)
        return false;
    bool ok = true;
    if (timeOfDay != nullptr) {
        const int n =
            std::snprintf(timeOfDay, timeSize, "%d:%02d:%02d:%03d", parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
        ok = ok && n > 0 && size_t(n) < timeSize;
    }
    if (date != nullptr) {
        const int n =
            std::snprintf(date, dateSize, "%d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
        ok = ok && n > 0 && size_t(n) < dateSize;
    }
    return ok;
}

bool is_protected(const char* name)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return true;
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    CFSSource* s = first_holder(r, p);
    return s != nullptr && s->IsProtected();
}

bool read_only(const char* name)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return true;
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    CFSSource* s = first_holder(r, p);
    return s != nullptr && s->IsReadOnly(p);
}

namespace {

bool set_read_only(const char* name, bool readOnly)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return false;
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    CFSSource* s = first_holder(r, p);
    return s != nullptr && s->SetReadOnly(p, readOnly);
}

} // namespace

bool read_only_set(const char* name) { return set_read_only(name, true); }
bool read_only_remove(const char* name) { return set_read_only(name, false); }

void mark_installed(bool installed)
{
    SRegistry& r = registry();
    WriteLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources)
        s->MarkInstalled(installed);
}

void mark_installed(const char* name, bool installed)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return;
    SRegistry& r = registry();
    WriteLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources)
        s->MarkInstalled(p, installed);
}

bool is_installed(const char* name)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return true;
    SRegistry& r = registry();
    ReadLock lock(r.m_Lock);
    bool result = true;
    for (CFSSource* s : r.m_Sources) {
        const int answer = s->IsInstalled(p);
        if (answer == 2)
            return true;
        if (answer == 1)
            result = false;
    }
    return result;
}

bool mkdir(const char* folder) { return make_folder(folder, true); }

bool mkdir_cache(const char* folder) { return make_folder(folder, false); }

bool rem_file(const char* name, FFSOpenFlags::FLAGS flags)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, flags))
        return false;
    SRegistry& r = registry();
    WriteLock lock(r.m_Lock);
    bool removed = false;
    for (CFSSource* s : r.m_Sources)
        removed = s->RemoveFile(p) || removed;
    return removed;
}

void rem_dir(const char* folder, FFSOpenFlags::FLAGS flags)
{
    fs::path p;
    if (!folder_path(p, folder, flags))
        return;
    char bare[MAX_PATH_LEN + 2];
    bare_folder(bare, sizeof(bare), p);
    SRegistry& r = registry();
    WriteLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources)
        s->RemoveDir(p);
    fs::dir* node = bare[0] != '\0' ? fs::dir::find(&r.m_Tree, bare) : nullptr;
    if (node == &r.m_Tree)
        r.m_Tree.destroy();
    else
        delete node;
}

} // namespace fs
