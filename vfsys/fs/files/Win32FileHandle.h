#pragma once
// Win32FileHandle: the synchronous native file handle that the folder and
// fallback sources and fs::open_native hand out. On this platform it holds a
// file descriptor; it owns it and closes it when deleted.
#include <cstdint>

#include "vfsys/fs/FsFile.h"

//
// The position is kept here, not in the descriptor: a seek costs no system
// call and a read is one pread(2). Writes go through write(2) at the
// position, so the descriptor's own offset follows the writes: the crash
// handler, which writes to the log file's descriptor directly, goes on where
// the log ended. A descriptor that cannot seek (a pipe) is read and written
// as a stream.
struct Win32FileHandle : SFsFile {
    /// Takes the descriptor; its offset is read at the first use, so whoever
    /// opened it may still move it (append opens go to the end).
    explicit Win32FileHandle(int fd) : m_Fd(fd) {}
    /// A descriptor known to be at offset 0 (just opened, never moved).
    Win32FileHandle(int fd, bool atStart) : m_Fd(fd), m_PosState(atStart ? POS_KNOWN : POS_UNKNOWN) {}
    ~Win32FileHandle() override;

    uint64_t Read(void* buffer, uint64_t size) override;
    /// Reads at offset on the calling thread and completes the request there;
    /// the position ends after the bytes read, as a seek and a read would leave it.
    bool ReadAt(void* buffer, uint64_t offset, uint64_t size, SFsAsyncRequest* request, int32_t priority) override;
    uint64_t Write(const void* buffer, uint64_t size) override;
    bool Seek(int64_t offset, EFSSeek::TYPE origin) override;
    uint64_t Length() override;
    uint64_t Tell() override;
    bool SetEof() override;

    int m_Fd;

private:
    enum EPosState : uint8_t {
        POS_UNKNOWN,
        POS_KNOWN,
        POS_STREAM
    };
    /// Reads the descriptor's offset once; false for a closed handle.
    bool KnowPosition();

    uint64_t m_Pos = 0;
    uint64_t m_FdPos = 0; // the descriptor's offset (moved by writes only)
    EPosState m_PosState = POS_UNKNOWN;
};

namespace fs::detail {

/// The native handle factory: opens name with the open(2) flags (close-on-exec
/// is added, folders are refused) and returns a handle that records source
/// and an empty name, or null.
Win32FileHandle* open_native_handle(CFSSource* source, const char* name, int openFlags);

/// As open_native_handle without the folder test (one system call less), for
/// names a folder source listed as files. A writing open of a folder fails in
/// open(2) itself; a reading one that meets a folder put there since the
/// listing gives a handle whose reads fail (logged), never a crash.
Win32FileHandle* open_listed_handle(CFSSource* source, const char* name, int openFlags);

/// open(2) flags of a synchronous native open in a mode: write without
/// CREATE truncates an existing file only; WRITE_THROUGH becomes O_DSYNC.
/// -1 for a mode that opens nothing.
int native_open_flags(EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags);

} // namespace fs::detail
