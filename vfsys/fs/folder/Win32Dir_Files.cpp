// The folder source's operations on files and folders: opening held names,
// creating new ones, times and attributes, the installed bits, making and
// removing folders, removing files.
#include "vfsys/fs/Win32Dir.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FsLog.h"
#include "files/FileGzipped.h"
#include "files/PosixIo.h"
#include "files/Win32FileHandle.h"
#include "folder/FolderNative.h"
#include "folder/NamePool.h"
#include "folder/Win32DirNames.h"
#include "ioqueue/Win32FileHandleAsync.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Monitor.h"
#include "vfsys/fs/NativeFile.h"
#include "vfsys/fs/Open.h"

using fs::detail::FOLDER_NATIVE_MAX;
using fs::detail::SNameBucket;
using fs::detail::SNameNode;
using namespace FFSOpenFlags;

namespace {

// Removing a tree descends one folder per level.
constexpr int kMaxRemoveDepth = 128;

void set_virtual_name(SFsFile* h, const fs::path& path)
{
    char full[fs::MAX_PATH_LEN];
    h->m_Name = path.FullName(full, sizeof(full)) != nullptr ? full : "";
}

// The relative form of a folder given to a folder operation: a folder that
// begins with the native base (the base given again) loses it.
const char* relative_folder(const char* folder, const char* baseLower)
{
    const size_t nb = std::strlen(baseLower);
    if (nb > 0 && std::strncmp(folder, baseLower, nb) == 0)
        return folder + nb;
    return folder;
}

} // namespace

// ---- opening ------------------------------------------------------------------

SFsFile* CWin32_dir::Finish(SFsFile* handle, const SNameNode* node, const char* nativeName, EFSMode::TYPE mode,
                            FFSOpenFlags::FLAGS flags, bool notify)
{
    if (handle == nullptr)
        return nullptr;
    if (notify)
        fs::monitor_notify(nativeName, mode, flags);
    set_virtual_name(handle, node->m_Path);
    return handle;
}

SFsFile* CWin32_dir::OpenRead(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    if (node == nullptr || !NativeName(node, native, sizeof(native)))
        return nullptr;
    SFsFile* h;
    if (flags & VIRTUAL)
        h = fs::open(native, EFSMode::READ, flags & ~VIRTUAL);
    else if (flags & GZIP)
        h = fs::detail::open_gzipped(this, native, "rb", false);
    else if (flags & (ASYNC | ASYNC_UNBUFFERED))
        h = fs::detail::open_async(this, native, (flags & ASYNC_UNBUFFERED) != 0);
    else
        h = fs::detail::open_listed_handle(this, native,
                                           fs::detail::native_open_flags(EFSMode::READ, flags & WRITE_THROUGH));
    return Finish(h, node, native, EFSMode::READ, flags, true);
}

SFsFile* CWin32_dir::OpenWrite(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    if (node == nullptr || !NativeName(node, native, sizeof(native)))
        return nullptr;
    // The native open tells the monitor itself.
    return Finish(fs::open_native(this, native, EFSMode::WRITE, flags), node, native, EFSMode::WRITE, flags, false);
}

SFsFile* CWin32_dir::OpenAppend(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    if (flags & GZIP_WRITE_MASK)
        return nullptr;
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    if (node == nullptr || !NativeName(node, native, sizeof(native)))
        return nullptr;
    Win32FileHandle* h = fs::detail::open_listed_handle(
        this, native, fs::detail::native_open_flags(EFSMode::APPEND, flags & WRITE_THROUGH));
    if (h != nullptr && ::lseek(h->m_Fd, 0, SEEK_END) == off_t(-1)) {
        delete h;
        h = nullptr;
    }
    return Finish(h, node, native, EFSMode::APPEND, flags, true);
}

SFsFile* CWin32_dir::OpenReadWrite(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    if ((flags & GZIP_WRITE_MASK) || ((flags & CREATE) && (flags & GZIP)))
        return nullptr;
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    if (node == nullptr || !NativeName(node, native, sizeof(native)))
        return nullptr;
    SFsFile* h = fs::detail::open_listed_handle(
        this, native, fs::detail::native_open_flags(EFSMode::READ_WRITE, flags & (WRITE_THROUGH | CREATE)));
    return Finish(h, node, native, EFSMode::READ_WRITE, flags, true);
}

// ---- creating -----------------------------------------------------------------

