#pragma once
// Files of the mounted file system with a memory buffer between the caller
// and the handle:
//
//   fs::cachedrdfile        reads through one aligned block and serves small
//                           reads and short seeks from memory (read only);
//   fs::cachedwrnoseekfile  collects sequential writes and hands them to the
//                           handle one full buffer at a time; never seeks;
//   fs::cachedwrfile        keeps everything written in one growing block and
//                           writes it at close, so that a writer may seek back
//                           and patch headers and lengths. The file ends at
//                           the position current at close.
//
// The writers hold data that the handle has not seen yet; a write that the
// handle refuses or cuts short (a full disk) is reported when the data is
// handed over at close: the failure is logged and raises the file's stream
// error (stream_error()). Data written without an open handle is reported
// the same way, since it is dropped.
//
// A file is used by one thread at a time.
#include <cstdint>

#include "vfsys/Export.h"
#include "vfsys/fs/File.h"

namespace fs {

class VFSYS_API cachedrdfile : public file {
public:
    /// Buffer size in bytes (0 counts as the default of 4096). The buffer is
    /// allocated at once, aligned to 4096 bytes.
    explicit cachedrdfile(uint32_t bufferSize = 4096);
    ~cachedrdfile() override;
    cachedrdfile(const cachedrdfile&) = delete;
    cachedrdfile& operator=(const cachedrdfile&) = delete;

    /// Read mode only; opens through fs::open and fills the buffer. True once
    /// the handle is open, even when the first fill failed.
    bool open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags) override;
    /// Adopts an opened handle and fills the buffer from its start; false
    /// when that read fails.
    bool open_from_handle(SFsFile* handle) override;
    /// Closes the handle and forgets the buffered bytes.
    void close() override;
    uint64_t tell() override;
    /// Inside the buffer only the buffer position moves; elsewhere the buffer
    /// is refilled at the target. A target at or past the length, or before
    /// the start, fails; after such a failure reads give 0 until a seek
    /// succeeds, and tell reports the refused target (the length for one
    /// before the start). Origin END counts back from the end for either sign.
    bool seek(int64_t offset, EFSSeek::TYPE origin) override;
    /// Up to the length; a failing handle read stops the read with the bytes
    /// copied so far (INVALID_SIZE when there were none).
    uint64_t read(void* buffer, uint64_t size) override;

    uint32_t buffer_size() const { return m_BufferSize; }

private:
    bool fetch();
    void reallocate();
    void releasebuffer();

    uint8_t* m_Buffer = nullptr;
    uint32_t m_BufferSize;
    int64_t m_BufferPos = 0;
    int64_t m_BufferOffset = 0;
    int64_t m_Length = 0;
    /// Bytes valid in the buffer; -1 after a failed handle read.
    int64_t m_Valid = 0;
};

class VFSYS_API cachedwrnoseekfile : public file {
public:
    explicit cachedwrnoseekfile(uint32_t bufferSize = 4096);
    /// Hands the held bytes to the handle, then closes it.
    ~cachedwrnoseekfile() override;
    cachedwrnoseekfile(const cachedwrnoseekfile&) = delete;
    cachedwrnoseekfile& operator=(const cachedwrnoseekfile&) = delete;

    /// Hands the held bytes to the handle and closes it; a write failure
    /// since the open is logged and raises the stream error.
    void close() override;
    /// The handle's position plus the bytes held; INVALID_SIZE without a handle.
    uint64_t tell() override;
    /// Always false: the data already handed over cannot be reached.
    bool seek(int64_t offset, EFSSeek::TYPE origin) override;
    /// Always takes the whole size; failures show at close.
    uint64_t write(const void* buffer, uint64_t size) override;

    /// Whether a write to the handle failed since the file was opened.
    bool write_failed() const { return m_WriteFailed; }

private:
    void flush();
    void reallocate();
    void releasebuffer();
    void report_failure(const char* func);

    uint8_t* m_Buffer = nullptr;
    uint32_t m_BufferSize;
    uint32_t m_Held = 0;
    bool m_WriteFailed = false;
    bool m_Dropped = false;
};

class VFSYS_API cachedwrfile : public file {
public:
    /// Growth step in bytes (0 counts as the default of 4096); the block
    /// starts at one step.
    explicit cachedwrfile(uint64_t growthStep = 4096);
    /// Writes the block up to the position, then closes the handle.
    ~cachedwrfile() override;
    cachedwrfile(const cachedwrfile&) = delete;
    cachedwrfile& operator=(const cachedwrfile&) = delete;

    /// Writes the block's first position bytes to the handle and closes it;
    /// a short write is logged and raises the stream error. The position
    /// returns to 0.
    void close() override;
    uint64_t tell() override;
    /// BEGIN sets the position, CURRENT moves it, END counts from the end of
    /// the block's capacity; a target beyond the capacity grows the block in
    /// whole steps (new bytes are zero). A target before the start is
    /// refused (false) and the position stays.
    bool seek(int64_t offset, EFSSeek::TYPE origin) override;
    /// Always takes the whole size into the block.
    uint64_t write(const void* buffer, uint64_t size) override;

    uint64_t capacity() const { return m_Capacity; }

private:
    bool flush();
    bool reallocate(uint64_t needed);
    void releasebuffer();

    uint8_t* m_Block = nullptr;
    uint64_t m_Capacity = 0;
    uint64_t m_Position = 0;
    uint64_t m_Step;
    bool m_Dropped = false;
};

} // namespace fs
