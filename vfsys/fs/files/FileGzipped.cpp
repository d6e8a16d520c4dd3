#include "files/FileGzipped.h"

#include <zlib.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "FsLog.h"
#include "files/PosixIo.h"

namespace {
// gzread and gzwrite count in int; larger requests go in pieces.
constexpr uint64_t kMaxPiece = 1u << 30;
} // namespace

FileGzipped::~FileGzipped()
{
    if (m_Gz != nullptr)
        gzclose(m_Gz);
}

uint64_t FileGzipped::Read(void* buffer, uint64_t size)
{
    if (m_Gz == nullptr)
        return fs::INVALID_SIZE;
    uint64_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < size) {
        const uint64_t ask = (size - done) < kMaxPiece ? (size - done) : kMaxPiece;
        const int n = gzread(m_Gz, p + done, unsigned(ask));
        int err = Z_OK;
        const char* msg = gzerror(m_Gz, &err);
        if (n < 0 || err < 0) {
            FS_LOG_ERRR("FileGzipped::read", "gzread failed: file=%p, buffer=%p, size=%u, read=%d, error=%d, msg=%s\n",
                        static_cast<void*>(m_Gz), buffer, unsigned(ask), n, err, msg != nullptr ? msg : "");
            return fs::INVALID_SIZE;
        }
        if (n == 0)
            break;
        done += uint64_t(n);
    }
    return done;
}

uint64_t FileGzipped::Write(const void* buffer, uint64_t size)
{
    if (m_Gz == nullptr)
        return fs::INVALID_SIZE;
    uint64_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < size) {
        const uint64_t ask = (size - done) < kMaxPiece ? (size - done) : kMaxPiece;
        const int n = gzwrite(m_Gz, p + done, unsigned(ask));
        if (n <= 0)
            return done == 0 ? fs::INVALID_SIZE : done;
        done += uint64_t(n);
    }
    return done;
}

bool FileGzipped::Seek(int64_t offset, EFSSeek::TYPE origin)
{
    if (m_Gz == nullptr)
        return false;
    const int whence = origin == EFSSeek::BEGIN ? SEEK_SET : origin == EFSSeek::CURRENT ? SEEK_CUR : SEEK_END;
    return gzseek(m_Gz, z_off_t(offset), whence) != -1;
}

uint64_t FileGzipped::Length() { return fs::INVALID_SIZE; }

uint64_t FileGzipped::Tell()
{
    if (m_Gz == nullptr)
        return fs::INVALID_SIZE;
    const z_off_t pos = gztell(m_Gz);
    return pos < 0 ? fs::INVALID_SIZE : uint64_t(pos);
}

namespace fs::detail {

FileGzipped* open_gzipped(CFSSource* source, const char* name, const char* mode, bool writeThrough)
{
    const bool writing = mode[0] == 'w';
    const int flags = writing ? (O_WRONLY | O_CREAT | O_TRUNC | (writeThrough ? O_DSYNC : 0)) : O_RDONLY;
    const int fd = open_file(name, flags);
    if (fd < 0)
        return nullptr;
    gzFile gz = gzdopen(fd, mode);
    if (gz == nullptr) {
        ::close(fd);
        return nullptr;
    }
    FileGzipped* h = new FileGzipped(gz);
    h->m_Source = source;
    return h;
}

const char* gzip_write_mode(FFSOpenFlags::FLAGS flags)
{
    if (flags & FFSOpenFlags::GZIP_FAST)
        return "wb1";
    if (flags & FFSOpenFlags::GZIP_NORMAL)
        return "wb5";
    if (flags & FFSOpenFlags::GZIP_BEST)
        return "wb9";
    return nullptr;
}

} // namespace fs::detail