SFsFile* CWin32_dir::Create(fs::path& path, FFSOpenFlags::FLAGS flags, bool readWrite)
{
    if (readWrite && ((flags & GZIP_WRITE_MASK) || (flags & GZIP)))
        return nullptr;
    if (path.EmptyFile())
        return nullptr;
    char native[FOLDER_NATIVE_MAX];
    if (!NativeNameForNew(path.PathName(), path.FileName(), native, sizeof(native)))
        return nullptr;
    if (!fs::detail::make_native_folders(native))
        return nullptr;

    SFsFile* h;
    const char* gzMode = readWrite ? nullptr : fs::detail::gzip_write_mode(flags);
    if (gzMode != nullptr) {
        h = fs::detail::open_gzipped(this, native, gzMode, (flags & WRITE_THROUGH) != 0);
    }
    else {
        const EFSMode::TYPE mode = readWrite ? EFSMode::READ_WRITE : EFSMode::WRITE;
        h = fs::detail::open_listed_handle(this, native,
                                           fs::detail::native_open_flags(mode, CREATE | (flags & WRITE_THROUGH)));
    }
    if (h == nullptr)
        return nullptr;
    fs::monitor_notify(native, readWrite ? EFSMode::READ_WRITE : EFSMode::WRITE, flags | CREATE);

    path.Lowercase();
    const char* folder = relative_folder(path.PathName(), m_BaseLower.c_str());
    if (folder[0] != '\0' && !fs::detail::is_absolute_folder(folder)) {
        char tree[fs::MAX_PATH_LEN];
        std::strcpy(tree, folder);
        fs::remove_slash(tree);
        fs::dir::make(&m_Tree, tree);
    }
    // A name created again (the same file truncated) stays one name.
    bool held = false;
    const SNameBucket& b = m_Buckets[fs::detail::name_bucket(path.FileName())];
    for (const SNameNode* n = b.m_First; n != nullptr && !held; n = n->m_Next)
        held = n->m_Path == path;
    if (!held) {
        // The spelling of the name is the native name past the base when the
        // stored folder is relative, else the whole native name.
        const char* pathFolder = path.PathName();
        const size_t nb = std::strlen(m_NativeBase.PathName());
        const bool relative = !fs::detail::is_absolute_folder(pathFolder);
        const char* spelling = relative ? native + nb : native;
        char stored[FOLDER_NATIVE_MAX];
        const bool same = path.FullName(stored, sizeof(stored)) != nullptr && std::strcmp(stored, spelling) == 0;
        AddName(pathFolder, path.FileName(), same ? nullptr : spelling);
    }
    set_virtual_name(h, path);
    return h;
}

SFsFile* CWin32_dir::CreateWrite(fs::path& path, FFSOpenFlags::FLAGS flags) { return Create(path, flags, false); }

SFsFile* CWin32_dir::CreateReadWrite(fs::path& path, FFSOpenFlags::FLAGS flags) { return Create(path, flags, true); }

// ---- times and attributes -----------------------------------------------------------

