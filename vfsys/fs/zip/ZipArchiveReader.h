#pragma once
// The reader of one mounted zip archive, shared by the pack source and every
// file it opened. Each holds a reference, so an open file keeps reading even
// after its source was cleared or deleted. Every seek-and-read of the shared
// reader happens under the lock; the decompression itself does not.
#include <atomic>
#include <cstdint>
#include <mutex>

#include <zlib.h>

namespace fs {
class ifile;
}

namespace fs::detail {

/// The working memory of one open entry: the input buffer, the two output
/// windows and an inflate stream. Kept for reuse when a file closes, so that
/// opening many small entries does not allocate and set up zlib each time.
struct SZipWork {
    static constexpr uint32_t INPUT_SIZE = 16384;
    static constexpr uint32_t WINDOW_SIZE = 32768;

    uint8_t m_Input[INPUT_SIZE];
    uint8_t m_Windows[2][WINDOW_SIZE];
    z_stream m_Stream;
    bool m_InflateReady = false;
};

class CZipArchiveReader {
public:
    /// Takes over the reader (an open file); starts with one reference.
    explicit CZipArchiveReader(fs::ifile* reader);
    CZipArchiveReader(const CZipArchiveReader&) = delete;
    CZipArchiveReader& operator=(const CZipArchiveReader&) = delete;

    void AddRef() { m_Refs.fetch_add(1, std::memory_order_relaxed); }
    /// Drops one reference; the last one deletes the reader.
    void Release();

    /// The archive's length in bytes (0 when unknown).
    uint64_t Size() const { return m_Size; }
    /// Reads exactly size bytes at offset; false for anything less or for a
    /// range outside the archive.
    bool ReadAt(uint64_t offset, void* buffer, uint64_t size);
    /// The lock behind ReadAt, for callers that read and update shared
    /// records in one step.
    std::mutex& Lock() { return m_Lock; }
    /// ReadAt with the lock already held.
    bool ReadAtLocked(uint64_t offset, void* buffer, uint64_t size);

    /// Working memory for a file: a kept one, or a new one (null when none
    /// can be had).
    SZipWork* TakeWork();
    /// Keeps the working memory for the next file (a few at most).
    void GiveBack(SZipWork* work);

private:
    static constexpr uint32_t KEPT_WORK = 4;

    ~CZipArchiveReader();
    static void FreeWork(SZipWork* work);

    std::mutex m_Lock;
    std::mutex m_WorkLock;
    SZipWork* m_Kept[KEPT_WORK] = {};
    uint32_t m_KeptCount = 0;
    fs::ifile* m_Reader;
    uint64_t m_Size = 0;
    std::atomic<uint32_t> m_Refs{1};
};

} // namespace fs::detail
