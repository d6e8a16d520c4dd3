#pragma once
// SFsFile: what a source's open gives back, whatever lies behind it (disk
// file, pack entry, memory, compressed stream). The handle owns its name; whoever holds the handle deletes
// it (fs::close, or the fs::file that owns it). A handle is used by one thread
// at a time and has no lock of its own.
//
// The fs:: functions below take a bare handle and answer INVALID_SIZE (all
// bits set), false or null for a null handle.
#include <cstdint>

#include "ksl/string.h"
#include "vfsys/Export.h"
#include "vfsys/fs/FsTypes.h"

class CFSSource;
struct SFsAsyncRequest;
struct SFsOverlapped;

struct VFSYS_API SFsFile {
    SFsFile() = default;
    SFsFile(const SFsFile&) = delete;
    SFsFile& operator=(const SFsFile&) = delete;
    virtual ~SFsFile();

    /// Reads up to size bytes at the position: the count read, INVALID_SIZE on failure.
    virtual uint64_t Read(void* buffer, uint64_t size) = 0;
    /// Reads size bytes at offset for an asynchronous request (priority: its
    /// place in the IO queue); the position does not change. Base: false.
    virtual bool ReadAt(void* buffer, uint64_t offset, uint64_t size, SFsAsyncRequest* request, int32_t priority);
    /// Writes size bytes at the position: the count written, INVALID_SIZE on failure.
    virtual uint64_t Write(const void* buffer, uint64_t size) = 0;
    /// Reserved; no handle implements it. Base: false.
    virtual bool WriteAt(const void* buffer, uint64_t offset, uint64_t size, SFsAsyncRequest* request,
                         int32_t priority);
    virtual bool Seek(int64_t offset, EFSSeek::TYPE origin) = 0;
    /// Length in bytes, INVALID_SIZE when not available.
    virtual uint64_t Length() = 0;
    virtual uint64_t Tell() = 0;
    /// Makes the position the end of the file. Base: false.
    virtual bool SetEof();
    /// Cancels one asynchronous request of this handle. Base: nothing.
    virtual void CancelRequest(SFsAsyncRequest* request);
    /// Base: false.
    virtual bool CancelAll();
    /// The positional read the IO queue issues: an EFSOverlappedResult code;
    /// count receives the bytes transferred. Base: FAILED.
    virtual int32_t ReadOverlapped(void* buffer, uint64_t size, uint64_t* count, SFsOverlapped* overlapped);
    /// As ReadOverlapped, for writes. Base: FAILED.
    virtual int32_t WriteOverlapped(const void* buffer, uint64_t size, uint64_t* count, SFsOverlapped* overlapped);

    /// The name it was opened with (empty until a source sets it).
    ksl::string_base<char> m_Name;
    /// The source that opened it, or null.
    CFSSource* m_Source = nullptr;
    /// The source whose reference this handle holds (set by the registry when
    /// it hands the handle out; given back when the handle is deleted), or null.
    CFSSource* m_SourceRef = nullptr;
};

namespace fs {
/// Deletes the handle; nothing for null.
VFSYS_API void close(SFsFile* handle);
VFSYS_API uint64_t read(SFsFile* handle, void* buffer, uint64_t size);
VFSYS_API uint64_t write(SFsFile* handle, const void* buffer, uint64_t size);
VFSYS_API uint64_t length(SFsFile* handle);
VFSYS_API uint64_t tell(SFsFile* handle);
VFSYS_API bool seek(SFsFile* handle, int64_t offset, EFSSeek::TYPE origin);
VFSYS_API bool set_eof(SFsFile* handle);
/// The handle's name ("" when empty); null for a null handle.
VFSYS_API const char* file_name(SFsFile* handle);
} // namespace fs