int64_t CWin32_dir::GetWriteTime(const fs::path& path)
{
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    struct stat st;
    if (node == nullptr || !NativeName(node, native, sizeof(native)) || ::stat(native, &st) != 0)
        return -1;
    return fs::detail::file_time_utc_to_local(fs::detail::to_file_time(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
}

bool CWin32_dir::SetWriteTime(const fs::path& path, int64_t time)
{
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    if (node == nullptr || !NativeName(node, native, sizeof(native)))
        return false;
    // Open for writing without truncating: a file that cannot be written
    // keeps its time.
    const int fd = fs::detail::open_file(native, O_WRONLY);
    if (fd < 0)
        return false;
    int64_t seconds = 0, nanoseconds = 0;
    fs::detail::from_file_time(fs::detail::file_time_local_to_utc(time), seconds, nanoseconds);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // the last-write time only
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = long(nanoseconds);
    const bool ok = ::futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}

bool CWin32_dir::IsReadOnly(const fs::path& path)
{
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    struct stat st;
    if (node == nullptr || !NativeName(node, native, sizeof(native)) || ::stat(native, &st) != 0)
        return false;
    return (st.st_mode & S_IWUSR) == 0;
}

bool CWin32_dir::SetReadOnly(const fs::path& path, bool readOnly)
{
    const SNameNode* node = Lookup(path);
    char native[FOLDER_NATIVE_MAX];
    struct stat st;
    if (node == nullptr || !NativeName(node, native, sizeof(native)) || ::stat(native, &st) != 0)
        return false;
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    return ::chmod(native, mode & 07777) == 0;
}

void CWin32_dir::MarkInstalled(bool installed)
{
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i)
        for (SNameNode* n = m_Buckets[i].m_First; n != nullptr; n = n->m_Next)
            n->m_Path.SetInstalled(installed);
}

void CWin32_dir::MarkInstalled(const fs::path& path, bool installed)
{
    if (SNameNode* node = Lookup(path))
        node->m_Path.SetInstalled(installed);
}

int CWin32_dir::IsInstalled(const fs::path& path)
{
    const SNameNode* node = Lookup(path);
    if (node == nullptr)
        return 0;
    return node->m_Path.IsInstalled() ? 2 : 1;
}

// ---- folders and files ------------------------------------------------------------

bool CWin32_dir::MakeDir(const fs::path& path)
{
    const char* folder = path.PathName();
    if (folder[0] == '\0')
        return false;
    char native[FOLDER_NATIVE_MAX];
    if (!NativeNameForNew(folder, "", native, sizeof(native)) || !fs::detail::make_native_folders(native))
        return false;
    struct stat st;
    if (::stat(native, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const char* relative = relative_folder(folder, m_BaseLower.c_str());
    if (relative[0] != '\0' && !fs::detail::is_absolute_folder(relative)) {
        char tree[fs::MAX_PATH_LEN];
        std::strcpy(tree, relative);
        fs::remove_slash(tree);
        fs::dir::make(&m_Tree, tree);
    }
    return true;
}

namespace {

// Entries of a native folder, read before anything in it is deleted.
struct SFolderEntry {
    using ksl_relocatable = void;
    ksl::string_base<char> m_Name;
    bool m_IsDir = false;
};

} // namespace

void CWin32_dir::RemoveDir(const fs::path& path)
{
    const char* given = path.PathName();
    if (given[0] == '\0') {
        // That would be the whole source.
        FS_LOG_WARN("CWin32_dir::RemoveDir", "Refused to remove the mounted folder '%s' itself.\n",
                    m_NativeBase.PathName());
        return;
    }
    char native[FOLDER_NATIVE_MAX];
    if (!NativeNameForNew(given, "", native, sizeof(native)))
        return;
    const char* folder = relative_folder(given, m_BaseLower.c_str());

    struct SLevel {
        static void Remove(CWin32_dir& self, const char* folder, const char* native, int depth)
        {
            if (depth > kMaxRemoveDepth)
                return;
            DIR* d = ::opendir(native);
            if (d == nullptr)
                return;
            ksl::vector<SFolderEntry> entries(EMem::FILESYSTEM);
            const int fd = ::dirfd(d);
            while (const dirent* e = ::readdir(d)) {
                const char* n = e->d_name;
                if (n[0] == '#' || std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0)
                    continue;
                struct stat st;
                // Links are removed as names, never followed.
                if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                SFolderEntry& entry = entries.emplace_back();
                entry.m_Name = n;
                entry.m_IsDir = S_ISDIR(st.st_mode);
            }
            ::closedir(d);
            // Per level only what the next level needs; the names live on the heap.
            for (const SFolderEntry& e : entries) {
                ksl::string_base<char> lower(e.m_Name);
                fs::detail::lower_ascii(lower.data());
                ksl::string_base<char> child(native);
                child += e.m_Name;
                if (e.m_IsDir) {
                    char sub[fs::MAX_PATH_LEN];
                    const int k = std::snprintf(sub, sizeof(sub), "%s%s/", folder, lower.c_str());
                    if (k <= 0 || size_t(k) >= sizeof(sub))
                        continue;
                    child += "/";
                    Remove(self, sub, child.c_str(), depth + 1);
                    continue;
                }
                // Only files the table holds in exactly this folder go.
                SNameBucket& b = self.m_Buckets[fs::detail::name_bucket(lower.c_str())];
                SNameNode* n = b.m_First;
                while (n != nullptr) {
                    SNameNode* next = n->m_Next;
                    if (std::strcmp(n->m_Path.FileName(), lower.c_str()) == 0 &&
                        std::strcmp(n->m_Path.PathName(), folder) == 0 && ::unlink(child.c_str()) == 0)
                        self.RemoveNode(n);
                    n = next;
                }
            }
            ::rmdir(native); // stays when it still holds something
        }
    };
    SLevel::Remove(*this, folder, native, 0);

    char tree[fs::MAX_PATH_LEN];
    std::strcpy(tree, folder);
    fs::remove_slash(tree);
    fs::dir* node = fs::dir::find(&m_Tree, tree);
    if (node == &m_Tree)
        m_Tree.destroy();
    else
        delete node; // unlinks itself from its parent
}

bool CWin32_dir::RemoveFile(const fs::path& path)
{
    const char* file = path.FileName();
    if (file[0] == '\0')
        return false;
    const char* folder = path.PathName();
    const size_t nf = std::strlen(folder);
    bool removed = false;
    SNameBucket& b = m_Buckets[fs::detail::name_bucket(file)];
    SNameNode* n = b.m_First;
    char native[FOLDER_NATIVE_MAX];
    while (n != nullptr) {
        SNameNode* next = n->m_Next;
        if (std::strcmp(n->m_Path.FileName(), file) == 0) {
            const char* stored = n->m_Path.PathName();
            const bool matches =
                nf == 0 || (stored[0] != '\0' && fs::detail::folders_match(stored, std::strlen(stored), folder, nf));
            if (matches && NativeName(n, native, sizeof(native)) && ::unlink(native) == 0) {
                RemoveNode(n);
                removed = true;
            }
        }
        n = next;
    }
    return removed;
}
