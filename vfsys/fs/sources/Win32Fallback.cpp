#include "vfsys/fs/Win32Fallback.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FsLog.h"
#include "files/FileGzipped.h"
#include "files/PosixIo.h"
#include "files/Win32FileHandle.h"
#include "ioqueue/Win32FileHandleAsync.h"
#include "names/NameSplit.h"
#include "sources/NativeNames.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Monitor.h"
#include "vfsys/fs/NativeFile.h"
#include "vfsys/fs/Open.h"

namespace {

using namespace FFSOpenFlags;

// Removing a tree opens one folder per level; deeper trees are left alone
// rather than running out of descriptors.
constexpr int kMaxRemoveDepth = 128;

// The native name of a path: folder part and file part, or false (and an
// empty name) when that is empty or 260 characters or more.
bool native_name(const fs::path& path, char (&out)[fs::MAX_PATH_LEN])
{
    if (path.FullName(out, sizeof(out)) == nullptr || out[0] == '\0') {
        out[0] = '\0';
        return false;
    }
    return true;
}

// The native name matched against the disk's spelling.
bool resolved_name(const fs::path& path, char (&out)[fs::MAX_PATH_LEN], bool forCreate)
{
    char name[fs::MAX_PATH_LEN];
    if (!native_name(path, name)) {
        out[0] = '\0';
        return false;
    }
    fs::detail::resolve_native_case(name, out, sizeof(out), forCreate);
    return out[0] != '\0';
}

// A name that is to be taken relative to a folder: no root, no drive, no "..".
bool is_plain_relative(const char* name)
{
    if (fs::is_full_path(name))
        return false;
    const char* c = name;
    while (*c != '\0') {
        const char* start = c;
        while (*c != '\0' && !fs::detail::is_sep(*c))
            ++c;
        if (c - start == 2 && start[0] == '.' && start[1] == '.')
            return false;
        while (*c != '\0' && fs::detail::is_sep(*c))
            ++c;
    }
    return true;
}

SFsFile* named(SFsFile* h, const char* name)
{
    if (h != nullptr)
        h->m_Name = name;
    return h;
}

// Deletes what the folder open at dirFd holds, without following links.
// Entries beginning with '#' are kept, and so is everything in a folder that
// could not be emptied.
bool remove_contents(int dirFd, int depth)
{
    if (depth > kMaxRemoveDepth) {
        FS_LOG_ERRR("CWin32_fallback::RemoveDir", "Folder tree deeper than %d levels left in place.\n",
                    kMaxRemoveDepth);
        return false;
    }
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return false;
    DIR* d = ::fdopendir(listFd);
    if (d == nullptr) {
        ::close(listFd);
        return false;
    }
    bool all = true;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0 || n[0] == '#')
            continue;
        struct stat st;
        if (::fstatat(dirFd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirFd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                all = false;
                continue;
            }
            const bool emptied = remove_contents(sub, depth + 1);
            ::close(sub);
            if (!emptied || ::unlinkat(dirFd, n, AT_REMOVEDIR) != 0)
                all = false;
        }
        else if (::unlinkat(dirFd, n, 0) != 0) {
            all = false;
        }
    }
    ::closedir(d);
    return all;
}

} // namespace

bool CWin32_fallback::Mount(const fs::path&, uint32_t flags, SFsListingRecord*)
{
    m_Flags = flags;
    return true;
}

bool CWin32_fallback::Exists(const fs::path& path)
{
    char name[fs::MAX_PATH_LEN];
    struct stat st;
    return resolved_name(path, name, false) && ::stat(name, &st) == 0;
}

fs::path& CWin32_fallback::GetNativePath(fs::path& out, const fs::path& path)
{
    char name[fs::MAX_PATH_LEN];
    if (!resolved_name(path, name, false)) {
        out.Release();
        return out;
    }
    // Keep the disk's spelling: split at the last "/" without lower-casing.
    char* slash = std::strrchr(name, '/');
    if (slash == nullptr) {
        out.Set(nullptr, name, false);
    }
    else {
        char file[fs::MAX_PATH_LEN];
        std::strcpy(file, slash + 1);
        slash[1] = '\0';
        out.Set(name, file, false);
    }
    return out;
}

fs::path& CWin32_fallback::GetStoredPath(fs::path& out, const fs::path& path)
{
    out = path;
    return out;
}

