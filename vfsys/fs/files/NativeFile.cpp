#include "vfsys/fs/NativeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "files/FileGzipped.h"
#include "files/Win32FileHandle.h"
#include "ioqueue/Win32FileHandleAsync.h"
#include "vfsys/fs/Monitor.h"
#include "vfsys/fs/Open.h"

namespace fs {

namespace {

using namespace FFSOpenFlags;

SFsFile* open_plain(CFSSource* source, const char* name, EFSMode::TYPE mode, FLAGS flags)
{
    Win32FileHandle* h = detail::open_native_handle(source, name, detail::native_open_flags(mode, flags));
    if (h != nullptr && mode == EFSMode::APPEND && ::lseek(h->m_Fd, 0, SEEK_END) == off_t(-1)) {
        delete h;
        return nullptr;
    }
    return h;
}

} // namespace

SFsFile* open_native(CFSSource* source, const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    const bool writeThrough = (flags & WRITE_THROUGH) != 0;
    SFsFile* h = nullptr;
    switch (mode) {
    case EFSMode::READ:
        if (flags & VIRTUAL)
            return fs::open(name, EFSMode::READ, flags & ~VIRTUAL);
        if (flags & GZIP)
            h = detail::open_gzipped(source, name, "rb", false);
        else if (flags & (ASYNC | ASYNC_UNBUFFERED))
            h = detail::open_async(source, name, (flags & ASYNC_UNBUFFERED) != 0);
        else
            h = open_plain(source, name, mode, flags);
        break;
    case EFSMode::WRITE:
        if (const char* gzMode = detail::gzip_write_mode(flags))
            h = detail::open_gzipped(source, name, gzMode, writeThrough);
        else
            h = open_plain(source, name, mode, flags);
        break;
    case EFSMode::APPEND:
        if (flags & GZIP_WRITE_MASK)
            return nullptr;
        h = open_plain(source, name, mode, flags);
        break;
    case EFSMode::READ_WRITE:
        if ((flags & GZIP_WRITE_MASK) || ((flags & CREATE) && (flags & GZIP)))
            return nullptr;
        h = open_plain(source, name, mode, flags);
        break;
    default: return nullptr;
    }
    if (h != nullptr)
        monitor_notify(name, mode, flags);
    return h;
}

bool file_native::open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    close();
    m_Handle = open_native(nullptr, name, mode, flags);
    return m_Handle != nullptr;
}

} // namespace fs
