#pragma once
// Whole-request reads and writes on file descriptors: the system may move
// fewer bytes than asked (signals, requests above its per-call limit), so
// these loop until the request is done, the file ends or an error comes.
// Requests of 4 GiB and more are fine.
#include <cstdint>

namespace fs::detail {

/// Bytes read at the position (fewer only at the end of the file), or -1
/// with errno set.
int64_t read_full(int fd, void* buffer, uint64_t size);
/// Bytes read at offset without moving the position, or -1 with errno set.
int64_t pread_full(int fd, void* buffer, uint64_t size, uint64_t offset);
/// Bytes written at the position, or -1 with errno set.
int64_t write_full(int fd, const void* buffer, uint64_t size);

/// open(2) with close-on-exec that refuses folders (a file handle never
/// stands for a folder); -1 with errno set on failure.
int open_file(const char* name, int flags);

/// Windows file time (100 ns units since 1601-01-01 UTC) of a POSIX time.
int64_t to_file_time(int64_t seconds, int64_t nanoseconds);
/// POSIX seconds and nanoseconds of a Windows file time.
void from_file_time(int64_t fileTime, int64_t& seconds, int64_t& nanoseconds);

} // namespace fs::detail
