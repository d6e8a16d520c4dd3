#include "vfsys/fs/BFileWin32.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "FsLog.h"
#include "files/PosixIo.h"

namespace fs {

bfile_win32::bfile_win32() { m_Name[0] = '\0'; }

bfile_win32::bfile_win32(bfile_win32&& other) noexcept : ifile(std::move(other)), m_Fd(other.m_Fd)
{
    std::memcpy(m_Name, other.m_Name, sizeof(m_Name));
    other.m_Fd = -1;
}

bfile_win32& bfile_win32::operator=(bfile_win32&& other) noexcept
{
    if (this != &other) {
        close();
        ifile::operator=(std::move(other));
        m_Fd = other.m_Fd;
        std::memcpy(m_Name, other.m_Name, sizeof(m_Name));
        other.m_Fd = -1;
    }
    return *this;
}

bfile_win32::~bfile_win32() { close(); }

bool bfile_win32::open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    close();
    if (name == nullptr || std::strlen(name) >= sizeof(m_Name)) {
        FS_LOG_ERRR("fs::bfile_win32::open", "Name of more than %u characters refused.\n", MAX_PATH_LEN - 1);
        m_Name[0] = '\0';
        return false;
    }
    std::strcpy(m_Name, name);
    const int sync = (flags & FFSOpenFlags::WRITE_THROUGH) ? O_DSYNC : 0;
    int oflags;
    switch (mode) {
    case EFSMode::READ: oflags = O_RDONLY; break;
    case EFSMode::WRITE: oflags = O_WRONLY | O_CREAT | O_TRUNC | sync; break;
    case EFSMode::APPEND: oflags = O_WRONLY | O_CREAT | sync; break;
    case EFSMode::READ_WRITE: oflags = O_RDWR | O_CREAT | sync; break;
    default: return false;
    }
    m_Fd = detail::open_file(name, oflags);
    if (m_Fd >= 0 && mode == EFSMode::APPEND && ::lseek(m_Fd, 0, SEEK_END) == off_t(-1))
        close();
    return m_Fd >= 0;
}

void bfile_win32::close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
}

uint64_t bfile_win32::length()
{
    struct stat st;
    if (m_Fd < 0 || ::fstat(m_Fd, &st) != 0)
        return INVALID_SIZE;
    return uint64_t(st.st_size);
}

uint64_t bfile_win32::tell()
{
    const off_t pos = m_Fd >= 0 ? ::lseek(m_Fd, 0, SEEK_CUR) : off_t(-1);
    return pos == off_t(-1) ? INVALID_SIZE : uint64_t(pos);
}

bool bfile_win32::seek(int64_t offset, EFSSeek::TYPE origin)
{
    const int whence = origin == EFSSeek::CURRENT ? SEEK_CUR : origin == EFSSeek::END ? SEEK_END : SEEK_SET;
    return m_Fd >= 0 && ::lseek(m_Fd, off_t(offset), whence) != off_t(-1);
}

uint64_t bfile_win32::read(void* buffer, uint64_t size)
{
    if (size == 0)
        return 0;
    if (m_Fd < 0)
        return INVALID_SIZE;
    const int64_t n = detail::read_full(m_Fd, buffer, size);
    return n < 0 ? INVALID_SIZE : uint64_t(n);
}

uint64_t bfile_win32::write(const void* buffer, uint64_t size)
{
    if (size == 0)
        return 0;
    if (m_Fd < 0)
        return INVALID_SIZE;
    const int64_t n = detail::write_full(m_Fd, buffer, size);
    return n < 0 ? INVALID_SIZE : uint64_t(n);
}

void bfile_win32::set_eof()
{
    if (m_Fd < 0)
        return;
    const off_t pos = ::lseek(m_Fd, 0, SEEK_CUR);
    if (pos != off_t(-1))
        (void)::ftruncate(m_Fd, pos);
}

} // namespace fs