int64_t CWin32_fallback::GetWriteTime(const fs::path& path)
{
    char name[fs::MAX_PATH_LEN];
    struct stat st;
    if (!resolved_name(path, name, false) || ::stat(name, &st) != 0)
        return -1;
    return fs::detail::to_file_time(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

bool CWin32_fallback::SetWriteTime(const fs::path& path, int64_t time)
{
    char name[fs::MAX_PATH_LEN];
    if (!resolved_name(path, name, false))
        return false;
    const int fd = fs::detail::open_file(name, O_WRONLY);
    if (fd < 0)
        return false;
    int64_t seconds = 0, nanoseconds = 0;
    fs::detail::from_file_time(time, seconds, nanoseconds);
    struct timespec times[2];
    times[0].tv_sec = time_t(seconds);
    times[0].tv_nsec = long(nanoseconds);
    times[1] = times[0];
    const bool ok = ::futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}

bool CWin32_fallback::IsReadOnly(const fs::path& path)
{
    char name[fs::MAX_PATH_LEN];
    struct stat st;
    return resolved_name(path, name, false) && ::stat(name, &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool CWin32_fallback::SetReadOnly(const fs::path& path, bool readOnly)
{
    char name[fs::MAX_PATH_LEN];
    struct stat st;
    if (!resolved_name(path, name, false) || ::stat(name, &st) != 0)
        return false;
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    return ::chmod(name, mode & 07777) == 0;
}

SFsFile* CWin32_fallback::OpenRead(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    char name[fs::MAX_PATH_LEN];
    if (!native_name(path, name))
        return nullptr;
    SFsFile* h = nullptr;
    if (flags & GZIP) {
        // Gzip names are relative to the executable's folder.
        if (!is_plain_relative(name)) {
            FS_LOG_WARN("CWin32_fallback::OpenRead", "Refused gzip name '%s': it must be relative, without '..'.\n",
                        name);
            return nullptr;
        }
        char full[fs::MAX_PATH_LEN];
        if (!fs::detail::join_name(full, sizeof(full), "", fs::detail::executable_folder(), name, ""))
            return nullptr;
        if (flags & VIRTUAL) {
            h = fs::open(full, EFSMode::READ, flags & ~VIRTUAL);
        }
        else {
            char onDisk[fs::MAX_PATH_LEN];
            fs::detail::resolve_native_case(full, onDisk, sizeof(onDisk), false);
            h = fs::detail::open_gzipped(this, onDisk, "rb", false);
        }
        if (h != nullptr)
            fs::monitor_notify(full, EFSMode::READ, flags);
        return named(h, name);
    }
    if (flags & VIRTUAL) {
        h = fs::open(name, EFSMode::READ, flags & ~VIRTUAL);
    }
    else {
        char onDisk[fs::MAX_PATH_LEN];
        fs::detail::resolve_native_case(name, onDisk, sizeof(onDisk), false);
        if (flags & (ASYNC | ASYNC_UNBUFFERED))
            h = fs::detail::open_async(this, onDisk, (flags & ASYNC_UNBUFFERED) != 0);
        else
            h = fs::detail::open_native_handle(this, onDisk,
                                               fs::detail::native_open_flags(EFSMode::READ, FFSOpenFlags::NONE));
    }
    if (h != nullptr)
        fs::monitor_notify(name, EFSMode::READ, flags);
    return named(h, name);
}

SFsFile* CWin32_fallback::OpenWrite(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    char name[fs::MAX_PATH_LEN];
    char onDisk[fs::MAX_PATH_LEN];
    if (!native_name(path, name))
        return nullptr;
    fs::detail::resolve_native_case(name, onDisk, sizeof(onDisk), true);
    return named(fs::open_native(this, onDisk, EFSMode::WRITE, flags), name);
}

SFsFile* CWin32_fallback::OpenAppend(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    if (flags & GZIP_WRITE_MASK)
        return nullptr;
    char name[fs::MAX_PATH_LEN];
    char onDisk[fs::MAX_PATH_LEN];
    if (!native_name(path, name))
        return nullptr;
    fs::detail::resolve_native_case(name, onDisk, sizeof(onDisk), false);
    return named(fs::open_native(this, onDisk, EFSMode::APPEND, flags & WRITE_THROUGH), name);
}

SFsFile* CWin32_fallback::OpenReadWrite(const fs::path& path, FFSOpenFlags::FLAGS flags)
{
    if ((flags & GZIP_WRITE_MASK) || ((flags & CREATE) && (flags & GZIP)))
        return nullptr;
    char name[fs::MAX_PATH_LEN];
    char onDisk[fs::MAX_PATH_LEN];
    if (!native_name(path, name))
        return nullptr;
    fs::detail::resolve_native_case(name, onDisk, sizeof(onDisk), (flags & CREATE) != 0);
    return named(fs::open_native(this, onDisk, EFSMode::READ_WRITE, flags & (WRITE_THROUGH | CREATE)), name);
}

void CWin32_fallback::RemoveDir(const fs::path& path)
{
    char folder[fs::MAX_PATH_LEN];
    const char* given = path.PathName();
    // An empty folder would be the current one, and a root everything.
    if (given[0] == '\0' || std::strcmp(given, "/") == 0 ||
        (given[1] == ':' && (given[2] == '\0' || (given[2] == '/' && given[3] == '\0')))) {
        FS_LOG_WARN("CWin32_fallback::RemoveDir", "Refused to remove folder '%s'.\n", given);
        return;
    }
    fs::detail::resolve_native_case(given, folder, sizeof(folder), false);
    fs::remove_slash(folder);
    struct stat st;
    if (::lstat(folder, &st) != 0)
        return;
    if (S_ISLNK(st.st_mode)) {
        ::unlink(folder); // the link goes, its target stays
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return;
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    remove_contents(fd, 0);
    ::close(fd);
    ::rmdir(folder);
}

bool CWin32_fallback::RemoveFile(const fs::path& path)
{
    char name[fs::MAX_PATH_LEN];
    return resolved_name(path, name, false) && ::unlink(name) == 0;
}
