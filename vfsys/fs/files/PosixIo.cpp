#include "files/PosixIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs::detail {

namespace {
// Largest single system call; Linux moves at most about 2 GiB per call.
constexpr uint64_t kMaxCall = 1u << 30;
} // namespace

int64_t read_full(int fd, void* buffer, uint64_t size)
{
    uint64_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < size) {
        const uint64_t ask = (size - done) < kMaxCall ? (size - done) : kMaxCall;
        const ssize_t n = ::read(fd, p + done, size_t(ask));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += uint64_t(n);
    }
    return int64_t(done);
}

int64_t pread_full(int fd, void* buffer, uint64_t size, uint64_t offset)
{
    uint64_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < size) {
        const uint64_t ask = (size - done) < kMaxCall ? (size - done) : kMaxCall;
        const ssize_t n = ::pread(fd, p + done, size_t(ask), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += uint64_t(n);
    }
    return int64_t(done);
}

int64_t write_full(int fd, const void* buffer, uint64_t size)
{
    uint64_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < size) {
        const uint64_t ask = (size - done) < kMaxCall ? (size - done) : kMaxCall;
        const ssize_t n = ::write(fd, p + done, size_t(ask));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += uint64_t(n);
    }
    return int64_t(done);
}

int open_file(const char* name, int flags)
{
    if (name == nullptr || name[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    int fd;
    do {
        fd = ::open(name, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

namespace {
constexpr int64_t kEpochDelta = 11644473600LL; // seconds from 1601 to 1970
constexpr int64_t kTicksPerSecond = 10000000LL;
} // namespace

int64_t to_file_time(int64_t seconds, int64_t nanoseconds)
{
    return (seconds + kEpochDelta) * kTicksPerSecond + nanoseconds / 100;
}

void from_file_time(int64_t fileTime, int64_t& seconds, int64_t& nanoseconds)
{
    int64_t s = fileTime / kTicksPerSecond;
    int64_t ticks = fileTime % kTicksPerSecond;
    if (ticks < 0) {
        ticks += kTicksPerSecond;
        --s;
    }
    seconds = s - kEpochDelta;
    nanoseconds = ticks * 100;
}

} // namespace fs::detail
